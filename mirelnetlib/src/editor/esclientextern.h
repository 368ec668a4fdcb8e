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

// --- life cycle, connection, log-in, session
int ECreateEditorClient();
// Objects passed as ud must stay alive until this has returned, because a callback may still be
// running while the close is in progress. Release them after the call, not before it. Calls made
// later find no client and return 0.
void ECloseEditorClient();
// The promise that no callback runs again belongs to ECloseEditorClient, so a true result here is
// no reason to free the ud objects yet.
bool EShutdown();
// The address travels as one 32-bit number, while EConnectToMIRELByCharIP takes it as text.
// Register the connect callback first, since an event that arrives before registration has no
// handler to run.
bool EConnectToMIRELByHexIP(uint32_t ipv4, uint32_t timeoutMs, char* notRead);
bool EConnectToMIRELByCharIP(const char* ipText, uint32_t timeoutMs, char* notRead);
// Both strings are taken by value, so the caller may change or clear its own copies as soon as the
// call returns. The bool is the sole result here; ELogInEx adds an err output, which should be
// given a known value beforehand because it stays unchanged without a client.
bool ELogIn(std::string user, std::string password, uint32_t value);
// err: as CESClient::LoginEx; unchanged without a client.
bool ELogInEx(std::string user, std::string password, int* err, uint32_t value);
bool ESGetCatalog();
bool ESResetLogOutTimeSpane();
// The ESSet and ESet path functions differ by a single letter and have identical signatures, so a
// slip in the name still compiles and calls the other function.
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
bool EAddNewServer(uint32_t n, std::string name, std::string description);
bool EAddNewDocServer(uint32_t n, std::string name, std::string description);
bool EAddNewWS(uint32_t n, std::string name, std::string description);
// n, p and s are neighbouring uint32_t values, so exchanging them compiles unnoticed. The same
// holds for name and description, which are both strings.
bool EAddNewCOC(uint32_t n, uint32_t p, uint32_t s, std::string name, std::string description);
bool EAddNewCOCEx(_COC_PROPERTY_UTF8* property);
bool EAddNewCOCAndUnitsOptions(_COC_PROPERTY_UTF8* property);
bool EAddNewATM(uint32_t n, uint32_t s, std::string name, std::string description);
bool EAddNewGatewayByType(uint32_t n, uint32_t protocol, std::string name, std::string description);
// coc comes before n here and in the matching delete calls. In the server, workstation and COC
// calls n comes first, so an argument list copied from those needs reordering.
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
// v is unsigned here but int in the similar calls above. A -1 that passes unchanged through
// EAddNewControllerByProductType becomes 4294967295 in this one.
bool EAddNewControllerByOther(uint32_t coc, uint32_t n, uint32_t s, uint32_t v, std::string name,
                              std::string description);
// The second argument is v, whereas the longer forms have n in that place. There is no separate
// number or name, so such details have to come in the property record.
bool EAddNewControllerEx(uint32_t coc, uint32_t v, _CTRL_PROPERTY_UTF8* property);
bool EDeleteServer(uint32_t n, std::string name);
bool EDeleteWS(uint32_t n, std::string name);
bool EDeleteCOC(uint32_t n, std::string name);
bool EDeleteATM(uint32_t n, std::string name);
bool EDeleteDG(uint32_t n, std::string name);
// The call takes coc as well as n. The variants below have the same signature, so the choice of
// function is the one thing that states the controller kind.
bool EDeleteController(uint32_t coc, uint32_t n, std::string name);
bool EDeleteControllerRadioPublic(uint32_t coc, uint32_t n, std::string name);
bool EDeleteControllerRadioIndividual(uint32_t coc, uint32_t n, std::string name);
bool EDeleteControllerSingleAbonent(uint32_t coc, uint32_t n, std::string name);
bool EDeleteControllerPhone(uint32_t coc, uint32_t n, std::string name);
bool EDeleteControllerMultiAbonent(uint32_t coc, uint32_t n, std::string name);
bool ESaveAsSubWS(uint32_t number, std::string name);
bool ELoadSubWS(uint32_t number, std::string name);
bool EDeleteSubWS(uint32_t number, std::string name);
// number and target are both uint32_t. Exchanging them compiles and would make the intended
// destination the source.
bool ECopySubWSToOtherWS(uint32_t number, std::string name, uint32_t target);

