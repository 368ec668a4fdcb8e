// CPSClient: construction, state, registry, connect, log-in, keep-alive and
// shutdown. Requests: psclientrequests.cpp; reply handlers:
// psclientreplies.cpp.
#include "psclient.h"

#include "mirelplatform.h"

// Derived from TunePartOf so the two cannot disagree: type 7 has part 15 and is a controller, type
// 9 falls to 0 and is not. A case added to that switch also becomes a controller here.
bool IsControllerType(uint32_t unitType)
{
    return TunePartOf(unitType) != 0;
}

// Each result is the kind's property part in PULT_CONTROLLER_KINDS plus 8, for example RadioPublic
// 4 gives 12 and MultiAbonent 8 gives 16. No case may return 0, because 0 is the answer for a type
// that is no controller.
uint32_t TunePartOf(uint32_t unitType)
{
    switch (unitType) {
    case kUnitRadioPublic: return 12;
    case kUnitRadioIndividual: return 13;
    case kUnitSingleAbonent: return 14;
    case kUnitPhone: return 15;
    case kUnitMultiAbonent: return 16;
    default: return 0;
    }
}

CPSClient::CPSClient() : Shell(kMagicConsoleServer, "  Start running from pPSCSession") {}

CPSClient::~CPSClient()
{
    EndSession();
}

// --- registry --------------------------------------------------------------

using C = PultCallbacks;
void CPSClient::SetCallbackConnect(ConnectCallback f, void* u) { Put(&C::connect, f, u); }
void CPSClient::SetCallbackLogin(PultLoginCallback f, void* u) { Put(&C::login, f, u); }
void CPSClient::SetCallbackLogout(LogoutCallback f, void* u) { Put(&C::logout, f, u); }
void CPSClient::SetCallbackNameSpace(PultNameSpaceCallback f, void* u) { Put(&C::nameSpace, f, u); }
void CPSClient::SetCallbackDevicesState(DevicesStateCallback f, void* u) { Put(&C::devicesState, f, u); }
void CPSClient::SetCallbackDevicesNetState(DevicesNetStateCallback f, void* u) { Put(&C::devicesNetState, f, u); }
void CPSClient::SetCallbackDeviceSetState(DeviceSetStateCallback f, void* u) { Put(&C::deviceSetState, f, u); }
void CPSClient::SetCallbackPTCMode(PTCModeReportCallback f, void* u) { Put(&C::ptcMode, f, u); }
void CPSClient::SetCallbackTuneController(TuneControllerCallback f, void* u) { Put(&C::tuneController, f, u); }
void CPSClient::SetCallbackFirmwareInfoCtrl(FirmwareCtrlCallback f, void* u) { Put(&C::firmwareInfoCtrl, f, u); }
void CPSClient::SetCallbackUploadFWComplete(UploadFWCompleteCallback f, void* u) { Put(&C::uploadFWComplete, f, u); }
void CPSClient::SetCallbackFirmwareUploadCtrl(FirmwareCtrlCallback f, void* u) { Put(&C::firmwareUploadCtrl, f, u); }
void CPSClient::SetCallbackListenOnUnit(ListenOnUnitCallback f, void* u) { Put(&C::listenOnUnit, f, u); }
void CPSClient::SetCallbackSoundRecieve(SoundRecieveCallback f, void* u) { Put(&C::soundRecieve, f, u); }
void CPSClient::SetCallbackMakeRadioTest(MakeRadioTestCallback f, void* u) { Put(&C::makeRadioTest, f, u); }
void CPSClient::SetCallbackListConfigSet(ConfigSetListReplyCallback f, void* u) { Put(&C::listConfigSet, f, u); }
void CPSClient::SetCallbackSetCurConfig(SetCurConfigCallback f, void* u) { Put(&C::setCurConfig, f, u); }
void CPSClient::SetCallbackLoadSubWS(LoadSubWSCallback f, void* u) { Put(&C::loadSubWS, f, u); }
void CPSClient::SetCallbackOnOffDevicesByList(OnOffDevicesByListCallback f, void* u)
{
    Put(&C::onOffDevicesByList, f, u);
}
void CPSClient::SetCallbackListConnectionsStates(ListConnectionsStatesCallback f, void* u)
{
    Put(&C::listConnectionsStates, f, u);
}

void CPSClient::NameSpaceWords(uint64_t& word0, uint64_t& word1)
{
    std::lock_guard<std::mutex> lock(m_nameSpaceMutex);
    word0 = m_nameSpaceWord0;
    word1 = m_nameSpaceWord1;
}

// --- connection ------------------------------------------------------------

void CPSClient::RegisterSlots(CPSClientSession& session)
{
    session.SetCallbackCommon(&MS_CommServConnetCallback, &MS_CommServGetNavigCallback,
                              &MS_CommServGetConfigCallback, &MS_CommServGetObjectCallback, nullptr,
                              &MS_CommServEnterCallback, &MS_CommServPTCModeCallback, &MS_CommServSoundCallback,
                              this);
}

bool CPSClient::Login(std::string user, std::string password, uint32_t param, unsigned long requestId)
{
    return SendLogin(user, password, param, requestId, [this](CMIRELBuffer& buffer) {
        return SendCommand(reinterpret_cast<char*>(buffer.data()), static_cast<int>(buffer.size()));
    });
}

bool CPSClient::ResetLogOutTimeSpane()
{
    return SendBare(3, 5, 0);
}

bool CPSClient::Shutdown(unsigned long)
{
    // The shutdown message carries 0 whatever the caller's id.
    return Shell::Shutdown();
}

bool CPSClient::GetCatalog(unsigned long requestId)
{
    // Sent only while listening: the session checks that under the same
    // hold of its transmit mutex as the write.
    return SendBare(0, 0, requestId);
}

// --- files -----------------------------------------------------------------

bool CPSClient::GetLastOperationErroreMsg(std::string& out)
{
    return GetLasMsg(out);
}

bool CPSClient::SendFile(char* message, int length)
{
    CPSClientSession* session = UploadSession();
    return session && session->SendFile(message, length);
}

bool CPSClient::SendFirmwareFile(char* message, int length, const char* path)
{
    CPSClientSession* session = UploadSession();
    return session && session->SendFirmwareFile(message, length, path);
}

int CPSClient::FeedForTest(const uint8_t* data, size_t n)
{
    if (!Session())
        RegisterSlots(m_session.Made());
    return Session()->Consume(data, n);
}
