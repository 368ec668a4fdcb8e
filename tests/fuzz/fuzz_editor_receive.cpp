// The editor receive path without a socket: a byte stream from the "server"
// runs through the session's framing and routes into the client's answer
// handlers, with every callback registered so each handler goes all the way.
#include <cstddef>
#include <cstdint>
#include <string>

#include "eclientsession.h"
#include "esclient.h"
#include "fuzzsupport.h"

namespace {

using fuzzsupport::Touch;

// Its address is the user data for each client registration below. The callbacks leave that
// parameter unnamed, so the value is never read.
int g_ud;

// The length arrives signed and is cast to size_t, so a negative one becomes a huge count instead
// of being skipped.
bool Connect(int, const char* text, int length, void*)
{
    Touch(text, static_cast<size_t>(length));
    return true;
}
// The record goes to Touch without a null test, unlike the optional pointers further down. The
// sizeof is worked out from the type alone and does not dereference perm.
bool Login(int, unsigned, _ACS_USER_PERMISSION_UTF8* perm, void*)
{
    Touch(perm, sizeof *perm);
    return true;
}
bool Logout(int, void*) { return true; }
// Serves both tree texts, navigation and configuration, since the two registrations take the same
// signature. n counts bytes.
bool Text(int, const void* text, unsigned long n, void*)
{
    Touch(static_cast<const uint8_t*>(text), n);
    return true;
}
// Each of the three pointers may be null on its own, and a null one is given length 0. The name
// comes as a bare byte pointer with no length, so its extent is the literal 226, while nodes is an
// array of count records.
void NameSpace(int, _NavigIdGUID* id, unsigned char* name, _NS_CONFIG_NODE_EX_UTF8* nodes, int count, void*)
{
    Touch(id, id ? sizeof *id : 0);
    Touch(name, name ? 226 : 0);
    Touch(nodes, nodes ? sizeof(*nodes) * static_cast<size_t>(count) : 0);
}
void Added(int, _OBJECTADDED_UTF8* r, void*) { Touch(r, sizeof *r); }
void Deleted(int, _OBJECTDELETED_UTF8* r, void*) { Touch(r, sizeof *r); }
void Sub(int, SUBOBJECT_TYPE_COMMAND, _OBJECTADDED_UTF8* r, void*) { Touch(r, sizeof *r); }
void Current(int, void*) {}
void States(int, bool, _OBJECTSTATE_UTF8* s, unsigned n, void*) { Touch(s, s ? sizeof(*s) * n : 0); }
void Closed(int, _OBJECTSTATE_UTF8* s, void*) { Touch(s, s ? sizeof *s : 0); }
void Ptc(_PTC_MODE_STATE* s, unsigned long, void*) { Touch(s, sizeof *s); }
bool Clear(_ALLOBJECTDELETED* r, const void* text, unsigned long n, void*)
{
    Touch(r, sizeof *r);
    Touch(static_cast<const uint8_t*>(text), n);
    return true;
}
bool NeedUpdate(_OBJECTCHANGED_UTF8* r, void*)
{
    Touch(r, sizeof *r);
    return true;
}
// Registered for two slots of the same call. Here n is a length in bytes, not a number of records,
// so it is not multiplied by anything.
bool List(_NavigIdGUID* id, unsigned n, unsigned char* list, void*)
{
    Touch(id, sizeof *id);
    Touch(list, list ? n : 0);
    return true;
}
bool Params(_NavigIdGUID* id, _CFGSET_PARAMS* p, void*)
{
    Touch(id, sizeof *id);
    Touch(p, p ? sizeof *p : 0);
    return true;
}
// The id and the name are read over literal extents, 28 and 240 bytes, so these do not follow a
// change to the structures. The node list does, through sizeof.
void Devices(int, _NavigIdGUID* id, _ConfigNameCSUTF8* name, _NS_DEVICE_NODE_UTF8* nodes, int count, void*)
{
    Touch(id, id ? 28 : 0);
    Touch(name, name ? 240 : 0);
    Touch(nodes, nodes ? sizeof(*nodes) * static_cast<size_t>(count) : 0);
}
bool Abonents(int, unsigned, _ABONENT_INFO_UTF8* r, unsigned count, unsigned long, void*)
{
    Touch(r, r ? sizeof(*r) * count : 0);
    return true;
}

// Shared by most families as the handler for an opened object. Families whose open callback has
// another parameter list need their own, as OpenedDG shows.
bool Opened(_CurObjectResponse* r, bool, void*)
{
    Touch(r, sizeof *r);
    return true;
}
// Registered on its own as an acknowledgement handler, and also called last by many handlers
// below, so that the response record is read there too. The user data is ignored, which is why
// those calls can pass nullptr.
bool Ack(_CurObjectResponse* r, void*)
{
    Touch(r, sizeof *r);
    return true;
}
// Family callbacks, each of the exact type it is registered with (the
// client calls it through that type), reading every byte it is handed.
// T: a record of the size its row frames; N its size where the type is
// left open.
template <typename T, size_t N = sizeof(T)>
bool Record(_CurObjectResponse* r, T* rec, void*)
{
    Touch(r, sizeof *r);
    // The cast to bytes makes N a byte count. It also lets T be a type that is only declared,
    // provided N is spelled out, because the default sizeof(T) is then never evaluated.
    Touch(reinterpret_cast<uint8_t*>(rec), rec ? N : 0);
    return true;
}
// The list form of Record: count is in records and N is the size of one. With N given as 20 and a
// count of 3, 60 bytes are read. A null first reads nothing, whatever the count says.
template <typename T, size_t N = sizeof(T)>
bool Records(_CurObjectResponse* r, T* first, unsigned count, void*)
{
    Touch(r, sizeof *r);
    Touch(reinterpret_cast<uint8_t*>(first), first ? N * count : 0);
    return true;
}
// Either record may be absent without the other, so each has its own null test before the response
// is read through Ack.
bool Sound(_CurObjectResponse* r, _WS_SOUNDVOLUMESSTATE* volumes, _WS_SOUNDMESSAGESSTATE_UTF8* messages, void*)
{
    Touch(volumes, volumes ? sizeof *volumes : 0);
    Touch(messages, messages ? sizeof *messages : 0);
    return Ack(r, nullptr);
}
// One head record followed by a list. In sizeof *first * count the sizeof binds only to *first, so
// the product is the record size times the count.
bool Lines(_CurObjectResponse* r, _WS_PROPERTY_PHONE_LINES* head, _WS_STATE_ARRANGE_PHONE_CON_UTF8* first,
           unsigned count, void*)
{
    Touch(head, head ? sizeof *head : 0);
    Touch(first, first ? sizeof *first * count : 0);
    return Ack(r, nullptr);
}
bool SubList(int, _WS_SUBWS_ITEM_UTF8* first, unsigned count, void*)
{
    Touch(first, first ? sizeof *first * count : 0);
    return true;
}
bool Messages(_CurObjectResponse* r, unsigned, unsigned, _WS_HEADER_ARRANGE_SOUND_MESSAGE_UTF8* rec, void*)
{
    Touch(rec, rec ? sizeof *rec : 0);
    return Ack(r, nullptr);
}
// Both string pointers are dereferenced here, so the caller must always supply them. An empty
// string is fine and gives a length of 0.
bool CocProperty(_CurObjectResponse* r, _COC_PROPERTY_TX_UTF8* rec, std::string* t1, std::string* t2, void*)
{
    Touch(rec, sizeof *rec);
    Touch(t1->data(), t1->size());
    Touch(t2->data(), t2->size());
    return Ack(r, nullptr);
}
// The bytes after the answer's words run to the end of the message; the
// response's length counts them, for the legal types and the radio-group
// change with the words before them.
bool Legal(_CurObjectResponse* r, unsigned, unsigned, unsigned, unsigned char* data, void*)
{
    // The 8 bytes of words before data are taken off the length, so a length of 20 leaves 12 bytes
    // to read. Non-null data therefore requires a length of at least 8.
    Touch(data, data ? r->length - 8 : 0);
    return Ack(r, nullptr);
}
// Here the length covers data alone, so nothing is subtracted: a length of 12 reads 12 bytes,
// where Signed would read 8 and Legal 4.
bool Value(_CurObjectResponse* r, unsigned, unsigned char* data, void*)
{
    Touch(data, data ? r->length : 0);
    return Ack(r, nullptr);
}
// One 4-byte word precedes data within the length, so non-null data requires a length of at least
// 4.
bool Signed(_CurObjectResponse* r, int, unsigned char* data, void*)
{
    Touch(data, data ? r->length - 4 : 0);
    return Ack(r, nullptr);
}
// The two counts have different units: ids is a number of 4-byte values, while texts is already a
// length in bytes.
bool Assigned(_CurObjectResponse* r, unsigned ids, unsigned* first, unsigned texts, unsigned char* names, void*)
{
    Touch(first, first ? 4u * ids : 0);
    Touch(names, names ? texts : 0);
    return Ack(r, nullptr);
}
// The directory and group lists: 488-byte directories and 640-byte phones,
// 496-byte groups and 660-byte items.
bool Directories(_CurObjectResponse* r, _FD_PROPERTY_DIRECTORY_UTF8* first, unsigned n,
                 _FD_DIRECTORY_PHONE_CON_UTF8* phones, unsigned m, void*)
{
    Touch(first, first ? sizeof *first * n : 0);
    // The phone size is a literal and the pointer is cast to bytes, so the stride does not come
    // from the type: 2 phones give 1280 bytes.
    Touch(reinterpret_cast<uint8_t*>(phones), phones ? 640u * m : 0);
    return Ack(r, nullptr);
}
// The single-directory answer has no count for its head, so it passes 1 and leaves the null tests
// and the response to Directories.
bool Directory(_CurObjectResponse* r, _FD_PROPERTY_DIRECTORY_UTF8* first, _FD_DIRECTORY_PHONE_CON_UTF8* phones,
               unsigned m, void*)
{
    return Directories(r, first, 1, phones, m, nullptr);
}
bool Groups(_CurObjectResponse* r, _GROUP_PROPERTY_EX_UTF8* first, unsigned n, _GROUP_ITEM_CON_UTF8* items,
            unsigned m, void*)
{
    Touch(first, first ? sizeof *first * n : 0);
    Touch(items, items ? sizeof *items * m : 0);
    return Ack(r, nullptr);
}
// Same arrangement as Directory: one group, then a counted list of items, read by Groups.
bool Group(_CurObjectResponse* r, _GROUP_PROPERTY_EX_UTF8* first, _GROUP_ITEM_CON_UTF8* items, unsigned m, void*)
{
    return Groups(r, first, 1, items, m, nullptr);
}
bool Stations(_CurObjectResponse* r, unsigned, const unsigned char* data, unsigned size, void*)
{
    Touch(data, data ? size : 0);
    return Ack(r, nullptr);
}
// Takes an extra word before the flag, so Opened does not fit this slot. Neither value needs
// reading, only the response.
bool OpenedDG(_CurObjectResponse* r, unsigned, bool, void*) { return Ack(r, nullptr); }
bool Systems(_CurObjectResponse* r, unsigned, _DG_REMOTE_SYSTEM_INFO_UTF8* systems, unsigned n,
             _DG_REMOTE_SYSTEM_REFERENCE_INFO* refs, unsigned m, void*)
{
    Touch(systems, systems ? sizeof *systems * n : 0);
    // Each reference counts as a literal 8 bytes, so 3 of them give 24.
    Touch(reinterpret_cast<uint8_t*>(refs), refs ? 8u * m : 0);
    return Ack(r, nullptr);
}
bool Bytes(_CurObjectResponse* r, unsigned char* data, unsigned size, void*)
{
    Touch(data, data ? size : 0);
    return Ack(r, nullptr);
}
// n counts abonent records but m counts bytes, so only the first is scaled by a record size.
bool Full(_CurObjectResponse* r, _DG_PROPERTY_UTF8* p, _DG_QSIG_IN_ABONENT* abonents, unsigned n, unsigned char* data,
          unsigned m, void*)
{
    Touch(p, p ? sizeof *p : 0);
    Touch(abonents, abonents ? sizeof *abonents * n : 0);
    Touch(data, data ? m : 0);
    return Ack(r, nullptr);
}
bool Config(_CurObjectResponse* r, _DG_PROPERTY_UTF8* p, unsigned char* data, unsigned n, unsigned long, void*)
{
    Touch(p, p ? sizeof *p : 0);
    Touch(data, data ? n : 0);
    return Ack(r, nullptr);
}

// The session is given the address of client, so a Harness must stay where it was built: a copy's
// session would still point at the first client. Member order matters as well, since client is
// constructed before session and destroyed after it.
struct Harness {
    CESClient client;
    CESClientSession session;

