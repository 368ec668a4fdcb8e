// The admin receive path without a socket: a byte stream from the "server"
// runs through the session's framing and dispatch into the client's reply
// handlers, with every callback registered so each handler goes all the way.
#include <cstddef>
#include <cstdint>
#include <string>

#include "asclient.h"
#include "asclientsession.h"
#include "baseholder.h"
#include "fuzzsupport.h"

namespace {

using fuzzsupport::Touch;

// Its address is the user pointer of every client callback. None of the callbacks here reads it;
// it only gives them a valid, non-null pointer.
int g_ud;

// Reads every node the way the main window does.
void Walk(BaseHolder* node, int depth)
{
    // The tree is built from input bytes, so its depth is bounded here to keep the recursion from
    // using up the stack. Nodes at depth 0 to 64 are read, deeper ones skipped.
    if (!node || depth > 64)
        return;
    // The string is dropped; the call is made for the reading it does.
    node->GetNodeKeyDataAsString();
    for (BaseHolder* child : node->GetChildren())
        Walk(child, depth + 1);
}

// Like the callbacks below, hands Touch exactly the range its arguments describe, so a length that
// disagrees with the buffer comes to light here.
bool Connect(int, const char* text, int length, void*)
{
    Touch(text, static_cast<size_t>(length));
    return true;
}
bool Login(int, unsigned, _ACS_USER_PERMISSION_UTF8* perm, _ServerStateAS* state, void*)
{
    Touch(perm, sizeof *perm);
    Touch(state, sizeof *state);
    return true;
}
bool Logout(int, void*) { return true; }
// Registered for both the navigator and the working configuration set, hence the untyped pointers.
// A missing header is touched with size 0, and Walk accepts a null root.
bool Navigator(int, void* header, void* root, void*)
{
    Touch(static_cast<_NavigHeaderASbyUTF8*>(header), header ? sizeof(_NavigHeaderASbyUTF8) : 0);
    Walk(static_cast<BaseHolder*>(root), 0);
    return true;
}
// The name comes without a length and is taken as a fixed field of 240 bytes; the nodes are sized
// by count.
void NameSpace(int, _NavigIdGUID* id, unsigned char* name, _NS_CONFIG_NODE_UTF8* nodes, int count, void*)
{
    Touch(id, sizeof *id);
    Touch(name, name ? 240 : 0);
    Touch(nodes, nodes ? sizeof(*nodes) * static_cast<size_t>(count) : 0);
}
void Devices(int, _DEVICE_STATE* r, int count, unsigned long, void*) { Touch(r, r ? sizeof(*r) * size_t(count) : 0); }
void SetState(int, unsigned, unsigned, unsigned, bool, unsigned long, void*) {}
void Repository(int, _REPOSITORY_NODE* r, int count, void*) { Touch(r, r ? sizeof(*r) * size_t(count) : 0); }
bool OpenAccess(unsigned, _CurAccessRequest* r, bool, void*)
{
    Touch(r, sizeof *r);
    return true;
}
// Two arrays with separate counts: pc belongs to the persons and uc to the users. Swapping them
// would touch the wrong extent.
bool Profiles(int, unsigned, unsigned, unsigned pc, unsigned uc, _ACS_PERSONE_DATA* p, _ACS_USER_DATA* u, void*)
{
    Touch(p, p ? sizeof(*p) * pc : 0);
    Touch(u, u ? sizeof(*u) * uc : 0);
    return true;
}
bool Users(int, unsigned, unsigned count, _ACS_USER_DATA_UTF8* r, void*)
{
    Touch(r, r ? sizeof(*r) * count : 0);
    return true;
}
bool Lists(int, unsigned, unsigned, unsigned uc, unsigned gc, unsigned rc, _ACS_USER_DATA* u, _ACS_GROUP_DATA* g,
           _ACS_USERREF_DATA* r, void*)
{
    Touch(u, u ? sizeof(*u) * uc : 0);
    Touch(g, g ? sizeof(*g) * gc : 0);
    Touch(r, r ? sizeof(*r) * rc : 0);
    return true;
}
// No count argument is passed; the number of records is p1 of the request, so the request must be
// valid whenever records are given.
bool SaveUsers(_CurAccessRequest* q, _ACS_USER_DATA_UTF8* r, void*)
{
    Touch(q, sizeof *q);
    Touch(r, r ? sizeof(*r) * q->p1 : 0);
    return true;
}
// Here p1 counts the groups and p3 the references.
bool SaveGroups(_CurAccessRequest* q, _ACS_GROUP_DATA* g, _ACS_USERREF_DATA* r, void*)
{
    Touch(g, g ? sizeof(*g) * q->p1 : 0);
    Touch(r, r ? sizeof(*r) * q->p3 : 0);
    return true;
}
bool Sessions(int, unsigned, _ACS_SESSION_DATA_UTF8*, void*) { return true; }
void Ptc(_PTC_MODE_STATE* s, unsigned long, void*) { Touch(s, sizeof *s); }
void ServerState(int, _ServerStateAS* s, void*) { Touch(s, sizeof *s); }
bool NeedUpdate(int, unsigned, void*) { return true; }
bool Export(_NavigIdGUIDEX* id, long, std::string path, unsigned long, void*)
{
    Touch(id, sizeof *id);
    Touch(path.data(), path.size());
    return true;
}
// The length is already in bytes, so it is not multiplied by a record size.
bool CfgSet(_NavigIdGUID* id, unsigned length, unsigned char* list, void*)
{
    Touch(id, sizeof *id);
    Touch(list, list ? length : 0);
    return true;
}

// Joins one client to one session. The constructor registers the callbacks above with the client,
// then the client's static handlers with the session.
struct Harness {
    CASClient client;
    CASClientSession session;

