// The C-style function set of the editor client over one process-wide
// CESClient, held by a client holder: every function works on a counted
// reference, so a client is never freed under a call, and after
// ECloseEditorClient returns none of its callbacks runs again. Without a
// client every function returns 0 (false) and sends nothing; registrations
// return 1 with a client. The node readers work without a client.
#pragma once

#include <cstdint>
#include <string>

#include "clientholder.h"
#include "esclient.h"

extern mirel::ClientHolder<CESClient> g_pRemoteEClient;

// --- life cycle, connection, log-in, session
int ECreateEditorClient();
void ECloseEditorClient();
bool EShutdown();
bool EConnectToMIRELByHexIP(uint32_t ipv4, uint32_t timeoutMs, char* notRead);
bool EConnectToMIRELByCharIP(const char* ipText, uint32_t timeoutMs, char* notRead);
bool ELogIn(std::string user, std::string password, uint32_t value);
// err: as CESClient::LoginEx; unchanged without a client.
bool ELogInEx(std::string user, std::string password, int* err, uint32_t value);
bool ESGetCatalog();
bool ESResetLogOutTimeSpane();
bool ESSetFolderPathForRx(const char* path);
bool ESSetFolderPathForTx(const char* path);
bool ESetFolderPathForRx(const char* path);
bool ESetFolderPathForTx(const char* path);

// --- registrations
int EIniteCallbackConnect(ConnectCallback f, void* ud);
int EIniteCallbackLogIn(EditorLoginCallback f, void* ud);
int EIniteCallbackLogOut(LogoutCallback f, void* ud);
int ESetCallbackNavigTV(EditorTextCallback f, void* ud);
int ESetCallbackConfigTV(EditorTextCallback f, void* ud);
int ESetCallbackConfigNameSpace(EditorNameSpaceCallback f, void* ud);
int ESetCallbackConfigNS(EditorNameSpaceCallback f, void* ud);
int ESetCallbackCleareConfigTV(CleareConfigTVCallback f, void* ud);
int ESetCallbackAddObjectToConfig(AddObjectCallback f, void* ud);
int ESetCallbackDeleteObjectFromConfig(DeleteObjectCallback f, void* ud);
int ESetCallbackAddSubConfigToObject(AddSubConfigCallback f, void* ud);
int ESetCallbackSetCurConfig(EditorSetCurConfigCallback f, void* ud);
int ESetCallbackStateObjectsChanged(StateObjectsChangedCallback f, void* ud);
int ESetCallbackCloseOpenedObject(CloseOpenedObjectCallback f, void* ud);
int ESetCallbackPTCMode(PTCModeReportCallback f, void* ud);
int ESetCallbackWS(ObjectOpenedCallback opened, WSStateArrangeCallback stateArrange, InConCallback inCon,
                   OutConCallback outCon, RadioConCallback radio, PhoneAbonentsCallback phoneAbonents,
                   PhoneControllersCallback phoneControllers, GroupConCallback groupCon, IndirectCallback indirect,
                   WSDefExCallback defEx, WSSoundCallback sound, ObjectAckCallback acknowledged, void* ud);
int ESetCallbackPaneStatWS(ConPagePaneCallback conPage, ConButtonPaneCallback conButton,
                           PhonePagePaneCallback phonePage, void* ud);
int ESetCallbackPhonesLinesWS(ArrangePhoneLinesCallback arrange, StatePhoneLinesCallback state, void* ud);
int ESetCallbackRadioWS(WSStateArrangeCallback radioTX, WSStateArrangeCallback radioListen, RadioConCallback radioCon,
                        RadioListenPaneCallback listenPane, RadioTXPaneCallback txPane, void* ud);
int ESetCallbackListSubWS(ListSubWSCallback f, void* ud);
int ESetCallbackNeedUpdateObject(NeedUpdateObjectCallback f, void* ud);
int ESetCallbackSoundMessagesWS(SoundMessagesCallback f, void* ud);
int ESetCallbackNewDefExWS(NewDefExCallback f, void* ud);
int ESetCallbackCOC(ObjectOpenedCallback opened, COCPropertyCallback property, COCLegalTypesCallback legalTypes,
                    ObjectAckCallback acknowledged, void* ud);
int ESetCallbackCtrl(ObjectOpenedCallback opened, CtrlPropertyCallback property, CtrlTuneCallback tune,
                     CtrlValueDataCallback legalTypes, CtrlRadioGroupChangeCallback changeRadioGroup,
                     CtrlTelephonyCallback telephony, CtrlValueDataCallback abonentsNames,
                     CtrlInternalAbonentsCallback allInternalAbonents, CtrlAssignedCallback assignedInAbonents,
                     ObjectAckCallback acknowledged, void* ud);
