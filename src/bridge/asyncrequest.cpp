#include "asyncrequest.h"

#include <cstring>

#include <QTimer>

#include "applog.h"
#include "asclient.h"
#include "asclientextern.h"
#include "asynccommand.h"
#include "baseholder.h"
#include "esclientextern.h"
#include "psclientextern.h"
#include "upload.h"

namespace {

void LogRequest(const QString& text) { AppLog("request", text); }
void LogCallback(const QString& text) { AppLog("callback", text); }

// The pause before a request that could not be sent is tried again.
constexpr int kRetryMs = 1000;

// Text fields go out zero-filled, cut at the last whole UTF-8 character that
// fits in 240 bytes.
template <size_t N>
void PutText(char (&field)[N], const std::string& text)
{
    static_assert(N == kTextFieldSize, "a text field of the protocol");
    WriteTextField(field, text);
}

_NavigIdGUIDCopyToUTF8 CopyRecord(uint32_t srcProject, uint32_t srcSet, const _GUID& guid, uint32_t dstProject,
                                  uint32_t dstSet, const std::string& name, const std::string& description)
{
    _NavigIdGUIDCopyToUTF8 r{};
    r.srcProjectId = srcProject;
    r.srcSetId = srcSet;
    r.guid = guid;
    r.dstProjectId = dstProject;
    r.dstSetId = dstSet;
    PutText(r.name, name);
    PutText(r.description, description);
    return r;
}

_NavigIdGUIDRenameUTF8 RenameRecord(uint32_t project, uint32_t set, const _GUID& guid, const std::string& name,
                                    const std::string& description)
{
    _NavigIdGUIDRenameUTF8 r{};
    r.id.projectId = project;
    r.id.setId = set;
    r.id.guid = guid;
    PutText(r.name, name);
    PutText(r.description, description);
    return r;
}

_NavigIdGUIDEX IdRecord(uint32_t project, uint32_t set, const _GUID& guid)
{
    _NavigIdGUIDEX r{};
    r.projectId = project;
    r.setId = set;
    r.guid = guid;
    return r;
}

// What differs between the connection roles: one row per role.
struct RoleOps {
    int role;
    const char* connectSent;  // log line of an accepted connection attempt
    const char* loginSent;    // log line of a sent log-in
    bool (*connect)(const std::string& ip, unsigned timeoutMs);
    // timeout: the one given to LogIn; connectTimeout: the one last given to
    // Connect.
    bool (*logIn)(const std::string& user, const std::string& password, unsigned timeout, unsigned connectTimeout);
    // Ends the role's session; null: the role has none to end.
    bool (*shutdown)();
    // The name request that follows the connection; null: the role has none.
    bool (*getNames)();
    // Null: the role does not make a configuration current this way.
    bool (*setCurrentConfiguration)(const _GUID& guid);
    // The client reports connection events to the bridge. Without them
    // nothing but Disconnect ends an attempt.
    bool reportsEvents;
    // connected() waits for the first name list, which ends the attempt.
    bool connectedOnNames;
};

bool AdminConnect(const std::string& ip, unsigned timeoutMs)
{
    return AConnectToMIRELByCharIP(ip.c_str(), timeoutMs, nullptr);
}

bool AdminLogIn(const std::string& user, const std::string& password, unsigned timeout, unsigned)
{
    return ALogIn(user, password, timeout);
}

bool AdminSetCurrentConfiguration(const _GUID& guid)
{
    auto r = RenameRecord(0, 0, guid, std::string(), std::string());
    return ASetConfigAsCurrent(&r);
}

bool EditorConnect(const std::string& ip, unsigned timeoutMs)
{
    return EConnectToMIRELByCharIP(ip.c_str(), timeoutMs, nullptr);
}

bool EditorLogIn(const std::string& user, const std::string& password, unsigned, unsigned connectTimeout)
{
    return ELogIn(user, password, connectTimeout);
}

bool ConsoleConnect(const std::string& ip, unsigned timeoutMs)
{
    return PConnectToMIRELByCharIP(ip.c_str(), timeoutMs, nullptr);
}

bool ConsoleLogIn(const std::string& user, const std::string& password, unsigned, unsigned connectTimeout)
{
    return PLogIn(user, password, connectTimeout, 0);
}

bool ConsoleShutdown() { return PDisconnectFromMIREL(0); }
bool ConsoleGetNames() { return PGetNameSpace(0); }

const RoleOps kRoles[] = {
    {AR_ROLE_ADMIN, "Request to connect as admin sent", "Log in as admin sent", AdminConnect, AdminLogIn,
     AShutdown, nullptr, AdminSetCurrentConfiguration, true, false},
    // Nothing is registered with the editor client, so it reports no events;
    // Disconnect ends its session, so that the next attempt can start.
    {AR_ROLE_EDITOR, "Request to connect as editor sent", "Log in as editor sent", EditorConnect, EditorLogIn,
     EShutdown, ESGetCatalog, nullptr, false, false},
    // The console's current configuration is a command of the command
    // thread (SetCurrentConfiguration).
    {AR_ROLE_CONSOLE, "Request to connect as pult sent", "Log in as pult sent", ConsoleConnect, ConsoleLogIn,
     ConsoleShutdown, ConsoleGetNames, nullptr, true, true},
};

const RoleOps* RoleOf(int role)
{
    for (const RoleOps& ops : kRoles)
        if (ops.role == role)
            return &ops;
    return nullptr;
}

}  // namespace

