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

#include "clientcore.h"
#include "eclientsession.h"
#include "escallbacks.h"
#include "esrecords.h"
#include "esrequests.h"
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

// Public calls come in layers. General ones such as GetObjectProperty take type, part and values;
// family calls such as GetCtrlProperty fix the type; named shortcuts fix the part as well.
// CtrlGetTunes(g) becomes GetCtrlProperty(g, 4) and then GetObjectProperty(120, g, 4, 0, 0). A
// change to a general call therefore reaches the shortcuts above it, and a new shortcut needs
// little more than the right numbers.
class CESClient {
public:
    CESClient();
    ~CESClient();
    // A copy would hold the same m_session and both destructors would delete it, so copying is
    // ruled out at compile time. The session also keeps the address of this client as its callback
    // context, which an object at another address would not match.
    CESClient(const CESClient&) = delete;
    CESClient& operator=(const CESClient&) = delete;

    // --- state
    void SetDisconnect();
    void SetProcConnect();
    void SetConnect();
    void SetProcDisconnect();
    bool IsDisconnected();
    bool IsConnected();
    int State();

    // --- connection
    bool Connect1(uint32_t ipv4, uint32_t timeoutMs, char* notRead);
    // Accepts a dotted quad only; a host name is refused without a lookup. The last argument is
    // ignored here and in Connect1.
    bool Connect2(const char* ipText, uint32_t timeoutMs, char* notRead);
    bool Shutdown();
    // Stops and joins the receive thread (connect and linger cut short).
    void StopReceiving();
    bool OnReceiveThread() const;
    // Close from inside a callback: silent at once, release runs on the
    // receive thread once its loop has ended.
    void CloseFromCallback(std::function<void()> release);

    // --- sending; false without a session or when not connected
    bool SendCommand(char* data, int len);
    // err: 21 no session, 22 not connected, else the session's codes.
    bool SendCommandEx(char* data, int len, int* err);
    // Stricter than SendCommand: the session also has to be listening, or the request is refused.
    bool SendFile(char* request, int len);
    bool GetCatalog();
    bool ResetLogOutTimeSpane();
    bool Login(std::string user, std::string password, uint32_t value);
    // err: 0 first, 1 for an empty user, else as SendCommandEx.
    bool LoginEx(std::string user, std::string password, int* err, uint32_t value);
    // Works without a session or connection, so a configuration can be chosen before connecting. A
    // null id returns false and leaves the earlier choice in place. The record is copied, so the
    // caller may free its own at once.
    bool SetSelectConfigIdGUID(_NavigIdGUID* id);
    bool SetFolderPathForRx(const char* path);
    bool SetFolderPathForTx(const char* path);
    // Asks for a session but not for the connected state, so the message can still be requested
    // once the connection has ended. Without a session, out is left untouched.
    bool GetLasMsg(std::string& out);
    // Null until a connect has created the session. The client keeps ownership, so the caller must
    // neither delete the pointer nor use it after the client is destroyed.
    CESClientSession* Session() { return m_session; }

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

    // A copy of a group's row, taken under the registry lock.
    mirel::editor::CallbackGroup Callbacks(mirel::editor::Group g);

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

    // --- object families: server, COC, workstation
    bool OpenServer(uint32_t number, uint32_t mode);
    bool ServerOpenToView(uint32_t number) { return OpenServer(number, 0); }
    bool ServerOpenToEdit(uint32_t number) { return OpenServer(number, 1); }
    bool GetServerProperty(_GUID objectGuid, uint32_t part, uint32_t value, uint32_t last);
    bool ServerGetProperty(_GUID objectGuid) { return GetServerProperty(objectGuid, 2, 0, 0); }
    bool ServerSaveProperty(_GUID objectGuid, _CONTROL_PROPERTY_UTF8* property);
    bool ServerCommiteChanges(_GUID objectGuid);

