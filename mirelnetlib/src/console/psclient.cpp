// CPSClient: construction, state, registry, connect, log-in, keep-alive and
// shutdown. Requests: psclientrequests.cpp; reply handlers:
// psclientreplies.cpp.
#include "psclient.h"

#include <cstring>

#include "FileLogger.h"
#include "mirelplatform.h"

namespace {

void LogConnect(const char* text)
{
    if (auto log = FileLoggerHelper::GetLoggerStatic("mirelnetlib"))
        log->SaveMessage(-1, "lib_connect", text);
}

}  // namespace

bool IsControllerType(uint32_t unitType)
{
    return TunePartOf(unitType) != 0;
}

uint32_t TunePartOf(uint32_t unitType)
{
    switch (unitType) {
    case UT_RadioPublic: return 12;
    case UT_RadioIndividual: return 13;
    case UT_ExtSingleAbonent: return 14;
    case UT_PhoneController: return 15;
    case UT_ExtMultiAbonent: return 16;
    default: return 0;
    }
}

CPSClient::CPSClient() = default;

CPSClient::~CPSClient()
{
    // Stops and joins the receive thread before anything it uses goes away.
    delete m_session.exchange(nullptr);
}

// --- state -----------------------------------------------------------------

void CPSClient::SetDisconnect() { m_core.SetState(kClientDisconnected); }
void CPSClient::SetProcConnect() { m_core.SetState(kClientConnecting); }
void CPSClient::SetConnect() { m_core.SetState(kClientConnected); }
void CPSClient::SetProcDisconnect() { m_core.SetState(kClientDisconnecting); }
bool CPSClient::IsDisconnected() { return m_core.IsDisconnected(); }
bool CPSClient::IsConnected() { return m_core.IsConnected(); }
int CPSClient::State() { return m_core.State(); }

// --- registry --------------------------------------------------------------

void CPSClient::SetCallbackConnect(ConnectCallback f, void* u) { m_core.Put(m_connect, f, u); }
void CPSClient::SetCallbackLogin(PultLoginCallback f, void* u) { m_core.Put(m_login, f, u); }
void CPSClient::SetCallbackLogout(LogoutCallback f, void* u) { m_core.Put(m_logout, f, u); }
void CPSClient::SetCallbackNameSpace(PultNameSpaceCallback f, void* u) { m_core.Put(m_nameSpace, f, u); }
void CPSClient::SetCallbackDevicesState(DevicesStateCallback f, void* u) { m_core.Put(m_devicesState, f, u); }
void CPSClient::SetCallbackDevicesNetState(DevicesNetStateCallback f, void* u) { m_core.Put(m_devicesNetState, f, u); }
void CPSClient::SetCallbackDeviceSetState(DeviceSetStateCallback f, void* u) { m_core.Put(m_deviceSetState, f, u); }
void CPSClient::SetCallbackPTCMode(PTCModeReportCallback f, void* u) { m_core.Put(m_ptcMode, f, u); }
void CPSClient::SetCallbackTuneController(TuneControllerCallback f, void* u) { m_core.Put(m_tuneController, f, u); }
void CPSClient::SetCallbackFirmwareInfoCtrl(FirmwareCtrlCallback f, void* u) { m_core.Put(m_firmwareInfoCtrl, f, u); }
void CPSClient::SetCallbackUploadFWComplete(UploadFWCompleteCallback f, void* u)
{
    m_core.Put(m_uploadFWComplete, f, u);
}
void CPSClient::SetCallbackFirmwareUploadCtrl(FirmwareCtrlCallback f, void* u)
{
    m_core.Put(m_firmwareUploadCtrl, f, u);
}
void CPSClient::SetCallbackListenOnUnit(ListenOnUnitCallback f, void* u) { m_core.Put(m_listenOnUnit, f, u); }
void CPSClient::SetCallbackSoundRecieve(SoundRecieveCallback f, void* u) { m_core.Put(m_soundRecieve, f, u); }
void CPSClient::SetCallbackMakeRadioTest(MakeRadioTestCallback f, void* u) { m_core.Put(m_makeRadioTest, f, u); }
void CPSClient::SetCallbackListConfigSet(ConfigSetListReplyCallback f, void* u) { m_core.Put(m_listConfigSet, f, u); }
void CPSClient::SetCallbackSetCurConfig(SetCurConfigCallback f, void* u) { m_core.Put(m_setCurConfig, f, u); }
void CPSClient::SetCallbackLoadSubWS(LoadSubWSCallback f, void* u) { m_core.Put(m_loadSubWS, f, u); }
void CPSClient::SetCallbackOnOffDevicesByList(OnOffDevicesByListCallback f, void* u)
{
    m_core.Put(m_onOffDevicesByList, f, u);
}
void CPSClient::SetCallbackListConnectionsStates(ListConnectionsStatesCallback f, void* u)
{
    m_core.Put(m_listConnectionsStates, f, u);
}

void CPSClient::ClearRegistrations()
{
    std::lock_guard<std::mutex> lock(m_core.RegistryMutex());
    m_connect = {};
    m_login = {};
    m_logout = {};
    m_nameSpace = {};
    m_devicesState = {};
    m_devicesNetState = {};
    m_deviceSetState = {};
    m_ptcMode = {};
    m_tuneController = {};
    m_firmwareInfoCtrl = {};
    m_uploadFWComplete = {};
    m_firmwareUploadCtrl = {};
    m_listenOnUnit = {};
    m_soundRecieve = {};
    m_makeRadioTest = {};
    m_listConfigSet = {};
    m_setCurConfig = {};
    m_loadSubWS = {};
    m_onOffDevicesByList = {};
    m_listConnectionsStates = {};
}