int ESetCallbackCtrlRadioGroup(CtrlRadioGroupsCallback f, void* ud);
int ESetCallbackCtrlEndPoint(CtrlEndPointCallback f, void* ud);
int ESetCallbackCtrlRadioPropertyEx(CtrlRadioPropertiesCallback f, void* ud);
int ESetCallbackCtrlRadioPropertyesEx(CtrlRadioPropertiesCallback f, void* ud);
int ESetCallbackFDG(ObjectOpenedCallback opened, RemoteSystemsCallback remoteSystems, ObjectAckCallback acknowledged,
                    void* ud);
int ESetCallbackTCPDG(DGPropertyCallback property, TCPRemoteSystemsCallback remoteSystems,
                      TCPLocalInterfacesCallback localInterfaces, ObjectAckCallback acknowledged, void* ud);
int ESetCallbackOpenDG(DGOpenedCallback f, void* ud);
int ESetCallbackQSIGDG(DGPropertyCallback property, DGBytesCallback config, QSIGAbonentsCallback abonentNumbers,
                       QSIGFullConfigCallback fullConfig, ObjectAckCallback acknowledged, void* ud);
int ESetCallbackSIPDG(DGPropertyCallback property, ObjectAckCallback acknowledged, void* ud);
int ESetCallbackIAX2DG(DGPropertyCallback property, ObjectAckCallback acknowledged, void* ud);
int ESetCallbackDG(DGOpenedCallback opened, DGConfigCallback config, DGConfigCallback numPlan,
                   ObjectAckCallback acknowledged, void* ud);
int ESetCallbackPhoneLib(ObjectOpenedCallback opened, PhoneLibDirectoryCallback directory,
                         PhoneLibStationsCallback stations, ObjectAckCallback acknowledged, void* ud);
int ESetCallbackFGroup(ObjectOpenedCallback opened, GroupListCallback list, ObjectAckCallback acknowledged, void* ud);
int ESetCallbackGroup(ObjectOpenedCallback opened, GroupPropertyCallback property, InConCallback inCon,
                      OutConCallback outCon, IndirectCallback indirect, ObjectAckCallback acknowledged, void* ud);
int ESetCallbackFDirectory(ObjectOpenedCallback opened, DirectoryListCallback list, ObjectAckCallback acknowledged,
                           void* ud);
int ESetCallbackServer(ObjectOpenedCallback opened, ServerPropertyCallback property, ObjectAckCallback acknowledged,
                       void* ud);
int EIniteCallbacksCfgSet(CfgSetCallback logList, CfgSetCallback notifyList, CfgSetParamsCallback params, void* ud);
int EIniteCallbacksCfgDevicesList(CfgDevicesListCallback f, void* ud);
int EIniteCallbacksGetAbonents(GetAbonentsCallback f, void* ud);

// --- the selected configuration and its objects
bool ESetSelectConfigIdGUID(_NavigIdGUID* id);
bool ESRequestOpenSelectConfig(_NavigIdGUID* id);
bool ESRequestOpenConfigNameSpace(_NavigIdGUID* id);
bool EReleaseObject();
bool ESetSelectedConfigAsCurrent();
bool EGetOpenedObjectsStates();
bool ECloseOpenedObject();
bool ESetPTCEditMode(uint64_t requestId);
bool ESetPTCViewMode(uint64_t requestId);
bool EDeleteAllObjectsInSelectedConfig(_ALLOBJECTDELETED* rec);
bool EDeleteObjectsInSelectedConfigByList(_ALLOBJECTDELETED* rec, uint32_t* ids, uint32_t n);
// No client call, nothing sent.
bool ECreateTreeConcreteConfig();

// --- adding and deleting
bool EAddNewServer(uint32_t n, std::string name, std::string description);
bool EAddNewDocServer(uint32_t n, std::string name, std::string description);
bool EAddNewWS(uint32_t n, std::string name, std::string description);
bool EAddNewCOC(uint32_t n, uint32_t p, uint32_t s, std::string name, std::string description);
bool EAddNewCOCEx(_COC_PROPERTY_UTF8* property);
bool EAddNewCOCAndUnitsOptions(_COC_PROPERTY_UTF8* property);
bool EAddNewATM(uint32_t n, uint32_t s, std::string name, std::string description);
bool EAddNewGatewayByType(uint32_t n, uint32_t protocol, std::string name, std::string description);
bool EAddNewControllerRadioPublic(uint32_t coc, uint32_t n, uint32_t s, int v, std::string name,
                                  std::string description);