AsyncRequest::AsyncRequest(QObject* parent, AdminNavigatorHandler nav, Construct)
    : QObject(nullptr), mainWindow(parent), navigator(nav)
{
    setParent(parent);

    qRegisterMetaType<NavigatorTree>("NavigatorTree");
    qRegisterMetaType<DataArr>("DataArr");
    qRegisterMetaType<ConfigurationStorage>("ConfigurationStorage");
    qRegisterMetaType<_TuneController>("_TuneController");
    qRegisterMetaType<ControllerInfo>("ControllerInfo");

    ACreateAdminClient();
    ECreateEditorClient();
    PCreatePultClient();

    namesRetry_ = new QTimer(this);
    namesRetry_->setSingleShot(true);
    namesRetry_->setInterval(kRetryMs);
    connect(namesRetry_, &QTimer::timeout, this, [this] { InternalOnGetNames(namesRetryAttempt_); });
    mainStateRetry_ = new QTimer(this);
    mainStateRetry_->setSingleShot(true);
    mainStateRetry_->setInterval(kRetryMs);
    connect(mainStateRetry_, &QTimer::timeout, this, &AsyncRequest::InternalOnRequestMainState);

    const Qt::ConnectionType q = Qt::QueuedConnection;
    connect(this, &AsyncRequest::internalDisconnected, this, &AsyncRequest::InternalOnDisconnect, q);
    connect(this, &AsyncRequest::internalConnected, this, &AsyncRequest::InternalOnConnected, q);
    connect(this, &AsyncRequest::internalGetNames, this, &AsyncRequest::InternalOnGetNames, q);
    connect(this, &AsyncRequest::internalSessionEnded, this, &AsyncRequest::InternalOnSessionEnded, q);
    connect(this, &AsyncRequest::internalPosted, this, &AsyncRequest::RunPosted, q);
}

void AsyncRequest::RegisterCallbacks()
{
    PIniteCallbackTuneController(&AsyncRequest::CallbackPultControllerTuneCallbackReport, this);
    PIniteCallbackConnect(&AsyncRequest::CallbackPultConnect, this);
    PIniteCallbackNameSpace(&AsyncRequest::CallbackPultNameSpace, this);
    PIniteCallbackSetStateDevice(&AsyncRequest::CallbackPultSetState, this);
    PIniteCallbackDevicesState(&AsyncRequest::CallbackPultDeviceStates, this);
    PIniteCallbackListConfigSet(&AsyncRequest::CallbackPultConfigurationList, this);
    PIniteCallbackSetListen(&AsyncRequest::CallbackPultListen, this);
    PIniteCallbackFirmwareInfoCtrl(&AsyncRequest::CallbackPultFirmwareInfo, this);

    AIniteCallbackConnect(&AsyncRequest::CallbackAdminConnect, this);
    AIniteCallbackLogIn(&AsyncRequest::CallbackAdminLogin, this);
    AIniteCallbackNavigator(&AsyncRequest::CallbackAdminNavigator, this);
    AIniteCallbackPTCMode(&AsyncRequest::CallbackAdminPTCMode, this);
    AIniteCallbacksCfgSet(&AsyncRequest::CallbackAdminSetLog, &AsyncRequest::CallbackAdminSetNotify, this);
    AIniteCallbackOpenAccessMng(&AsyncRequest::CallbackAdminOpenAccesMng, this);
    AIniteCallbackUserList(&AsyncRequest::CallbackAdminGetUserList, this);
    AIniteCallbackSaveUserList(&AsyncRequest::CallbackAdminSaveUserList, this);
    AIniteCallbackLogOut(&AsyncRequest::CallbackAdminLogOut, this);
    AIniteCallbackExportCfg(&AsyncRequest::CallbackAdminExportCfg, this);
    AIniteCallbackExportCfgSet(&AsyncRequest::CallbackAdminExportCfgSet, this);
}

AsyncRequest::~AsyncRequest()
{
    // The command thread sends through the console client: it ends first.
    // Each close joins its client's receive thread; callbacks still running
    // until then see closing_ and emit nothing. Only then do the members go.
    closing_ = true;
    commander.Stop();
    PClosePultClient();
    ACloseAdminClient();
    ECloseEditorClient();
}

AsyncRequest* AsyncRequest::FromUserData(void* userData)
{
    auto* self = static_cast<AsyncRequest*>(userData);
    return self && !self->closing_.load() ? self : nullptr;
}

// ---------------------------------------------------------------------------
// Connection and log-in

bool AsyncRequest::Connect(const std::string& ip, unsigned timeoutMs, int r)
{
    LogRequest(QString("Request to connect to '%1'. Previous progress state %2")
                   .arg(QString::fromStdString(ip))
                   .arg(inProgress.load() ? 1 : 0));
    // Also for a refused request: the log-in of the editor and console
    // roles uses the time-out last given here.
    commander.SetTimeout(timeoutMs);
    // The flag is set before the attempt starts, so that an end reported at
    // once by the receive thread is never lost.
    if (inProgress.exchange(true))
        return false;
    role = r;
    const RoleOps* ops = RoleOf(role);
    if (!ops) {
        LogRequest("Unknown connection role");
        inProgress = false;
        return false;
    }
    // The new attempt is current before the client is asked, since its
    // events may come before the call returns. A refused attempt never
    // existed: the previous one stays current.
    const unsigned previous = attempt_.load();
    const bool previousOpen = attemptOpen_;
    const bool previousEnded = attemptEnded_;
    const bool previousEndSeen = endSeen_.load();
    endSeen_ = false;
    attemptOpen_ = true;
    attemptEnded_ = false;
    attempt_ = previous + 1;
    if (ops->connect(ip, timeoutMs)) {
        LogRequest(ops->connectSent);
        return true;
    }
    attempt_ = previous;
    attemptOpen_ = previousOpen;
    attemptEnded_ = previousEnded;
    endSeen_ = previousEndSeen;
    LogRequest("Request 'ConnectToMirelByCharIP' return error");
    inProgress = false;
    // A client still busy with the old connection refuses a new one: shut it
    // down so the next attempt can start, and report the end once.
    if (connected_.load())
        emit internalDisconnected(attempt_.load());
    return false;
}