    bool OpenCOC(uint32_t number, uint32_t mode);
    bool COCOpenToView(uint32_t number) { return OpenCOC(number, 0); }
    bool COCOpenToEdit(uint32_t number) { return OpenCOC(number, 1); }
    bool GetCOCProperty(_GUID objectGuid, uint32_t part, uint32_t value, uint32_t last);
    bool COCGetProperty(_GUID objectGuid) { return GetCOCProperty(objectGuid, 2, 0, 0); }
    bool COCGetLegalCtrlTypes(_GUID objectGuid, uint32_t selector) { return GetCOCProperty(objectGuid, 4, selector, 0); }
    // The property and the record's own two texts as bodies.
    bool COCSavePropertyAndOptions(_GUID objectGuid, _COC_PROPERTY_UTF8* property);
    bool COCSaveProperty(_GUID objectGuid, _COC_PROPERTY_UTF8* property);
    // The property in a 4168-byte block (68 zero bytes after it), then the
    // two given texts as bodies.
    bool COCSavePropertyAndOptions(_GUID objectGuid, _COC_PROPERTY_UTF8* property, std::string options1,
                                   std::string options2);
    bool COCCommiteChanges(_GUID objectGuid);

    bool OpenWS(uint32_t number, uint32_t mode);
    bool WSOpenToView(uint32_t number) { return OpenWS(number, 0); }
    bool WSOpenToEdit(uint32_t number) { return OpenWS(number, 1); }
    // The part number alone tells what is wanted. The numbers used below have gaps, some of them
    // taken elsewhere: 23 and 24 by the file transfers and 25 by the commit step, so a new getter
    // has to avoid those.
    bool GetWSProperty(_GUID objectGuid, uint32_t part);
    // Parts 2, 3, 4, 6, 7, 8 and 26 have a getter here, but SaveWSProperty does not accept their
    // numbers.
    bool WSGetInCon(_GUID g) { return GetWSProperty(g, 2); }
    bool WSGetOutCon(_GUID g) { return GetWSProperty(g, 3); }
    bool WSGetGroupCon(_GUID g) { return GetWSProperty(g, 4); }
    bool WSGetPhoneControllers(_GUID g) { return GetWSProperty(g, 5); }
    bool WSGetPhoneAbonents(_GUID g) { return GetWSProperty(g, 6); }
    bool WSGetRadio(_GUID g) { return GetWSProperty(g, 7); }
    bool WSGetIndirect(_GUID g) { return GetWSProperty(g, 8); }
    bool WSGetSound(_GUID g) { return GetWSProperty(g, 10); }
    bool WSGetDef(_GUID g) { return GetWSProperty(g, 11); }
    bool WSGetStateArrange(_GUID g) { return GetWSProperty(g, 12); }
    bool WSGetConPagePaneStat(_GUID g) { return GetWSProperty(g, 14); }
    bool WSGetConButtonPaneStat(_GUID g) { return GetWSProperty(g, 15); }
    bool WSGetPhonePagePaneStat(_GUID g) { return GetWSProperty(g, 16); }
    bool WSGetRadioListenPaneStat(_GUID g) { return GetWSProperty(g, 17); }
    bool WSGetRadioTXPaneStat(_GUID g) { return GetWSProperty(g, 18); }
    bool WSGetStateArrangeRadioTX(_GUID g) { return GetWSProperty(g, 19); }
    bool WSGetStateArrangeRadioListen(_GUID g) { return GetWSProperty(g, 20); }
    bool WSGetArrangePhoneLines(_GUID g) { return GetWSProperty(g, 21); }
    bool WSGetStatePhoneLines(_GUID g) { return GetWSProperty(g, 22); }
    bool WSGetSubWSList(_GUID g) { return GetWSProperty(g, 26); }
    bool WSGetSoundMessages(_GUID g) { return GetWSProperty(g, 27); }
    bool WSGetDefExNew(_GUID g) { return GetWSProperty(g, 29); }
    // Sends nothing.
    bool WSGetInterfase(_GUID) { return true; }
    // kind below 2, index at most 18, else refused.
    bool WSGetOneSoundMessages(_GUID objectGuid, uint32_t kind, uint32_t index);
    // Refused unless part is 5, 10 to 22, 27, 28 or 29, or when data is null
    // with a non-zero size.
    bool SaveWSProperty(_GUID objectGuid, uint32_t part, char* data, uint32_t count, uint32_t size);
    bool WSSaveConPagePaneStat(_GUID g, CS_CONPAGEPANESTATE_UTF8* r);
    bool WSSaveConButtonPaneStat(_GUID g, CONBUTTONPANESTATE* r);
    bool WSSavePhonePagePaneStat(_GUID g, CS_PHONEPAGEPANESTATE_UTF8* r);
    bool WSSaveRadioListenPaneStat(_GUID g, RADIOLISTENPANESTATE* r);
    bool WSSaveRadioTXPaneStat(_GUID g, RADIOTXPANESTATE* r);
    bool WSSaveStateArrange(_GUID g, _WS_STATE_ARRANGE_UTF8* r, uint32_t n);
    bool WSSaveStateArrangeRadioTX(_GUID g, _WS_STATE_ARRANGE_UTF8* r, uint32_t n);
    bool WSSaveStateArrangeRadioListen(_GUID g, _WS_STATE_ARRANGE_UTF8* r, uint32_t n);
    bool WSSaveArrangePhoneLines(_GUID g, _WS_STATE_ARRANGE_PHONE_CON_UTF8* r, uint32_t n);
    bool WSSaveAccessiblePhoneControllers(_GUID g, unsigned* ids, uint32_t n);
    bool WSSaveStatePhoneLines(_GUID g, _WS_PROPERTY_PHONE_LINES* r);
    bool WSSaveDef(_GUID g, _WS_DEFEX_UTF8* r);
    bool WSSaveDefExNew(_GUID g, _WS_NDEFEX_UTF8* r);
    bool WSSaveSound(_GUID g, char* data, uint32_t len);
    bool WSSaveSound2(_GUID g, _WS_SOUNDVOLUMESSTATE* volumes, _WS_SOUNDMESSAGESSTATE_UTF8* messages);
    bool WSSaveSoundMessages(_GUID g, uint32_t a, uint32_t b, _WS_HEADER_ARRANGE_SOUND_MESSAGE_UTF8* r);
    bool WSSaveOneSoundMessage(_GUID g, uint32_t a, _WS_HEADER_ARRANGE_SOUND_MESSAGE_UTF8* r);
    bool WSCommiteChanges(_GUID objectGuid) { return ObjectCommiteChanges(objectGuid, 121, 25); }
    // Parts 23 and 24 are a pair: 23 asks for the file and 24 sends one. extension is passed
    // through as a pointer, so it must stay valid for the length of the call.
    bool WSGetFileFromType(_GUID objectGuid, const char* extension) { return GetObjectFile(121, objectGuid, 23, extension); }
    bool WSSendFileFromType(_GUID objectGuid, const char* extension) { return SendObjectFile(121, objectGuid, 24, extension); }

