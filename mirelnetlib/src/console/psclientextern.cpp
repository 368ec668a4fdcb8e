/*
 * Forwards flat function calls to one shared CPSClient kept in a process-wide holder. A client
 * must be created first, since requests and registrations reach it through the holder's With,
 * which otherwise yields a false or 0 fallback. Registrations hand the client a callback with its
 * userData; requests pass their arguments on, mostly with a requestId that comes back with the
 * reply. Callbacks should be registered before requests are sent, because a reply that finds no
 * complete registration is not delivered.
 */
#include "psclientextern.h"

mirel::ClientHolder<CPSClient> g_pRemoteControlClient;

// The lambda captures by reference, so the call text can name the parameters of the enclosing
// function. The first argument of With, false, is what the caller gets when no client exists; the
// member call is then not run.
#define WITH_CLIENT(call) g_pRemoteControlClient.With(false, [&](CPSClient& client) { return client.call; })
// Needs an enclosing function whose parameters are named exactly f and userData, since the macro
// text uses those names. Any result of the setter is discarded: the 1 only tells that a client was
// there.
#define REGISTER(setter)                                                                                      \
    g_pRemoteControlClient.With(0, [&](CPSClient& client) {                                                   \
        client.setter(f, userData);                                                                           \
        return 1;                                                                                             \
    })

// --- life cycle, connection, log-in -------------------------------------------

int PCreatePultClient()
{
    g_pRemoteControlClient.Create();
    return 1;
}

void PClosePultClient()
{
    g_pRemoteControlClient.Close();
}

bool PConnectToMIRELByHexIP(uint32_t address, uint32_t timeoutMs, char* ignored)
{
    return WITH_CLIENT(Connect1(address, timeoutMs, ignored));
}
bool PConnectToMIRELByCharIP(const char* text, uint32_t timeoutMs, char* ignored)
{
    return WITH_CLIENT(Connect2(text, timeoutMs, ignored));
}
// Takes no address or timeout: it goes to GetCatalog, unlike the two functions above, which hand
// an address to the client.
bool PConnectToMIREL(unsigned long requestId) { return WITH_CLIENT(GetCatalog(requestId)); }
// Makes the same call as PShutdown. Neither closes the holder, so the client object stays in place
// until PClosePultClient or another PCreatePultClient.
bool PDisconnectFromMIREL(unsigned long requestId) { return WITH_CLIENT(Shutdown(requestId)); }
bool PShutdown(unsigned long requestId) { return WITH_CLIENT(Shutdown(requestId)); }
// A true result is not a successful log-in. The server's answer is read in MSRunCommServEnter and
// goes to the log-in callback.
bool PLogIn(const std::string& user, const std::string& password, uint32_t param, unsigned long requestId)
{
    return WITH_CLIENT(Login(user, password, param, requestId));
}
bool PSendResetLogOutTimeSpane() { return WITH_CLIENT(ResetLogOutTimeSpane()); }
bool PSendRawCommand(char* data, int length) { return WITH_CLIENT(SendCommand(data, length)); }

// --- requests ----------------------------------------------------------------------