void AsyncRequest::Disconnect()
{
    LogRequest("Request to disconnect");
    emit internalDisconnected(attempt_.load());
}

void AsyncRequest::Reconnect()
{
    LogRequest("Request to reconnect");
    if (!inProgress.load())
        emit internalDisconnected(attempt_.load());
}

bool AsyncRequest::LogIn(const std::string& user, const std::string& password, unsigned timeout)
{
    LogRequest(QString("Request to log in as '%1'").arg(QString::fromStdString(user)));
    const RoleOps* ops = RoleOf(role);
    if (!ops) {
        LogRequest("Unknown connection role");
        return false;
    }
    const bool sent = ops->logIn(user, password, timeout, static_cast<unsigned>(commander.Timeout()));
    LogRequest(sent ? ops->loginSent : "Request 'LogIn' return error");
    return sent;
}

void AsyncRequest::ReportDisconnected()
{
    attemptEnded_ = true;
    if (!attemptOpen_)
        return;
    attemptOpen_ = false;
    emit disconnected();
}

void AsyncRequest::InternalOnDisconnect(unsigned attempt)
{
    // The end of an earlier attempt must not shut the current one down.
    if (attempt != attempt_.load())
        return;
    LogRequest("internal request to disconnect");
    connected_ = false;
    if (const RoleOps* ops = RoleOf(role)) {
        if (ops->shutdown)
            ops->shutdown();
        // No event will end the attempt of a role that reports none.
        if (!ops->reportsEvents)
            inProgress = false;
    }
    ReportDisconnected();
    LogRequest("internal request return from disconnect");
}

void AsyncRequest::InternalOnSessionEnded(unsigned attempt)
{
    if (attempt == attempt_.load())
        ReportDisconnected();
}

void AsyncRequest::InternalOnConnected(unsigned attempt)
{
    if (!IsCurrent(attempt))
        return;
    LogRequest("internal call: connected");
    const RoleOps* ops = RoleOf(role);
    // A role whose attempt ends with its first name list reports connected()
    // then, once.
    if (!ops || !ops->connectedOnNames)
        emit connected();
    InternalOnGetNames(attempt);
}

void AsyncRequest::InternalOnGetNames(unsigned attempt)
{
    if (!IsCurrent(attempt))
        return;
    LogRequest("internal call: get names");
    const RoleOps* ops = RoleOf(role);
    if (!ops || !ops->getNames || !connected_.load())
        return;
    if (!ops->getNames())
        RetryNamesLater(attempt);
}

void AsyncRequest::RetryNamesLater(unsigned attempt)
{
    // Only for a live connection, and one retry at a time however many
    // failures ask for it.
    if (!IsCurrent(attempt) || !connected_.load() || namesRetry_->isActive())
        return;
    namesRetryAttempt_ = attempt;
    namesRetry_->start();
}

void AsyncRequest::InternalOnRequestMainState()
{
    LogRequest("Request ptc main state");
    if (!PSetPTCModeEdit(0) && role == AR_ROLE_CONSOLE && connected_.load() && !mainStateRetry_->isActive())
        mainStateRetry_->start();
}

void AsyncRequest::InternalOnNavigator(unsigned attempt, NavigatorTree tree, int status, int requestResult)
{
    // A reply of an ended connection neither refills the views nor re-enables
    // a window that waits for the next log-in.
    if (!IsCurrent(attempt))
        return;
    // The window's slots run one queued step after this slot; the navigator
    // function is queued the same way, so the window sees the log-in result,
    // this tree and its error code in the order they came.
    if (tree && navigator)
        QMetaObject::invokeMethod(
            this, [this, tree] { navigator(*tree, mainWindow); }, Qt::QueuedConnection);
    emit serverErrorCode(status, requestResult, ErrorGroupRepository);
}

// ---------------------------------------------------------------------------
// Callbacks

void AsyncRequest::Post(std::function<void()> work)
{
    {
        std::lock_guard<std::mutex> lock(postedMutex_);
        posted_.push_back(std::move(work));
    }
    emit internalPosted();
}

void AsyncRequest::RunPosted()
{
    // One item per signal, so posted work keeps its place among the other
    // queued signals of the receive thread.
    std::function<void()> work;
    {
        std::lock_guard<std::mutex> lock(postedMutex_);
        if (posted_.empty())
            return;
        work = std::move(posted_.front());
        posted_.pop_front();
    }
    work();
}

void AsyncRequest::PostNavigator(NavigatorTree tree, int status, int requestResult)
{
    // Posted like other work, so the copy changes hands under postedMutex_.
    const unsigned attempt = attempt_.load();
    Post([this, attempt, tree, status, requestResult] { InternalOnNavigator(attempt, tree, status, requestResult); });
}

bool AsyncRequest::EndSeen()
{
    return endSeen_.exchange(true);
}