    // --- controllers
    bool CtrlOpenToView(uint32_t number, uint32_t extra) { return OpenObject(120, number, 0, extra); }
    bool CtrlOpenToEdit(uint32_t number, uint32_t extra) { return OpenObject(120, number, 1, extra); }
    bool GetCtrlProperty(_GUID objectGuid, uint32_t part) { return GetObjectProperty(120, objectGuid, part, 0, 0); }
    // For several controller parts the send number is the get number plus one: property 2 and 3,
    // tune 4 and 5, telephony 13 and 14, name list 15 and 16, end point 23 and 24, radio
    // properties 25 and 26. The number 22 in between is the commit step.
    bool CtrlGetProperty(_GUID g) { return GetCtrlProperty(g, 2); }
    bool CtrlGetTunes(_GUID g) { return GetCtrlProperty(g, 4); }
    bool CtrlGetLegalTypes(_GUID g) { return GetCtrlProperty(g, 6); }
    bool CtrlGetArrayRadioGroup(_GUID g) { return GetCtrlProperty(g, 9); }
    bool CtrlGetTelephonya(_GUID g) { return GetCtrlProperty(g, 13); }
    bool CtrlGetAbonentsNamesList(_GUID g) { return GetCtrlProperty(g, 15); }
    bool CtrlGetAllInAbonentsNamesList(_GUID g) { return GetCtrlProperty(g, 17); }
    bool CtrlGetAssingInAbonentsList(_GUID g) { return GetCtrlProperty(g, 18); }
    bool CtrlGetEndPoint(_GUID g) { return GetCtrlProperty(g, 23); }
    bool CtrlGetRadioPropertyesEx(_GUID g) { return GetCtrlProperty(g, 25); }
    // value precedes size here, as in SaveObjectProperty, whereas PhoneLibSendData and
    // GroupAbonentSendData take size first. The types are the same, so the compiler does not
    // notice a mix-up.
    bool SaveCtrlProperty(_GUID objectGuid, uint32_t part, char* data, uint32_t value, uint32_t size)
    {
        // Null data is let through only with size 0, which stands for a request without a payload.
        // Null with size 12 is refused here, before SaveObjectProperty is called.
        return (data || size == 0) && SaveObjectProperty(120, objectGuid, part, data, value, size);
    }
    // The null test comes first, so && returns false without sending. The record is handed over as
    // its raw bytes, sizeof *r of them, so a change to the struct's layout or packing changes the
    // payload. The 1 is the value argument, the same in the single-record sends below.
    bool CtrlSendProperty(_GUID g, _CTRL_PROPERTY_UTF8* r) { return r && SaveCtrlProperty(g, 3, reinterpret_cast<char*>(r), 1, sizeof *r); }
    bool CtrlSendTune(_GUID g, _CTRL_TUNE_UTF8* r) { return r && SaveCtrlProperty(g, 5, reinterpret_cast<char*>(r), 1, sizeof *r); }
    bool CtrlSendTelephonya(_GUID g, _CTRL_MFC_R2_UTF8* r) { return r && SaveCtrlProperty(g, 14, reinterpret_cast<char*>(r), 1, sizeof *r); }
    bool CtrlSendEndPoint(_GUID g, _CTRL_ENDPOINT* r) { return r && SaveCtrlProperty(g, 24, reinterpret_cast<char*>(r), 1, sizeof *r); }
    bool CtrlSendRadioPropertyesEx(_GUID g, _CTRL_PROPERTYESEX_RADIO* r)
    {
        return r && SaveCtrlProperty(g, 26, reinterpret_cast<char*>(r), 1, sizeof *r);
    }
    // Only while a radio public controller is open; the name with its NUL
    // at most 240 bytes.
    bool CtrlSendInsertToNewRadioGroup(_GUID g, std::string name);
    bool CtrlSendInsertToRadioGroup(_GUID g, uint32_t group, std::string name);
    bool CtrlSendExcludeFromRadioGroup(_GUID g);
    // u32 count, then the list; a given list must end with a NUL and hold
    // exactly count NULs.
    bool SaveCtrlList(_GUID objectGuid, uint32_t part, unsigned char* list, uint32_t count, uint32_t size);
    // count is the number of names and size the number of bytes with every NUL. For north and gate
    // the list is 6 + 5 = 11 bytes, so count is 2 and size is 11. The order count, names, size
    // taken here is turned into list, count, size for SaveCtrlList.
    bool CtrlSendAbonentsNamesList(_GUID g, uint32_t count, unsigned char* names, uint32_t size)
    {
        return SaveCtrlList(g, 16, names, count, size);
    }
    bool CtrlSendOperatorsTelOrNumberList(_GUID g, uint32_t count, unsigned char* names, uint32_t size)
    {
        return SaveCtrlList(g, 21, names, count, size);
    }
    bool CtrlSendAssingInAbonentsList(_GUID g, uint32_t idCount, unsigned* ids, uint32_t size, unsigned char* names);
    bool CtrlCommiteChanges(_GUID g) { return ObjectCommiteChanges(g, 120, 22); }

