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
#include "esfamilymethods.h"
#include "esrequests.h"
#include "replyreader.h"

class CESClient;

namespace mirel {
namespace editor {

// What the client remembers of the open object (one at a time).
struct CurrentObject {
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
    uint32_t objType;
    bool (*open)(CESClient& client, const ReplyReader& answer, uint64_t messageSize);
    bool (*record)(CESClient& client, const ReplyReader& answer, uint64_t messageSize);
};
// The families' rows (filled by the object families).
extern const ObjectFamily* const kObjectFamilies;
extern const size_t kObjectFamilyCount;
const ObjectFamily* FindObjectFamily(uint32_t objType);

// The editor client's callbacks: one row of functions per group.
struct EditorCallbacks {
    CallbackGroup groups[kGroupCount];
};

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
    void SetCallbackWS(ObjectOpenedCallback opened, WSStateArrangeCallback stateArrange, InConCallback inCon,
                       OutConCallback outCon, RadioConCallback radio, PhoneAbonentsCallback phoneAbonents,
                       PhoneControllersCallback phoneControllers, GroupConCallback groupCon,
                       IndirectCallback indirect, WSDefExCallback defEx, WSSoundCallback sound,
                       ObjectAckCallback acknowledged, void* ud);
    void SetCallbackInterfaceWS(ConPagePaneCallback conPage, ConButtonPaneCallback conButton,
                                PhonePagePaneCallback phonePage, void* ud);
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
    bool OpenObject(uint32_t objType, uint32_t objId, uint32_t mode, uint32_t extra);
    bool GetObjectProperty(uint32_t objType, _GUID objectGuid, uint32_t part, uint32_t value, uint32_t last);
    bool SaveObjectProperty(uint32_t objType, _GUID objectGuid, uint32_t part, char* data, uint32_t value,
                            uint32_t dataLength);
    bool ObjectCommiteChanges(_GUID objectGuid, uint32_t objType, uint32_t step);
    bool GetObjectFile(uint32_t objType, _GUID objectGuid, uint32_t part, const char* extension);
    bool SendObjectFile(uint32_t objType, _GUID objectGuid, uint32_t part, const char* extension);
    bool ReleaseObject();
    mirel::editor::CurrentObject Current();
    _NavigIdGUID SelectedConfig();

    // --- object families: every method runs its request row (esfamilymethods.h)
    // through the one builder. Each returns false, sending nothing, without a
    // connection or when its row refuses the arguments: a mode above 1, a
    // part the row does not allow, a sound-message kind of 2 or more or an
    // index above 18, a record missing where its bytes are due, a controller
    // radio group change while no radio public controller is open, a text
    // over its 240-byte field, a name list that does not end with a NUL or
    // holds another number of names, a file-name extension that does not
    // start with '.', is over 7 characters or names a path, a message over
    // the header's i32 length. WSGetInterfase sends nothing and succeeds.
    // The COC saves send the property's texts (or the two given) as bodies
    // after the message; the form with two texts pads the property with 68
    // zero bytes.
#define MIREL_X(efunction, method, row, params, names, ...) bool method params;
    MIREL_EDITOR_FAMILY_METHODS_E(MIREL_X)
    MIREL_EDITOR_FAMILY_METHODS(MIREL_X)
#undef MIREL_X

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
    static bool ES_CommServGetNavigCallback(int status, void* message, void* context);
    static bool ES_CommServGetConfigTreeCallback(int status, void* message, void* context);
    static bool ES_CommServGetConfigNSCallback(int status, void* message, void* context);
    static bool ES_CommServGetObjectCallback(int status, void* message, void* context);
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
    bool SendAdd(unsigned command, const _OBJECTADDED_UTF8& rec, const void* tail, uint64_t tailSize);
    bool AddTyped(uint32_t t, uint32_t kind, uint32_t number, uint32_t parent, uint32_t subKind, uint32_t value,
                  const std::string& name, const std::string& description, unsigned command = 14);
    bool AddController(uint32_t coc, uint32_t kind, uint32_t n, uint32_t s, int v, const std::string& name,
                       const std::string& description);
    bool SendDelete(unsigned command, uint32_t t, uint32_t number, uint32_t parent, const std::string& name);
    bool SendCocAdd(unsigned command, _COC_PROPERTY_UTF8* property);
    mirel::editor::SelectedConfig Selected();
    template <typename... F>
    void Store(mirel::editor::Group g, void* ud, F... functions);

    void OnOpenAnswer(const mirel::ReplyReader& r, uint64_t messageSize);
    void OnAddressAnswer(const mirel::ReplyReader& r, uint64_t messageSize);
    void OnCocPropertyBody(bool ok, CMIRELBuffer* body);
    // Builds the request of an operation's row from a and sends it.
    bool SendRow(mirel::families::Op op, const mirel::families::RequestArgs& a);
    static void CocBodyDone(bool ok, CMIRELBuffer* body, void* context);
    void OnNameSpaceSlot(int status, const mirel::ReplyReader& r);
    void OnObjectSlot(const mirel::ReplyReader& r, uint64_t messageSize);

    // The open object, under m_objectMutex.
    std::mutex m_objectMutex;
    mirel::editor::CurrentObject m_current;

    // A COC property answer whose texts are still arriving (receive thread).
    struct PendingCocProperty {
        _COC_PROPERTY_TX_UTF8 record;
        _CurObjectResponse response;
    } m_cocProperty{};
};
