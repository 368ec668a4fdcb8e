// The console-server client: connection state, the callback registry through
// which replies reach the application, every console request (units, PTC
// edit and view mode, configuration lists, uploads) and the handlers that
// turn received messages into callbacks. One object per process, reached
// through the C-style function set of psclientextern.h.
//
// Threads: requests run on the caller's threads (the GUI thread and a
// command thread, also from inside callbacks); the handlers and every
// callback run on the session's receive thread with no lock held. A
// registration may be replaced while the client runs: a callback is always
// called with the user data registered together with it. Destroying the
// client stops and joins the receive thread, so no callback runs after the
// destructor returns.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "clientshell.h"
#include "psclientsession.h"
#include "psrecords.h"

// ---------------------------------------------------------------------------
// Callback signatures; requestId is the reply header's param (the request's
// id, echoed), the last argument the registration's user data. Every pointer
// is valid only during the call.
typedef bool (*ConnectCallback)(int code, const char* text, int textLength, void* userData);
typedef bool (*LogoutCallback)(int code, void* userData);
typedef void (*PTCModeReportCallback)(_PTC_MODE_STATE* state, unsigned long requestId, void* userData);
typedef bool (*PultLoginCallback)(int code, unsigned result, _ACS_USER_PERMISSION_UTF8* permission,
                                  unsigned long requestId, void* userData);
typedef void (*PultNameSpaceCallback)(int status, unsigned char* nameBlock, _NS_CONFIG_NODE_UTF8* nodes, int count,
                                      unsigned long requestId, void* userData);
typedef void (*DevicesStateCallback)(int status, _DEVICE_STATE* records, int count, unsigned long requestId,
                                     void* userData);
typedef void (*DevicesNetStateCallback)(int status, _NETSTATE* records, int count, void* userData);
typedef void (*DeviceSetStateCallback)(int status, unsigned unitType, unsigned unitNumber, unsigned base, bool on,
                                       unsigned long requestId, void* userData);
typedef void (*TuneControllerCallback)(int status, unsigned unitType, unsigned unitNumber, unsigned base,
                                       _TuneController* tune, unsigned long requestId, void* userData);
typedef void (*FirmwareCtrlCallback)(int status, MS_FW_RETCODE code, unsigned a, unsigned b, unsigned c,
                                     unsigned count, char* data, unsigned long requestId, void* userData);
typedef void (*UploadFWCompleteCallback)(int status, _UPLOAD_FW_RESULT* records, int count, unsigned long requestId,
                                         void* userData);
typedef void (*ListenOnUnitCallback)(int status, MS_FW_RETCODE code, unsigned unitType, unsigned unitNumber,
                                     unsigned base, bool listening, bool on, unsigned long requestId,
                                     void* userData);
typedef void (*SoundRecieveCallback)(int status, HEADERPSOUND* header, char* soundData, void* userData);
typedef void (*MakeRadioTestCallback)(int status, MS_FW_RETCODE code, unsigned unitType, unsigned unitNumber,
                                      unsigned base, bool isTestCommand, bool flag0, bool flag1, int value3,
                                      int value4, unsigned long requestId, void* userData);
typedef void (*ConfigSetListReplyCallback)(int status, _CONFIG_LIST_UTF8* records, int count,
                                           unsigned long requestId, void* userData);
typedef void (*SetCurConfigCallback)(RetCodeTypeSetCurCfg result, unsigned long requestId, void* userData);
typedef void (*LoadSubWSCallback)(_CurUnitRequest* unitBlock, _ConfigNameMS_UTF8* name, _NS_CONFIG_NODE_UTF8* nodes,
                                  int count, unsigned long requestId, void* userData);
typedef void (*OnOffDevicesByListCallback)(int code, _DEVICE_STATE_ONOFF* records, int count,
                                           unsigned long requestId, void* userData);
typedef void (*ListConnectionsStatesCallback)(int status, _TARVIK_HEADER_CONNECTIONS_TREE* header, unsigned rowBytes,
                                              _TARVIK_ONE_CONNECTIONS_TAB* rows, unsigned long requestId,
                                              void* userData);