    // --- directories, phone libraries, groups
    bool FolderDirectoryOpenToView() { return OpenObject(99, 0, 0, 0); }
    bool FolderDirectoryOpenToEdit() { return OpenObject(99, 0, 1, 0); }
    bool FDirGetAllDirectory(_GUID g) { return GetObjectProperty(99, g, 2, 0, 0); }
    bool PhoneLibOpenToView(uint32_t number) { return OpenObject(118, number, 0, 0); }
    bool PhoneLibOpenToEdit(uint32_t number) { return OpenObject(118, number, 1, 0); }
    bool PhoneLibGetListPhones(_GUID g) { return GetObjectProperty(118, g, 4, 0, 0); }
    bool PhoneLibGetListPhonesStations(_GUID g) { return GetObjectProperty(118, g, 5, 0, 0); }
    // u32 (text length + 1), the text and a NUL.
    bool PhoneLibSendProperty(_GUID g, std::string text);
    // Refused for null data with a non-zero size.
    bool PhoneLibSendData(_GUID g, uint32_t part, char* data, uint32_t size, uint32_t value, uint32_t last);
    bool PhoneLibAddOnePhone(_GUID g, _DIR_PHONE_ABONENT_UTF8* phone);
    bool PhoneLibChangeOnePhone(_GUID g, _DIR_PHONE_ABONENT_UTF8* phone);
    // Sends no payload: null data with size 0 passes the rule of PhoneLibSendData, and the id
    // travels as the value. Deleting entry 42 becomes PhoneLibSendData(g, 8, nullptr, 0, 42, 0).
    bool PhoneLibDeleteOnePhone(_GUID g, uint32_t id) { return PhoneLibSendData(g, 8, nullptr, 0, id, 0); }
    bool PhoneLibDeletePhones(_GUID g, _DIR_PHONE_ABONENT_UTF8* phones, uint32_t n);
    bool PhoneLibCommiteChanges(_GUID g) { return ObjectCommiteChanges(g, 118, 12); }
    bool AddNewDirectoryToSelectConfig(std::string name);
    bool DeletePhoneLib(std::string name);
    // Two object types are involved: 108 is opened without a number as the folder, while
    // GroupAbonentOpenToView opens type 122 by number. They have their own part numbers and commit
    // steps, 6 and 9, so the calls of the two sets do not mix.
    bool FolderGroupOpenToView() { return OpenObject(108, 0, 0, 0); }
    bool FolderGroupOpenToEdit() { return OpenObject(108, 0, 1, 0); }
    // unsigned long has 32 bits on Windows and 64 on 64-bit Linux, so an id meant to work on both
    // has to fit into 32 bits.
    bool FolderGroupGetAll(_GUID g, unsigned long requestId);
    bool FolderGroupSendAll(_GUID g, _GROUP_EXW_UTF8* groups, uint32_t n, _GROUP_MEMBER_EXW_UTF8* members, uint32_t m,
                            unsigned long requestId);
    bool FolderGroupCommiteChanges(_GUID g) { return ObjectCommiteChanges(g, 108, 6); }
    bool AddNewGroupToSelectConfig(std::string name, std::string description);
    // Refused unless the identificator names a group (low four bits 8).
    bool DeleteGroup(uint32_t identificator, std::string name);
    bool GroupAbonentOpenToView(uint32_t number) { return OpenObject(122, number, 0, 0); }
    bool GroupAbonentOpenToEdit(uint32_t number) { return OpenObject(122, number, 1, 0); }
    bool GetFromGroup(_GUID g, uint32_t part) { return GetObjectProperty(122, g, part, 0, 0); }
    bool GroupAbonentGetListMember(_GUID g) { return GetFromGroup(g, 3); }
    bool GroupAbonentGetArrInCon(_GUID g) { return GetFromGroup(g, 4); }
    bool GroupAbonentGetArrOutCon(_GUID g) { return GetFromGroup(g, 5); }
    bool GroupAbonentGetArrInDirect(_GUID g) { return GetFromGroup(g, 6); }
    // Refused when the text with its NUL exceeds 240 bytes.
    bool GroupAbonentSendProperty(_GUID g, std::string text);
    bool GroupAbonentSendData(_GUID g, uint32_t part, char* data, uint32_t size, uint32_t value, uint32_t last);
    bool GroupAbonentSendArrMember(_GUID g, _GROUP_ITEM_CON_UTF8* items, uint32_t n);
    bool GroupAbonentCommiteChanges(_GUID g) { return ObjectCommiteChanges(g, 122, 9); }