bool AsyncRequest::CallbackAdminConnect(int code, const char* text, int textLength, void* userData)
{
    return OnConnectEvent("admin", true, code, text, textLength, userData);
}

bool AsyncRequest::CallbackPultConnect(int code, const char* text, int textLength, void* userData)
{
    return OnConnectEvent("pult", false, code, text, textLength, userData);
}

bool AsyncRequest::OnConnectEvent(const char* who, bool connectEndsAttempt, int code, const char* text,
                                  int textLength, void* userData)
{
    QByteArray reason;
    if (text && textLength > 0) {
        const void* nul = std::memchr(text, 0, static_cast<size_t>(textLength));
        reason = QByteArray(text, nul ? static_cast<int>(static_cast<const char*>(nul) - text) : textLength);
    }
    LogCallback(QString("Callback: Connect as %1 return code: %2. Reason '%3'")
                    .arg(QLatin1String(who))
                    .arg(code)
                    .arg(QString::fromUtf8(reason)));
    AsyncRequest* self = FromUserData(userData);
    if (!self)
        return false;
    const unsigned attempt = self->attempt_.load();
    switch (code) {
    case mirel::kCodeConnected:
        // A connection whose end was already reported does not come back.
        if (self->endSeen_.load())
            break;
        if (connectEndsAttempt)
            self->inProgress = false;
        self->connected_ = true;
        emit self->internalConnected(attempt);
        break;
    case mirel::kCodeDisconnected:
        self->inProgress = false;
        self->endSeen_ = true;
        // Ends the attempt or the connection; reported once on the GUI
        // thread, whichever of this and a shutdown comes first.
        self->connected_ = false;
        emit self->internalSessionEnded(attempt);
        break;
    case mirel::kCodeUpdateRequired:
        emit self->internalGetNames(attempt);
        break;
    case mirel::kCodeDeniedDuringUpdate:
        // The retry is timed on the GUI thread.
        self->Post([self, attempt] { self->RetryNamesLater(attempt); });
        break;
    default:
        // Every other event ends the connection, or makes the bridge end it:
        // the client reports the end it found once, and a Disconnect after
        // it reports nothing more, so the attempt is over here.
        self->inProgress = false;
        if (!self->EndSeen())
            emit self->internalDisconnected(attempt);
        break;
    }
    return true;
}

bool AsyncRequest::CallbackAdminLogin(int status, unsigned result, _ACS_USER_PERMISSION_UTF8* permission,
                                      _ServerStateAS*, void* userData)
{
    LogCallback(QString("Callback: Admin login return code: %1, error code: %2").arg(result).arg(status));
    AsyncRequest* self = FromUserData(userData);
    if (!self)
        return true;
    const bool ok = status == 0 && result == 0;
    QString name;
    quint32 rights = 0;
    if (permission) {
        name = QString::fromStdString(ReadTextField(permission->userName));
        rights = permission->rights;
    }
    self->PostForAttempt([self, ok, result, name, rights] {
        emit self->logInResult(ok, static_cast<int>(result), name, rights);
    });
    if (ok)
        AGetFullNameSpace();
    return true;
}

bool AsyncRequest::CallbackAdminNavigator(int status, void* header, void* root, void* userData)
{
    AsyncRequest* self = FromUserData(userData);
    if (status != 0) {
        if (self)
            self->PostNavigator(nullptr, status, 0);
        return true;
    }
    const int requestResult =
        header ? static_cast<int>(static_cast<const _NavigHeaderASbyUTF8*>(header)->requestResult) : 0;
    LogCallback(QString("Callback: Admin navigator return code: %1. Request return code: %2")
                    .arg(0)
                    .arg(requestResult));
    if (!self)
        return true;
    // The holder tree is freed when this returns: copy it now.
    self->PostNavigator(CopyNavigatorTree(static_cast<const BaseHolder*>(root)), 0,
                                 requestResult);
    return true;
}

void AsyncRequest::CallbackAdminPTCMode(_PTC_MODE_STATE* state, unsigned long, void*)
{
    LogCallback(QString("Callback: Admin set PTC mode result: %1. Mode: %2")
                    .arg(state ? state->code : 0)
                    .arg(state ? state->editMode : 0));
}

bool AsyncRequest::CopyAddressList(bool wanted, unsigned length, const unsigned char* list, QString& text) const
{
    if (!wanted)
        return false;
    if (!list) {
        text.clear();
        return true;
    }
    // A length of all ones stands for "up to the NUL"; an address list is a
    // few hundred bytes at most.
    constexpr size_t kMaxUnsizedList = 4096;
    size_t n = length;
    if (length == 0xFFFFFFFFu)
        n = strnlen(reinterpret_cast<const char*>(list), kMaxUnsizedList);
    else if (const void* nul = std::memchr(list, 0, n))
        n = static_cast<size_t>(static_cast<const unsigned char*>(nul) - list);
    text = QString::fromUtf8(reinterpret_cast<const char*>(list), static_cast<int>(n));
    return true;
}

bool AsyncRequest::CallbackAdminSetLog(_NavigIdGUID* id, unsigned length, unsigned char* list, void* userData)
{
    LogCallback(QString("Callback: Set Log list: %1").arg(id ? id->result : 0));
    AsyncRequest* self = FromUserData(userData);
    QString text;
    if (self && self->CopyAddressList(self->wantLogList.load(), length, list, text))
        self->PostForAttempt([self, text] { emit self->getLogList(text); });
    return true;
}