    Harness()
    {
        client.SetCallbackConnect(&Connect, &g_ud);
        client.SetCallbackLogin(&Login, &g_ud);
        client.SetCallbackLogout(&Logout, &g_ud);
        client.SetCallbackNavigTV(&Text, &g_ud);
        client.SetCallbackConfigTV(&Text, &g_ud);
        client.SetCallbackConfigNS(&NameSpace, &g_ud);
        client.SetCallbackAddObjectToConfig(&Added, &g_ud);
        client.SetCallbackDeleteObjectFromConfig(&Deleted, &g_ud);
        client.SetCallbackAddSubConfigToObject(&Sub, &g_ud);
        client.SetCallbackSetCurConfig(&Current, &g_ud);
        client.SetCallbackStateObjectsChanged(&States, &g_ud);
        client.SetCallbackCloseOpenedObject(&Closed, &g_ud);
        client.SetCallbackPTCMode(&Ptc, &g_ud);
        client.SetCallbackCleareConfigTV(&Clear, &g_ud);
        client.SetCallbackNeedUpdateObject(&NeedUpdate, &g_ud);
        client.IniteCallbackCfgSet(&List, &List, &Params, &g_ud);
        client.IniteCallbackCfgDevicesList(&Devices, &g_ud);
        client.IniteCallbackGetAbonents(&Abonents, &g_ud);
        client.SetCallbackServer(&Opened, &Record<_CONTROL_PROPERTY_UTF8>, &Ack, &g_ud);
        client.SetCallbackCOC(&Opened, &CocProperty, &Legal, &Ack, &g_ud);
        client.SetCallbackWS(&Opened, &Records<_WS_STATE_ARRANGE_UTF8>, nullptr, nullptr, nullptr, nullptr,
                             &Records<_PHONECONTROLLER_CON_UTF8>, nullptr, nullptr, &Record<_WS_DEFEX_UTF8>, &Sound,
                             &Ack, &g_ud);
        client.SetCallbackInterfaceWS(&Record<CS_CONPAGEPANESTATE_UTF8>, &Record<CONBUTTONPANESTATE>,
                                      &Record<CS_PHONEPAGEPANESTATE_UTF8>, &g_ud);
        client.SetCallbackRadioWS(&Records<_WS_STATE_ARRANGE_UTF8>, &Records<_WS_STATE_ARRANGE_UTF8>,
                                  &Records<_RADIOABONENT_CON_UTF8>, &Record<RADIOLISTENPANESTATE>,
                                  &Record<RADIOTXPANESTATE>, &g_ud);
        // An overload of the call above with the same name, chosen by its argument list. It
        // registers the phone lines handlers, not the pane states.
        client.SetCallbackInterfaceWS(&Lines, &Record<_WS_PROPERTY_PHONE_LINES>, &g_ud);
        client.SetCallbackListSubWS(&SubList, &g_ud);
        client.SetCallbackSoundMessagesWS(&Messages, &g_ud);
        client.SetCallbackNewDefExWS(&Record<_WS_NDEFEX_UTF8>, &g_ud);
        // Handlers are matched to slots by position. Value fills two slots of one signature and
        // Signed the one between them, whose word is an int. The 244 is the record size that
        // Records cannot take from the type.
        client.SetCallbackCtrl(&Opened, &Record<_CTRL_PROPERTY_UTF8>, &Record<_CTRL_TUNE_UTF8>, &Value, &Signed,
                               &Record<_CTRL_MFC_R2_UTF8>, &Value, &Records<_CTRL_INTERNAL_ABONENT_ITEM_UTF8, 244>,
                               &Assigned, &Ack, &g_ud);
        client.SetCallbackCtrlRadioGroup(&Records<_CTRL_ARRAY_RADIO_GROUP_ITEM_UTF8>, &g_ud);
        client.SetCallbackCtrlEndPoint(&Record<_CTRL_ENDPOINT>, &g_ud);
        client.SetCallbackCtrlRadioPropertyesEx(&Record<_CTRL_PROPERTYESEX_RADIO>, &g_ud);
        client.SetCallbackFDirectory(&Opened, &Directories, &Ack, &g_ud);
        client.SetCallbackPhoneLib(&Opened, &Directory, &Stations, &Ack, &g_ud);
        client.SetCallbackFGroup(&Opened, &Groups, &Ack, &g_ud);
        client.SetCallbackGroup(&Opened, &Group, nullptr, nullptr, nullptr, &Ack, &g_ud);
        client.SetCallbackDG(&OpenedDG, &Config, &Config, &Ack, &g_ud);
        client.SetCallbackTCPDG(&Record<_DG_PROPERTY_UTF8>, &Systems, &Records<_DG_LOCAL_ADDRESS_INFO, 20>, &Ack,
                                &g_ud);
        client.SetCallbackQSIGDG(&Record<_DG_PROPERTY_UTF8>, &Bytes, &Records<_DG_QSIG_IN_ABONENT>, &Full, &Ack,
                                 &g_ud);
        client.SetCallbackSIPDG(&Record<_DG_PROPERTY_UTF8>, &Ack, &g_ud);
        client.SetCallbackIAX2DG(&Record<_DG_PROPERTY_UTF8>, &Ack, &g_ud);
        client.SetCallbackFDG(&Opened, &Records<_DG_REMOTE_SYSTEM_INFO_UTF8>, &Ack, &g_ud);
        // This joins the two halves: the session calls these CESClient functions with &client as
        // user data, not &g_ud, and they lead on to the callbacks registered above.
        session.SetCallbackCommon(&CESClient::ES_CommServConnetCallback, &CESClient::ES_CommServGetNavigCallback,
                                  &CESClient::ES_CommServGetConfigTreeCallback,
                                  &CESClient::ES_CommServGetConfigNSCallback, &CESClient::ES_CommServGetObjectCallback,
                                  nullptr, &CESClient::ES_CommServEnterCallback, &client);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first input and reused for all later ones, so the registrations run once. It is
    // never deleted, and client state can carry over from one input to the next.
    static Harness* harness = new Harness();
    // The lambda needs no capture because harness is a static local. The result of Consume goes
    // back to FeedInChunks.
    fuzzsupport::FeedInChunks(data, size, [](const uint8_t* p, size_t n) { return harness->session.Consume(p, n); });
    // The same session takes the next input, so the stream is reset after each one to keep inputs
    // apart.
    harness->session.ResetStream();
    return 0;
}
