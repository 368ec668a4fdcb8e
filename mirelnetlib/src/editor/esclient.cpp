// CESClient: construction, state, the callback groups, connect, log-in,
// keep-alive, shutdown and the guarded sends. Requests: esclientrequests.cpp;
// answer handlers: esclientreplies.cpp.
#include "esclient.h"

#include "mirelplatform.h"

using E = mirel::editor::EditorCallbacks;

CESClient::CESClient() : Shell(kMagicEditorServer, "  Start running from pESCSession") {}

CESClient::~CESClient()
{
    EndSession();
}

// --- callback groups -------------------------------------------------------

void CESClient::SetCallbackConnect(ConnectCallback f, void* ud) { Put(&E::connect, f, ud); }
void CESClient::SetCallbackLogin(EditorLoginCallback f, void* ud) { Put(&E::login, f, ud); }
void CESClient::SetCallbackLogout(LogoutCallback f, void* ud) { Put(&E::logout, f, ud); }
void CESClient::SetCallbackNavigTV(EditorTextCallback f, void* ud) { Put(&E::navigTV, f, ud); }
void CESClient::SetCallbackConfigTV(EditorTextCallback f, void* ud) { Put(&E::configTV, f, ud); }
void CESClient::SetCallbackConfigNS(EditorNameSpaceCallback f, void* ud) { Put(&E::configNS, f, ud); }
void CESClient::SetCallbackAddObjectToConfig(AddObjectCallback f, void* ud) { Put(&E::addObjectToConfig, f, ud); }
void CESClient::SetCallbackDeleteObjectFromConfig(DeleteObjectCallback f, void* ud)
{
    Put(&E::deleteObjectFromConfig, f, ud);
}
void CESClient::SetCallbackAddSubConfigToObject(AddSubConfigCallback f, void* ud)
{
    Put(&E::addSubConfigToObject, f, ud);
}
void CESClient::SetCallbackSetCurConfig(EditorSetCurConfigCallback f, void* ud) { Put(&E::setCurConfig, f, ud); }
void CESClient::SetCallbackStateObjectsChanged(StateObjectsChangedCallback f, void* ud)
{
    Put(&E::stateObjectsChanged, f, ud);
}
void CESClient::SetCallbackCloseOpenedObject(CloseOpenedObjectCallback f, void* ud)
{
    Put(&E::closeOpenedObject, f, ud);
}
void CESClient::SetCallbackPTCMode(PTCModeReportCallback f, void* ud) { Put(&E::ptcMode, f, ud); }
void CESClient::SetCallbackCleareConfigTV(CleareConfigTVCallback f, void* ud) { Put(&E::cleareConfigTV, f, ud); }
void CESClient::SetCallbackWS(ObjectOpenedCallback a, WSStateArrangeCallback b, InConCallback c, OutConCallback d,
                              RadioConCallback e, PhoneAbonentsCallback f, PhoneControllersCallback g,
                              GroupConCallback h, IndirectCallback i, WSDefExCallback j, WSSoundCallback k,
                              ObjectAckCallback l, void* ud)
{
    m_callbacks.Put(&E::ws, {a, b, c, d, e, f, g, h, i, j, k, l, ud});
}
void CESClient::SetCallbackInterfaceWS(ConPagePaneCallback a, ConButtonPaneCallback b, PhonePagePaneCallback c,
                                       void* ud)
{
    m_callbacks.Put(&E::panesWS, {a, b, c, ud});
}
void CESClient::SetCallbackRadioWS(WSStateArrangeCallback a, WSStateArrangeCallback b, RadioConCallback c,
                                   RadioListenPaneCallback d, RadioTXPaneCallback e, void* ud)
{
    m_callbacks.Put(&E::radioWS, {a, b, c, d, e, ud});
}
void CESClient::SetCallbackNeedUpdateObject(NeedUpdateObjectCallback f, void* ud)
{
    Put(&E::needUpdateObject, f, ud);
}
void CESClient::SetCallbackListSubWS(ListSubWSCallback f, void* ud) { Put(&E::listSubWS, f, ud); }
void CESClient::SetCallbackInterfaceWS(ArrangePhoneLinesCallback a, StatePhoneLinesCallback b, void* ud)
{
    m_callbacks.Put(&E::phoneLinesWS, {a, b, ud});
}
void CESClient::SetCallbackSoundMessagesWS(SoundMessagesCallback f, void* ud) { Put(&E::soundMessagesWS, f, ud); }
void CESClient::SetCallbackNewDefExWS(NewDefExCallback f, void* ud) { Put(&E::newDefExWS, f, ud); }
void CESClient::SetCallbackCOC(ObjectOpenedCallback a, COCPropertyCallback b, COCLegalTypesCallback c,
                               ObjectAckCallback d, void* ud)
{
    m_callbacks.Put(&E::coc, {a, b, c, d, ud});
}
void CESClient::SetCallbackCtrl(ObjectOpenedCallback a, CtrlPropertyCallback b, CtrlTuneCallback c,
                                CtrlValueDataCallback d, CtrlRadioGroupChangeCallback e, CtrlTelephonyCallback f,
                                CtrlValueDataCallback g, CtrlInternalAbonentsCallback h, CtrlAssignedCallback i,
                                ObjectAckCallback j, void* ud)
{
    m_callbacks.Put(&E::ctrl, {a, b, c, d, e, f, g, h, i, j, ud});
}
void CESClient::SetCallbackCtrlRadioGroup(CtrlRadioGroupsCallback f, void* ud) { Put(&E::ctrlRadioGroup, f, ud); }
void CESClient::SetCallbackCtrlEndPoint(CtrlEndPointCallback f, void* ud) { Put(&E::ctrlEndPoint, f, ud); }
void CESClient::SetCallbackCtrlRadioPropertyesEx(CtrlRadioPropertiesCallback f, void* ud)
{
    Put(&E::ctrlRadioPropertyesEx, f, ud);
}
void CESClient::SetCallbackFDG(ObjectOpenedCallback a, RemoteSystemsCallback b, ObjectAckCallback c, void* ud)
{
    m_callbacks.Put(&E::fdg, {a, b, c, ud});
}
void CESClient::SetCallbackOpenDG(DGOpenedCallback f, void* ud) { Put(&E::openDG, f, ud); }
void CESClient::SetCallbackQSIGDG(DGPropertyCallback a, DGBytesCallback b, QSIGAbonentsCallback c,
                                  QSIGFullConfigCallback d, ObjectAckCallback e, void* ud)
{
    m_callbacks.Put(&E::qsigDG, {a, b, c, d, e, ud});
}
void CESClient::SetCallbackTCPDG(DGPropertyCallback a, TCPRemoteSystemsCallback b, TCPLocalInterfacesCallback c,
                                 ObjectAckCallback d, void* ud)
{
    m_callbacks.Put(&E::tcpDG, {a, b, c, d, ud});
}
void CESClient::SetCallbackSIPDG(DGPropertyCallback a, ObjectAckCallback b, void* ud) { m_callbacks.Put(&E::sipDG, {a, b, ud}); }
void CESClient::SetCallbackIAX2DG(DGPropertyCallback a, ObjectAckCallback b, void* ud)
{
    m_callbacks.Put(&E::iax2DG, {a, b, ud});
}
void CESClient::SetCallbackDG(DGOpenedCallback a, DGConfigCallback b, DGConfigCallback c, ObjectAckCallback d,
                              void* ud)
{
    m_callbacks.Put(&E::dg, {a, b, c, d, ud});
}
void CESClient::SetCallbackFDirectory(ObjectOpenedCallback a, DirectoryListCallback b, ObjectAckCallback c, void* ud)
{
    m_callbacks.Put(&E::fDirectory, {a, b, c, ud});
}
void CESClient::SetCallbackPhoneLib(ObjectOpenedCallback a, PhoneLibDirectoryCallback b, PhoneLibStationsCallback c,
                                    ObjectAckCallback d, void* ud)
{
    m_callbacks.Put(&E::phoneLib, {a, b, c, d, ud});
}
void CESClient::SetCallbackFGroup(ObjectOpenedCallback a, GroupListCallback b, ObjectAckCallback c, void* ud)
{
    m_callbacks.Put(&E::fGroup, {a, b, c, ud});
}
void CESClient::SetCallbackGroup(ObjectOpenedCallback a, GroupPropertyCallback b, InConCallback c, OutConCallback d,
                                 IndirectCallback e, ObjectAckCallback f, void* ud)
{
    m_callbacks.Put(&E::groupAbonent, {a, b, c, d, e, f, ud});
}
void CESClient::IniteCallbackCfgSet(CfgSetCallback a, CfgSetCallback b, CfgSetParamsCallback c, void* ud)
{
    m_callbacks.Put(&E::cfgSet, {a, b, c, ud});
}
void CESClient::IniteCallbackCfgDevicesList(CfgDevicesListCallback f, void* ud) { Put(&E::cfgDevicesList, f, ud); }
void CESClient::IniteCallbackGetAbonents(GetAbonentsCallback f, void* ud) { Put(&E::getAbonents, f, ud); }
void CESClient::SetCallbackServer(ObjectOpenedCallback a, ServerPropertyCallback b, ObjectAckCallback c, void* ud)
{
    m_callbacks.Put(&E::server, {a, b, c, ud});
}