// --- servers, COCs and workstations
bool EServerOpenToView(uint32_t number);
// Objects are opened by number, but the later property and commit calls want a _GUID. Since the
// open returns just a bool, the caller has to obtain that _GUID separately, through the callbacks,
// before it can go on.
bool EServerOpenToEdit(uint32_t number);
bool EServerGetProperty(_GUID objectGuid);
bool EServerSaveProperty(_GUID objectGuid, _CONTROL_PROPERTY_UTF8* property);
// Saving a property and committing are separate requests, so a true result from
// EServerSaveProperty does not stand for a commit.
bool EServerCommiteChanges(_GUID objectGuid);
bool ECOCOpenToView(uint32_t number);
bool ECOCOpenToEdit(uint32_t number);
bool ECOCGetProperty(_GUID objectGuid);
bool ECOCGetLegalCtrlTypes(_GUID objectGuid, uint32_t selector);
bool ECOCSaveProperty(_GUID objectGuid, _COC_PROPERTY_UTF8* property);
// body1 and body2 are std::string and carry their own length, so they can hold zero bytes that a
// plain char pointer could not convey. Their order matters, as the types are the same.
bool ECOCSavePropertyAndUnitsOptions(_GUID objectGuid, _COC_PROPERTY_UTF8* property, std::string body1,
                                     std::string body2);
bool ECOCCommiteChanges(_GUID objectGuid);
bool EWSOpenToView(uint32_t number);
bool EWSOpenToEdit(uint32_t number);
bool EWSCommiteChanges(_GUID objectGuid);
bool EWSGetInCon(_GUID g);
bool EWSGetOutCon(_GUID g);
bool EWSGetGroupCon(_GUID g);
bool EWSGetPhoneControllers(_GUID g);
bool EWSGetPhoneAbonents(_GUID g);
bool EWSGetRadio(_GUID g);
bool EWSGetIndirect(_GUID g);
bool EWSGetInterfase(_GUID g);
bool EWSGetSound(_GUID g);
bool EWSGetDef(_GUID g);
bool EWSGetDefExNew(_GUID g);
bool EWSGetStateArrange(_GUID g);
bool EWSGetStateArrangeRadioTX(_GUID g);
bool EWSGetStateArrangeRadioListen(_GUID g);
bool EWSGetConPagePaneStat(_GUID g);
bool EWSGetConButtonPaneStat(_GUID g);
bool EWSGetPhonePagePaneStat(_GUID g);
bool EWSGetArrangePhoneLines(_GUID g);
bool EWSGetStatePhoneLines(_GUID g);
bool EWSGetRadioListenPaneStat(_GUID g);
bool EWSGetRadioTXPaneStat(_GUID g);
bool EWSGetSubWSList(_GUID g);
bool EWSGetSoundMessages(_GUID g);
// kind and index are both uint32_t, so check their order; exchanging them still compiles.
bool EWSGetOneSoundMessages(_GUID g, uint32_t kind, uint32_t index);
bool EWSSaveDef(_GUID g, _WS_DEFEX_UTF8* r);
bool EWSSaveDefExNew(_GUID g, _WS_NDEFEX_UTF8* r);
bool EWSSaveStateArrange(_GUID g, _WS_STATE_ARRANGE_UTF8* r, uint32_t n);
// Has the same record type and signature as EWSSaveStateArrange and
// EWSSaveStateArrangeRadioListen. The records do not reveal by type which arrangement they belong
// to, so the function called decides it.
bool EWSSaveStateArrangeRadioTX(_GUID g, _WS_STATE_ARRANGE_UTF8* r, uint32_t n);
bool EWSSaveStateArrangeRadioListen(_GUID g, _WS_STATE_ARRANGE_UTF8* r, uint32_t n);
bool EWSSaveConPagePaneStat(_GUID g, CS_CONPAGEPANESTATE_UTF8* r);
bool EWSSaveConButtonPaneStat(_GUID g, CONBUTTONPANESTATE* r);
bool EWSSavePhonePagePaneStat(_GUID g, CS_PHONEPAGEPANESTATE_UTF8* r);
bool EWSSaveArrangePhoneLines(_GUID g, _WS_STATE_ARRANGE_PHONE_CON_UTF8* r, uint32_t n);
bool EWSSaveStatePhoneLines(_GUID g, _WS_PROPERTY_PHONE_LINES* r);
bool EWSSaveRadioListenPaneStat(_GUID g, RADIOLISTENPANESTATE* r);
bool EWSSaveRadioTXPaneStat(_GUID g, RADIOTXPANESTATE* r);
bool EWSSaveAccessiblePhoneControllers(_GUID g, unsigned* ids, uint32_t n);
bool EWSSaveSound(_GUID g, char* data, uint32_t len);
// Volumes and messages travel together as two different record types, while EWSSaveSound takes one
// raw buffer with a length.
bool EWSSaveSound2(_GUID g, _WS_SOUNDVOLUMESSTATE* volumes, _WS_SOUNDMESSAGESSTATE_UTF8* messages);
bool EWSSaveSoundMessages(_GUID g, uint32_t a, uint32_t b, _WS_HEADER_ARRANGE_SOUND_MESSAGE_UTF8* r);
bool EWSSaveOneSoundMessages(_GUID g, uint32_t a, _WS_HEADER_ARRANGE_SOUND_MESSAGE_UTF8* r);
bool EWSGetFileFromType(_GUID g, const char* extension);
bool EWSSendFileFromType(_GUID g, const char* extension);
// Stub: returns true and sends nothing.
bool EWSSaveInCon();