// Unit types the console server knows (the 4-bit type of a unit identifier).
enum PultUnitType : uint32_t {
    kUnitPtc = 0,
    kUnitMonitor = 1,
    kUnitWorkstation = 2,
    kUnitRadioPublic = 3,
    kUnitRadioIndividual = 4,
    kUnitSingleAbonent = 5,
    kUnitPhone = 7,
    kUnitCoc = 9,
    kUnitAtm = 10,
    kUnitMultiAbonent = 12,
    kUnitGateway = 13,
};

// The units that are not controllers: name in the request names, unit type,
// property part.
#define PULT_UNITS(X)                                                                                          \
    X(WS, kUnitWorkstation, 17)                                                                                \
    X(COC, kUnitCoc, 19)                                                                                       \
    X(ATM, kUnitAtm, 1)                                                                                        \
    X(DG, kUnitGateway, 2)                                                                                     \
    X(Monitor, kUnitMonitor, 3)
// The controller kinds: name in the request names, unit type, property part.
#define PULT_CONTROLLER_KINDS(X)                                                                               \
    X(RadioPublic, kUnitRadioPublic, 4)                                                                        \
    X(RadioIndividual, kUnitRadioIndividual, 5)                                                                \
    X(SingleAbonent, kUnitSingleAbonent, 6)                                                                    \
    X(Phone, kUnitPhone, 7)                                                                                    \
    X(MultiAbonent, kUnitMultiAbonent, 8)

// The property part of the firmware information request.
constexpr uint32_t kFirmwareInfoPart = 20;
// The controller types: 3, 4, 5, 7 and 12.
bool IsControllerType(uint32_t unitType);
// The tuning part of a controller type, 0 for any other type.
uint32_t TunePartOf(uint32_t unitType);

// The console client's callbacks: one row each. See callbackregistry.h for
// the rule.
struct PultCallbacks {
    template <typename F>
    using Row = mirel::Registration<F>;
    Row<ConnectCallback> connect;
    Row<PultLoginCallback> login;
    Row<LogoutCallback> logout;
    Row<PultNameSpaceCallback> nameSpace;
    Row<DevicesStateCallback> devicesState;
    Row<DevicesNetStateCallback> devicesNetState;
    Row<DeviceSetStateCallback> deviceSetState;
    Row<PTCModeReportCallback> ptcMode;
    Row<TuneControllerCallback> tuneController;
    Row<FirmwareCtrlCallback> firmwareInfoCtrl;
    Row<UploadFWCompleteCallback> uploadFWComplete;
    Row<FirmwareCtrlCallback> firmwareUploadCtrl;
    Row<ListenOnUnitCallback> listenOnUnit;
    Row<SoundRecieveCallback> soundRecieve;
    Row<MakeRadioTestCallback> makeRadioTest;
    Row<ConfigSetListReplyCallback> listConfigSet;
    Row<SetCurConfigCallback> setCurConfig;
    Row<LoadSubWSCallback> loadSubWS;
    Row<OnOffDevicesByListCallback> onOffDevicesByList;
    Row<ListConnectionsStatesCallback> listConnectionsStates;
};

class CPSClient : public mirel::ClientShell<CPSClient, CPSClientSession, PultCallbacks> {
public:
    CPSClient();
    ~CPSClient();

    // State, Connect1, Connect2, SendCommand, Session and the client
    // holder's calls come from the shell (clientshell.h). The port is always
    // 62003.

    // --- registration (null values included)
    void SetCallbackConnect(ConnectCallback f, void* userData);
    void SetCallbackLogin(PultLoginCallback f, void* userData);
    void SetCallbackLogout(LogoutCallback f, void* userData);
    void SetCallbackNameSpace(PultNameSpaceCallback f, void* userData);
    void SetCallbackDevicesState(DevicesStateCallback f, void* userData);
    void SetCallbackDevicesNetState(DevicesNetStateCallback f, void* userData);
    void SetCallbackDeviceSetState(DeviceSetStateCallback f, void* userData);
    void SetCallbackPTCMode(PTCModeReportCallback f, void* userData);
    void SetCallbackTuneController(TuneControllerCallback f, void* userData);
    void SetCallbackFirmwareInfoCtrl(FirmwareCtrlCallback f, void* userData);
    void SetCallbackUploadFWComplete(UploadFWCompleteCallback f, void* userData);
    void SetCallbackFirmwareUploadCtrl(FirmwareCtrlCallback f, void* userData);
    void SetCallbackListenOnUnit(ListenOnUnitCallback f, void* userData);
    void SetCallbackSoundRecieve(SoundRecieveCallback f, void* userData);
    void SetCallbackMakeRadioTest(MakeRadioTestCallback f, void* userData);
    void SetCallbackListConfigSet(ConfigSetListReplyCallback f, void* userData);
    void SetCallbackSetCurConfig(SetCurConfigCallback f, void* userData);
    void SetCallbackLoadSubWS(LoadSubWSCallback f, void* userData);
    void SetCallbackOnOffDevicesByList(OnOffDevicesByListCallback f, void* userData);
    void SetCallbackListConnectionsStates(ListConnectionsStatesCallback f, void* userData);