bool EAddNewControllerRadioIndividual(uint32_t coc, uint32_t n, uint32_t s, int v, std::string name,
                                      std::string description);
bool EAddNewControllerSingleAbonent(uint32_t coc, uint32_t n, uint32_t s, int v, std::string name,
                                    std::string description);
bool EAddNewControllerPhone(uint32_t coc, uint32_t n, uint32_t s, int v, std::string name, std::string description);
bool EAddNewControllerMultiAbonent(uint32_t coc, uint32_t n, uint32_t s, int v, std::string name,
                                   std::string description);
bool EAddNewControllerByProductType(uint32_t coc, uint32_t n, uint32_t s, int v, std::string name,
                                    std::string description);
bool EAddNewControllerByProductTypeEx(uint32_t coc, uint32_t n, uint32_t s, int v, std::string name,
                                      std::string description, _CTRL_PROPERTY_UTF8* property);
bool EAddNewControllerByOther(uint32_t coc, uint32_t n, uint32_t s, uint32_t v, std::string name,
                              std::string description);
bool EAddNewControllerEx(uint32_t coc, uint32_t v, _CTRL_PROPERTY_UTF8* property);
bool EDeleteServer(uint32_t n, std::string name);
bool EDeleteWS(uint32_t n, std::string name);
bool EDeleteCOC(uint32_t n, std::string name);
bool EDeleteATM(uint32_t n, std::string name);
bool EDeleteDG(uint32_t n, std::string name);
bool EDeleteController(uint32_t coc, uint32_t n, std::string name);
bool EDeleteControllerRadioPublic(uint32_t coc, uint32_t n, std::string name);
bool EDeleteControllerRadioIndividual(uint32_t coc, uint32_t n, std::string name);
bool EDeleteControllerSingleAbonent(uint32_t coc, uint32_t n, std::string name);
bool EDeleteControllerPhone(uint32_t coc, uint32_t n, std::string name);
bool EDeleteControllerMultiAbonent(uint32_t coc, uint32_t n, std::string name);
bool ESaveAsSubWS(uint32_t number, std::string name);
bool ELoadSubWS(uint32_t number, std::string name);
bool EDeleteSubWS(uint32_t number, std::string name);
bool ECopySubWSToOtherWS(uint32_t number, std::string name, uint32_t target);

// --- the object families: one function per method of the families' request
// rows (esfamilymethods.h), with the method's arguments and its result.
#define MIREL_X(efunction, method, row, params, names, ...) bool efunction params;
MIREL_EDITOR_FAMILY_METHODS_E(MIREL_X)
#undef MIREL_X
bool EAddNewDirectoryToSelectConfig(std::string name);
bool EDeletePhoneLib(std::string name);
bool EAddNewGroupToSelectConfig(std::string name, std::string description);
bool EDeleteGroup(uint32_t identificator, std::string name);
// Stubs: return true and send nothing.
bool EWSSaveInCon();
bool ECtrlGetAllInternalAbonentsList();
bool EFDGGetRemoteSystems();
bool EDGSendQSIGAbonentsNumbers();
bool EDGGetQSIGFullConfig();

// --- configuration-set services
bool EGetLogAddress(_NavigIdGUID* id);
bool EGetNotificationAddress(_NavigIdGUID* id);
bool ESendLogAddress(_NavigIdGUID* id, unsigned char* list, uint32_t n);
bool ESendNotificationAddress(_NavigIdGUID* id, unsigned char* list, uint32_t n);
bool EGetCfgSetParams(_NavigIdGUID* id);
bool ESendCfgSetParams(_NavigIdGUID* id, _CFGSET_PARAMS* params);
bool EGetCfgDevicesList(_NavigIdGUID* id);
bool EGetAbonents(uint32_t selector, uint64_t requestId);

// --- node readers: 1 when the node is of the named type and the value was
// delivered, 0 otherwise (out untouched). The navigator readers take the
// repository types, the configuration readers the seventeen object types.
int ESGetNavigNodeDescUTF8(void* node, int type, std::string* out);
int ESGetNavigNodeDescExUTF8(void* node, int type, std::string* out);
int ESGetNavigNodeGUIDUTF8(void* node, int type, std::string* out);
int ESGetNavigNodeID(void* node, int type, uint32_t* out);
int ESGetConfigNodeDescUTF8(void* node, int type, std::string* out);
int ESGetConfigNodeDescExUTF8(void* node, int type, std::string* out);
int ESGetConfigNodeGUIDUTF8(void* node, int type, std::string* out);
int ESGetConfigNodeID(void* node, int type, uint32_t* out);