    // --- digital gateways and their folder
    bool DGOpenToView(uint32_t number) { return OpenObject(104, number, 0, 0); }
    bool DGOpenToEdit(uint32_t number) { return OpenObject(104, number, 1, 0); }
    bool FolderDGOpenToView() { return OpenObject(103, 0, 0, 0); }
    bool FolderDGOpenToEdit() { return OpenObject(103, 0, 1, 0); }
    bool GetDGProperty(_GUID g, uint32_t part) { return GetObjectProperty(104, g, part, 0, 0); }
    bool DGGetTCPProperty(_GUID g) { return GetDGProperty(g, 2); }
    bool DGGetTCPRemoteSystems(_GUID g) { return GetDGProperty(g, 3); }
    bool DGGetTCPRemoteSystemsRef(_GUID g) { return GetDGProperty(g, 4); }
    bool DGGetTCPLocalInterfaces(_GUID g) { return GetDGProperty(g, 7); }
    bool DGGetQSIGProperty(_GUID g) { return GetDGProperty(g, 8); }
    bool DGGetQSIGAbonentsNumbers(_GUID g) { return GetDGProperty(g, 9); }
    bool DGGetQSIGConfig(_GUID g) { return GetDGProperty(g, 11); }
    bool DGGetSIPProperty(_GUID g) { return GetDGProperty(g, 15); }
    bool DGGetIAX2Property(_GUID g) { return GetDGProperty(g, 16); }
    // The second argument is not sent.
    bool DGGetConfig(_GUID g, unsigned long) { return GetDGProperty(g, 17); }
    // The second argument is ignored here too: it has no name, and whatever is passed, the request
    // asks for part 19.
    bool DGGetNumPlan(_GUID g, unsigned long) { return GetDGProperty(g, 19); }
    bool DGSendProperty(_GUID g, _DG_PROPERTY_UTF8* property, uint32_t part);
    // Gateways use the same part number to read and to send a property, unlike controllers, where
    // the send number is one higher.
    bool DGSendTCPProperty(_GUID g, _DG_PROPERTY_UTF8* p) { return DGSendProperty(g, p, 2); }
    bool DGSendQSIGProperty(_GUID g, _DG_PROPERTY_UTF8* p) { return DGSendProperty(g, p, 8); }
    bool DGSendSIPProperty(_GUID g, _DG_PROPERTY_UTF8* p) { return DGSendProperty(g, p, 15); }
    bool DGSendIAX2Property(_GUID g, _DG_PROPERTY_UTF8* p) { return DGSendProperty(g, p, 16); }
    bool SaveDGProperty(_GUID g, uint32_t part, char* data, uint32_t value, uint32_t size)
    {
        // The order changes on the way down, because SendListData wants size before value. Saving
        // 100 bytes with value 3 to part 17 arrives as SendListData(104, g, 17, data, 100, 3, 0).
        // The final 0 is last, and param keeps its default of 0.
        return SendListData(104, g, part, data, size, value, 0);
    }
    // The property, u32 size and the size bytes; refused for a null property
    // or null data with a non-zero size.
    bool DGSendQSIGConfig(_GUID g, _DG_PROPERTY_UTF8* property, unsigned char* data, uint32_t size);
    bool DGSendConfig(_GUID g, _DG_PROPERTY_UTF8* property, unsigned char* data, uint32_t size, unsigned long);
    bool DGSendNumPlan(_GUID g, _DG_PROPERTY_UTF8* property, unsigned char* data, uint32_t size, unsigned long);
    bool DGCommiteChanges(_GUID g) { return ObjectCommiteChanges(g, 104, 14); }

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
    // Connect1 and Connect2 differ only in how they get the address and both end here, so the slot
    // registration is written once.
    bool Connect(uint32_t address, uint32_t timeoutMs);
    bool SendBuilt(CMIRELBuffer& buffer);
    // parts and sizes run in parallel with n entries each. Returns false if the message cannot be
    // built, and then nothing has been sent.
    bool SendParts(unsigned group, unsigned command, const void* const* parts, const uint64_t* sizes, size_t n,
                   uint64_t param = 0);
    // record may be null for requests that carry none, as in GetCatalog and ResetLogOutTimeSpane.
    bool SendFixed(mirel::editor::EditorRequest id, const void* record, uint64_t param = 0);
    bool SendAdd(unsigned command, const _OBJECTADDED_UTF8& rec, const void* tail, uint64_t tailSize);
    bool AddTyped(uint32_t t, uint32_t kind, uint32_t number, uint32_t parent, uint32_t subKind, uint32_t value,
                  const std::string& name, const std::string& description, unsigned command = 14);
    bool AddController(uint32_t coc, uint32_t kind, uint32_t n, uint32_t s, int v, const std::string& name,
                       const std::string& description);
    bool SendDelete(unsigned command, uint32_t t, uint32_t number, uint32_t parent, const std::string& name);
    bool SendCocAdd(unsigned command, _COC_PROPERTY_UTF8* property);
    mirel::editor::SelectedConfig Selected();
    // The body is in esclient.cpp, so only that source can instantiate the template. A setter
    // written inline in this header would compile elsewhere but could fail to link.
    template <typename... F>
    void Store(mirel::editor::Group g, void* ud, F... functions);
    // Used when closing from a callback: each row becomes value-initialized, so a handler that
    // fetches a row afterwards finds an empty one. Rows already copied out by Callbacks keep their
    // functions.
    void ClearRegistrations();

