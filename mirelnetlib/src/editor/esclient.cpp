// CESClient: construction, state, the callback groups, connect, log-in,
// keep-alive, shutdown and the guarded sends. Requests: esclientrequests.cpp;
// answer handlers: esclientreplies.cpp.
#include "esclient.h"

#include "mirelplatform.h"

using mirel::editor::Group;

CESClient::CESClient() : Shell(kMagicEditorServer, "  Start running from pESCSession") {}

CESClient::~CESClient()
{
    EndSession();
}

// --- callback groups -------------------------------------------------------

template <typename... F>
void CESClient::Store(Group g, void* ud, F... functions)
{
    static_assert(sizeof...(F) <= mirel::editor::kMaxGroupFunctions, "group too large");
    mirel::editor::CallbackGroup row;
    const mirel::editor::AnyCallback list[] = {reinterpret_cast<mirel::editor::AnyCallback>(functions)...};
    for (size_t i = 0; i < sizeof...(F); ++i)
        row.functions[i] = list[i];
    row.userData = ud;
    m_callbacks.Put(&mirel::editor::EditorCallbacks::groups, static_cast<size_t>(g), row);
}

mirel::editor::CallbackGroup CESClient::Callbacks(Group g)
{
    return m_callbacks.Get(&mirel::editor::EditorCallbacks::groups, static_cast<size_t>(g));
}