bool AsyncRequest::CallbackAdminSetNotify(_NavigIdGUID* id, unsigned length, unsigned char* list, void* userData)
{
    LogCallback(QString("Callback: Set Notify list: %1").arg(id ? id->result : 0));
    AsyncRequest* self = FromUserData(userData);
    QString text;
    if (self && self->CopyAddressList(self->wantNotifyList.load(), length, list, text))
        self->PostForAttempt([self, text] { emit self->getNotifyList(text); });
    return true;
}

bool AsyncRequest::CallbackAdminOpenAccesMng(unsigned status, _CurAccessRequest* request, bool edit, void* userData)
{
    LogCallback(QString("Callback: Get User list: %1").arg(status));
    AsyncRequest* self = FromUserData(userData);
    if (!self)
        return false;
    if (status != 0) {
        self->PostForAttempt([self, status] { emit self->serverErrorCode(static_cast<int>(status), 0, ErrorGroupUsers); });
        return false;
    }
    if (request && request->result != 0) {
        const int result = static_cast<int>(request->result);
        self->PostForAttempt([self, result] { emit self->serverErrorCode(0, result, ErrorGroupUsers); });
    }
    AOpenUserList(edit);
    self->PostForAttempt([self, edit] { emit self->setEditUserButtonsEnable(edit); });
    return true;
}

bool AsyncRequest::CallbackAdminGetUserList(int status, unsigned lastUserId, unsigned count,
                                            _ACS_USER_DATA_UTF8* records, void* userData)
{
    LogCallback(QString("Callback: Get User list: %1").arg(status));
    AsyncRequest* self = FromUserData(userData);
    if (!self || status != 0)
        return true;
    // The records live in the session's receive buffer: the signal carries a
    // copy.
    DataArr copy;
    if (records && count > 0)
        copy.assign(records, records + count);
    self->PostForAttempt([self, lastUserId, copy] {
        emit self->DoGetUserData(lastUserId, static_cast<quint32>(copy.size()), copy);
    });
    return true;
}

bool AsyncRequest::CallbackAdminSaveUserList(_CurAccessRequest* request, _ACS_USER_DATA_UTF8*, void* userData)
{
    AsyncRequest* self = FromUserData(userData);
    if (!self)
        return true;
    // The server's refusal, as the access manager's, goes to the user-list
    // messages; a reply without its record cannot be taken as success.
    if (!request) {
        self->PostForAttempt([self] { emit self->serverErrorCode(BridgeResultSaveUnconfirmed, 0, ErrorGroupUsers); });
    } else if (request->result != 0) {
        const int result = static_cast<int>(request->result);
        self->PostForAttempt([self, result] { emit self->serverErrorCode(0, result, ErrorGroupUsers); });
    }
    return true;
}

bool AsyncRequest::CallbackAdminLogOut(int code, void* userData)
{
    LogCallback(QString("Callback: Admin logout return code: %1").arg(code));
    if (AsyncRequest* self = FromUserData(userData))
        self->PostForAttempt([self] { emit self->logout(); });
    return true;
}

void AsyncRequest::ExportReply(const _NavigIdGUIDEX* id, const std::string& filePath)
{
    if (id && id->result != 0) {
        const int result = static_cast<int>(id->result);
        PostForAttempt([this, result] { emit serverErrorCode(0, result, ErrorGroupRepository); });
    } else if (!id || filePath.empty()) {
        PostForAttempt([this] { emit serverErrorCode(BridgeResultExportNotWritten, 0, ErrorGroupRepository); });
    }
}

bool AsyncRequest::CallbackAdminExportCfg(_NavigIdGUIDEX* id, long, std::string filePath, unsigned long,
                                          void* userData)
{
    if (AsyncRequest* self = FromUserData(userData))
        self->ExportReply(id, filePath);
    return true;
}

bool AsyncRequest::CallbackAdminExportCfgSet(_NavigIdGUIDEX* id, long, std::string filePath, unsigned long,
                                             void* userData)
{
    if (AsyncRequest* self = FromUserData(userData))
        self->ExportReply(id, filePath);
    return true;
}

// ---------------------------------------------------------------------------
// Repository and working set

bool AsyncRequest::AddRepositoryFolder(const std::string& name, const std::string& description)
{
    _ConfigNameCSUTF8 n{}, d{};
    PutText(n.text, name);
    PutText(d.text, description);
    return AInsertProjectFolder(&n, &d);
}

bool AsyncRequest::AddRepositorySet(uint32_t projectId, const std::string& name, const std::string& description)
{
    _NavigIdCS parent{};
    parent.projectId = projectId;
    _ConfigNameCSUTF8 n{}, d{};
    PutText(n.text, name);
    PutText(d.text, description);
    return AInsertConfigSetFolder(&parent, &n, &d);
}

bool AsyncRequest::CopyConfigRepToWork(uint32_t projectId, uint32_t setId, const _GUID& guid,
                                       const std::string& name, const std::string& description)
{
    auto r = CopyRecord(projectId, setId, guid, 0, 0, name, description);
    return ACopyConfigToWorkSet(&r);
}

bool AsyncRequest::CopySetRepToWork(uint32_t projectId, uint32_t setId, const _GUID& guid, const std::string& name,
                                    const std::string& description)
{
    auto r = CopyRecord(projectId, setId, guid, 0, 0, name, description);
    return ACopyAsConfigSetFolder(&r);
}