    void OnOpenAnswer(const mirel::ReplyReader& r, uint64_t messageSize);
    void OnAddressAnswer(const mirel::ReplyReader& r, uint64_t messageSize);
    void OnCocPropertyBody(bool ok, CMIRELBuffer* body);
    bool SendCountedText(uint32_t objType, _GUID g, uint32_t part, const std::string& text);
    bool SendListData(uint32_t objType, _GUID g, uint32_t part, const void* data, uint64_t size, uint32_t value,
                      uint32_t last, uint64_t param = 0);
    bool SendDGConfig(_GUID g, uint32_t part, _DG_PROPERTY_UTF8* property, unsigned char* data, uint32_t size);
    bool SendCocSave(_GUID objectGuid, _COC_PROPERTY_UTF8* property, bool block, const std::string& body1,
                     const std::string& body2);
    static void CocBodyDone(bool ok, CMIRELBuffer* body, void* context);
    void OnNameSpaceSlot(int status, const mirel::ReplyReader& r);
    void OnObjectSlot(const mirel::ReplyReader& r, uint64_t messageSize);

    // Its registry mutex guards the rows, the selection and the open object below. The destructor
    // body deletes the session while this member still exists, so the receive thread cannot
    // outlive the mutex it locks.
    mirel::ClientCore m_core{kMagicEditorServer};
    // Stays set after Shutdown and StopReceiving, so a non-null pointer means that a session was
    // created once, not that the client is connected.
    CESClientSession* m_session = nullptr;   // owned; created by the first connect
    // Handed to ConnectSession by Connect. The sends test IsConnected() and do not look at this
    // flag.
    bool m_running = false;

    // Under the core's registry mutex.
    mirel::editor::CallbackGroup m_groups[mirel::editor::kGroupCount];
    // Value-initialized until SetSelectConfigIdGUID is called, and no flag tells the difference,
    // so Selected() and SelectedConfig() return the initial contents before that.
    _NavigIdGUID m_selected{};
    mirel::editor::CurrentObject m_current;

    // A COC property answer whose texts are still arriving (receive thread).
    struct PendingCocProperty {
        // Held by value, so record and response stay usable after the message they came in has
        // been released. There is one slot, in line with one open object at a time.
        _COC_PROPERTY_TX_UTF8 record;
        _CurObjectResponse response;
    } m_cocProperty{};
};