void CESClient::SetCallbackConnect(ConnectCallback f, void* ud) { Store(Group::Connect, ud, f); }
void CESClient::SetCallbackLogin(EditorLoginCallback f, void* ud) { Store(Group::Login, ud, f); }
void CESClient::SetCallbackLogout(LogoutCallback f, void* ud) { Store(Group::Logout, ud, f); }
void CESClient::SetCallbackNavigTV(EditorTextCallback f, void* ud) { Store(Group::NavigTV, ud, f); }
void CESClient::SetCallbackConfigTV(EditorTextCallback f, void* ud) { Store(Group::ConfigTV, ud, f); }
void CESClient::SetCallbackConfigNS(EditorNameSpaceCallback f, void* ud) { Store(Group::ConfigNS, ud, f); }
void CESClient::SetCallbackAddObjectToConfig(AddObjectCallback f, void* ud) { Store(Group::AddObjectToConfig, ud, f); }
void CESClient::SetCallbackDeleteObjectFromConfig(DeleteObjectCallback f, void* ud)
{
    Store(Group::DeleteObjectFromConfig, ud, f);
}
void CESClient::SetCallbackAddSubConfigToObject(AddSubConfigCallback f, void* ud)
{
    Store(Group::AddSubConfigToObject, ud, f);
}
void CESClient::SetCallbackSetCurConfig(EditorSetCurConfigCallback f, void* ud) { Store(Group::SetCurConfig, ud, f); }
void CESClient::SetCallbackStateObjectsChanged(StateObjectsChangedCallback f, void* ud)
{
    Store(Group::StateObjectsChanged, ud, f);
}
void CESClient::SetCallbackCloseOpenedObject(CloseOpenedObjectCallback f, void* ud)
{
    Store(Group::CloseOpenedObject, ud, f);
}
void CESClient::SetCallbackPTCMode(PTCModeReportCallback f, void* ud) { Store(Group::PTCMode, ud, f); }
void CESClient::SetCallbackCleareConfigTV(CleareConfigTVCallback f, void* ud) { Store(Group::CleareConfigTV, ud, f); }
void CESClient::SetCallbackWS(ObjectOpenedCallback a, WSStateArrangeCallback b, InConCallback c, OutConCallback d,
                              RadioConCallback e, PhoneAbonentsCallback f, PhoneControllersCallback g,
                              GroupConCallback h, IndirectCallback i, WSDefExCallback j, WSSoundCallback k,
                              ObjectAckCallback l, void* ud)
{
    Store(Group::WS, ud, a, b, c, d, e, f, g, h, i, j, k, l);
}
void CESClient::SetCallbackInterfaceWS(ConPagePaneCallback a, ConButtonPaneCallback b, PhonePagePaneCallback c,
                                       void* ud)
{
    Store(Group::PanesWS, ud, a, b, c);
}
void CESClient::SetCallbackRadioWS(WSStateArrangeCallback a, WSStateArrangeCallback b, RadioConCallback c,
                                   RadioListenPaneCallback d, RadioTXPaneCallback e, void* ud)
{
    Store(Group::RadioWS, ud, a, b, c, d, e);
}
void CESClient::SetCallbackNeedUpdateObject(NeedUpdateObjectCallback f, void* ud)
{
    Store(Group::NeedUpdateObject, ud, f);
}
void CESClient::SetCallbackListSubWS(ListSubWSCallback f, void* ud) { Store(Group::ListSubWS, ud, f); }
void CESClient::SetCallbackInterfaceWS(ArrangePhoneLinesCallback a, StatePhoneLinesCallback b, void* ud)
{
    Store(Group::PhoneLinesWS, ud, a, b);
}
void CESClient::SetCallbackSoundMessagesWS(SoundMessagesCallback f, void* ud) { Store(Group::SoundMessagesWS, ud, f); }
void CESClient::SetCallbackNewDefExWS(NewDefExCallback f, void* ud) { Store(Group::NewDefExWS, ud, f); }
void CESClient::SetCallbackCOC(ObjectOpenedCallback a, COCPropertyCallback b, COCLegalTypesCallback c,
                               ObjectAckCallback d, void* ud)
{
    Store(Group::COC, ud, a, b, c, d);
}
void CESClient::SetCallbackCtrl(ObjectOpenedCallback a, CtrlPropertyCallback b, CtrlTuneCallback c,
                                CtrlValueDataCallback d, CtrlRadioGroupChangeCallback e, CtrlTelephonyCallback f,
                                CtrlValueDataCallback g, CtrlInternalAbonentsCallback h, CtrlAssignedCallback i,
                                ObjectAckCallback j, void* ud)
{
    Store(Group::Ctrl, ud, a, b, c, d, e, f, g, h, i, j);
}
void CESClient::SetCallbackCtrlRadioGroup(CtrlRadioGroupsCallback f, void* ud) { Store(Group::CtrlRadioGroup, ud, f); }
void CESClient::SetCallbackCtrlEndPoint(CtrlEndPointCallback f, void* ud) { Store(Group::CtrlEndPoint, ud, f); }
void CESClient::SetCallbackCtrlRadioPropertyesEx(CtrlRadioPropertiesCallback f, void* ud)
{
    Store(Group::CtrlRadioPropertyesEx, ud, f);
}
void CESClient::SetCallbackFDG(ObjectOpenedCallback a, RemoteSystemsCallback b, ObjectAckCallback c, void* ud)
{
    Store(Group::FDG, ud, a, b, c);
}
void CESClient::SetCallbackOpenDG(DGOpenedCallback f, void* ud) { Store(Group::OpenDG, ud, f); }
void CESClient::SetCallbackQSIGDG(DGPropertyCallback a, DGBytesCallback b, QSIGAbonentsCallback c,
                                  QSIGFullConfigCallback d, ObjectAckCallback e, void* ud)
{
    Store(Group::QSIGDG, ud, a, b, c, d, e);
}
void CESClient::SetCallbackTCPDG(DGPropertyCallback a, TCPRemoteSystemsCallback b, TCPLocalInterfacesCallback c,
                                 ObjectAckCallback d, void* ud)
{
    Store(Group::TCPDG, ud, a, b, c, d);
}
void CESClient::SetCallbackSIPDG(DGPropertyCallback a, ObjectAckCallback b, void* ud) { Store(Group::SIPDG, ud, a, b); }
void CESClient::SetCallbackIAX2DG(DGPropertyCallback a, ObjectAckCallback b, void* ud)
{
    Store(Group::IAX2DG, ud, a, b);
}
void CESClient::SetCallbackDG(DGOpenedCallback a, DGConfigCallback b, DGConfigCallback c, ObjectAckCallback d,
                              void* ud)
{
    Store(Group::DG, ud, a, b, c, d);
}
void CESClient::SetCallbackFDirectory(ObjectOpenedCallback a, DirectoryListCallback b, ObjectAckCallback c, void* ud)
{
    Store(Group::FDirectory, ud, a, b, c);
}
void CESClient::SetCallbackPhoneLib(ObjectOpenedCallback a, PhoneLibDirectoryCallback b, PhoneLibStationsCallback c,
                                    ObjectAckCallback d, void* ud)
{
    Store(Group::PhoneLib, ud, a, b, c, d);
}
void CESClient::SetCallbackFGroup(ObjectOpenedCallback a, GroupListCallback b, ObjectAckCallback c, void* ud)
{
    Store(Group::FGroup, ud, a, b, c);
}
void CESClient::SetCallbackGroup(ObjectOpenedCallback a, GroupPropertyCallback b, InConCallback c, OutConCallback d,
                                 IndirectCallback e, ObjectAckCallback f, void* ud)
{
    Store(Group::GroupAbonent, ud, a, b, c, d, e, f);
}
void CESClient::IniteCallbackCfgSet(CfgSetCallback a, CfgSetCallback b, CfgSetParamsCallback c, void* ud)
{
    Store(Group::CfgSet, ud, a, b, c);
}
void CESClient::IniteCallbackCfgDevicesList(CfgDevicesListCallback f, void* ud) { Store(Group::CfgDevicesList, ud, f); }
void CESClient::IniteCallbackGetAbonents(GetAbonentsCallback f, void* ud) { Store(Group::GetAbonents, ud, f); }
void CESClient::SetCallbackServer(ObjectOpenedCallback a, ServerPropertyCallback b, ObjectAckCallback c, void* ud)
{
    Store(Group::Server, ud, a, b, c);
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