bool AsyncRequest::CopyConfigFromWorkToRep(uint32_t projectId, uint32_t setId, const _GUID& guid,
                                           const std::string& name, const std::string& description)
{
    auto r = CopyRecord(0, 0, guid, projectId, setId, name, description);
    return ACopyConfigToRepository(&r);
}

bool AsyncRequest::CopySetFromWorkToRep(uint32_t projectId, uint32_t setId, const _GUID& guid,
                                        const std::string& name, const std::string& description)
{
    auto r = CopyRecord(0, 0, guid, projectId, setId, name, description);
    return ACopyAsConfigSetFolder(&r);
}

bool AsyncRequest::CopyFromWorkToWork(const _GUID& guid, const std::string& name, const std::string& description)
{
    auto r = RenameRecord(0, 0, guid, name, description);
    return ACopyAsConfig(&r);
}

bool AsyncRequest::CopyConfigRepToRep(const MSIDetails& target, const MSIDetails& source, const std::string& name,
                                      const std::string& description)
{
    if (source.kind != MSI_CONFIG)
        return false;
    auto r = CopyRecord(source.projectId, source.setId, source.guid, target.projectId, target.setId, name,
                        description);
    return ACopyAsConfigToOtherSetFolder(&r);
}

bool AsyncRequest::CopySetRepToRep(const MSIDetails& target, const MSIDetails& source, const std::string& name,
                                   const std::string& description)
{
    if (source.kind != MSI_SET)
        return false;
    auto r = CopyRecord(source.projectId, source.setId, source.guid, target.projectId, target.setId, name,
                        description);
    return ACopyAsConfigSetFolder(&r);
}

bool AsyncRequest::CopyProjectRepToRep(const MSIDetails& source, const std::string& name,
                                       const std::string& description)
{
    if (source.kind != MSI_PROJECT)
        return false;
    auto r = RenameRecord(source.projectId, source.setId, source.guid, name, description);
    return ACopyAsProjectFolder(&r);
}

bool AsyncRequest::SetObjectDescription(_NavigIdGUIDPropertyUTF8* record, MSIType kind)
{
    switch (kind) {
    case MSI_PROJECT: return ASetDescriptionProjectFolder(record);
    case MSI_SET: return ASetDescriptionConfigSetFolder(record);
    case MSI_CONFIG: return ASetDescriptionConfig(record);
    default: return false;
    }
}

bool AsyncRequest::SetCurrentRepConfig(uint32_t projectId, uint32_t setId, const _GUID& guid,
                                       const std::string& name, const std::string& description)
{
    auto r = RenameRecord(projectId, setId, guid, name, description);
    return ASetConfigAsCurrent(&r);
}

bool AsyncRequest::SetCurrentConfiguration(const _GUID& guid)
{
    LogRequest("set current config");
    if (role == AR_ROLE_CONSOLE) {
        commander.AddCommand(std::make_unique<AsyncCommandSetConfiguration>(guid));
        return true;
    }
    const RoleOps* ops = RoleOf(role);
    return ops && ops->setCurrentConfiguration && ops->setCurrentConfiguration(guid);
}

bool AsyncRequest::DeleteWorkConfig(const _GUID& guid)
{
    LogRequest("Request: delete config from working set");
    auto r = IdRecord(0, 0, guid);
    return ADeleteConfig(&r);
}

bool AsyncRequest::DeleteRepositoryItem(const _NavigIdGUID& id, MSIType kind)
{
    _NavigIdGUID given = id;
    switch (kind) {
    case MSI_PROJECT:
        LogRequest("Request: delete project from repository");
        return ADeleteProjectFolder(&given);
    case MSI_SET:
        LogRequest("Request: delete config set from repository");
        return ADeleteConfigSetFolder(&given);
    case MSI_CONFIG: {
        LogRequest("Request: delete config from repository");
        auto r = IdRecord(id.projectId, id.setId, id.guid);
        return ADeleteConfig(&r);
    }
    default:
        LogRequest("Request: delete UNKNOWN ENTITY from repository");
        return false;
    }
}

