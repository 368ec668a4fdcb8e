// CASClient: construction, state, registry, connect, log-in, keep-alive,
// shutdown and the guarded raw send. Requests: asclientrequests.cpp;
// reply handlers: asclientreplies.cpp.
#include "asclient.h"

#include <cstring>

#include "dirnavigatorfactory.h"
#include "mirelplatform.h"

CASClient::CASClient()
{
    // Done in the constructor so that the node creators are registered before a connect can bring
    // in a navigator tree.
    TypeFactoryInit();
}

// Members outlive this body, so m_core and the registrations are still whole while the receive
// thread winds down. A client that never connected has a null session, which delete accepts.
CASClient::~CASClient()
{
    // Stops and joins the receive thread before anything it uses goes away.
    delete m_session;
    m_session = nullptr;
}

// --- state -----------------------------------------------------------------

void CASClient::SetDisconnect() { m_core.SetState(kClientDisconnected); }
// The setters change only the recorded state, not the socket. SendCommand asks IsConnected, so
// they also decide whether sends pass.
void CASClient::SetProcConnect() { m_core.SetState(kClientConnecting); }
void CASClient::SetConnect() { m_core.SetState(kClientConnected); }
void CASClient::SetProcDisconnect() { m_core.SetState(kClientDisconnecting); }
bool CASClient::IsDisconnected() { return m_core.IsDisconnected(); }
bool CASClient::IsConnected() { return m_core.IsConnected(); }
int CASClient::State() { return m_core.State(); }

// --- registry --------------------------------------------------------------

void CASClient::SetCallbackConnect(ConnectCallback f, void* u) { Put(m_connect, f, u); }
// Function and user data are stored as a pair. Data handlers that start with OpenReply need both,
// so a callback registered with null user data gets none of those replies. Handlers work on a copy
// taken with Get, so a change made here counts from the next reply on, not for one already being
// delivered.
void CASClient::SetCallbackLogin(AdminLoginCallback f, void* u) { Put(m_login, f, u); }
void CASClient::SetCallbackLogout(LogoutCallback f, void* u) { Put(m_logout, f, u); }
void CASClient::SetCallbackNavigator(NavigatorCallback f, void* u) { Put(m_navigator, f, u); }
void CASClient::SetCallbackNameSpace(AdminNameSpaceCallback f, void* u) { Put(m_nameSpace, f, u); }
void CASClient::SetCallbackDevicesState(DevicesStateCallback f, void* u) { Put(m_devicesState, f, u); }
void CASClient::SetCallbackDeviceSetStateOn(DeviceSetStateCallback f, void* u) { Put(m_deviceSetStateOn, f, u); }
void CASClient::SetCallbackRepository(RepositoryCallback f, void* u) { Put(m_repository, f, u); }
void CASClient::SetCallbackWorkConfigSet(NavigatorCallback f, void* u) { Put(m_workConfigSet, f, u); }
void CASClient::SetCallbackOpenAccessMng(OpenAccessMngCallback f, void* u) { Put(m_openAccessMng, f, u); }
void CASClient::SetCallbackUserProfilesList(UserProfilesListCallback f, void* u) { Put(m_userProfilesList, f, u); }
void CASClient::SetCallbackUserList(UserListReplyCallback f, void* u) { Put(m_userList, f, u); }
void CASClient::SetCallbackAccessList(AccessListCallback f, void* u) { Put(m_accessList, f, u); }
void CASClient::SetCallbackSaveUserList(SaveUserListReplyCallback f, void* u) { Put(m_saveUserList, f, u); }
void CASClient::SetCallbackSaveGroupAndRefLists(SaveGroupAndRefListsCallback f, void* u)
{
    Put(m_saveGroupAndRefLists, f, u);
}
void CASClient::SetCallbackSessionList(SessionListCallback f, void* u) { Put(m_sessionList, f, u); }
void CASClient::SetCallbackPTCMode(PTCModeReportCallback f, void* u) { Put(m_ptcMode, f, u); }
void CASClient::SetCallbackServerState(ServerStateCallback f, void* u) { Put(m_serverState, f, u); }
void CASClient::SetCallbackNeedUpdate(NeedUpdateCallback f, void* u) { Put(m_needUpdate, f, u); }
void CASClient::SetCallbackCloseAccessMng(CloseAccessMngCallback f, void* u) { Put(m_closeAccessMng, f, u); }
void CASClient::SetCallbackExportCfg(ExportCfgCallback f, void* u) { Put(m_exportCfg, f, u); }
void CASClient::SetCallbackExportCfgSet(ExportCfgCallback f, void* u) { Put(m_exportCfgSet, f, u); }

void CASClient::IniteCallbackCfgSet(CfgSetCallback logCallback, CfgSetCallback notifyCallback, void* userData)
{
    // Both callbacks share one user data pointer, so all three fields change under one lock;
    // otherwise a reader holding it could pair a new callback with old data. Each call replaces
    // both callbacks, and a null one removes the earlier one.
    std::lock_guard<std::mutex> lock(m_core.RegistryMutex());
    m_logListCallback = logCallback;
    m_notifyListCallback = notifyCallback;
    m_cfgSetUserData = userData;
}

// --- connection ------------------------------------------------------------

bool CASClient::Connect1(uint32_t address, uint32_t timeoutMs, char*)
{
    return Connect(address, timeoutMs);
}