// --- controllers
bool ECtrlOpenToView(uint32_t n, uint32_t extra);
// Unlike the server, COC and workstation opens, this takes a second number. Both are uint32_t, so
// the order must be kept.
bool ECtrlOpenToEdit(uint32_t n, uint32_t extra);
bool ECtrlCommiteChanges(_GUID g);
bool ECtrlGetProperty(_GUID g);
bool ECtrlGetTunes(_GUID g);
bool ECtrlGetLegalTypes(_GUID g);
bool ECtrlGetArrayRadioGroup(_GUID g);
bool ECtrlSendInsertToNewRadioGroup(_GUID g, std::string name);
// Takes a group number as well as a name, in contrast to ECtrlSendInsertToNewRadioGroup, which has
// a name and no number.
bool ECtrlSendInsertToRadioGroup(_GUID g, uint32_t group, std::string name);
// No group is passed, so the controller behind g is all that identifies what to take out.
bool ECtrlSendExcludeFromRadioGroup(_GUID g);
bool ECtrlSendProperty(_GUID g, _CTRL_PROPERTY_UTF8* r);
bool ECtrlSendTune(_GUID g, _CTRL_TUNE_UTF8* r);
bool ECtrlGetTelephonya(_GUID g);
bool ECtrlSendTelephonya(_GUID g, _CTRL_MFC_R2_UTF8* r);
bool ECtrlGetAbonentsNamesList(_GUID g);
bool ECtrlGetAllInAbonentsNamesList(_GUID g);
bool ECtrlGetAssingInAbonentsList(_GUID g);
// names is a byte buffer, so the number of names does not tell its length. That is why count and
// size are separate: the two names "ab" and "cde" give a count of 2 but at least 5 bytes.
bool ECtrlSendAbonentsNamesList(_GUID g, uint32_t count, unsigned char* names, uint32_t size);
bool ECtrlSendOperatorsTelOrNumberList(_GUID g, uint32_t count, unsigned char* names, uint32_t size);
// Each length stands before its pointer here, whereas ECtrlSendAbonentsNamesList puts size after
// names. idCount belongs to ids and size to names.
bool ECtrlSendAssingInAbonentsList(_GUID g, uint32_t idCount, unsigned* ids, uint32_t size, unsigned char* names);
bool ECtrlGetEndPoint(_GUID g);
bool ECtrlSendEndPoint(_GUID g, _CTRL_ENDPOINT* r);
bool ECtrlGetRadioPropertyEx(_GUID g);
bool ECtrlSendRadioPropertyEx(_GUID g, _CTRL_PROPERTYESEX_RADIO* r);
// Stub: returns true and sends nothing.
bool ECtrlGetAllInternalAbonentsList();

