// The editor-server client: connection state, the 42 callback groups through
// which answers reach the application, the selected configuration and the
// open object, every request of the object protocol, the adds and deletes
// and the configuration-set services, and the handlers that turn received
// answers into callbacks. One object per process, reached through the
// C-style function set of esclientextern.h.
//
// Threads: requests run on the caller's thread (also from inside callbacks);
// the handlers and every callback run on the session's receive thread, with
// no lock held (a callback may send). Destroying the client stops and joins
// the receive thread, so no callback runs after the destructor returns.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "clientshell.h"
#include "eclientsession.h"
#include "escallbacks.h"
#include "esrecords.h"
#include "esrequests.h"
#include "familyrequests.h"
#include "replyreader.h"

// Gives an application the calls to edit objects held by an editor server, and reduces many named
// calls to a few general ones. An edit runs as open, get or save of numbered parts under the
// object's GUID, then commit; many shortcuts differ only in object type, part number and mode.
// Answers come back later through the callback groups, so a setter has to run before the request
// whose answer matters. The session calls the static slots, whose context leads back to the
// client. Selection, open object and callback rows are shared between the caller's thread and the
// receive thread.
class CESClient;

namespace mirel {
namespace editor {

// What the client remembers of the open object (one at a time).
struct CurrentObject {
    // Each member has an initializer, so a copy taken by Current() before any open holds defined
    // values and not leftover memory.
    ObjectOpenRequest openEcho{};
    ObjectAddress lastAddress{};
    uint32_t openStatus = 0;
    _GUID objectGuid{};
    uint32_t currentType = 0;
    uint32_t currentStep = 0;
    uint32_t nextStep = 0;
};

// The step handlers of one object family, chosen by the type of the object
// that was opened. A handler returns false for a step it does not know.
struct ObjectFamily {
    // The type number that the requests use too: CtrlOpenToView opens type 120 and
    // WSCommiteChanges commits type 121.
    uint32_t objType;
    bool (*open)(CESClient& client, const ReplyReader& answer, uint64_t messageSize);
    bool (*record)(CESClient& client, const ReplyReader& answer, uint64_t messageSize);
};
// The families' rows (filled by the object families).
extern const ObjectFamily* const kObjectFamilies;
// kObjectFamilies is a bare pointer with no length of its own, so a walk over the rows has to stop
// at this count.
extern const size_t kObjectFamilyCount;
const ObjectFamily* FindObjectFamily(uint32_t objType);

}  // namespace editor
}  // namespace mirel

class CESClient : public mirel::ClientShell<CESClient, CESClientSession, mirel::editor::EditorCallbacks> {
public:
    CESClient();
    ~CESClient();

    // State, Connect1, Connect2, Shutdown, SendCommand (false without a
    // session or when not connected), Session and the client holder's calls
    // come from the shell (clientshell.h). The port is always 62002.

    // --- sending; false without a session or when not connected
    // err: 21 no session, 22 not connected, else the session's codes.
    bool SendCommandEx(char* data, int len, int* err);
    bool SendFile(char* request, int len);
    bool GetCatalog();
    bool ResetLogOutTimeSpane();
    bool Login(std::string user, std::string password, uint32_t value);
    // err: 0 first, 1 for an empty user, else as SendCommandEx.
    bool LoginEx(std::string user, std::string password, int* err, uint32_t value);

