// The console client's C-style function set: flat functions over the one
// process-wide client g_pRemoteControlClient.
//
// Every function except PCreatePultClient and PClosePultClient does nothing
// and returns 0 (false) while no client exists; the registration functions
// return 1 when a client took the registration. Requests return whether the
// message was written to the socket; results arrive through the callbacks.
//
// Lifetime: the holder gives every function a counted reference to the
// client, so any function may run on any thread, also while another thread
// closes the client. PClosePultClient (and a second PCreatePultClient) sends
// the shutdown message when connected, then stops and joins the client's
// receive thread, its linger cut short: once it returns, no callback of the
// old client runs again. Called from inside one of the client's own
// callbacks, the close is completed by the receive thread after the
// callback returns.
#pragma once

#include <cstdint>
#include <string>

#include "clientholder.h"
#include "psclient.h"

// The one console client; owned by this function set.
extern mirel::ClientHolder<CPSClient> g_pRemoteControlClient;

// C linkage: the symbols are the functions' plain names.
extern "C" {

// --- life cycle, connection, log-in
int PCreatePultClient();
void PClosePultClient();
bool PConnectToMIRELByHexIP(uint32_t address, uint32_t timeoutMs, char* ignored);
bool PConnectToMIRELByCharIP(const char* text, uint32_t timeoutMs, char* ignored);
bool PConnectToMIREL(unsigned long requestId);
bool PDisconnectFromMIREL(unsigned long requestId);
bool PShutdown(unsigned long requestId);
bool PLogIn(const std::string& user, const std::string& password, uint32_t param, unsigned long requestId);
bool PSendResetLogOutTimeSpane();
bool PSendRawCommand(char* data, int length);

// --- requests
bool PGetNameSpace(unsigned long requestId);
bool PGetDevicesState(unsigned long requestId);
bool PGetListConfigSet(unsigned long requestId);
bool PSetConfigAsCurrent(_GUID guid, unsigned long requestId);
bool PSetPTCModeEdit(unsigned long requestId);
bool PSetPTCModeView(unsigned long requestId);
bool PGetTuneController(uint32_t base, uint32_t number, uint32_t type, unsigned long requestId);
bool PSetTuneController(uint32_t base, uint32_t number, uint32_t type, _TuneController* tune,
                        unsigned long requestId);
bool PSetStateOnController(uint32_t base, uint32_t number, uint32_t type, unsigned long requestId);
bool PSetStateOffController(uint32_t base, uint32_t number, uint32_t type, unsigned long requestId);
bool PSetStateOnWS(uint32_t number, unsigned long requestId);
bool PSetStateOffWS(uint32_t number, unsigned long requestId);
bool PSetStateOnCOC(uint32_t number, unsigned long requestId);
bool PSetStateOffCOC(uint32_t number, unsigned long requestId);
bool PSetStateOnDG(uint32_t number, unsigned long requestId);
bool PSetStateOffDG(uint32_t number, unsigned long requestId);
bool PSetStateOnServer(uint32_t identificator, unsigned long requestId);
bool PSetStateOffServer(uint32_t identificator, unsigned long requestId);
bool PGetFirmwareInfoController(uint32_t base, uint32_t number, uint32_t type, unsigned long requestId);
bool PUploadController(uint32_t base, uint32_t number, uint32_t type, const char* path, bool flag,
                       unsigned long requestId);
bool PGetLastOperationErroreMsg(std::string& out);
bool PSetListenOnWS(uint32_t number, unsigned long requestId);
bool PSetListenOffWS(uint32_t number, unsigned long requestId);
bool PSetListenOnController(uint32_t base, uint32_t number, uint32_t type, unsigned long requestId);
bool PSetListenOffController(uint32_t base, uint32_t number, uint32_t type, unsigned long requestId);
bool PMakeTestController(uint32_t base, uint32_t number, uint32_t type, bool flag0, bool flag1, int testArg1,
                         int testArg2, unsigned long requestId);
bool PSendLoadSubWS(uint32_t wsNumber, const _ConfigNameMS_UTF8* name, unsigned long requestId);
bool PSetOnOffByList(_DEVICE_STATE_ONOFF* records, uint32_t count, unsigned long requestId);
bool PGetConnectionList(uint32_t identificator, uint32_t value1, unsigned long requestId);

// --- registration: 1 when a client took it, 0 without a client
int PIniteCallbackConnect(ConnectCallback f, void* userData);
int PIniteCallbackLogIn(PultLoginCallback f, void* userData);
int PIniteCallbackLogOut(LogoutCallback f, void* userData);
int PIniteCallbackNameSpace(PultNameSpaceCallback f, void* userData);
int PIniteCallbackDevicesState(DevicesStateCallback f, void* userData);
int PIniteCallbackDevicesNetState(DevicesNetStateCallback f, void* userData);
int PIniteCallbackTuneController(TuneControllerCallback f, void* userData);
int PIniteCallbackSetStateDevice(DeviceSetStateCallback f, void* userData);
int PIniteCallbackOnOffDevicesByList(OnOffDevicesByListCallback f, void* userData);
int PIniteCallbackFirmwareInfoCtrl(FirmwareCtrlCallback f, void* userData);
int PIniteCallbackFirmwareUploadCtrl(FirmwareCtrlCallback f, void* userData);
int PIniteCallbackUploadFWComplete(UploadFWCompleteCallback f, void* userData);
int PIniteCallbackListConnectionsStates(ListConnectionsStatesCallback f, void* userData);
int PIniteCallbackSetPTCMode(PTCModeReportCallback f, void* userData);
int PIniteCallbackSetListen(ListenOnUnitCallback f, void* userData);
int PIniteCallbackSoundRecieve(SoundRecieveCallback f, void* userData);
int PIniteCallbackMakeRadioTest(MakeRadioTestCallback f, void* userData);
int PIniteCallbackListConfigSet(ConfigSetListReplyCallback f, void* userData);
int PIniteCallbackMakeCurConfig(SetCurConfigCallback f, void* userData);
int PIniteCallbackLoadSubWS(LoadSubWSCallback f, void* userData);

}  // extern "C"