bool CASClient::Connect2(const char* text, uint32_t timeoutMs, char*)
{
    uint32_t address = 0;
    // Only a dotted quad is an address. Anything else is refused here rather
    // than turned into the all-ones broadcast address and tried.
    if (!Address_parseIPv4(text, &address))
        return false;
    // Reached only with a parsed address. A host name such as "localhost" has already returned
    // false, with state and session untouched.
    return Connect(address, timeoutMs);
}

bool CASClient::Connect(uint32_t address, uint32_t timeoutMs)
{
    return m_core.ConnectSession(m_session, address, timeoutMs, this, [this](CASClientSession& session) {
        // The slots are told apart by position alone, and many share one signature, so swapping
        // two would compile and send replies to the wrong handler. The sixth stays null because
        // this class has no handler for it. The last argument, this, comes back as the context
        // from which the static functions find the client.
        session.SetCallbackCommon(&AS_CommServConnetCallback, &AS_CommServGetRepositoryCallback,
                                  &AS_CommServGetNavigCallback, &AS_CommServGetConfigCallback,
                                  &AS_CommServGetObjectCallback, nullptr, &AS_CommServStatCallback,
                                  &AS_CommServEnterCallback, &AS_CommServGetWorkConfigSetCallback,
                                  &AS_CommRunAccessCallback, &AS_CommServPTCModeCallback, &AS_StateServerCallback,
                                  &AS_ExportCallback, this);
    }, m_running);
}

// True means only that the request was written to the socket; the server's verdict arrives later
// through the login callback. Before the connection is up, SendCommand refuses and the result is
// false.
bool CASClient::Login(std::string user, std::string password, uint32_t param)
{
    CMIRELBuffer buffer;
    bool sent = m_core.BuildLogin(user, password, param, 0, buffer);
    if (sent)
        sent = SendCommand(reinterpret_cast<char*>(buffer.data()), static_cast<int>(buffer.size()));
    // The password does not stay in memory longer than needed.
    Memory_secureZero(buffer.data(), buffer.capacity());
    // The string came by value, so this wipes the local copy, not the caller's. It runs whether or
    // not the send worked, and an empty password has nothing to wipe.
    if (!password.empty())
        Memory_secureZero(&password[0], password.size());
    return sent;
}

bool CASClient::ResetLogOutTimeSpane()
{
    return SendRecord(AdminRequest::KeepAlive, nullptr);
}

bool CASClient::Shutdown()
{
    // Unlike SendCommand this does not ask for the connected state, only for a session. The
    // session object is kept, so later calls still find it.
    if (!m_session)
        return false;
    return m_session->Disconnect();
}

bool CASClient::SendCommand(char* data, int length)
{
    // The session is null until the first accepted connect, and after that the state still bars
    // sends while connecting or disconnecting.
    if (!m_session || !IsConnected())
        return false;
    return m_session->SendCommand(data, length);
}

void CASClient::ClearRegistrations()
{
    // One lock spans the whole reset, so a handler copying under it sees its registration either
    // intact or empty. A registration added to the class must be reset here too, or its callback
    // could still run after a close from inside a callback.
    std::lock_guard<std::mutex> lock(m_core.RegistryMutex());
    m_connect = {};
    m_login = {};
    m_logout = {};
    m_navigator = {};
    m_nameSpace = {};
    m_devicesState = {};
    m_deviceSetStateOn = {};
    m_repository = {};
    m_workConfigSet = {};
    m_openAccessMng = {};
    m_userProfilesList = {};
    m_userList = {};
    m_accessList = {};
    m_saveUserList = {};
    m_saveGroupAndRefLists = {};
    m_sessionList = {};
    m_ptcMode = {};
    m_serverState = {};
    m_needUpdate = {};
    m_closeAccessMng = {};
    m_exportCfg = {};
    m_exportCfgSet = {};
    m_logListCallback = nullptr;
    m_notifyListCallback = nullptr;
    m_cfgSetUserData = nullptr;
}

void CASClient::CloseFromCallback(std::function<void()> release)
{
    // Cleared first, so that no further callback starts while the shutdown message goes out.
    ClearRegistrations();
    Shutdown();
    // The session is not tested for null because the caller runs inside a callback, which only a
    // session delivers. This step comes last since release frees the client; that cannot happen
    // before the current callback returns, as the same thread runs both.
    m_core.ReleaseWhenThreadEnds(*m_session, std::move(release));
}

void CASClient::StopReceiving()
{
    if (m_session)
        m_session->Stop();
}

bool CASClient::SessionListening()
{
    return m_session && m_session->IsListening();
}

bool CASClient::GetLasMsg(std::string& out)
{
    // Without a session, out keeps its old content and the result is false.
    return m_session && m_session->GetLasMsg(out);
}

// --- navigator tree --------------------------------------------------------

void CASClient::TypeFactoryInit()
{
    RegisterNavigatorNodeCreators();
}

BaseHolder* CASClient::RestoreSerialazedTree(void* message, int start)
{
    if (!message)
        return nullptr;
    // The cast from void* is unchecked, so message must really point to a CMIRELBuffer.
    return RestoreNavigatorTree(*static_cast<CMIRELBuffer*>(message), start);
}

void CASClient::ScanPostOrderAndDeleteAll(void* node)
{
    // The pointer must have been a BaseHolder* when it became void*; a derived pointer has to be
    // converted first, or the cast may yield a wrong address.
    ReleaseNavigatorTree(static_cast<BaseHolder*>(node));
}

int CASClient::FindNextControlSymbol(std::string text, int pos) const
{
    // The leading :: picks the free function; without it this method would call itself endlessly.
    return ::FindNextControlSymbol(text, pos);
}