    // --- the 42 setters (a null function switches that callback off)
    void SetCallbackConnect(ConnectCallback f, void* ud);
    void SetCallbackLogin(EditorLoginCallback f, void* ud);
    void SetCallbackLogout(LogoutCallback f, void* ud);
    void SetCallbackNavigTV(EditorTextCallback f, void* ud);
    void SetCallbackConfigTV(EditorTextCallback f, void* ud);
    void SetCallbackConfigNS(EditorNameSpaceCallback f, void* ud);
    void SetCallbackAddObjectToConfig(AddObjectCallback f, void* ud);
    void SetCallbackDeleteObjectFromConfig(DeleteObjectCallback f, void* ud);
    void SetCallbackAddSubConfigToObject(AddSubConfigCallback f, void* ud);
    void SetCallbackSetCurConfig(EditorSetCurConfigCallback f, void* ud);
    void SetCallbackStateObjectsChanged(StateObjectsChangedCallback f, void* ud);
    void SetCallbackCloseOpenedObject(CloseOpenedObjectCallback f, void* ud);
    void SetCallbackPTCMode(PTCModeReportCallback f, void* ud);
    void SetCallbackCleareConfigTV(CleareConfigTVCallback f, void* ud);
    // The parameter order is the slot order in the stored row, and a null still takes up its
    // place: passing null for inCon leaves slot 2 empty while outCon stays in slot 3. Registering
    // again replaces the whole row with its user data, so to change one function the others have
    // to be passed again.
    void SetCallbackWS(ObjectOpenedCallback opened, WSStateArrangeCallback stateArrange, InConCallback inCon,
                       OutConCallback outCon, RadioConCallback radio, PhoneAbonentsCallback phoneAbonents,
                       PhoneControllersCallback phoneControllers, GroupConCallback groupCon,
                       IndirectCallback indirect, WSDefExCallback defEx, WSSoundCallback sound,
                       ObjectAckCallback acknowledged, void* ud);
    void SetCallbackInterfaceWS(ConPagePaneCallback conPage, ConButtonPaneCallback conButton,
                                PhonePagePaneCallback phonePage, void* ud);
    // radioTX and radioListen have the same type, so swapped arguments compile and each
    // arrangement would then reach the other's callback.
    void SetCallbackRadioWS(WSStateArrangeCallback radioTX, WSStateArrangeCallback radioListen,
                            RadioConCallback radioCon, RadioListenPaneCallback listenPane,
                            RadioTXPaneCallback txPane, void* ud);
    void SetCallbackNeedUpdateObject(NeedUpdateObjectCallback f, void* ud);
    void SetCallbackListSubWS(ListSubWSCallback f, void* ud);
    void SetCallbackInterfaceWS(ArrangePhoneLinesCallback arrange, StatePhoneLinesCallback state, void* ud);
    void SetCallbackSoundMessagesWS(SoundMessagesCallback f, void* ud);
    void SetCallbackNewDefExWS(NewDefExCallback f, void* ud);
    void SetCallbackCOC(ObjectOpenedCallback opened, COCPropertyCallback property, COCLegalTypesCallback legalTypes,
                        ObjectAckCallback acknowledged, void* ud);
    // legalTypes and abonentsNames share the type CtrlValueDataCallback and are told apart only by
    // position, slots 3 and 6.
    void SetCallbackCtrl(ObjectOpenedCallback opened, CtrlPropertyCallback property, CtrlTuneCallback tune,
                         CtrlValueDataCallback legalTypes, CtrlRadioGroupChangeCallback changeRadioGroup,
                         CtrlTelephonyCallback telephony, CtrlValueDataCallback abonentsNames,
                         CtrlInternalAbonentsCallback allInternalAbonents, CtrlAssignedCallback assignedInAbonents,
                         ObjectAckCallback acknowledged, void* ud);
    void SetCallbackCtrlRadioGroup(CtrlRadioGroupsCallback f, void* ud);
    void SetCallbackCtrlEndPoint(CtrlEndPointCallback f, void* ud);
    void SetCallbackCtrlRadioPropertyesEx(CtrlRadioPropertiesCallback f, void* ud);
    void SetCallbackFDG(ObjectOpenedCallback opened, RemoteSystemsCallback remoteSystems,
                        ObjectAckCallback acknowledged, void* ud);
    // Fills a row of its own. SetCallbackDG also takes a DGOpenedCallback, but stores it in the DG
    // row, so setting one does not set the other.
    void SetCallbackOpenDG(DGOpenedCallback f, void* ud);
    void SetCallbackQSIGDG(DGPropertyCallback property, DGBytesCallback config, QSIGAbonentsCallback abonentNumbers,
                           QSIGFullConfigCallback fullConfig, ObjectAckCallback acknowledged, void* ud);
    void SetCallbackTCPDG(DGPropertyCallback property, TCPRemoteSystemsCallback remoteSystems,
                          TCPLocalInterfacesCallback localInterfaces, ObjectAckCallback acknowledged, void* ud);
    void SetCallbackSIPDG(DGPropertyCallback property, ObjectAckCallback acknowledged, void* ud);
    void SetCallbackIAX2DG(DGPropertyCallback property, ObjectAckCallback acknowledged, void* ud);
    void SetCallbackDG(DGOpenedCallback opened, DGConfigCallback config, DGConfigCallback numPlan,
                       ObjectAckCallback acknowledged, void* ud);
    void SetCallbackFDirectory(ObjectOpenedCallback opened, DirectoryListCallback list,
                               ObjectAckCallback acknowledged, void* ud);
    void SetCallbackPhoneLib(ObjectOpenedCallback opened, PhoneLibDirectoryCallback directory,
                             PhoneLibStationsCallback stations, ObjectAckCallback acknowledged, void* ud);
    void SetCallbackFGroup(ObjectOpenedCallback opened, GroupListCallback list, ObjectAckCallback acknowledged,
                           void* ud);
    // Stored under Group::GroupAbonent, not under the similar Group::FGroup that SetCallbackFGroup
    // fills. Looking up the wrong one finds a function of another signature in slot 1.
    void SetCallbackGroup(ObjectOpenedCallback opened, GroupPropertyCallback property, InConCallback inCon,
                          OutConCallback outCon, IndirectCallback indirect, ObjectAckCallback acknowledged, void* ud);
    void IniteCallbackCfgSet(CfgSetCallback logList, CfgSetCallback notifyList, CfgSetParamsCallback params,
                             void* ud);
    void IniteCallbackCfgDevicesList(CfgDevicesListCallback f, void* ud);
    void IniteCallbackGetAbonents(GetAbonentsCallback f, void* ud);
    void SetCallbackServer(ObjectOpenedCallback opened, ServerPropertyCallback property,
                           ObjectAckCallback acknowledged, void* ud);