    // --- log-in, keep-alive, shutdown
    // The log-in request, the header's param set to requestId; false for an
    // empty user name or a message that was not sent.
    bool Login(std::string user, std::string password, uint32_t param, unsigned long requestId);
    bool ResetLogOutTimeSpane();
    // Ends the session (the shutdown message carries 0, not requestId);
    // false without a session or when it was not listening.
    bool Shutdown(unsigned long requestId = 0);
    bool GetCatalog(unsigned long requestId);

    // Every request below returns whether its message was written whole;
    // nothing is sent (false) without a session or unless connected. The
    // reply comes later through its callback, with requestId in its header.

    // --- requests without a unit block
    bool GetListConfigSet(unsigned long requestId);
    bool RequestNameSpace(unsigned long requestId);
    bool SetPTCEditMode(unsigned long requestId);
    bool SetPTCViewMode(unsigned long requestId);
    bool SetConfigAsCurrent(_GUID guid, unsigned long requestId);
    bool RequestOpenSelectConfig(_NavigIdGUID* id);
    bool RequestOpenConfig(_NavigIdGUID* id);
    bool GetUlmarkConfigTree();

    // --- unit requests: the block carries the name-space words of the last
    // name-space reply. Refused (false, nothing sent): a property write with
    // no data or size 0, LoadSubWS without a name, a radio test for a type
    // that is no controller, the test-presence request unless type 3 or 4,
    // and any request whose length would not fit the header (64-bit sizes).
    // CtrlUpload streams the file (see SendFirmwareFile).
    bool RequestDevicesState(unsigned long requestId);
    bool GetUnitProperty(uint32_t type, uint32_t number, uint32_t value1, uint32_t part, unsigned long requestId);
    bool SetUnitStateOn(uint32_t type, uint32_t number, bool on, uint32_t extra, unsigned long requestId);
    bool SetUnitProperty(uint32_t type, uint32_t number, uint32_t value1, uint32_t part, const char* data,
                         uint32_t size, unsigned long requestId);
    bool CtrlUpload(uint32_t base, uint32_t number, uint32_t type, const char* path, bool flag,
                    unsigned long requestId);
    bool GetUnitFirmwareInfo(uint32_t type, uint32_t value1, uint32_t number, uint32_t value2,
                             unsigned long requestId);
    bool ListenUnitOn(uint32_t type, uint32_t number, bool on, uint32_t extra, unsigned long requestId);
    bool MakeTestController(uint32_t base, uint32_t number, uint32_t type, bool flag0, bool flag1, int testArg1,
                            int testArg2, unsigned long requestId);
    bool GetRadioTestPresent(uint32_t base, uint32_t number, uint32_t type);
    bool LoadSubWS(uint32_t wsNumber, const _ConfigNameMS_UTF8* name, unsigned long requestId);
    bool SetOnOffByList(const _DEVICE_STATE_ONOFF* records, uint32_t count, unsigned long requestId);
    bool GetConnectionList(uint32_t identificator, uint32_t value1, unsigned long requestId);