bool PGetNameSpace(unsigned long requestId) { return WITH_CLIENT(RequestNameSpace(requestId)); }
bool PGetDevicesState(unsigned long requestId) { return WITH_CLIENT(RequestDevicesState(requestId)); }
bool PGetListConfigSet(unsigned long requestId) { return WITH_CLIENT(GetListConfigSet(requestId)); }
bool PSetConfigAsCurrent(_GUID guid, unsigned long requestId)
{
    return WITH_CLIENT(SetConfigAsCurrent(guid, requestId));
}
bool PSetPTCModeEdit(unsigned long requestId) { return WITH_CLIENT(SetPTCEditMode(requestId)); }
bool PSetPTCModeView(unsigned long requestId) { return WITH_CLIENT(SetPTCViewMode(requestId)); }
bool PGetTuneController(uint32_t base, uint32_t number, uint32_t type, unsigned long requestId)
{
    return WITH_CLIENT(GetTuneController(base, number, type, requestId));
}
// The record behind tune is handed on by pointer, not copied here, so it must stay valid at least
// until the call returns.
bool PSetTuneController(uint32_t base, uint32_t number, uint32_t type, _TuneController* tune,
                        unsigned long requestId)
{
    return WITH_CLIENT(SetTuneController(base, number, type, tune, requestId));
}
// Controllers have one client method for on and another for off, whereas the WS, COC, DG and
// server pairs below share a method that takes a bool.
bool PSetStateOnController(uint32_t base, uint32_t number, uint32_t type, unsigned long requestId)
{
    return WITH_CLIENT(SetStateOnController(base, number, type, requestId));
}
bool PSetStateOffController(uint32_t base, uint32_t number, uint32_t type, unsigned long requestId)
{
    return WITH_CLIENT(SetStateOffController(base, number, type, requestId));
}
bool PSetStateOnWS(uint32_t number, unsigned long requestId)
{
    return WITH_CLIENT(SetStateOnWS(number, true, requestId));
}
// Off is the same client method with false: PSetStateOffWS(7, 40) becomes SetStateOnWS(7, false,
// 40), so the second argument and not the method name decides the direction.
bool PSetStateOffWS(uint32_t number, unsigned long requestId)
{
    return WITH_CLIENT(SetStateOnWS(number, false, requestId));
}
bool PSetStateOnCOC(uint32_t number, unsigned long requestId)
{
    return WITH_CLIENT(SetStateOnCOC(number, true, requestId));
}
bool PSetStateOffCOC(uint32_t number, unsigned long requestId)
{
    return WITH_CLIENT(SetStateOnCOC(number, false, requestId));
}
bool PSetStateOnDG(uint32_t number, unsigned long requestId)
{
    return WITH_CLIENT(SetStateOnDG(number, true, requestId));
}
bool PSetStateOffDG(uint32_t number, unsigned long requestId)
{
    return WITH_CLIENT(SetStateOnDG(number, false, requestId));
}
bool PSetStateOnServer(uint32_t identificator, unsigned long requestId)
{
    return WITH_CLIENT(SetStateOnServer(identificator, true, requestId));
}
bool PSetStateOffServer(uint32_t identificator, unsigned long requestId)
{
    return WITH_CLIENT(SetStateOnServer(identificator, false, requestId));
}
bool PGetFirmwareInfoController(uint32_t base, uint32_t number, uint32_t type, unsigned long requestId)
{
    return WITH_CLIENT(GetFirmwareInfoCtrl(base, number, type, requestId));
}
bool PUploadController(uint32_t base, uint32_t number, uint32_t type, const char* path, bool flag,
                       unsigned long requestId)
{
    return WITH_CLIENT(CtrlUpload(base, number, type, path, flag, requestId));
}
// The text comes back through out. Without a client the lambda does not run, so out keeps its
// former content and only the false result tells the caller.
bool PGetLastOperationErroreMsg(std::string& out) { return WITH_CLIENT(GetLastOperationErroreMsg(out)); }
bool PSetListenOnWS(uint32_t number, unsigned long requestId) { return WITH_CLIENT(SetListenOnWS(number, requestId)); }
bool PSetListenOffWS(uint32_t number, unsigned long requestId)
{
    return WITH_CLIENT(SetListenOffWS(number, requestId));
}
bool PSetListenOnController(uint32_t base, uint32_t number, uint32_t type, unsigned long requestId)
{
    return WITH_CLIENT(SetListenOnController(base, number, type, requestId));
}
bool PSetListenOffController(uint32_t base, uint32_t number, uint32_t type, unsigned long requestId)
{
    return WITH_CLIENT(SetListenOffController(base, number, type, requestId));
}
// flag0 and flag1 have the same type, as do testArg1 and testArg2, so swapping them in the
// forwarded call would compile without complaint; keep the order.
bool PMakeTestController(uint32_t base, uint32_t number, uint32_t type, bool flag0, bool flag1, int testArg1,
                         int testArg2, unsigned long requestId)
{
    return WITH_CLIENT(MakeTestController(base, number, type, flag0, flag1, testArg1, testArg2, requestId));
}
bool PSendLoadSubWS(uint32_t wsNumber, const _ConfigNameMS_UTF8* name, unsigned long requestId)
{
    return WITH_CLIENT(LoadSubWS(wsNumber, name, requestId));
}
bool PSetOnOffByList(_DEVICE_STATE_ONOFF* records, uint32_t count, unsigned long requestId)
{
    return WITH_CLIENT(SetOnOffByList(records, count, requestId));
}
bool PGetConnectionList(uint32_t identificator, uint32_t value1, unsigned long requestId)
{
    return WITH_CLIENT(GetConnectionList(identificator, value1, requestId));
}