    // A copy of a group's row, taken under the registry lock (empty
    // without the group's user data).
    template <class Row>
    Row Callbacks(Row mirel::editor::EditorCallbacks::*row) const
    {
        return Get(row);
    }

    // --- the object protocol
    bool RequestOpenSelectConfig(_NavigIdGUID* id);
    bool RequestOpenConfigNameSpace(_NavigIdGUID* id);
    // mode is 0 to view and 1 to edit, as the paired shortcuts show. The controller shortcuts pass
    // extra through: CtrlOpenToEdit(7, 3) calls OpenObject(120, 7, 1, 3). The folder shortcuts
    // give 0 as the number, since they take none from the caller, as in OpenObject(99, 0, 0, 0).
    bool OpenObject(uint32_t objType, uint32_t objId, uint32_t mode, uint32_t extra);
    // part selects what is asked for within the object. value and last stay 0 unless a part needs
    // them; COCGetLegalCtrlTypes(g, 5) asks for part 4 with 5 as the value.
    bool GetObjectProperty(uint32_t objType, _GUID objectGuid, uint32_t part, uint32_t value, uint32_t last);
    // value comes before dataLength and both are uint32_t, so a swap compiles. The single-record
    // shortcuts pass 1 and the record's size: CtrlSendTune gives part 5, value 1 and sizeof of the
    // tune record.
    bool SaveObjectProperty(uint32_t objType, _GUID objectGuid, uint32_t part, char* data, uint32_t value,
                            uint32_t dataLength);
    // Here the GUID comes first and the type second, unlike in the calls above. step is the
    // family's own commit number and has to match objType: 120 goes with 22, 121 with 25, 118 with
    // 12, 108 with 6, 122 with 9 and 104 with 14.
    bool ObjectCommiteChanges(_GUID objectGuid, uint32_t objType, uint32_t step);
    bool GetObjectFile(uint32_t objType, _GUID objectGuid, uint32_t part, const char* extension);
    bool SendObjectFile(uint32_t objType, _GUID objectGuid, uint32_t part, const char* extension);
    bool ReleaseObject();
    // Returns a snapshot taken under the registry mutex. Answers handled later do not show in it,
    // so code that waits for a step has to call this again.
    mirel::editor::CurrentObject Current();
    _NavigIdGUID SelectedConfig();

    // --- object families: every method hands its arguments to its request
    // row (familyrequests.h) and sends what the one builder makes of them.
    // Each returns false, sending nothing, without a connection or when its
    // row refuses the arguments: a mode above 1, a part the row does not
    // allow, a sound-message kind of 2 or more or an index above 18, a record
    // missing where its bytes are due, a controller radio group change while
    // no radio public controller is open, a text over its 240-byte field, a
    // name list that does not end with a NUL or holds another number of
    // names, a file-name extension that does not start with '.', is over 7
    // characters or names a path, a message over the header's i32 length.
    // The general saves of controllers, gateways and groups (and
    // SaveObjectProperty above) and the controller name lists send the
    // request without the data when the data pointer is null (the counts
    // still go). WSGetInterfase sends nothing and succeeds. The
    // COC saves send the property's texts (or the two given) as bodies after
    // the message; the form with two texts pads the property with 68 zero
    // bytes.