bool AsyncRequest::RenameObject(_NavigIdGUIDRenameUTF8* record, MSIType kind)
{
    switch (kind) {
    case MSI_PROJECT:
        LogRequest("Request: rename project");
        return ARenameProjectFolder(record);
    case MSI_SET:
        LogRequest("Request: rename set");
        return ARenameConfigSetFolder(record);
    case MSI_CONFIG:
        LogRequest("Request: rename config");
        return ARenameConfig(record);
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// User accounts, zip transfers, keep-alive

bool AsyncRequest::SendUserList(_ACS_USER_DATA_UTF8* records, uint32_t count, uint32_t lastUserId)
{
    return ASendUserList(records, count, lastUserId);
}

bool AsyncRequest::GetUserList() { return AOpenAccesMngToEdit(); }
bool AsyncRequest::OpenUserToView() { return AOpenAccesMngToView(); }

bool AsyncRequest::ImportConfig(uint32_t projectId, uint32_t setId, const std::string& name,
                                const std::string& description, const unsigned char* path, uint32_t pathLength)
{
    _NavigIdImportCfgUTF8 r{};
    r.projectId = projectId;
    r.setId = setId;
    PutText(r.name, name);
    PutText(r.description, description);
    return ASendImportConfigByZip(&r, path, pathLength, 0);
}

bool AsyncRequest::ImportConfigSet(uint32_t projectId, const std::string& name, const std::string& description,
                                   const unsigned char* path, uint32_t pathLength)
{
    _NavigIdImportCfgSetUTF8 r{};
    r.projectId = projectId;
    PutText(r.name, name);
    PutText(r.description, description);
    return ASendImportConfigSetByZip(&r, path, pathLength, 0);
}

bool AsyncRequest::ExportConfig(uint32_t projectId, uint32_t setId, const _GUID& guid, const unsigned char* path,
                                uint32_t pathLength)
{
    auto r = IdRecord(projectId, setId, guid);
    return AGetExportConfigByZip(&r, path, pathLength, 0);
}

bool AsyncRequest::ExportConfigSet(uint32_t projectId, uint32_t setId, const _GUID& guid, const unsigned char* path,
                                   uint32_t pathLength)
{
    auto r = IdRecord(projectId, setId, guid);
    return AGetExportConfigSetByZip(&r, path, pathLength, 0);
}

namespace {

// The refusal an import's last-message text stands for.
SendRefusal UploadRefusalOf(const std::string& lastMessage, bool connected)
{
    using mirel::UploadResult;
    const std::string text(lastMessage.c_str());   // the texts are kept with their NUL
    const auto is = [&text](UploadResult r) { return text == mirel::UploadErrorTextOf(r).text; };
    const std::string writeFailed = mirel::UploadErrorTextOf(UploadResult::WriteFailed).text;
    if (text.empty() || is(UploadResult::NotListening))
        return connected ? SendRefusal::Arguments : SendRefusal::NoConnection;
    if (is(UploadResult::FileOpen) || is(UploadResult::FileShort))
        return SendRefusal::FileUnreadable;
    if (is(UploadResult::BadName))
        return SendRefusal::FileName;
    // The Windows program adds the system's error code to a failed write.
    if (is(UploadResult::HeadFailed) || text.compare(0, writeFailed.size(), writeFailed) == 0)
        return SendRefusal::UploadCut;
    return SendRefusal::Arguments;
}

} // namespace

SendRefusal AsyncRequest::ImportRefusal(uint32_t pathLength) const
{
    if (pathLength < CASClient::kMinImportPathLength)
        return SendRefusal::Arguments;
    std::string text;
    if (!AGetLastOperationErroreMsg(text))
        return SendRefusal::NoConnection;
    return UploadRefusalOf(text, AIsConnected());
}

SendRefusal AsyncRequest::ExportRefusal(uint32_t pathLength) const
{
    return pathLength < CASClient::kMinExportPathLength ? SendRefusal::Arguments : RequestRefusal();
}

SendRefusal AsyncRequest::RequestRefusal() const
{
    return AIsConnected() ? SendRefusal::Arguments : SendRefusal::NoConnection;
}

bool AsyncRequest::ResetTimeOut() { return ASResetLogOutTimeSpane(); }

// ---------------------------------------------------------------------------
// Address lists

bool AsyncRequest::SetLogAddresses(_NavigIdGUID* id, const unsigned char* list, uint32_t length)
{
    LogRequest("Request: set log addresses");
    wantLogList = false;
    return ASendLogAddress(id, const_cast<unsigned char*>(list), length);
}

bool AsyncRequest::SetNotifyAddresses(_NavigIdGUID* id, const unsigned char* list, uint32_t length)
{
    LogRequest("Request: set notify addresses");
    wantNotifyList = false;
    return ASendNotificationAddress(id, const_cast<unsigned char*>(list), length);
}

bool AsyncRequest::GetLogAddresses(_NavigIdGUID* id)
{
    LogRequest("Request: get log addresses");
    // Set before sending: the reply may arrive before the call returns.
    wantLogList = true;
    if (AGetLogAddress(id))
        return true;
    wantLogList = false;
    return false;
}

bool AsyncRequest::GetNotifyAddresses(_NavigIdGUID* id)
{
    LogRequest("Request: get notify addresses");
    wantNotifyList = true;
    if (AGetNotificationAddress(id))
        return true;
    wantNotifyList = false;
    return false;
}

// ---------------------------------------------------------------------------
// Console role: callbacks

void AsyncRequest::CallbackPultControllerTuneCallbackReport(int status, unsigned, unsigned, unsigned,
                                                            _TuneController* tune, unsigned long, void* userData)
{
    AsyncRequest* self = FromUserData(userData);
    if (!self || status != 0 || !tune)
        return;
    const _TuneController copy = *tune;
    self->PostForAttempt([self, copy] { emit self->DoGetControllerInfo(copy); });
}

void AsyncRequest::CallbackPultNameSpace(int status, unsigned char* nameBlock, _NS_CONFIG_NODE_UTF8* nodes, int count,
                                         unsigned long, void* userData)
{
    LogCallback(QString("Callback: Name space return: records %1, return code %2").arg(count).arg(status));
    AsyncRequest* self = FromUserData(userData);
    if (!self)
        return;
    const unsigned attempt = self->attempt_.load();
    if (status != 0 || !nodes || count <= 0) {
        self->Post([self, attempt] { self->RetryNamesLater(attempt); });
        return;
    }
    const bool named = nameBlock != nullptr;
    // The block need not hold a NUL: the name is read within its 226 bytes.
    const QString name =
        named ? self->configurationName.SetFromBlock(reinterpret_cast<const char*>(nameBlock), kConfigNameSize)
              : QString();
    self->PostForAttempt([self, named, name] {
        if (named)
            emit self->DoGetConfigurationName(name);
        // The first name list ends the attempt; later ones (after an update)
        // only refresh the name.
        if (self->inProgress.exchange(false))
            emit self->connected();
    });
}

void AsyncRequest::CallbackPultSetState(int, unsigned, unsigned, unsigned, bool, unsigned long, void*) {}

void AsyncRequest::CallbackPultDeviceStates(int status, _DEVICE_STATE* records, int count, unsigned long,
                                            void* userData)
{
    if (!FromUserData(userData))
        return;
    if (status != 0)
        LogCallback(QString("Callback: Device states return: %1").arg(status));
    if (!records || count <= 0)
        LogCallback("Callback: Device states return empty buffer");
}

void AsyncRequest::CallbackPultConfigurationList(int, _CONFIG_LIST_UTF8* records, int count, unsigned long,
                                                 void* userData)
{
    AsyncRequest* self = FromUserData(userData);
    if (!self)
        return;
    ConfigurationStorage sets;
    if (records && count > 0) {
        sets.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            ConfigurationInfo info;
            info.flag = records[i].flag;
            info.guid = records[i].guid;
            info.name = QString::fromStdString(ReadTextField(records[i].name));
            info.description = QString::fromStdString(ReadTextField(records[i].description));
            sets.push_back(std::move(info));
        }
    }
    self->PostForAttempt([self, sets] { emit self->DoConfigurationList(sets); });
}

void AsyncRequest::CallbackPultListen(int status, MS_FW_RETCODE code, unsigned unitType, unsigned unitNumber,
                                      unsigned, bool, bool, unsigned long, void*)
{
    LogCallback(QString("Callback: Listen device: %1:%2 return error/result %3/%4")
                    .arg(unitType)
                    .arg(unitNumber)
                    .arg(status)
                    .arg(code));
}

void AsyncRequest::CallbackPultFirmwareInfo(int status, MS_FW_RETCODE code, unsigned, unsigned, unsigned,
                                            unsigned count, char* data, unsigned long, void* userData)
{
    LogCallback(QString("Callback: Firmware info with size %1 return error/result %3/%4")
                    .arg(count)
                    .arg(status)
                    .arg(code));
    AsyncRequest* self = FromUserData(userData);
    if (!self)
        return;
    // Exactly the count bytes: the text carries no terminator.
    const ControllerInfo info = ParseFirmwareInfo(data, data ? count : 0);
    self->PostForAttempt([self, info] { emit self->DoGetFirmwareInfo(info); });
}

// ---------------------------------------------------------------------------
// Console role: requests

void AsyncRequest::SetOn(IDENTIFICATOR unit, IDENTIFICATOR base)
{
    commander.AddCommand(std::make_unique<AsyncCommandOnState>(unit, base, true));
}

void AsyncRequest::SetOff(IDENTIFICATOR unit, IDENTIFICATOR base)
{
    commander.AddCommand(std::make_unique<AsyncCommandOnState>(unit, base, false));
}

void AsyncRequest::SetControllerSettings(IDENTIFICATOR unit, IDENTIFICATOR base, const _TuneController& tune)
{
    static_assert(sizeof tune == kTuneControllerSize, "the tuning record the command carries");
    TuneControllerBytes bytes;
    std::memcpy(bytes.data(), &tune, bytes.size());
    commander.AddCommand(std::make_unique<AsyncCommandSetControllerSettings>(unit, base, bytes));
}

bool AsyncRequest::GetStates() { return PGetDevicesState(0); }

bool AsyncRequest::GetConfigurationList() { return PGetListConfigSet(0); }

bool AsyncRequest::GetFirmwareInfo(IDENTIFICATOR unit, IDENTIFICATOR base)
{
    return PGetFirmwareInfoController(base.GetValue(), unit.GetNumber(), unit.GetType(), 0);
}

bool AsyncRequest::SetSubConfiguration(IDENTIFICATOR unit, const QString& name)
{
    static_assert(sizeof(_ConfigNameMS_UTF8) == kSubConfigurationNameSize, "a configuration-name block");
    SubConfigurationNameBlock block;
    QString error;
    if (!codec.Encode(name, block, &error)) {
        LogRequest(error);
        return false;
    }
    _ConfigNameMS_UTF8 record;
    std::memcpy(record.name, block.data(), sizeof record.name);
    return PSendLoadSubWS(unit.GetNumber(), &record, 0);
}

void AsyncRequest::GetConfigurationName(QString& name) const { name = configurationName.Get(); }

bool AsyncRequest::SetListeningOn(IDENTIFICATOR unit, IDENTIFICATOR base)
{
    LogRequest(QString("Request to listen of %1:%2, at base %3:%4")
                   .arg(unit.GetType())
                   .arg(unit.GetNumber())
                   .arg(base.GetType())
                   .arg(base.GetNumber()));
    if (unit.IsController())
        return PSetListenOnController(base.GetValue(), unit.GetNumber(), unit.GetType(), 0);
    if (unit.IsWS())
        return PSetListenOnWS(unit.GetNumber(), 0);
    return false;
}

bool AsyncRequest::SetListeningOff(IDENTIFICATOR unit, IDENTIFICATOR base)
{
    LogRequest(QString("Request to stop listening of %1:%2, at base %3:%4")
                   .arg(unit.GetType())
                   .arg(unit.GetNumber())
                   .arg(base.GetType())
                   .arg(base.GetNumber()));
    if (unit.IsController())
        return PSetListenOffController(base.GetValue(), unit.GetNumber(), unit.GetType(), 0);
    if (unit.IsWS())
        return PSetListenOffWS(unit.GetNumber(), 0);
    return false;
}
