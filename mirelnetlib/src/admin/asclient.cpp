// CASClient: construction, state, registry, connect, log-in, keep-alive,
// shutdown and the guarded raw send. Requests: asclientrequests.cpp;
// reply handlers: asclientreplies.cpp.
#include "asclient.h"

#include "dirnavigatorfactory.h"
#include "mirelplatform.h"

CASClient::CASClient() : Shell(kMagicAdminServer, "  Start running from pASCSession")
{
    TypeFactoryInit();
}

CASClient::~CASClient()
{
    EndSession();
}

// --- registry --------------------------------------------------------------

using C = AdminCallbacks;
void CASClient::SetCallbackConnect(ConnectCallback f, void* u) { Put(&C::connect, f, u); }
void CASClient::SetCallbackLogin(AdminLoginCallback f, void* u) { Put(&C::login, f, u); }
void CASClient::SetCallbackLogout(LogoutCallback f, void* u) { Put(&C::logout, f, u); }
void CASClient::SetCallbackNavigator(NavigatorCallback f, void* u) { Put(&C::navigator, f, u); }
void CASClient::SetCallbackNameSpace(AdminNameSpaceCallback f, void* u) { Put(&C::nameSpace, f, u); }
void CASClient::SetCallbackDevicesState(DevicesStateCallback f, void* u) { Put(&C::devicesState, f, u); }
void CASClient::SetCallbackDeviceSetStateOn(DeviceSetStateCallback f, void* u) { Put(&C::deviceSetStateOn, f, u); }
void CASClient::SetCallbackRepository(RepositoryCallback f, void* u) { Put(&C::repository, f, u); }
void CASClient::SetCallbackWorkConfigSet(NavigatorCallback f, void* u) { Put(&C::workConfigSet, f, u); }
void CASClient::SetCallbackOpenAccessMng(OpenAccessMngCallback f, void* u) { Put(&C::openAccessMng, f, u); }
void CASClient::SetCallbackUserProfilesList(UserProfilesListCallback f, void* u) { Put(&C::userProfilesList, f, u); }
void CASClient::SetCallbackUserList(UserListReplyCallback f, void* u) { Put(&C::userList, f, u); }
void CASClient::SetCallbackAccessList(AccessListCallback f, void* u) { Put(&C::accessList, f, u); }
void CASClient::SetCallbackSaveUserList(SaveUserListReplyCallback f, void* u) { Put(&C::saveUserList, f, u); }
void CASClient::SetCallbackSaveGroupAndRefLists(SaveGroupAndRefListsCallback f, void* u)
{
    Put(&C::saveGroupAndRefLists, f, u);
}
void CASClient::SetCallbackSessionList(SessionListCallback f, void* u) { Put(&C::sessionList, f, u); }
void CASClient::SetCallbackPTCMode(PTCModeReportCallback f, void* u) { Put(&C::ptcMode, f, u); }
void CASClient::SetCallbackServerState(ServerStateCallback f, void* u) { Put(&C::serverState, f, u); }
void CASClient::SetCallbackNeedUpdate(NeedUpdateCallback f, void* u) { Put(&C::needUpdate, f, u); }
void CASClient::SetCallbackCloseAccessMng(CloseAccessMngCallback f, void* u) { Put(&C::closeAccessMng, f, u); }
void CASClient::SetCallbackExportCfg(ExportCfgCallback f, void* u) { Put(&C::exportCfg, f, u); }
void CASClient::SetCallbackExportCfgSet(ExportCfgCallback f, void* u) { Put(&C::exportCfgSet, f, u); }

void CASClient::IniteCallbackCfgSet(CfgSetCallback logCallback, CfgSetCallback notifyCallback, void* userData)
{
    m_callbacks.Put(&C::cfgSet, C::CfgSet{logCallback, notifyCallback, userData});
}

// --- connection ------------------------------------------------------------

void CASClient::RegisterSlots(CASClientSession& session)
{
    session.SetCallbackCommon(&AS_CommServConnetCallback, &AS_CommServGetRepositoryCallback,
                              &AS_CommServGetNavigCallback, &AS_CommServGetConfigCallback,
                              &AS_CommServGetObjectCallback, nullptr, &AS_CommServStatCallback,
                              &AS_CommServEnterCallback, &AS_CommServGetWorkConfigSetCallback,
                              &AS_CommRunAccessCallback, &AS_CommServPTCModeCallback, &AS_StateServerCallback,
                              &AS_ExportCallback, this);
}

bool CASClient::Login(std::string user, std::string password, uint32_t param)
{
    return SendLogin(user, password, param, 0, [this](CMIRELBuffer& buffer) {
        return SendCommand(reinterpret_cast<char*>(buffer.data()), static_cast<int>(buffer.size()));
    });
}

bool CASClient::ResetLogOutTimeSpane()
{
    return SendRecord(AdminRequest::KeepAlive, nullptr);
}

bool CASClient::SessionListening()
{
    return m_session && m_session->IsListening();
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
