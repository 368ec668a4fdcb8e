#include "asclientextern.h"

#include "dirnavigatornodes.h"

mirel::ClientHolder<CASClient> g_pRemoteAClient;

// The argument is pasted after `client.`, so a wrapper writes only the member name and its
// arguments. The lambda captures by reference, which lets it use the wrapper's own parameters and
// even move out of them. The leading false is the answer when there is no client to run it on.
#define WITH_CLIENT(call) g_pRemoteAClient.With(false, [&](CASClient& client) { return client.call; })
// Works only in functions whose parameters are named exactly f and userData. The lambda returns
// true just to match the type of the false fallback; the wrappers are void and drop it, so a
// registration made before ACreateAdminClient leaves no trace. The connect, open-access,
// server-state, need-update, export and address-list handlers also skip their callback when
// userData is null, so pass a non-null pointer there.
#define REGISTER(setter) g_pRemoteAClient.With(false, [&](CASClient& client) { client.setter(f, userData); return true; })

// --- life cycle, connection, log-in -------------------------------------------

int ACreateAdminClient()
{
    g_pRemoteAClient.Create();
    // The 1 is fixed and says nothing about how Create went.
    return 1;
}

void ACloseAdminClient()
{
    g_pRemoteAClient.Close();
}

bool AShutdown() { return WITH_CLIENT(Shutdown()); }
bool AConnectToMIRELByHexIP(uint32_t address, uint32_t timeoutMs, char* unused)
{
    return WITH_CLIENT(Connect1(address, timeoutMs, unused));
}
bool AConnectToMIRELByCharIP(const char* address, uint32_t timeoutMs, char* unused)
{
    return WITH_CLIENT(Connect2(address, timeoutMs, unused));
}
bool ALogIn(std::string user, std::string password, uint32_t param)
{
    // Both strings are moved into Login, so the parameters must not be read after this call.
    return WITH_CLIENT(Login(std::move(user), std::move(password), param));
}
bool ASResetLogOutTimeSpane() { return WITH_CLIENT(ResetLogOutTimeSpane()); }
bool ASendRawCommand(char* data, int length) { return WITH_CLIENT(SendCommand(data, length)); }

// --- registration ------------------------------------------------------------------

void AIniteCallbackConnect(ConnectCallback f, void* userData) { REGISTER(SetCallbackConnect); }
void AIniteCallbackLogIn(AdminLoginCallback f, void* userData) { REGISTER(SetCallbackLogin); }
void AIniteCallbackLogOut(LogoutCallback f, void* userData) { REGISTER(SetCallbackLogout); }
// The tree handed to this callback, and to the working-set callback below, is deleted as soon as
// the callback returns. Whatever is needed later must be copied out inside it.
void AIniteCallbackNavigator(NavigatorCallback f, void* userData) { REGISTER(SetCallbackNavigator); }
void AIniteCallbackWorkConfigSet(NavigatorCallback f, void* userData) { REGISTER(SetCallbackWorkConfigSet); }
void AIniteCallbackOpenAccessMng(OpenAccessMngCallback f, void* userData) { REGISTER(SetCallbackOpenAccessMng); }
void AIniteCallbackUserProfilesList(UserProfilesListCallback f, void* userData)
{
    REGISTER(SetCallbackUserProfilesList);
}
void AIniteCallbackUserList(UserListReplyCallback f, void* userData) { REGISTER(SetCallbackUserList); }
void AIniteCallbackAccessList(AccessListCallback f, void* userData) { REGISTER(SetCallbackAccessList); }
void AIniteCallbackSaveUserList(SaveUserListReplyCallback f, void* userData) { REGISTER(SetCallbackSaveUserList); }
void AIniteCallbackSaveGroupAndRefLists(SaveGroupAndRefListsCallback f, void* userData)
{
    REGISTER(SetCallbackSaveGroupAndRefLists);
}
void AIniteCallbackSessionList(SessionListCallback f, void* userData) { REGISTER(SetCallbackSessionList); }
void AIniteCallbackPTCMode(PTCModeReportCallback f, void* userData) { REGISTER(SetCallbackPTCMode); }
void AIniteCallbackServerState(ServerStateCallback f, void* userData) { REGISTER(SetCallbackServerState); }
void AIniteCallbackNeedUpdate(NeedUpdateCallback f, void* userData) { REGISTER(SetCallbackNeedUpdate); }
void AIniteCallbackExportCfg(ExportCfgCallback f, void* userData) { REGISTER(SetCallbackExportCfg); }
void AIniteCallbackExportCfgSet(ExportCfgCallback f, void* userData) { REGISTER(SetCallbackExportCfgSet); }
// Written out because REGISTER takes one function only. Both callbacks share a single userData:
// replies 41 and 42 go to logCallback, 43 and 44 to notifyCallback, and a null userData silences
// both.
void AIniteCallbacksCfgSet(CfgSetCallback logCallback, CfgSetCallback notifyCallback, void* userData)
{
    g_pRemoteAClient.With(false, [&](CASClient& client) {
        client.IniteCallbackCfgSet(logCallback, notifyCallback, userData);
        return true;
    });
}