    // server
    bool ServerOpenToView(uint32_t number);
    bool ServerOpenToEdit(uint32_t number);
    bool ServerGetProperty(_GUID objectGuid);
    bool ServerSaveProperty(_GUID objectGuid, _CONTROL_PROPERTY_UTF8* record);
    bool ServerCommiteChanges(_GUID objectGuid);
    bool OpenServer(uint32_t number, uint32_t mode);
    bool GetServerProperty(_GUID objectGuid, uint32_t part, uint32_t value, uint32_t last);
    // COC
    bool COCOpenToView(uint32_t number);
    bool COCOpenToEdit(uint32_t number);
    bool COCGetProperty(_GUID objectGuid);
    bool COCGetLegalCtrlTypes(_GUID objectGuid, uint32_t selector);
    bool COCSaveProperty(_GUID objectGuid, _COC_PROPERTY_UTF8* property);
    bool COCSavePropertyAndOptions(_GUID objectGuid, _COC_PROPERTY_UTF8* property, std::string body1,
                                   std::string body2);
    bool COCCommiteChanges(_GUID objectGuid);
    bool OpenCOC(uint32_t number, uint32_t mode);
    bool GetCOCProperty(_GUID objectGuid, uint32_t part, uint32_t value, uint32_t last);
    bool COCSavePropertyAndOptions(_GUID objectGuid, _COC_PROPERTY_UTF8* property);
    // workstation
    bool WSOpenToView(uint32_t number);
    bool WSOpenToEdit(uint32_t number);
    bool WSCommiteChanges(_GUID objectGuid);
    bool WSGetInCon(_GUID objectGuid);
    bool WSGetOutCon(_GUID objectGuid);
    bool WSGetGroupCon(_GUID objectGuid);
    bool WSGetPhoneControllers(_GUID objectGuid);
    bool WSGetPhoneAbonents(_GUID objectGuid);
    bool WSGetRadio(_GUID objectGuid);
    bool WSGetIndirect(_GUID objectGuid);
    bool WSGetInterfase(_GUID objectGuid);
    bool WSGetSound(_GUID objectGuid);
    bool WSGetDef(_GUID objectGuid);
    bool WSGetDefExNew(_GUID objectGuid);
    bool WSGetStateArrange(_GUID objectGuid);
    bool WSGetStateArrangeRadioTX(_GUID objectGuid);
    bool WSGetStateArrangeRadioListen(_GUID objectGuid);
    bool WSGetConPagePaneStat(_GUID objectGuid);
    bool WSGetConButtonPaneStat(_GUID objectGuid);
    bool WSGetPhonePagePaneStat(_GUID objectGuid);
    bool WSGetArrangePhoneLines(_GUID objectGuid);
    bool WSGetStatePhoneLines(_GUID objectGuid);
    bool WSGetRadioListenPaneStat(_GUID objectGuid);
    bool WSGetRadioTXPaneStat(_GUID objectGuid);
    bool WSGetSubWSList(_GUID objectGuid);
    bool WSGetSoundMessages(_GUID objectGuid);
    bool WSGetOneSoundMessages(_GUID objectGuid, uint32_t kind, uint32_t index);
    bool WSSaveDef(_GUID objectGuid, _WS_DEFEX_UTF8* record);
    bool WSSaveDefExNew(_GUID objectGuid, _WS_NDEFEX_UTF8* record);
    bool WSSaveStateArrange(_GUID objectGuid, _WS_STATE_ARRANGE_UTF8* records, uint32_t count);
    bool WSSaveStateArrangeRadioTX(_GUID objectGuid, _WS_STATE_ARRANGE_UTF8* records, uint32_t count);
    bool WSSaveStateArrangeRadioListen(_GUID objectGuid, _WS_STATE_ARRANGE_UTF8* records, uint32_t count);
    bool WSSaveConPagePaneStat(_GUID objectGuid, CS_CONPAGEPANESTATE_UTF8* record);
    bool WSSaveConButtonPaneStat(_GUID objectGuid, CONBUTTONPANESTATE* record);
    bool WSSavePhonePagePaneStat(_GUID objectGuid, CS_PHONEPAGEPANESTATE_UTF8* record);
    bool WSSaveArrangePhoneLines(_GUID objectGuid, _WS_STATE_ARRANGE_PHONE_CON_UTF8* records, uint32_t count);
    bool WSSaveStatePhoneLines(_GUID objectGuid, _WS_PROPERTY_PHONE_LINES* record);
    bool WSSaveRadioListenPaneStat(_GUID objectGuid, RADIOLISTENPANESTATE* record);
    bool WSSaveRadioTXPaneStat(_GUID objectGuid, RADIOTXPANESTATE* record);
    bool WSSaveAccessiblePhoneControllers(_GUID objectGuid, unsigned* ids, uint32_t count);
    bool WSSaveSound(_GUID objectGuid, char* data, uint32_t len);
    bool WSSaveSound2(_GUID objectGuid, _WS_SOUNDVOLUMESSTATE* v, _WS_SOUNDMESSAGESSTATE_UTF8* m);
    bool WSSaveSoundMessages(_GUID objectGuid, uint32_t count, uint32_t size,
                             _WS_HEADER_ARRANGE_SOUND_MESSAGE_UTF8* record);
    bool WSSaveOneSoundMessage(_GUID objectGuid, uint32_t size, _WS_HEADER_ARRANGE_SOUND_MESSAGE_UTF8* record);
    bool WSGetFileFromType(_GUID objectGuid, const char* extension);
    bool WSSendFileFromType(_GUID objectGuid, const char* extension);
    bool OpenWS(uint32_t number, uint32_t mode);
    bool GetWSProperty(_GUID objectGuid, uint32_t part);
    bool SaveWSProperty(_GUID objectGuid, uint32_t part, char* data, uint32_t count, uint32_t size);
    // controller
    bool CtrlOpenToView(uint32_t number, uint32_t extra);
    bool CtrlOpenToEdit(uint32_t number, uint32_t extra);
    bool CtrlCommiteChanges(_GUID objectGuid);
    bool CtrlGetProperty(_GUID objectGuid);
    bool CtrlGetTunes(_GUID objectGuid);
    bool CtrlGetLegalTypes(_GUID objectGuid);
    bool CtrlGetArrayRadioGroup(_GUID objectGuid);
    bool CtrlSendInsertToNewRadioGroup(_GUID objectGuid, std::string name);
    bool CtrlSendInsertToRadioGroup(_GUID objectGuid, uint32_t group, std::string name);
    bool CtrlSendExcludeFromRadioGroup(_GUID objectGuid);
    bool CtrlSendProperty(_GUID objectGuid, _CTRL_PROPERTY_UTF8* record);
    bool CtrlSendTune(_GUID objectGuid, _CTRL_TUNE_UTF8* record);
    bool CtrlGetTelephonya(_GUID objectGuid);
    bool CtrlSendTelephonya(_GUID objectGuid, _CTRL_MFC_R2_UTF8* record);
    bool CtrlGetAbonentsNamesList(_GUID objectGuid);
    bool CtrlGetAllInAbonentsNamesList(_GUID objectGuid);
    bool CtrlGetAssingInAbonentsList(_GUID objectGuid);
    bool CtrlSendAbonentsNamesList(_GUID objectGuid, uint32_t count, unsigned char* names, uint32_t size);
    bool CtrlSendOperatorsTelOrNumberList(_GUID objectGuid, uint32_t count, unsigned char* names, uint32_t size);
    bool CtrlSendAssingInAbonentsList(_GUID objectGuid, uint32_t idCount, unsigned* ids, uint32_t size,
                                      unsigned char* names);
    bool CtrlGetEndPoint(_GUID objectGuid);
    bool CtrlSendEndPoint(_GUID objectGuid, _CTRL_ENDPOINT* record);
    bool CtrlGetRadioPropertyesEx(_GUID objectGuid);
    bool CtrlSendRadioPropertyesEx(_GUID objectGuid, _CTRL_PROPERTYESEX_RADIO* record);
    bool GetCtrlProperty(_GUID objectGuid, uint32_t part);
    bool SaveCtrlProperty(_GUID objectGuid, uint32_t part, char* data, uint32_t value, uint32_t size);
    bool SaveCtrlList(_GUID objectGuid, uint32_t part, unsigned char* list, uint32_t count, uint32_t size);
    // digital gateway and its folder
    bool DGOpenToView(uint32_t number);
    bool DGOpenToEdit(uint32_t number);
    bool DGCommiteChanges(_GUID objectGuid);
    bool FolderDGOpenToView();
    bool FolderDGOpenToEdit();
    bool DGGetTCPProperty(_GUID objectGuid);
    bool DGSendTCPProperty(_GUID objectGuid, _DG_PROPERTY_UTF8* property);
    bool DGGetTCPRemoteSystems(_GUID objectGuid);
    bool DGGetTCPRemoteSystemsRef(_GUID objectGuid);
    bool DGGetTCPLocalInterfaces(_GUID objectGuid);
    bool DGGetQSIGProperty(_GUID objectGuid);
    bool DGSendQSIGProperty(_GUID objectGuid, _DG_PROPERTY_UTF8* property);
    bool DGGetQSIGAbonentsNumbers(_GUID objectGuid);
    bool DGGetQSIGConfig(_GUID objectGuid);
    bool DGSendQSIGConfig(_GUID objectGuid, _DG_PROPERTY_UTF8* property, unsigned char* data, uint32_t size);
    bool DGGetSIPProperty(_GUID objectGuid);
    bool DGSendSIPProperty(_GUID objectGuid, _DG_PROPERTY_UTF8* property);
    bool DGGetIAX2Property(_GUID objectGuid);
    bool DGSendIAX2Property(_GUID objectGuid, _DG_PROPERTY_UTF8* property);
    bool DGGetConfig(_GUID objectGuid, unsigned long requestId);
    bool DGGetNumPlan(_GUID objectGuid, unsigned long requestId);
    bool DGSendConfig(_GUID objectGuid, _DG_PROPERTY_UTF8* property, unsigned char* data, uint32_t size,
                      unsigned long requestId);
    bool DGSendNumPlan(_GUID objectGuid, _DG_PROPERTY_UTF8* property, unsigned char* data, uint32_t size,
                       unsigned long requestId);
    bool GetDGProperty(_GUID objectGuid, uint32_t part);
    bool DGSendProperty(_GUID objectGuid, _DG_PROPERTY_UTF8* property, uint32_t part);
    bool SaveDGProperty(_GUID objectGuid, uint32_t part, char* data, uint32_t value, uint32_t size);
    // directory folder, phone library, group folder and group
    bool FolderDirectoryOpenToView();
    bool FolderDirectoryOpenToEdit();
    bool FDirGetAllDirectory(_GUID objectGuid);
    bool PhoneLibOpenToView(uint32_t number);
    bool PhoneLibOpenToEdit(uint32_t number);
    bool PhoneLibGetListPhones(_GUID objectGuid);
    bool PhoneLibGetListPhonesStations(_GUID objectGuid);
    bool PhoneLibSendProperty(_GUID objectGuid, std::string text);
    bool PhoneLibAddOnePhone(_GUID objectGuid, _DIR_PHONE_ABONENT_UTF8* record);
    bool PhoneLibChangeOnePhone(_GUID objectGuid, _DIR_PHONE_ABONENT_UTF8* record);
    bool PhoneLibDeleteOnePhone(_GUID objectGuid, uint32_t id);
    bool PhoneLibDeletePhones(_GUID objectGuid, _DIR_PHONE_ABONENT_UTF8* records, uint32_t count);
    bool PhoneLibCommiteChanges(_GUID objectGuid);
    bool FolderGroupOpenToView();
    bool FolderGroupOpenToEdit();
    bool FolderGroupGetAll(_GUID objectGuid, unsigned long requestId);
    bool FolderGroupSendAll(_GUID objectGuid, _GROUP_EXW_UTF8* groups, uint32_t n, _GROUP_MEMBER_EXW_UTF8* members,
                            uint32_t m, unsigned long requestId);
    bool FolderGroupCommiteChanges(_GUID objectGuid);
    bool GroupAbonentOpenToView(uint32_t number);
    bool GroupAbonentOpenToEdit(uint32_t number);
    bool GroupAbonentGetListMember(_GUID objectGuid);
    bool GroupAbonentGetArrInCon(_GUID objectGuid);
    bool GroupAbonentGetArrOutCon(_GUID objectGuid);
    bool GroupAbonentGetArrInDirect(_GUID objectGuid);
    bool GroupAbonentSendProperty(_GUID objectGuid, std::string text);
    bool GroupAbonentSendArrMember(_GUID objectGuid, _GROUP_ITEM_CON_UTF8* records, uint32_t count);
    bool GroupAbonentCommiteChanges(_GUID objectGuid);
    bool PhoneLibSendData(_GUID objectGuid, uint32_t part, char* data, uint32_t size, uint32_t value, uint32_t last);
    bool GetFromGroup(_GUID objectGuid, uint32_t part);
    bool GroupAbonentSendData(_GUID objectGuid, uint32_t part, char* data, uint32_t size, uint32_t value,
                              uint32_t last);