void CPSClient::NameSpaceWords(uint64_t& word0, uint64_t& word1)
{
    std::lock_guard<std::mutex> lock(m_nameSpaceMutex);
    word0 = m_nameSpaceWord0;
    word1 = m_nameSpaceWord1;
}

// --- connection ------------------------------------------------------------

CPSClientSession* CPSClient::Session()
{
    return m_session.load();
}

bool CPSClient::Connect1(uint32_t address, uint32_t timeoutMs, char*)
{
    return Connect(address, timeoutMs);
}

bool CPSClient::Connect2(const char* text, uint32_t timeoutMs, char*)
{
    LogConnect("Connecting to server");
    uint32_t address = 0;
    // Only a dotted quad is an address; anything else is refused rather
    // than tried as the broadcast address.
    if (!Address_parseIPv4(text, &address))
        return false;
    return Connect(address, timeoutMs);
}

void CPSClient::RegisterSlots()
{
    m_session.load()->SetCallbackCommon(&MS_CommServConnetCallback, &MS_CommServGetNavigCallback,
                                        &MS_CommServGetConfigCallback, &MS_CommServGetObjectCallback, nullptr,
                                        &MS_CommServEnterCallback, &MS_CommServPTCModeCallback,
                                        &MS_CommServSoundCallback, this);
}

bool CPSClient::Connect(uint32_t address, uint32_t timeoutMs)
{
    CPSClientSession* session = m_session.load();
    return m_core.ConnectSession(session, address, timeoutMs, this,
                                 [this](CPSClientSession& made) {
                                     // Published before its thread starts;
                                     // requests on other threads read it.
                                     m_session.store(&made);
                                     RegisterSlots();
                                     LogConnect("  Start running from pPSCSession");
                                 },
                                 m_running);
}

bool CPSClient::SendCommand(char* data, int length)
{
    CPSClientSession* session = Session();
    if (!session || !IsConnected())
        return false;
    return session->SendCommand(data, length);
}

bool CPSClient::Login(std::string user, std::string password, uint32_t param, unsigned long requestId)
{
    CMIRELBuffer buffer;
    bool sent = m_core.BuildLogin(user, password, param, requestId, buffer) &&
                SendCommand(reinterpret_cast<char*>(buffer.data()), static_cast<int>(buffer.size()));
    // The password does not stay in memory longer than needed.
    Memory_secureZero(buffer.data(), buffer.capacity());
    Memory_secureZero(&password[0], password.size());
    return sent;
}

bool CPSClient::ResetLogOutTimeSpane()
{
    return SendBare(3, 5, 0);
}

bool CPSClient::Shutdown(unsigned long requestId)
{
    CPSClientSession* session = Session();
    if (!session)
        return false;
    return session->Exite(requestId);
}

bool CPSClient::GetCatalog(unsigned long requestId)
{
    // Sent only while listening: the session checks that under the same
    // hold of its transmit mutex as the write.
    return SendBare(0, 0, requestId);
}

// --- for the client holder ---------------------------------------------------

bool CPSClient::OnReceiveThread() const
{
    CPSClientSession* session = m_session.load();
    return session && session->OnReceiveThread();
}

void CPSClient::StopReceiving()
{
    if (CPSClientSession* session = Session())
        session->Stop();
}

void CPSClient::CloseFromCallback(std::function<void()> release)
{
    ClearRegistrations();
    Shutdown(0);
    m_core.ReleaseWhenThreadEnds(*m_session.load(), std::move(release));
}

// --- files -----------------------------------------------------------------

bool CPSClient::SetFolderPathForRx(const char* path)
{
    CPSClientSession* session = Session();
    return session && IsConnected() && session->SetFolderPathForRx(path);
}

bool CPSClient::SetFolderPathForTx(const char* path)
{
    CPSClientSession* session = Session();
    return session && IsConnected() && session->SetFolderPathForTx(path);
}

bool CPSClient::GetLastOperationErroreMsg(std::string& out)
{
    CPSClientSession* session = Session();
    return session && session->GetLasMsg(out);
}

namespace {
const char kDontConnected[] = "DONT CONNECTED";   // kept without its NUL
}

bool CPSClient::SendFile(char* message, int length)
{
    CPSClientSession* session = Session();
    if (!session)
        return false;
    session->SetLasMsgBytes("", 0);
    if (!IsConnected() || !session->IsListening()) {
        session->SetLasMsgBytes(kDontConnected, sizeof kDontConnected - 1);
        return false;
    }
    return session->SendFile(message, length);
}

bool CPSClient::SendFirmwareFile(char* message, int length, const char* path)
{
    CPSClientSession* session = Session();
    if (!session)
        return false;
    session->SetLasMsgBytes("", 0);
    if (!IsConnected() || !session->IsListening()) {
        session->SetLasMsgBytes(kDontConnected, sizeof kDontConnected - 1);
        return false;
    }
    return session->SendFirmwareFile(message, length, path);
}

int CPSClient::FeedForTest(const uint8_t* data, size_t n)
{
    if (!m_session.load()) {
        m_session.store(new CPSClientSession());
        RegisterSlots();
    }
    return m_session.load()->Consume(data, n);
}