// --- requests ----------------------------------------------------------------------

bool AGetFullNameSpace() { return WITH_CLIENT(GetCatalog()); }
bool AGetRepositoryNameSpace() { return WITH_CLIENT(GetRepository()); }
bool AGetWorkConfigSetNameSpace() { return WITH_CLIENT(GetWorkConfigSet()); }
bool AGetUserList() { return WITH_CLIENT(GetUserList()); }
bool AGetSessionList() { return WITH_CLIENT(GetSessionList()); }
bool AGetSrvrProperties() { return WITH_CLIENT(GetSrvrProperties()); }
bool ASetSrvrProperties(_SRVR_PROPERTIES_DATA* p) { return WITH_CLIENT(SetSrvrProperties(p)); }
bool AOpenAccesMngToView() { return WITH_CLIENT(OpenAccesMngToView()); }
bool AOpenAccesMngToEdit() { return WITH_CLIENT(OpenAccesMngToEdit()); }
bool AOpenUserList(bool b) { return WITH_CLIENT(OpenUserList(b)); }
bool AOpenAccessLists(bool b) { return WITH_CLIENT(OpenAccessLists(b)); }
bool ASendUserList(_ACS_USER_DATA_UTF8* records, uint32_t count, uint32_t lastId)
{
    return WITH_CLIENT(AccessSendArrUsers(records, count, lastId));
}
bool ARequestOpenSelectConfig(_NavigIdGUID* id) { return WITH_CLIENT(RequestOpenSelectConfig(id)); }
bool ASetSelectConfigIdGUID(_NavigIdGUID* id) { return WITH_CLIENT(SetSelectConfigIdGUID(id)); }
bool ARequestOpenConfig(_NavigIdGUID* id) { return WITH_CLIENT(RequestOpenConfig(id)); }
bool ARequestNameSpace() { return WITH_CLIENT(RequestNameSpace()); }
bool ARequestDevicesState() { return WITH_CLIENT(RequestDevicesState()); }
bool ASetPTCEditMode() { return WITH_CLIENT(SetPTCEditMode()); }
bool ASetPTCViewMode() { return WITH_CLIENT(SetPTCViewMode()); }
bool AInsertProjectFolder(_ConfigNameCSUTF8* name, _ConfigNameCSUTF8* description)
{
    return WITH_CLIENT(AddProjectFolder(name, description));
}
bool ADeleteProjectFolder(_NavigIdGUID* id) { return WITH_CLIENT(DeleteProjectFolder(id)); }
bool ARenameProjectFolder(_NavigIdGUIDRenameUTF8* rec) { return WITH_CLIENT(RenameProjectFolder(rec)); }
bool ACopyAsProjectFolder(_NavigIdGUIDRenameUTF8* rec) { return WITH_CLIENT(CopyAsProjectFolder(rec)); }
bool ASetDescriptionProjectFolder(_NavigIdGUIDPropertyUTF8* rec)
{
    return WITH_CLIENT(SetDescriptionProjectFolder(rec));
}
bool AInsertConfigSetFolder(_NavigIdCS* parent, _ConfigNameCSUTF8* name, _ConfigNameCSUTF8* description)
{
    return WITH_CLIENT(AddConfigSetFolder(parent, name, description));
}
bool ADeleteConfigSetFolder(_NavigIdGUID* id) { return WITH_CLIENT(DeleteConfigSetFolder(id)); }
bool ARenameConfigSetFolder(_NavigIdGUIDRenameUTF8* rec) { return WITH_CLIENT(RenameConfigSetFolder(rec)); }
bool ASetDescriptionConfigSetFolder(_NavigIdGUIDPropertyUTF8* rec)
{
    return WITH_CLIENT(SetDescriptionConfigSetFolder(rec));
}
bool ACopyAsConfigSetFolder(_NavigIdGUIDCopyToUTF8* rec) { return WITH_CLIENT(CopyAsConfigSetFolder(rec)); }
bool ACopyAsConfigToOtherSetFolder(_NavigIdGUIDCopyToUTF8* rec)
{
    return WITH_CLIENT(CopyAsConfigToOtherSetFolder(rec));
}
bool AInsertDefaultConfig(_NavigIdCS* parent) { return WITH_CLIENT(AddDefaultConfig(parent)); }
bool ARenameConfig(_NavigIdGUIDRenameUTF8* rec) { return WITH_CLIENT(RenameConfig(rec)); }
bool ACopyAsConfig(_NavigIdGUIDRenameUTF8* rec) { return WITH_CLIENT(CopyAsConfig(rec)); }
bool ACopyConfigToWorkSet(_NavigIdGUIDCopyToUTF8* rec) { return WITH_CLIENT(CopyConfigToWorkSet(rec)); }
bool ACopyConfigToRepository(_NavigIdGUIDCopyToUTF8* rec) { return WITH_CLIENT(CopyConfigToRepository(rec)); }
bool ASetDescriptionConfig(_NavigIdGUIDPropertyUTF8* rec) { return WITH_CLIENT(SetDescriptionConfig(rec)); }
bool ADeleteConfig(_NavigIdGUIDEX* id) { return WITH_CLIENT(DeleteConfig(id)); }
bool ASetConfigAsCurrent(_NavigIdGUIDRenameUTF8* rec) { return WITH_CLIENT(SetConfigAsCurrent(rec)); }
bool ASendLogAddress(_NavigIdGUID* id, unsigned char* list, uint32_t length)
{
    return WITH_CLIENT(SendAddressList(id, list, length, 42));
}
bool ASendNotificationAddress(_NavigIdGUID* id, unsigned char* list, uint32_t length)
{
    return WITH_CLIENT(SendAddressList(id, list, length, 44));
}
bool AGetLogAddress(_NavigIdGUID* id) { return WITH_CLIENT(GetAddressList(id, 41)); }
bool AGetNotificationAddress(_NavigIdGUID* id) { return WITH_CLIENT(GetAddressList(id, 43)); }
bool ASendImportConfigByZip(_NavigIdImportCfgUTF8* rec, const unsigned char* path, unsigned long pathLength,
                            unsigned long param)
{
    return WITH_CLIENT(SendImportConfigByZip(rec, path, pathLength, param));
}
bool ASendImportConfigSetByZip(_NavigIdImportCfgSetUTF8* rec, const unsigned char* path, unsigned long pathLength,
                               unsigned long param)
{
    return WITH_CLIENT(SendImportConfigSetByZip(rec, path, pathLength, param));
}
bool AGetExportConfigByZip(_NavigIdGUIDEX* id, const unsigned char* path, unsigned long pathLength,
                           unsigned long param)
{
    return WITH_CLIENT(GetExportConfig(id, path, pathLength, 50, param));
}
bool AGetExportConfigSetByZip(_NavigIdGUIDEX* id, const unsigned char* path, unsigned long pathLength,
                              unsigned long param)
{
    return WITH_CLIENT(GetExportConfig(id, path, pathLength, 51, param));
}
bool AGetLastOperationErroreMsg(std::string& out) { return WITH_CLIENT(GetLasMsg(out)); }
bool AIsConnected() { return WITH_CLIENT(HasConnection()); }