// --- directories, phone libraries, groups
bool EFolderDirectoryOpenToView();
bool EFolderDirectoryOpenToEdit();
bool EFDirGetAllDirectory(_GUID g);
bool EAddNewDirectoryToSelectConfig(std::string name);
bool EPhoneLibOpenToView(uint32_t n);
bool EPhoneLibOpenToEdit(uint32_t n);
bool EPhoneLibGetListPhones(_GUID g);
bool EPhoneLibGetListPhonesStations(_GUID g);
bool EPhoneLibSendProperty(_GUID g, std::string text);
bool EPhoneLibAddOnePhone(_GUID g, _DIR_PHONE_ABONENT_UTF8* r);
bool EPhoneLibChangeOnePhone(_GUID g, _DIR_PHONE_ABONENT_UTF8* r);
bool EPhoneLibDeleteOnePhone(_GUID g, uint32_t id);
// Removing several phones takes an array of full records with n, while EPhoneLibDeleteOnePhone
// needs just an id.
bool EPhoneLibDeletePhones(_GUID g, _DIR_PHONE_ABONENT_UTF8* r, uint32_t n);
bool EPhoneLibCommiteChanges(_GUID g);
bool EDeletePhoneLib(std::string name);
bool EFolderGroupOpenToView();
bool EFolderGroupOpenToEdit();
bool EFolderGroupGetAll(_GUID g, unsigned long requestId);
// Two independent arrays travel in one call: n goes with groups and m with members. Both are
// uint32_t, so exchanging them compiles and could make the function read past the shorter array.
bool EFolderGroupSendAll(_GUID g, _GROUP_EXW_UTF8* groups, uint32_t n, _GROUP_MEMBER_EXW_UTF8* members, uint32_t m, unsigned long requestId);
bool EFolderGroupCommiteChanges(_GUID g);
bool EAddNewGroupToSelectConfig(std::string name, std::string description);
bool EDeleteGroup(uint32_t identificator, std::string name);
bool EGroupAbonentOpenToView(uint32_t n);
bool EGroupAbonentOpenToEdit(uint32_t n);
bool EGroupAbonentGetListMember(_GUID g);
bool EGroupAbonentGetArrInCon(_GUID g);
bool EGroupAbonentGetArrOutCon(_GUID g);
bool EGroupAbonentGetArrInDirect(_GUID g);
bool EGroupAbonentSendProperty(_GUID g, std::string text);
bool EGroupAbonentSendArrMember(_GUID g, _GROUP_ITEM_CON_UTF8* r, uint32_t n);
bool EGroupAbonentCommiteChanges(_GUID g);

// --- digital gateways and their folder
bool EDGOpenToView(uint32_t n);
bool EDGOpenToEdit(uint32_t n);
bool EDGCommiteChanges(_GUID g);
bool EFolderDGOpenToView();
bool EFolderDGOpenToEdit();
bool EDGGetTCPProperty(_GUID g);
// The four SendProperty calls for TCP, QSIG, SIP and IAX2 all take _DG_PROPERTY_UTF8, and
// EDGOpenToEdit takes no protocol. The compiler therefore cannot catch a mismatch, and the caller
// must choose the call that fits the opened gateway.
bool EDGSendTCPProperty(_GUID g, _DG_PROPERTY_UTF8* p);
bool EDGGetTCPRemoteSystems(_GUID g);
bool EDGGetTCPRemoteSystemsRef(_GUID g);
bool EDGGetTCPLocalInterfaces(_GUID g);
bool EDGGetQSIGProperty(_GUID g);
bool EDGSendQSIGProperty(_GUID g, _DG_PROPERTY_UTF8* p);
bool EDGGetQSIGAbonentsNumbers(_GUID g);
bool EDGGetQSIGConfig(_GUID g);
bool EDGSendQSIGConfig(_GUID g, _DG_PROPERTY_UTF8* p, unsigned char* data, uint32_t size);
bool EDGGetSIPProperty(_GUID g);
bool EDGSendSIPProperty(_GUID g, _DG_PROPERTY_UTF8* p);
bool EDGGetIAX2Property(_GUID g);
bool EDGSendIAX2Property(_GUID g, _DG_PROPERTY_UTF8* p);
// unsigned long is 32 bits on Windows and 64 bits on 64-bit Linux. Where it has 32 bits, an id of
// 4294967297 arrives as 1, so keep ids within 32 bits if they are to be matched later.
bool EDGGetConfig(_GUID g, unsigned long id);
bool EDGGetNumPlan(_GUID g, unsigned long id);
bool EDGSendConfig(_GUID g, _DG_PROPERTY_UTF8* p, unsigned char* data, uint32_t size, unsigned long id);
// Identical in signature to EDGSendConfig, so nothing but the function name separates a numbering
// plan from a configuration.
bool EDGSendNumPlan(_GUID g, _DG_PROPERTY_UTF8* p, unsigned char* data, uint32_t size, unsigned long id);
// Stubs: return true and send nothing.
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