    // Adds and deletes of the directory and group families.
    bool AddNewDirectoryToSelectConfig(std::string name);
    bool DeletePhoneLib(std::string name);
    bool AddNewGroupToSelectConfig(std::string name, std::string description);
    // Refused unless the identificator names a group (low four bits 8).
    bool DeleteGroup(uint32_t identificator, std::string name);

    // --- adds, deletes, selected configuration
    bool AddNewObjectToSelectConfig(uint32_t t, uint32_t a, uint32_t b, uint32_t c, uint32_t d, std::string name,
                                    std::string description);
    bool AddNewServer(uint32_t n, std::string name, std::string description);
    bool AddNewDocServer(uint32_t n, std::string name, std::string description);
    bool AddNewWS(uint32_t n, std::string name, std::string description);
    bool AddNewCOC(uint32_t n, uint32_t p, uint32_t s, std::string name, std::string description);
    bool AddNewATM(uint32_t n, uint32_t s, std::string name, std::string description);
    bool AddNewGatewayByType(uint32_t n, uint32_t protocol, std::string name, std::string description);
    bool AddNewTcpGateway(uint32_t n, std::string name, std::string description);
    bool AddNewQsigGateway(uint32_t n, std::string name, std::string description);
    bool AddNewSIPGateway(uint32_t n, std::string name, std::string description);
    bool AddNewIAX2Gateway(uint32_t n, std::string name, std::string description);
    bool AddNewCtrlToSelectConfig(uint32_t t, uint32_t a, uint32_t b, uint32_t c, uint32_t d, int e,
                                  std::string name, std::string description);
    bool AddNewControllerRadioPublic(uint32_t coc, uint32_t n, uint32_t s, int v, std::string name,
                                     std::string description);
    bool AddNewControllerRadioIndividual(uint32_t coc, uint32_t n, uint32_t s, int v, std::string name,
                                         std::string description);
    bool AddNewControllerSingleAbonent(uint32_t coc, uint32_t n, uint32_t s, int v, std::string name,
                                       std::string description);
    bool AddNewControllerPhone(uint32_t coc, uint32_t n, uint32_t s, int v, std::string name,
                               std::string description);
    bool AddNewControllerMultiAbonent(uint32_t coc, uint32_t n, uint32_t s, int v, std::string name,
                                      std::string description);
    bool AddNewControllerByProductType(uint32_t coc, uint32_t n, uint32_t s, int v, std::string name,
                                       std::string description);
    bool AddNewControllerByProductTypeEx(uint32_t coc, uint32_t n, uint32_t s, int v, std::string name,
                                         std::string description, _CTRL_PROPERTY_UTF8* property);
    // Takes v unsigned, while AddNewControllerByProductType with the same parameter list otherwise
    // takes an int. A negative number would arrive as a large one: -1 becomes 4294967295.
    bool AddNewControllerByOther(uint32_t coc, uint32_t n, uint32_t s, uint32_t v, std::string name,
                                 std::string description);
    bool AddNewControllerEx(uint32_t coc, uint32_t v, _CTRL_PROPERTY_UTF8* property);
    bool AddNewCOCToSelectConfig(_COC_PROPERTY_UTF8* property);
    bool AddNewCOCAndOptions(_COC_PROPERTY_UTF8* property);
    bool DeleteObjectToSelectConfig(uint32_t t, uint32_t a, uint32_t b, std::string name);
    bool DeleteServer(uint32_t n, std::string name);
    bool DeleteWS(uint32_t n, std::string name);
    bool DeleteCOC(uint32_t n, std::string name);
    bool DeleteATM(uint32_t n, std::string name);
    bool DeleteDG(uint32_t n, std::string name);
    bool DeleteController(uint32_t coc, uint32_t n, std::string name);
    bool DeleteControllerRadioPublic(uint32_t coc, uint32_t n, std::string name);
    bool DeleteControllerRadioIndividual(uint32_t coc, uint32_t n, std::string name);
    bool DeleteControllerSingleAbonent(uint32_t coc, uint32_t n, std::string name);
    bool DeleteControllerPhone(uint32_t coc, uint32_t n, std::string name);
    bool DeleteControllerMultiAbonent(uint32_t coc, uint32_t n, std::string name);
    bool AddNewSubConfigToObjectAsDefault(uint32_t kind, uint32_t number, std::string name, uint32_t command,
                                          uint32_t target);
    bool SaveAsSubWS(uint32_t number, std::string name);
    bool LoadSubWS(uint32_t number, std::string name);
    bool DeleteSubWS(uint32_t number, std::string name);
    bool CopySubWSToOtherWS(uint32_t number, std::string name, uint32_t target);
    bool SetSelectedConfigAsCurrent();
    bool GetOpenedObjectsStates();
    bool SetPTCEditMode(uint64_t requestId);
    bool SetPTCViewMode(uint64_t requestId);
    bool DeleteAllObjectToSelCfg(_ALLOBJECTDELETED* rec);
    bool DeleteObjectsToSelCfgByList(_ALLOBJECTDELETED* rec, uint32_t* ids, uint32_t n);
    bool CloseOpenedObject();