// --- connection ------------------------------------------------------------

void CESClient::RegisterSlots(CESClientSession& session)
{
    session.SetCallbackCommon(&ES_CommServConnetCallback, &ES_CommServGetNavigCallback,
                              &ES_CommServGetConfigTreeCallback, &ES_CommServGetConfigNSCallback,
                              &ES_CommServGetObjectCallback, nullptr, &ES_CommServEnterCallback, this);
}

// --- sending ---------------------------------------------------------------

bool CESClient::SendCommandEx(char* data, int len, int* err)
{
    constexpr int kErrNoSession = 21;
    constexpr int kErrNotConnected = 22;
    // The session is tested before the state, so a client that never connected reports 21, while
    // 22 means that a session exists but is not in the connected state.
    if (!m_session) {
        if (err)
            *err = kErrNoSession;
        return false;
    }
    if (!IsConnected()) {
        if (err)
            *err = kErrNotConnected;
        return false;
    }
    return m_session->SendCommandEx(data, len, err);
}

bool CESClient::SendFile(char* request, int len)
{
    if (!m_session || !IsConnected() || !m_session->IsListening())
        return false;
    return m_session->SendFile(request, len);
}

bool CESClient::SendBuilt(CMIRELBuffer& buffer)
{
    return SendCommand(reinterpret_cast<char*>(buffer.data()), static_cast<int>(buffer.size()));
}