    // --- unit request families (the lists below give their names)
#define PULT_UNIT_MEMBERS(Name, type, part)                                                                    \
    bool SetStateOn##Name(uint32_t number, bool on, unsigned long requestId);                                  \
    bool GetProperty##Name(uint32_t number);
    PULT_UNITS(PULT_UNIT_MEMBERS)
#undef PULT_UNIT_MEMBERS
#define PULT_CONTROLLER_MEMBERS(Kind, type, part)                                                              \
    bool SetStateOnController##Kind(uint32_t base, uint32_t number, bool on, unsigned long requestId);         \
    bool GetPropertyController##Kind(uint32_t base, uint32_t number);                                          \
    bool GetTuneController##Kind(uint32_t base, uint32_t number);                                              \
    bool SetTuneController##Kind(uint32_t base, uint32_t number, _TuneController* tune);                       \
    bool SetListenOnController##Kind(uint32_t base, uint32_t number, bool on, unsigned long requestId);
    PULT_CONTROLLER_KINDS(PULT_CONTROLLER_MEMBERS)
#undef PULT_CONTROLLER_MEMBERS
    bool SetStateOnServer(uint32_t identificator, bool on, unsigned long requestId);
    // The controller requests by type: false for a type that is no
    // controller (IsControllerType).
    bool SetStateOnController(uint32_t base, uint32_t number, uint32_t type, unsigned long requestId);
    bool SetStateOffController(uint32_t base, uint32_t number, uint32_t type, unsigned long requestId);
    bool GetTuneController(uint32_t base, uint32_t number, uint32_t type, unsigned long requestId);
    bool SetTuneController(uint32_t base, uint32_t number, uint32_t type, _TuneController* tune,
                           unsigned long requestId);

    bool GetFirmwareInfoCtrl(uint32_t base, uint32_t number, uint32_t type, unsigned long requestId);

    bool SetListenOnWS(uint32_t number, unsigned long requestId);
    bool SetListenOffWS(uint32_t number, unsigned long requestId);
    bool SetListenOnController(uint32_t base, uint32_t number, uint32_t type, unsigned long requestId);
    bool SetListenOffController(uint32_t base, uint32_t number, uint32_t type, unsigned long requestId);

    // --- files
    // Appends the session's last-message bytes; false without a session.
    bool GetLastOperationErroreMsg(std::string& out);
    // The uploads (psclientsession.h): false without a session; unless
    // connected and listening the last message becomes "DONT CONNECTED".
    bool SendFile(char* message, int length);
    bool SendFirmwareFile(char* message, int length, const char* path);

    // The name-space words every unit block carries (0 before the first
    // name-space reply).
    void NameSpaceWords(uint64_t& word0, uint64_t& word1);
    // The session's receive path, for tests and fuzzing without a socket:
    // feeds bytes as if they came from the server. A session is made when
    // there is none (on a client that never connects: one thread only).
    int FeedForTest(const uint8_t* data, size_t n);

private:
    friend Shell;
    void RegisterSlots(CPSClientSession& session);
    // A header (group, command, param) and at most one payload part.
    bool SendBare(unsigned group, unsigned command, unsigned long requestId, const void* payload = nullptr,
                  uint64_t payloadSize = 0);
    // A unit request: header, block (name-space words filled in), data.
    bool SendUnit(unsigned command, _CurUnitRequest block, unsigned long requestId, const void* data = nullptr,
                  uint64_t dataSize = 0);
    bool SendOpenConfig(unsigned command, _NavigIdGUID* id);

    // --- handlers (receive thread)
    static bool MS_CommServConnetCallback(int code, void* context);
    static bool MS_CommServGetNavigCallback(int status, void* message, void* context);
    static bool MS_CommServGetConfigCallback(int status, void* message, void* context);
    static bool MS_CommServGetObjectCallback(int status, void* message, void* context);
    static bool MS_CommServEnterCallback(int status, void* message, void* context);
    static bool MS_CommServPTCModeCallback(int status, void* message, void* context);
    static bool MS_CommServSoundCallback(int status, void* message, void* context);

    void MSRunCommServConnect(int code);
    void MSRunGetNavigTree(int status, void* message);
    void MSRunGetConfigTree(int status, void* message);
    void MSRunDeviceFuncs(int status, void* message);
    void MSRunCommServEnter(int status, void* message);
    void MSRunPTCModeReport(int status, void* message);
    void MSRunSoundReport(int status, void* message);
    void ProcErrFromServer(int status);

    // The two words change together with every name-space reply: one lock,
    // so a unit block never carries words of two different replies.
    std::mutex m_nameSpaceMutex;
    uint64_t m_nameSpaceWord0 = 0;
    uint64_t m_nameSpaceWord1 = 0;

};