    // --- configuration-set services
    bool GetAddressList(_NavigIdGUID* id, uint32_t which);
    bool SendAddressList(_NavigIdGUID* id, unsigned char* list, uint32_t n, uint32_t which);
    bool GetParamsCfgSet(_NavigIdGUID* id);
    bool SendParamsCfgSet(_NavigIdGUID* id, _CFGSET_PARAMS* params);
    bool GetCfgDevicesList(_NavigIdGUID* id);
    bool GetAbonents(uint32_t selector, uint64_t requestId);

    // --- answer handlers (receive thread)
    void ESRunCommServConnect(int code);
    void ProcErrFromServer(int status);
    void ESRunCommServEnter(int status, void* message);
    void ESRunGetNavigTree(int status, void* message);
    void ESRunGetConfigNameSpace(int status, void* message);
    void ESRunGetConfigTree(int status, void* message);
    void ESRunGetObjectFuncs(int status, void* message);

    // The session's slots: each forwards to the handler of the client given
    // as context.
    static bool ES_CommServConnetCallback(int code, void* context);
    // A static member has no hidden this, so its address fits a plain function pointer; Connect
    // registers these with the client as context. The context must point to a live client, which
    // holds because destroying the client ends the session first.
    static bool ES_CommServGetNavigCallback(int status, void* message, void* context);
    static bool ES_CommServGetConfigTreeCallback(int status, void* message, void* context);
    static bool ES_CommServGetConfigNSCallback(int status, void* message, void* context);
    static bool ES_CommServGetObjectCallback(int status, void* message, void* context);
    // Registered last in Connect, after a slot that is left null, so the declarations here do not
    // map one to one onto the arguments of SetCallbackCommon.
    static bool ES_CommServEnterCallback(int status, void* message, void* context);

