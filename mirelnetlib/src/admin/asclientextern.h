// The admin client's C-style function set: flat functions over the one
// process-wide client g_pRemoteAClient.
//
// Every function except ACreateAdminClient and the node readers does nothing
// and returns 0 (false) while no client exists. Requests return whether the
// message was written to the socket; results arrive through the callbacks.
//
// Lifetime: the holder gives every function a counted reference to the
// client, so any function may run on any thread, also while another thread
// closes the client (a callback's follow-up request on the receive thread
// while the GUI thread closes: the request finds the old client alive or no
// client at all). ACloseAdminClient (and a second ACreateAdminClient) sends
// the shutdown message when connected, then stops and joins the client's
// receive thread: once it returns, no callback of the old client runs again.
// Called from inside one of the client's own callbacks, the close is
// completed by the receive thread after the callback returns.
#pragma once

#include <cstdint>
#include <string>

#include "asclient.h"
#include "asrecords.h"
#include "clientholder.h"

// The one admin client; owned by this function set.
extern mirel::ClientHolder<CASClient> g_pRemoteAClient;

// C linkage: the symbols are the functions' plain names.
extern "C" {

// --- life cycle, connection, log-in
int ACreateAdminClient();
void ACloseAdminClient();
bool AShutdown();
bool AConnectToMIRELByHexIP(uint32_t address, uint32_t timeoutMs, char* unused);
bool AConnectToMIRELByCharIP(const char* address, uint32_t timeoutMs, char* unused);
bool ALogIn(std::string user, std::string password, uint32_t param);
bool ASResetLogOutTimeSpane();
bool ASendRawCommand(char* data, int length);

// --- callback registration
void AIniteCallbackConnect(ConnectCallback f, void* userData);
void AIniteCallbackLogIn(AdminLoginCallback f, void* userData);
void AIniteCallbackLogOut(LogoutCallback f, void* userData);
void AIniteCallbackNavigator(NavigatorCallback f, void* userData);
void AIniteCallbackWorkConfigSet(NavigatorCallback f, void* userData);
void AIniteCallbackOpenAccessMng(OpenAccessMngCallback f, void* userData);
void AIniteCallbackUserProfilesList(UserProfilesListCallback f, void* userData);
void AIniteCallbackUserList(UserListReplyCallback f, void* userData);
void AIniteCallbackAccessList(AccessListCallback f, void* userData);
void AIniteCallbackSaveUserList(SaveUserListReplyCallback f, void* userData);
void AIniteCallbackSaveGroupAndRefLists(SaveGroupAndRefListsCallback f, void* userData);
void AIniteCallbackSessionList(SessionListCallback f, void* userData);
void AIniteCallbackPTCMode(PTCModeReportCallback f, void* userData);
void AIniteCallbackServerState(ServerStateCallback f, void* userData);
void AIniteCallbackNeedUpdate(NeedUpdateCallback f, void* userData);
void AIniteCallbackExportCfg(ExportCfgCallback f, void* userData);
void AIniteCallbackExportCfgSet(ExportCfgCallback f, void* userData);
void AIniteCallbacksCfgSet(CfgSetCallback logCallback, CfgSetCallback notifyCallback, void* userData);

// --- requests
bool AGetFullNameSpace();
bool AGetRepositoryNameSpace();
bool AGetWorkConfigSetNameSpace();
bool AGetUserList();
bool AGetSessionList();
bool AGetSrvrProperties();
bool ASetSrvrProperties(_SRVR_PROPERTIES_DATA* properties);
bool AOpenAccesMngToView();
bool AOpenAccesMngToEdit();
bool AOpenUserList(bool unused);
bool AOpenAccessLists(bool unused);
bool ASendUserList(_ACS_USER_DATA_UTF8* records, uint32_t count, uint32_t lastId);
bool ARequestOpenSelectConfig(_NavigIdGUID* id);
bool ASetSelectConfigIdGUID(_NavigIdGUID* id);
bool ARequestOpenConfig(_NavigIdGUID* id);
bool ARequestNameSpace();
bool ARequestDevicesState();
bool ASetPTCEditMode();
bool ASetPTCViewMode();
bool AInsertProjectFolder(_ConfigNameCSUTF8* name, _ConfigNameCSUTF8* description);
bool ADeleteProjectFolder(_NavigIdGUID* id);
bool ARenameProjectFolder(_NavigIdGUIDRenameUTF8* rec);
bool ACopyAsProjectFolder(_NavigIdGUIDRenameUTF8* rec);
bool ASetDescriptionProjectFolder(_NavigIdGUIDPropertyUTF8* rec);
bool AInsertConfigSetFolder(_NavigIdCS* parent, _ConfigNameCSUTF8* name, _ConfigNameCSUTF8* description);
bool ADeleteConfigSetFolder(_NavigIdGUID* id);
bool ARenameConfigSetFolder(_NavigIdGUIDRenameUTF8* rec);
bool ASetDescriptionConfigSetFolder(_NavigIdGUIDPropertyUTF8* rec);
bool ACopyAsConfigSetFolder(_NavigIdGUIDCopyToUTF8* rec);
bool ACopyAsConfigToOtherSetFolder(_NavigIdGUIDCopyToUTF8* rec);
bool AInsertDefaultConfig(_NavigIdCS* parent);
bool ARenameConfig(_NavigIdGUIDRenameUTF8* rec);
bool ACopyAsConfig(_NavigIdGUIDRenameUTF8* rec);
bool ACopyConfigToWorkSet(_NavigIdGUIDCopyToUTF8* rec);
bool ACopyConfigToRepository(_NavigIdGUIDCopyToUTF8* rec);
bool ASetDescriptionConfig(_NavigIdGUIDPropertyUTF8* rec);
bool ADeleteConfig(_NavigIdGUIDEX* id);
bool ASetConfigAsCurrent(_NavigIdGUIDRenameUTF8* rec);
bool ASendLogAddress(_NavigIdGUID* id, unsigned char* list, uint32_t length);
bool ASendNotificationAddress(_NavigIdGUID* id, unsigned char* list, uint32_t length);
bool AGetLogAddress(_NavigIdGUID* id);
bool AGetNotificationAddress(_NavigIdGUID* id);
bool ASendImportConfigByZip(_NavigIdImportCfgUTF8* rec, const unsigned char* path, unsigned long pathLength,
                            unsigned long param);
bool ASendImportConfigSetByZip(_NavigIdImportCfgSetUTF8* rec, const unsigned char* path, unsigned long pathLength,
                               unsigned long param);
bool AGetExportConfigByZip(_NavigIdGUIDEX* id, const unsigned char* path, unsigned long pathLength,
                           unsigned long param);
bool AGetExportConfigSetByZip(_NavigIdGUIDEX* id, const unsigned char* path, unsigned long pathLength,
                              unsigned long param);
// Why the last import was not sent: appends the session's last-message
// bytes (empty after one that was sent); false without a client or session.
bool AGetLastOperationErroreMsg(std::string& out);
// True while the client is connected and its connection still takes
// requests (false from the moment a failed write or upload ended it).
bool AIsConnected();

// --- navigator node readers (work without a client). node is a holder of
// the tree handed to the navigator callback; type is the class the caller
// expects (113 root, 119 project, 101 configuration set, 114 configuration)
// and must match the node. 1 when out was written, else 0 and out untouched.
int ASGetNavigNodeDescUTF8(void* node, int type, std::string* out);
int ASGetNavigNodeDescExUTF8(void* node, int type, std::string* out);
int ASGetNavigNodeGUIDUTF8(void* node, int type, std::string* out);
int ASGetNavigNodeID(void* node, int type, uint32_t* out);

}  // extern "C"