    Harness()
    {
        client.SetCallbackConnect(&Connect, &g_ud);
        client.SetCallbackLogin(&Login, &g_ud);
        client.SetCallbackLogout(&Logout, &g_ud);
        client.SetCallbackNavigator(&Navigator, &g_ud);
        client.SetCallbackNameSpace(&NameSpace, &g_ud);
        client.SetCallbackDevicesState(&Devices, &g_ud);
        client.SetCallbackDeviceSetStateOn(&SetState, &g_ud);
        client.SetCallbackRepository(&Repository, &g_ud);
        client.SetCallbackWorkConfigSet(&Navigator, &g_ud);
        client.SetCallbackOpenAccessMng(&OpenAccess, &g_ud);
        client.SetCallbackUserProfilesList(&Profiles, &g_ud);
        client.SetCallbackUserList(&Users, &g_ud);
        client.SetCallbackAccessList(&Lists, &g_ud);
        client.SetCallbackSaveUserList(&SaveUsers, &g_ud);
        client.SetCallbackSaveGroupAndRefLists(&SaveGroups, &g_ud);
        client.SetCallbackSessionList(&Sessions, &g_ud);
        client.SetCallbackPTCMode(&Ptc, &g_ud);
        client.SetCallbackServerState(&ServerState, &g_ud);
        client.SetCallbackNeedUpdate(&NeedUpdate, &g_ud);
        client.SetCallbackExportCfg(&Export, &g_ud);
        client.SetCallbackExportCfgSet(&Export, &g_ud);
        client.IniteCallbackCfgSet(&CfgSet, &CfgSet, &g_ud);
        // The last argument is the user pointer that leads the static handlers to this client, so
        // the client must stay at its address as long as the session is in use. One slot is left
        // null.
        session.SetCallbackCommon(&CASClient::AS_CommServConnetCallback, &CASClient::AS_CommServGetRepositoryCallback,
                                  &CASClient::AS_CommServGetNavigCallback, &CASClient::AS_CommServGetConfigCallback,
                                  &CASClient::AS_CommServGetObjectCallback, nullptr,
                                  &CASClient::AS_CommServStatCallback, &CASClient::AS_CommServEnterCallback,
                                  &CASClient::AS_CommServGetWorkConfigSetCallback, &CASClient::AS_CommRunAccessCallback,
                                  &CASClient::AS_CommServPTCModeCallback, &CASClient::AS_StateServerCallback,
                                  &CASClient::AS_ExportCallback, &client);
        // No export path: export bodies are consumed without a file.
        session.SetFolderPathForExportZip(reinterpret_cast<const uint8_t*>(""), 0);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first input and reused, which spares the registration on later runs. It is
    // never deleted, so no destructor runs at exit.
    static Harness* harness = new Harness();
    // Feeds the input in pieces, so messages can be split across Consume calls. The lambda needs
    // no capture because harness is static.
    fuzzsupport::FeedInChunks(data, size, [](const uint8_t* p, size_t n) { return harness->session.Consume(p, n); });
    // An input may stop in the middle of a message. The same session takes the next input, so the
    // leftover must not become its beginning.
    harness->session.ResetStream();
    return 0;
}