    // For the object families' step handlers: the response of a part answer
    // (configuration and object from the last address, the open object's id).
    _CurObjectResponse PartResponse(uint32_t status, uint32_t step, uint32_t length);
    void SetStep(uint32_t current, uint32_t next);

private:
    friend Shell;
    void RegisterSlots(CESClientSession& session);
    bool SendBuilt(CMIRELBuffer& buffer);
    bool SendParts(unsigned group, unsigned command, const void* const* parts, const uint64_t* sizes, size_t n,
                   uint64_t param = 0);
    bool SendFixed(mirel::editor::EditorRequest id, const void* record, uint64_t param = 0);
    // Stores id as the selected configuration (null keeps the stored one) and
    // sends the selected configuration with result 0 as request's record.
    bool SendSelectedConfig(mirel::editor::EditorRequest request, _NavigIdGUID* id);
    bool SendAdd(unsigned command, const _OBJECTADDED_UTF8& rec, const void* tail, uint64_t tailSize);
    bool AddTyped(uint32_t t, uint32_t kind, uint32_t number, uint32_t parent, uint32_t subKind, uint32_t value,
                  const std::string& name, const std::string& description, unsigned command = 14);
    bool AddController(uint32_t coc, uint32_t kind, uint32_t n, uint32_t s, int v, const std::string& name,
                       const std::string& description);
    bool SendDelete(unsigned command, uint32_t t, uint32_t number, uint32_t parent, const std::string& name);
    bool SendCocAdd(unsigned command, _COC_PROPERTY_UTF8* property);
    mirel::editor::SelectedConfig Selected();