bool CESClient::SendParts(unsigned group, unsigned command, const void* const* parts, const uint64_t* sizes,
                          size_t n, uint64_t param)
{
    // Checked before building so that a disconnected client does no work. SendBuilt checks again
    // through SendCommand, which catches a state change made while the message was put together.
    // If BuildMessage fails, && stops there and nothing is sent.
    if (!m_session || !IsConnected())
        return false;
    CMIRELBuffer buffer;
    return m_core.BuildMessage(group, command, parts, sizes, n, param, buffer) && SendBuilt(buffer);
}

bool CESClient::SendFixed(mirel::editor::EditorRequest id, const void* record, uint64_t param)
{
    if (!m_session || !IsConnected())
        return false;
    CMIRELBuffer buffer;
    return mirel::editor::BuildFixedRequest(m_core, buffer, id, record, param) && SendBuilt(buffer);
}

bool CESClient::GetCatalog()
{
    // Written by the session, which checks listening under the same hold of
    // its transmit mutex as the write.
    return SendFixed(mirel::editor::EditorRequest::GetCatalog, nullptr);
}

bool CESClient::ResetLogOutTimeSpane()
{
    return SendFixed(mirel::editor::EditorRequest::KeepAlive, nullptr);
}

bool CESClient::Login(std::string user, std::string password, uint32_t value)
{
    return SendLogin(user, password, value, 0, [this](CMIRELBuffer& buffer) { return SendBuilt(buffer); });
}

bool CESClient::LoginEx(std::string user, std::string password, int* err, uint32_t value)
{
    if (err)
        *err = user.empty() ? 1 : 0;
    return SendLogin(user, password, value, 0, [this, err](CMIRELBuffer& buffer) {
        return SendCommandEx(reinterpret_cast<char*>(buffer.data()), static_cast<int>(buffer.size()), err);
    });
}

mirel::editor::SelectedConfig CESClient::Selected()
{
    const _NavigIdGUID selected = SelectConfig();
    return {selected.projectId, selected.setId, selected.guid};
}

_NavigIdGUID CESClient::SelectedConfig()
{
    return SelectConfig();
}

mirel::editor::CurrentObject CESClient::Current()
{
    std::lock_guard<std::mutex> lock(m_objectMutex);
    return m_current;
}