#undef WITH_CLIENT
#undef REGISTER

// --- node readers ------------------------------------------------------------------

namespace {

// The node as the class the caller names, or null when it is another.
const NavigatorNodeHolder* NodeOf(void* node, int type)
{
    if (!node)
        return nullptr;
    // Other values are turned away before the node is touched, so a wrong type costs nothing but a
    // null result.
    if (type != OBJ_ROOT && type != OBJ_PROJECT && type != OBJ_CONFIG_SET && type != OBJ_CONFIG)
        return nullptr;
    // A cast from void* does no check and no pointer adjustment, so the pointer must have been a
    // BaseHolder* when it became a void*, as the root given to the navigator callback is.
    const auto* holder = static_cast<const BaseHolder*>(node);
    // The node's own type decides. Asking for 119 (project) on a node that reports 114
    // (configuration) gives null here, and the reader returns 0.
    if (static_cast<int>(holder->GetNodeType()) != type)
        return nullptr;
    // Gives null if the object is not a NavigatorNodeHolder despite its type number, so the
    // getters are never called on a foreign class.
    return dynamic_cast<const NavigatorNodeHolder*>(holder);
}

// One field of a node of the named class into *out: 1, or 0 when the node is
// of another class or there is nowhere to put it.
template <typename T>
int ReadNode(void* node, int type, T* out, T (NavigatorNodeHolder::*field)() const)
{
    // The getter comes in as a member pointer, so one template serves the text fields and the
    // numeric id. T is deduced from both out and the getter, and a mismatch between them does not
    // compile.
    const NavigatorNodeHolder* n = NodeOf(node, type);
    if (!n || !out)
        return 0;
    *out = (n->*field)();
    return 1;
}

}  // namespace

int ASGetNavigNodeDescUTF8(void* node, int type, std::string* out)
{
    // The caller's string receives its own copy of the text and stays valid after the tree is
    // deleted. The node itself must still be alive during the call.
    return ReadNode(node, type, out, &NavigatorNodeHolder::GetNodeDesc);
}

int ASGetNavigNodeDescExUTF8(void* node, int type, std::string* out)
{
    return ReadNode(node, type, out, &NavigatorNodeHolder::GetNodeDescEx);
}

int ASGetNavigNodeGUIDUTF8(void* node, int type, std::string* out)
{
    return ReadNode(node, type, out, &NavigatorNodeHolder::GetNodeGuid);
}

int ASGetNavigNodeID(void* node, int type, uint32_t* out)
{
    return ReadNode(node, type, out, &NavigatorNodeHolder::GetNodeId);
}