    void OnOpenAnswer(const mirel::ReplyReader& r, uint64_t messageSize);
    void OnAddressAnswer(const mirel::ReplyReader& r, uint64_t messageSize);
    void OnCocPropertyBody(bool ok, CMIRELBuffer* body);
    void OnCocPropertyWrongSize();
    // The property callback of the COC group while a COC is open, else null;
    // its user data in *userData.
    COCPropertyCallback CocPropertyCallback(void** userData);
    // Builds the request of an operation's row from a and sends it.
    bool SendRow(mirel::families::Op op, const mirel::families::RequestArgs& a);
    static void CocBodyDone(bool ok, CMIRELBuffer* body, void* context);
    void OnNameSpaceSlot(const mirel::ReplyReader& r);
    void OnObjectSlot(const mirel::ReplyReader& r, uint64_t messageSize);

    // The open object, under m_objectMutex.
    std::mutex m_objectMutex;
    mirel::editor::CurrentObject m_current;

    // A COC property answer whose texts are still arriving (receive thread).
    struct PendingCocProperty {
        // Held by value, so record and response stay usable after the message they came in has
        // been released. There is one slot, in line with one open object at a time.
        _COC_PROPERTY_TX_UTF8 record;
        _CurObjectResponse response;
    } m_cocProperty{};
};