// --- registration ------------------------------------------------------------------

int PIniteCallbackConnect(ConnectCallback f, void* userData) { return REGISTER(SetCallbackConnect); }
int PIniteCallbackLogIn(PultLoginCallback f, void* userData) { return REGISTER(SetCallbackLogin); }
int PIniteCallbackLogOut(LogoutCallback f, void* userData) { return REGISTER(SetCallbackLogout); }
int PIniteCallbackNameSpace(PultNameSpaceCallback f, void* userData) { return REGISTER(SetCallbackNameSpace); }
int PIniteCallbackDevicesState(DevicesStateCallback f, void* userData) { return REGISTER(SetCallbackDevicesState); }
int PIniteCallbackDevicesNetState(DevicesNetStateCallback f, void* userData)
{
    return REGISTER(SetCallbackDevicesNetState);
}
int PIniteCallbackTuneController(TuneControllerCallback f, void* userData)
{
    return REGISTER(SetCallbackTuneController);
}
int PIniteCallbackSetStateDevice(DeviceSetStateCallback f, void* userData)
{
    return REGISTER(SetCallbackDeviceSetState);
}
int PIniteCallbackOnOffDevicesByList(OnOffDevicesByListCallback f, void* userData)
{
    return REGISTER(SetCallbackOnOffDevicesByList);
}
int PIniteCallbackFirmwareInfoCtrl(FirmwareCtrlCallback f, void* userData)
{
    return REGISTER(SetCallbackFirmwareInfoCtrl);
}
// Shares the type FirmwareCtrlCallback with PIniteCallbackFirmwareInfoCtrl, so the compiler would
// not notice the two setters being exchanged.
int PIniteCallbackFirmwareUploadCtrl(FirmwareCtrlCallback f, void* userData)
{
    return REGISTER(SetCallbackFirmwareUploadCtrl);
}
int PIniteCallbackUploadFWComplete(UploadFWCompleteCallback f, void* userData)
{
    return REGISTER(SetCallbackUploadFWComplete);
}
int PIniteCallbackListConnectionsStates(ListConnectionsStatesCallback f, void* userData)
{
    return REGISTER(SetCallbackListConnectionsStates);
}
int PIniteCallbackSetPTCMode(PTCModeReportCallback f, void* userData) { return REGISTER(SetCallbackPTCMode); }
int PIniteCallbackSetListen(ListenOnUnitCallback f, void* userData) { return REGISTER(SetCallbackListenOnUnit); }
int PIniteCallbackSoundRecieve(SoundRecieveCallback f, void* userData) { return REGISTER(SetCallbackSoundRecieve); }
int PIniteCallbackMakeRadioTest(MakeRadioTestCallback f, void* userData) { return REGISTER(SetCallbackMakeRadioTest); }
int PIniteCallbackListConfigSet(ConfigSetListReplyCallback f, void* userData)
{
    return REGISTER(SetCallbackListConfigSet);
}
int PIniteCallbackMakeCurConfig(SetCurConfigCallback f, void* userData) { return REGISTER(SetCallbackSetCurConfig); }
int PIniteCallbackLoadSubWS(LoadSubWSCallback f, void* userData) { return REGISTER(SetCallbackLoadSubWS); }
