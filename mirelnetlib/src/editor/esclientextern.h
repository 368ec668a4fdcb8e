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

// One holder serves the whole process, so code in different modules that calls these functions
// shares a single client and its connection. Use the client through a counted reference taken from
// here for the length of a call. A raw pointer kept longer is outside the count and can dangle
// once ECloseEditorClient has run.
extern mirel::ClientHolder<CESClient> g_pRemoteEClient;

// C linkage: the symbols are the functions' plain names. Texts arrive as
// references and are handed to the client as copies.
extern "C" {

// --- life cycle, connection, log-in, session
int ECreateEditorClient();
void ECloseEditorClient();
bool EShutdown();
bool EConnectToMIRELByHexIP(uint32_t ipv4, uint32_t timeoutMs, char* notRead);
bool EConnectToMIRELByCharIP(const char* ipText, uint32_t timeoutMs, char* notRead);
bool ELogIn(const std::string& user, const std::string& password, uint32_t value);
// err: as CESClient::LoginEx; unchanged without a client.
bool ELogInEx(const std::string& user, const std::string& password, int* err, uint32_t value);
bool ESGetCatalog();
bool ESResetLogOutTimeSpane();
bool ESSetFolderPathForRx(const char* path);
bool ESSetFolderPathForTx(const char* path);
bool ESetFolderPathForRx(const char* path);
bool ESetFolderPathForTx(const char* path);

// --- registrations
int EIniteCallbackConnect(ConnectCallback f, void* ud);
// Registration needs an existing client, so it comes after ECreateEditorClient. Do it before
// ELogIn or ELogInEx, so that the handler is in place when the answer arrives.
int EIniteCallbackLogIn(EditorLoginCallback f, void* ud);
int EIniteCallbackLogOut(LogoutCallback f, void* ud);
int ESetCallbackNavigTV(EditorTextCallback f, void* ud);
// Takes the same callback type as ESetCallbackNavigTV. One handler can therefore serve both trees,
// but it needs different ud values if it has to tell which registration called it.
int ESetCallbackConfigTV(EditorTextCallback f, void* ud);
int ESetCallbackConfigNameSpace(EditorNameSpaceCallback f, void* ud);
// Shares its callback type with ESetCallbackConfigNameSpace, so the compiler accepts a handler
// meant for one in the other.
int ESetCallbackConfigNS(EditorNameSpaceCallback f, void* ud);
int ESetCallbackCleareConfigTV(CleareConfigTVCallback f, void* ud);
int ESetCallbackAddObjectToConfig(AddObjectCallback f, void* ud);
int ESetCallbackDeleteObjectFromConfig(DeleteObjectCallback f, void* ud);
int ESetCallbackAddSubConfigToObject(AddSubConfigCallback f, void* ud);
int ESetCallbackSetCurConfig(EditorSetCurConfigCallback f, void* ud);
int ESetCallbackStateObjectsChanged(StateObjectsChangedCallback f, void* ud);
int ESetCallbackCloseOpenedObject(CloseOpenedObjectCallback f, void* ud);
int ESetCallbackPTCMode(PTCModeReportCallback f, void* ud);
// Twelve callbacks are handed over together with one ud, so handlers that need different state
// must all reach it through that single pointer. The EWSGet calls return just a bool and have no
// output parameter, which is why their data has to come back through callbacks such as these.
int ESetCallbackWS(ObjectOpenedCallback opened, WSStateArrangeCallback stateArrange, InConCallback inCon,
                   OutConCallback outCon, RadioConCallback radio, PhoneAbonentsCallback phoneAbonents,
                   PhoneControllersCallback phoneControllers, GroupConCallback groupCon, IndirectCallback indirect,
                   WSDefExCallback defEx, WSSoundCallback sound, ObjectAckCallback acknowledged, void* ud);
int ESetCallbackPaneStatWS(ConPagePaneCallback conPage, ConButtonPaneCallback conButton,
                           PhonePagePaneCallback phonePage, void* ud);
int ESetCallbackPhonesLinesWS(ArrangePhoneLinesCallback arrange, StatePhoneLinesCallback state, void* ud);
// radioTX and radioListen have the same type, WSStateArrangeCallback. Swapping them compiles and
// would deliver each arrangement to the wrong handler, so check the order at the call site.
int ESetCallbackRadioWS(WSStateArrangeCallback radioTX, WSStateArrangeCallback radioListen, RadioConCallback radioCon,
                        RadioListenPaneCallback listenPane, RadioTXPaneCallback txPane, void* ud);
int ESetCallbackListSubWS(ListSubWSCallback f, void* ud);
int ESetCallbackNeedUpdateObject(NeedUpdateObjectCallback f, void* ud);
int ESetCallbackSoundMessagesWS(SoundMessagesCallback f, void* ud);
int ESetCallbackNewDefExWS(NewDefExCallback f, void* ud);
int ESetCallbackCOC(ObjectOpenedCallback opened, COCPropertyCallback property, COCLegalTypesCallback legalTypes,
                    ObjectAckCallback acknowledged, void* ud);
// Ten callbacks share one ud. legalTypes in fourth place and abonentsNames in seventh have the
// same type, so the compiler cannot tell them apart and the position alone decides which list a
// handler receives.
int ESetCallbackCtrl(ObjectOpenedCallback opened, CtrlPropertyCallback property, CtrlTuneCallback tune,
                     CtrlValueDataCallback legalTypes, CtrlRadioGroupChangeCallback changeRadioGroup,
                     CtrlTelephonyCallback telephony, CtrlValueDataCallback abonentsNames,
                     CtrlInternalAbonentsCallback allInternalAbonents, CtrlAssignedCallback assignedInAbonents,
                     ObjectAckCallback acknowledged, void* ud);
int ESetCallbackCtrlRadioGroup(CtrlRadioGroupsCallback f, void* ud);
int ESetCallbackCtrlEndPoint(CtrlEndPointCallback f, void* ud);
int ESetCallbackCtrlRadioPropertyEx(CtrlRadioPropertiesCallback f, void* ud);
// Differs from ESetCallbackCtrlRadioPropertyEx by two letters in the name and takes the same
// callback type, so picking the wrong one gives no compile error.
int ESetCallbackCtrlRadioPropertyesEx(CtrlRadioPropertiesCallback f, void* ud);
int ESetCallbackFDG(ObjectOpenedCallback opened, RemoteSystemsCallback remoteSystems, ObjectAckCallback acknowledged,
                    void* ud);
int ESetCallbackTCPDG(DGPropertyCallback property, TCPRemoteSystemsCallback remoteSystems,
                      TCPLocalInterfacesCallback localInterfaces, ObjectAckCallback acknowledged, void* ud);
// The TCP, QSIG, SIP and IAX2 registrations have no opened parameter, so a caller using those sets
// registers its open handler here. ESetCallbackDG is the gateway registration that takes one of
// its own.
int ESetCallbackOpenDG(DGOpenedCallback f, void* ud);
int ESetCallbackQSIGDG(DGPropertyCallback property, DGBytesCallback config, QSIGAbonentsCallback abonentNumbers,
                       QSIGFullConfigCallback fullConfig, ObjectAckCallback acknowledged, void* ud);
int ESetCallbackSIPDG(DGPropertyCallback property, ObjectAckCallback acknowledged, void* ud);
// The signature equals that of ESetCallbackSIPDG, so the same two handlers fit both. Distinct ud
// values let a shared handler know which gateway kind it is serving.
int ESetCallbackIAX2DG(DGPropertyCallback property, ObjectAckCallback acknowledged, void* ud);
// config and numPlan are both DGConfigCallback. Exchanging them compiles, and the handler for the
// numbering plan would then receive configuration data.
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
// logList and notifyList have one type, so their order is what separates the log addresses from
// the notification addresses.
int EIniteCallbacksCfgSet(CfgSetCallback logList, CfgSetCallback notifyList, CfgSetParamsCallback params, void* ud);
int EIniteCallbacksCfgDevicesList(CfgDevicesListCallback f, void* ud);
int EIniteCallbacksGetAbonents(GetAbonentsCallback f, void* ud);

// --- the selected configuration and its objects
bool ESetSelectConfigIdGUID(_NavigIdGUID* id);
// The id goes in by pointer, unlike the _GUID arguments of the object calls below, which are
// copied. The structure must stay valid at least for the length of the call.
bool ESRequestOpenSelectConfig(_NavigIdGUID* id);
bool ESRequestOpenConfigNameSpace(_NavigIdGUID* id);
bool EReleaseObject();
// Takes no id, so it depends on a selection made earlier, for example through
// ESetSelectConfigIdGUID.
bool ESetSelectedConfigAsCurrent();
bool EGetOpenedObjectsStates();
bool ECloseOpenedObject();
// The bool answers for the request alone. The mode itself is reported through the callback
// registered with ESetCallbackPTCMode.
bool ESetPTCEditMode(uint64_t requestId);
bool ESetPTCViewMode(uint64_t requestId);
bool EDeleteAllObjectsInSelectedConfig(_ALLOBJECTDELETED* rec);
// ids is a bare pointer without a length, so n is the sole bound the function receives and must
// not exceed what the array holds.
bool EDeleteObjectsInSelectedConfigByList(_ALLOBJECTDELETED* rec, uint32_t* ids, uint32_t n);
// No client call, nothing sent.
bool ECreateTreeConcreteConfig();

// --- adding and deleting
bool EAddNewServer(uint32_t n, const std::string& name, const std::string& description);
bool EAddNewDocServer(uint32_t n, const std::string& name, const std::string& description);
bool EAddNewWS(uint32_t n, const std::string& name, const std::string& description);
bool EAddNewCOC(uint32_t n, uint32_t p, uint32_t s, const std::string& name, const std::string& description);
bool EAddNewCOCEx(_COC_PROPERTY_UTF8* property);
bool EAddNewCOCAndUnitsOptions(_COC_PROPERTY_UTF8* property);
bool EAddNewATM(uint32_t n, uint32_t s, const std::string& name, const std::string& description);
bool EAddNewGatewayByType(uint32_t n, uint32_t protocol, const std::string& name, const std::string& description);
bool EAddNewControllerRadioPublic(uint32_t coc, uint32_t n, uint32_t s, int v, const std::string& name,
                                  const std::string& description);
bool EAddNewControllerRadioIndividual(uint32_t coc, uint32_t n, uint32_t s, int v, const std::string& name,
                                      const std::string& description);
bool EAddNewControllerSingleAbonent(uint32_t coc, uint32_t n, uint32_t s, int v, const std::string& name,
                                    const std::string& description);
bool EAddNewControllerPhone(uint32_t coc, uint32_t n, uint32_t s, int v, const std::string& name,
                            const std::string& description);
bool EAddNewControllerMultiAbonent(uint32_t coc, uint32_t n, uint32_t s, int v, const std::string& name,
                                   const std::string& description);
bool EAddNewControllerByProductType(uint32_t coc, uint32_t n, uint32_t s, int v, const std::string& name,
                                    const std::string& description);
bool EAddNewControllerByProductTypeEx(uint32_t coc, uint32_t n, uint32_t s, int v, const std::string& name,
                                      const std::string& description, _CTRL_PROPERTY_UTF8* property);
bool EAddNewControllerByOther(uint32_t coc, uint32_t n, uint32_t s, uint32_t v, const std::string& name,
                              const std::string& description);
bool EAddNewControllerEx(uint32_t coc, uint32_t v, _CTRL_PROPERTY_UTF8* property);
bool EDeleteServer(uint32_t n, const std::string& name);
bool EDeleteWS(uint32_t n, const std::string& name);
bool EDeleteCOC(uint32_t n, const std::string& name);
bool EDeleteATM(uint32_t n, const std::string& name);
bool EDeleteDG(uint32_t n, const std::string& name);
bool EDeleteController(uint32_t coc, uint32_t n, const std::string& name);
bool EDeleteControllerRadioPublic(uint32_t coc, uint32_t n, const std::string& name);
bool EDeleteControllerRadioIndividual(uint32_t coc, uint32_t n, const std::string& name);
bool EDeleteControllerSingleAbonent(uint32_t coc, uint32_t n, const std::string& name);
bool EDeleteControllerPhone(uint32_t coc, uint32_t n, const std::string& name);
bool EDeleteControllerMultiAbonent(uint32_t coc, uint32_t n, const std::string& name);
bool ESaveAsSubWS(uint32_t number, const std::string& name);
bool ELoadSubWS(uint32_t number, const std::string& name);
bool EDeleteSubWS(uint32_t number, const std::string& name);
bool ECopySubWSToOtherWS(uint32_t number, const std::string& name, uint32_t target);

// --- the object families: one function per method of the families' requests
// (esclient.h), with the method's arguments and its result.
// server
bool EServerOpenToView(uint32_t number);
bool EServerOpenToEdit(uint32_t number);
bool EServerGetProperty(_GUID objectGuid);
bool EServerSaveProperty(_GUID objectGuid, _CONTROL_PROPERTY_UTF8* record);
bool EServerCommiteChanges(_GUID objectGuid);
// COC
bool ECOCOpenToView(uint32_t number);
bool ECOCOpenToEdit(uint32_t number);
bool ECOCGetProperty(_GUID objectGuid);
bool ECOCGetLegalCtrlTypes(_GUID objectGuid, uint32_t selector);
bool ECOCSaveProperty(_GUID objectGuid, _COC_PROPERTY_UTF8* property);
bool ECOCSavePropertyAndUnitsOptions(_GUID objectGuid, _COC_PROPERTY_UTF8* property, const std::string& body1,
                                     const std::string& body2);
bool ECOCCommiteChanges(_GUID objectGuid);
// workstation
bool EWSOpenToView(uint32_t number);
bool EWSOpenToEdit(uint32_t number);
bool EWSCommiteChanges(_GUID objectGuid);
bool EWSGetInCon(_GUID objectGuid);
bool EWSGetOutCon(_GUID objectGuid);
bool EWSGetGroupCon(_GUID objectGuid);
bool EWSGetPhoneControllers(_GUID objectGuid);
bool EWSGetPhoneAbonents(_GUID objectGuid);
bool EWSGetRadio(_GUID objectGuid);
bool EWSGetIndirect(_GUID objectGuid);
bool EWSGetInterfase(_GUID objectGuid);
bool EWSGetSound(_GUID objectGuid);
bool EWSGetDef(_GUID objectGuid);
bool EWSGetDefExNew(_GUID objectGuid);
bool EWSGetStateArrange(_GUID objectGuid);
bool EWSGetStateArrangeRadioTX(_GUID objectGuid);
bool EWSGetStateArrangeRadioListen(_GUID objectGuid);
bool EWSGetConPagePaneStat(_GUID objectGuid);
bool EWSGetConButtonPaneStat(_GUID objectGuid);
bool EWSGetPhonePagePaneStat(_GUID objectGuid);
bool EWSGetArrangePhoneLines(_GUID objectGuid);
bool EWSGetStatePhoneLines(_GUID objectGuid);
bool EWSGetRadioListenPaneStat(_GUID objectGuid);
bool EWSGetRadioTXPaneStat(_GUID objectGuid);
bool EWSGetSubWSList(_GUID objectGuid);
bool EWSGetSoundMessages(_GUID objectGuid);
bool EWSGetOneSoundMessages(_GUID objectGuid, uint32_t kind, uint32_t index);
bool EWSSaveDef(_GUID objectGuid, _WS_DEFEX_UTF8* record);
bool EWSSaveDefExNew(_GUID objectGuid, _WS_NDEFEX_UTF8* record);
bool EWSSaveStateArrange(_GUID objectGuid, _WS_STATE_ARRANGE_UTF8* records, uint32_t count);
bool EWSSaveStateArrangeRadioTX(_GUID objectGuid, _WS_STATE_ARRANGE_UTF8* records, uint32_t count);
bool EWSSaveStateArrangeRadioListen(_GUID objectGuid, _WS_STATE_ARRANGE_UTF8* records, uint32_t count);
bool EWSSaveConPagePaneStat(_GUID objectGuid, CS_CONPAGEPANESTATE_UTF8* record);
bool EWSSaveConButtonPaneStat(_GUID objectGuid, CONBUTTONPANESTATE* record);
bool EWSSavePhonePagePaneStat(_GUID objectGuid, CS_PHONEPAGEPANESTATE_UTF8* record);
bool EWSSaveArrangePhoneLines(_GUID objectGuid, _WS_STATE_ARRANGE_PHONE_CON_UTF8* records, uint32_t count);
bool EWSSaveStatePhoneLines(_GUID objectGuid, _WS_PROPERTY_PHONE_LINES* record);
bool EWSSaveRadioListenPaneStat(_GUID objectGuid, RADIOLISTENPANESTATE* record);
bool EWSSaveRadioTXPaneStat(_GUID objectGuid, RADIOTXPANESTATE* record);
bool EWSSaveAccessiblePhoneControllers(_GUID objectGuid, unsigned* ids, uint32_t count);
bool EWSSaveSound(_GUID objectGuid, char* data, uint32_t len);
bool EWSSaveSound2(_GUID objectGuid, _WS_SOUNDVOLUMESSTATE* v, _WS_SOUNDMESSAGESSTATE_UTF8* m);
bool EWSSaveSoundMessages(_GUID objectGuid, uint32_t count, uint32_t size,
                          _WS_HEADER_ARRANGE_SOUND_MESSAGE_UTF8* record);
bool EWSSaveOneSoundMessages(_GUID objectGuid, uint32_t size, _WS_HEADER_ARRANGE_SOUND_MESSAGE_UTF8* record);
bool EWSGetFileFromType(_GUID objectGuid, const char* extension);
bool EWSSendFileFromType(_GUID objectGuid, const char* extension);
// controller
bool ECtrlOpenToView(uint32_t number, uint32_t extra);
bool ECtrlOpenToEdit(uint32_t number, uint32_t extra);
bool ECtrlCommiteChanges(_GUID objectGuid);
bool ECtrlGetProperty(_GUID objectGuid);
bool ECtrlGetTunes(_GUID objectGuid);
bool ECtrlGetLegalTypes(_GUID objectGuid);
bool ECtrlGetArrayRadioGroup(_GUID objectGuid);
bool ECtrlSendInsertToNewRadioGroup(_GUID objectGuid, const std::string& name);
bool ECtrlSendInsertToRadioGroup(_GUID objectGuid, uint32_t group, const std::string& name);
bool ECtrlSendExcludeFromRadioGroup(_GUID objectGuid);
bool ECtrlSendProperty(_GUID objectGuid, _CTRL_PROPERTY_UTF8* record);
bool ECtrlSendTune(_GUID objectGuid, _CTRL_TUNE_UTF8* record);
bool ECtrlGetTelephonya(_GUID objectGuid);
bool ECtrlSendTelephonya(_GUID objectGuid, _CTRL_MFC_R2_UTF8* record);
bool ECtrlGetAbonentsNamesList(_GUID objectGuid);
bool ECtrlGetAllInAbonentsNamesList(_GUID objectGuid);
bool ECtrlGetAssingInAbonentsList(_GUID objectGuid);
bool ECtrlSendAbonentsNamesList(_GUID objectGuid, uint32_t count, unsigned char* names, uint32_t size);
bool ECtrlSendOperatorsTelOrNumberList(_GUID objectGuid, uint32_t count, unsigned char* names, uint32_t size);
bool ECtrlSendAssingInAbonentsList(_GUID objectGuid, uint32_t idCount, unsigned* ids, uint32_t size,
                                   unsigned char* names);
bool ECtrlGetEndPoint(_GUID objectGuid);
bool ECtrlSendEndPoint(_GUID objectGuid, _CTRL_ENDPOINT* record);
bool ECtrlGetRadioPropertyEx(_GUID objectGuid);
bool ECtrlSendRadioPropertyEx(_GUID objectGuid, _CTRL_PROPERTYESEX_RADIO* record);
// digital gateway and its folder
bool EDGOpenToView(uint32_t number);
bool EDGOpenToEdit(uint32_t number);
bool EDGCommiteChanges(_GUID objectGuid);
bool EFolderDGOpenToView();
bool EFolderDGOpenToEdit();
bool EDGGetTCPProperty(_GUID objectGuid);
bool EDGSendTCPProperty(_GUID objectGuid, _DG_PROPERTY_UTF8* property);
bool EDGGetTCPRemoteSystems(_GUID objectGuid);
bool EDGGetTCPRemoteSystemsRef(_GUID objectGuid);
bool EDGGetTCPLocalInterfaces(_GUID objectGuid);
bool EDGGetQSIGProperty(_GUID objectGuid);
bool EDGSendQSIGProperty(_GUID objectGuid, _DG_PROPERTY_UTF8* property);
bool EDGGetQSIGAbonentsNumbers(_GUID objectGuid);
bool EDGGetQSIGConfig(_GUID objectGuid);
bool EDGSendQSIGConfig(_GUID objectGuid, _DG_PROPERTY_UTF8* property, unsigned char* data, uint32_t size);
bool EDGGetSIPProperty(_GUID objectGuid);
bool EDGSendSIPProperty(_GUID objectGuid, _DG_PROPERTY_UTF8* property);
bool EDGGetIAX2Property(_GUID objectGuid);
bool EDGSendIAX2Property(_GUID objectGuid, _DG_PROPERTY_UTF8* property);
bool EDGGetConfig(_GUID objectGuid, unsigned long requestId);
bool EDGGetNumPlan(_GUID objectGuid, unsigned long requestId);
bool EDGSendConfig(_GUID objectGuid, _DG_PROPERTY_UTF8* property, unsigned char* data, uint32_t size,
                   unsigned long requestId);
bool EDGSendNumPlan(_GUID objectGuid, _DG_PROPERTY_UTF8* property, unsigned char* data, uint32_t size,
                    unsigned long requestId);
// directory folder, phone library, group folder and group
bool EFolderDirectoryOpenToView();
bool EFolderDirectoryOpenToEdit();
bool EFDirGetAllDirectory(_GUID objectGuid);
bool EPhoneLibOpenToView(uint32_t number);
bool EPhoneLibOpenToEdit(uint32_t number);
bool EPhoneLibGetListPhones(_GUID objectGuid);
bool EPhoneLibGetListPhonesStations(_GUID objectGuid);
bool EPhoneLibSendProperty(_GUID objectGuid, const std::string& text);
bool EPhoneLibAddOnePhone(_GUID objectGuid, _DIR_PHONE_ABONENT_UTF8* record);
bool EPhoneLibChangeOnePhone(_GUID objectGuid, _DIR_PHONE_ABONENT_UTF8* record);
bool EPhoneLibDeleteOnePhone(_GUID objectGuid, uint32_t id);
bool EPhoneLibDeletePhones(_GUID objectGuid, _DIR_PHONE_ABONENT_UTF8* records, uint32_t count);
bool EPhoneLibCommiteChanges(_GUID objectGuid);
bool EFolderGroupOpenToView();
bool EFolderGroupOpenToEdit();
bool EFolderGroupGetAll(_GUID objectGuid, unsigned long requestId);
bool EFolderGroupSendAll(_GUID objectGuid, _GROUP_EXW_UTF8* groups, uint32_t n, _GROUP_MEMBER_EXW_UTF8* members,
                         uint32_t m, unsigned long requestId);
bool EFolderGroupCommiteChanges(_GUID objectGuid);
bool EGroupAbonentOpenToView(uint32_t number);
bool EGroupAbonentOpenToEdit(uint32_t number);
bool EGroupAbonentGetListMember(_GUID objectGuid);
bool EGroupAbonentGetArrInCon(_GUID objectGuid);
bool EGroupAbonentGetArrOutCon(_GUID objectGuid);
bool EGroupAbonentGetArrInDirect(_GUID objectGuid);
bool EGroupAbonentSendProperty(_GUID objectGuid, const std::string& text);
bool EGroupAbonentSendArrMember(_GUID objectGuid, _GROUP_ITEM_CON_UTF8* records, uint32_t count);
bool EGroupAbonentCommiteChanges(_GUID objectGuid);
bool EAddNewDirectoryToSelectConfig(const std::string& name);
bool EDeletePhoneLib(const std::string& name);
bool EAddNewGroupToSelectConfig(const std::string& name, const std::string& description);
bool EDeleteGroup(uint32_t identificator, const std::string& name);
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
// Same signature as ESendLogAddress; the function name alone decides which of the two lists is
// sent.
bool ESendNotificationAddress(_NavigIdGUID* id, unsigned char* list, uint32_t n);
bool EGetCfgSetParams(_NavigIdGUID* id);
bool ESendCfgSetParams(_NavigIdGUID* id, _CFGSET_PARAMS* params);
bool EGetCfgDevicesList(_NavigIdGUID* id);
// Takes no configuration id, unlike its neighbours. selector has 32 bits and requestId 64, so
// exchanging them still compiles but can cut the request number: 4294967298 would become 2.
bool EGetAbonents(uint32_t selector, uint64_t requestId);

// --- node readers: 1 when the node is of the named type and the value was
// delivered, 0 otherwise (out untouched). The navigator readers take the
// repository types, the configuration readers the seventeen object types.
int ESGetNavigNodeDescUTF8(void* node, int type, std::string* out);
// Test the result before using out. When one string is reused in a loop and the second node has
// another type, the string still holds the first node's text.
int ESGetNavigNodeDescExUTF8(void* node, int type, std::string* out);
int ESGetNavigNodeGUIDUTF8(void* node, int type, std::string* out);
// The return value is a success flag, not the ID. An ID of 0 can thus be told from a failed read,
// provided the caller checks the result instead of the value.
int ESGetNavigNodeID(void* node, int type, uint32_t* out);
int ESGetConfigNodeDescUTF8(void* node, int type, std::string* out);
int ESGetConfigNodeDescExUTF8(void* node, int type, std::string* out);
int ESGetConfigNodeGUIDUTF8(void* node, int type, std::string* out);
// node is an untyped pointer, so the compiler cannot stop a navigator node from being passed here.
// The caller must pair the node and the type with the right family of readers.
int ESGetConfigNodeID(void* node, int type, uint32_t* out);

}  // extern "C"
