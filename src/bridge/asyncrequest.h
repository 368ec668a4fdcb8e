// The request bridge: the only road between the main window and the protocol
// clients of the network library.
//
// Requests: the window calls the methods below on the GUI thread; each turns
// into one call of a client's C-style functions (the console role's changes:
// a command of the command thread) and returns whether the message was
// handed to the transport.
//
// Replies: the client calls the static callbacks on its receive thread. They
// copy what must outlive the call into values and hand them to the GUI
// thread through queued calls; from there the window signals reach the
// window through queued connections too, so the window, its models and its
// dialogs are only touched on the GUI thread, and never from inside one of
// the bridge's own slots.
//
// Attempts: every accepted Connect starts a new attempt. Each event and reply
// carries the attempt it came with; once an attempt has ended (its loss
// reported, or a newer one started) what still arrives for it is dropped, so
// a late reply never refills a view and a stale "connected" never starts a
// log-in.
//
// Window: the constructor links the window signals to the window's slots of
// the same meaning (checked when the window's type is compiled):
//   OnServerErrorCode(int,int,int)        OnSetEditUserButtonsEnable(bool)
//   OnConnect()  OnDisconnect()           OnLogInResult(bool,int,QString,quint32)
//   OnLogList(QString)  OnNotifyList(QString)
//   OnGetAdminUserList(quint32,quint32,DataArr)  OnLogout()
//
// Lifetime: the bridge creates the admin, editor and console clients in its
// constructor and starts the console's command thread; its destructor stops
// and joins that thread, then closes the console, admin and editor clients,
// each close joining the client's receive thread: no callback runs after
// that, and signals still queued for the bridge are dropped with it. Its
// owner destroys it before the models and dialogs its signals reach.
//
// Roles: each connection role (admin 1, editor 2, console 3) is a row of the
// bridge's role table; any other role is refused as unknown. The editor role
// registers nothing with the editor client, so it reports no connection
// events: its attempt ends with Disconnect. In the console role the attempt
// ends, and connected() is emitted, when the first name space arrives.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <cstdint>
#include <string>
#include <vector>

#include <QMetaType>
#include <QObject>
#include <QString>

#include "asrecords.h"
#include "commander.h"
#include "configurationname.h"
#include "controllerinfo.h"
#include "identificator.h"
#include "messagegroups.h"
#include "mirelserveritem.h"
#include "navigatornodecopy.h"
#include "psclient.h"
#include "pultconsolelink.h"
#include "subconfigurationcodec.h"

class QTimer;

enum ARConnectRole : int {
    AR_ROLE_ADMIN = 1,
    AR_ROLE_EDITOR = 2,
    AR_ROLE_CONSOLE = 3,
};

// A value copy of the user records of one user-list reply.
using DataArr = std::vector<_ACS_USER_DATA_UTF8>;
Q_DECLARE_METATYPE(DataArr)

// One configuration set of the console's list, copied out of its record.
struct ConfigurationInfo {
    int flag = 0;   // the record's leading byte
    _GUID guid{};
    QString name;
    QString description;
};
// The sets of one list reply, in record order.
using ConfigurationStorage = std::vector<ConfigurationInfo>;
Q_DECLARE_METATYPE(ConfigurationStorage)
Q_DECLARE_METATYPE(_TuneController)

class AsyncRequest : public QObject {
    Q_OBJECT
public:
    // window: the main window (parent and navigator context); its type must
    // have the slots listed above.
    template <typename Window>
    AsyncRequest(Window* window, AdminNavigatorHandler navigator);
    ~AsyncRequest() override;

    // --- connection and log-in
    // Starts one connection attempt to the dotted IPv4 address; false when no
    // attempt could be handed to a client (one in progress, unknown role,
    // client refused). The end of an accepted attempt is reported once: as
    // connected() and later disconnected(), or as disconnected() alone.
    bool Connect(const std::string& ip, unsigned timeoutMs, int role);
    void Disconnect();
    void Reconnect();
    bool GetConnectState() const { return connected_.load(); }
    // The password is never logged.
    bool LogIn(const std::string& user, const std::string& password, unsigned timeout);

    // --- repository and working set
    bool AddRepositoryFolder(const std::string& name, const std::string& description);
    bool AddRepositorySet(uint32_t projectId, const std::string& name, const std::string& description);
    bool CopyConfigRepToWork(uint32_t projectId, uint32_t setId, const _GUID& guid, const std::string& name,
                             const std::string& description);
    bool CopySetRepToWork(uint32_t projectId, uint32_t setId, const _GUID& guid, const std::string& name,
                          const std::string& description);
    bool CopyConfigFromWorkToRep(uint32_t projectId, uint32_t setId, const _GUID& guid, const std::string& name,
                                 const std::string& description);
    bool CopySetFromWorkToRep(uint32_t projectId, uint32_t setId, const _GUID& guid, const std::string& name,
                              const std::string& description);
    bool CopyFromWorkToWork(const _GUID& guid, const std::string& name, const std::string& description);
    // Only for a source of kind 3, 2 and 1 respectively.
    bool CopyConfigRepToRep(const MSIDetails& target, const MSIDetails& source, const std::string& name,
                            const std::string& description);
    bool CopySetRepToRep(const MSIDetails& target, const MSIDetails& source, const std::string& name,
                         const std::string& description);
    bool CopyProjectRepToRep(const MSIDetails& source, const std::string& name, const std::string& description);
    // The window's record is sent as it is; kinds 1, 2, 3 only.
    bool SetObjectDescription(_NavigIdGUIDPropertyUTF8* record, MSIType kind);
    bool SetCurrentRepConfig(uint32_t projectId, uint32_t setId, const _GUID& guid, const std::string& name,
                             const std::string& description);
    bool SetCurrentConfiguration(const _GUID& guid);
    bool DeleteWorkConfig(const _GUID& guid);
    bool DeleteRepositoryItem(const _NavigIdGUID& id, MSIType kind);
    bool RenameObject(_NavigIdGUIDRenameUTF8* record, MSIType kind);

    // --- user accounts
    bool SendUserList(_ACS_USER_DATA_UTF8* records, uint32_t count, uint32_t lastUserId);
    bool GetUserList();
    bool OpenUserToView();

    // --- zip import and export; path: the UTF-8 bytes of a local file path
    bool ImportConfig(uint32_t projectId, uint32_t setId, const std::string& name, const std::string& description,
                      const unsigned char* path, uint32_t pathLength);
    bool ImportConfigSet(uint32_t projectId, const std::string& name, const std::string& description,
                         const unsigned char* path, uint32_t pathLength);
    bool ExportConfig(uint32_t projectId, uint32_t setId, const _GUID& guid, const unsigned char* path,
                      uint32_t pathLength);
    bool ExportConfigSet(uint32_t projectId, uint32_t setId, const _GUID& guid, const unsigned char* path,
                         uint32_t pathLength);

    // Why the request just refused did not leave the client (GUI thread,
    // right after a request returned false): an import from its path's
    // length and the client's text of it, an export from its path's length,
    // any other request from whether a connection is there.
    SendRefusal ImportRefusal(uint32_t pathLength) const;
    SendRefusal ExportRefusal(uint32_t pathLength) const;
    SendRefusal RequestRefusal() const;

    // Restarts the server's inactivity log-out timer.
    bool ResetTimeOut();

    // --- console role. The changes (state, tuning, current configuration)
    // are queued on the command thread, which runs them in the server's edit
    // mode; the other requests go out at once and return whether they were
    // sent. Unit kinds a request does not serve send nothing.
    void SetOn(IDENTIFICATOR unit, IDENTIFICATOR base);
    void SetOff(IDENTIFICATOR unit, IDENTIFICATOR base);
    void SetControllerSettings(IDENTIFICATOR unit, IDENTIFICATOR base, const _TuneController& tune);
    bool GetStates();
    bool GetConfigurationList();
    bool GetFirmwareInfo(IDENTIFICATOR unit, IDENTIFICATOR base);
    // False, sending nothing, when the name cannot be encoded (no
    // Windows-1251 codec); the reason is logged.
    bool SetSubConfiguration(IDENTIFICATOR unit, const QString& name);
    // The name of the configuration the console server last reported.
    void GetConfigurationName(QString& name) const;
    bool SetListeningOn(IDENTIFICATOR unit, IDENTIFICATOR base);
    bool SetListeningOff(IDENTIFICATOR unit, IDENTIFICATOR base);

    // --- address lists of a configuration set. A Get makes every later reply
    // of that list be announced (getLogList / getNotifyList) until the next
    // Set of it.
    bool SetLogAddresses(_NavigIdGUID* id, const unsigned char* list, uint32_t length);
    bool SetNotifyAddresses(_NavigIdGUID* id, const unsigned char* list, uint32_t length);
    bool GetLogAddresses(_NavigIdGUID* id);
    bool GetNotifyAddresses(_NavigIdGUID* id);

    // --- admin callbacks (receive thread; user data is the bridge)
    static bool CallbackAdminConnect(int code, const char* text, int textLength, void* userData);
    static bool CallbackAdminLogin(int status, unsigned result, _ACS_USER_PERMISSION_UTF8* permission,
                                   _ServerStateAS* serverState, void* userData);
    static bool CallbackAdminNavigator(int status, void* header, void* root, void* userData);
    static void CallbackAdminPTCMode(_PTC_MODE_STATE* state, unsigned long requestId, void* userData);
    static bool CallbackAdminSetLog(_NavigIdGUID* id, unsigned length, unsigned char* list, void* userData);
    static bool CallbackAdminSetNotify(_NavigIdGUID* id, unsigned length, unsigned char* list, void* userData);
    static bool CallbackAdminOpenAccesMng(unsigned status, _CurAccessRequest* request, bool edit, void* userData);
    static bool CallbackAdminGetUserList(int status, unsigned lastUserId, unsigned count,
                                         _ACS_USER_DATA_UTF8* records, void* userData);
    static bool CallbackAdminSaveUserList(_CurAccessRequest* request, _ACS_USER_DATA_UTF8* records, void* userData);
    static bool CallbackAdminLogOut(int code, void* userData);
    static bool CallbackAdminExportCfg(_NavigIdGUIDEX* id, long fileSize, std::string filePath,
                                       unsigned long parameter, void* userData);
    static bool CallbackAdminExportCfgSet(_NavigIdGUIDEX* id, long fileSize, std::string filePath,
                                          unsigned long parameter, void* userData);

    // --- console callbacks (console receive thread; user data is the bridge)
    static void CallbackPultControllerTuneCallbackReport(int status, unsigned unitType, unsigned unitNumber,
                                                         unsigned base, _TuneController* tune,
                                                         unsigned long requestId, void* userData);
    static bool CallbackPultConnect(int code, const char* text, int textLength, void* userData);
    static void CallbackPultNameSpace(int status, unsigned char* nameBlock, _NS_CONFIG_NODE_UTF8* nodes, int count,
                                      unsigned long requestId, void* userData);
    static void CallbackPultSetState(int status, unsigned unitType, unsigned unitNumber, unsigned base, bool on,
                                     unsigned long requestId, void* userData);
    static void CallbackPultDeviceStates(int status, _DEVICE_STATE* records, int count, unsigned long requestId,
                                         void* userData);
    static void CallbackPultConfigurationList(int status, _CONFIG_LIST_UTF8* records, int count,
                                              unsigned long requestId, void* userData);
    static void CallbackPultListen(int status, MS_FW_RETCODE code, unsigned unitType, unsigned unitNumber,
                                   unsigned base, bool listening, bool on, unsigned long requestId, void* userData);
    // count: the text's bytes at data, already held to what arrived.
    static void CallbackPultFirmwareInfo(int status, MS_FW_RETCODE code, unsigned a, unsigned b, unsigned c,
                                         unsigned count, char* data, unsigned long requestId, void* userData);

public slots:
    // Asks the console server for edit mode; a request that could not be
    // sent is tried again after 1000 ms while the console role is connected.
    void InternalOnRequestMainState();

signals:
    // Console signals (queued; nothing in the window receives them). Each
    // carries a copy that the receiver owns.
    void DoGetControllerInfo(_TuneController tune);
    void DoGetConfigurationName(QString name);
    void DoConfigurationList(ConfigurationStorage sets);
    void DoGetFirmwareInfo(ControllerInfo info);

    // Window signals (queued).
    // result code, server error code, message group (0 log-in, 1 repository,
    // 2 user list).
    void serverErrorCode(int result, int serverError, int group);
    void setEditUserButtonsEnable(bool mayEdit);
    void connected();
    void disconnected();
    void logInResult(bool ok, int result, QString userName, quint32 rights);
    void getLogList(QString list);
    void getNotifyList(QString list);
    void DoGetUserData(quint32 lastUserId, quint32 size, DataArr records);
    void logout();

    // Internal signals (queued to the bridge's own slots); attempt: the
    // attempt the event belongs to.
    void internalDisconnected(unsigned attempt);
    void internalConnected(unsigned attempt);
    void internalGetNames(unsigned attempt);
    void internalSessionEnded(unsigned attempt);
    void internalPosted();

private slots:
    void InternalOnDisconnect(unsigned attempt);
    void InternalOnConnected(unsigned attempt);
    void InternalOnGetNames(unsigned attempt);
    void InternalOnNavigator(unsigned attempt, NavigatorTree tree, int status, int requestResult);
    void InternalOnSessionEnded(unsigned attempt);
    void RunPosted();

private:
    struct Construct {};
    AsyncRequest(QObject* parent, AdminNavigatorHandler navigator, Construct);
    template <typename Window>
    void LinkWindow(Window* window);
    void RegisterCallbacks();

    static AsyncRequest* FromUserData(void* userData);
    // True while attempt is the current one and its end was not reported.
    bool IsCurrent(unsigned attempt) const { return !attemptEnded_ && attempt == attempt_.load(); }
    // Runs emitSignal on the GUI thread unless the attempt current now (on
    // the receive thread) has ended by then.
    template <typename F>
    void PostForAttempt(F emitSignal);
    // Runs work on the GUI thread. The work is handed over through posted_
    // under postedMutex_, and only a signal without arguments crosses Qt's
    // event queue, so the hand-over is visible to thread checkers.
    void Post(std::function<void()> work);
    // Hands a navigator reply (the copy of its tree, or none) to
    // InternalOnNavigator on the GUI thread.
    void PostNavigator(NavigatorTree tree, int status, int requestResult);
    // Reports the end of the current attempt or connection, once.
    void ReportDisconnected();
    // Marks the current attempt's end as seen by a callback; true when it
    // already was (later events of that attempt are not acted on).
    bool EndSeen();
    // The connection events of the admin and console clients: who names the
    // client in the log line, and whether event 0 ends the attempt.
    static bool OnConnectEvent(const char* who, bool connectEndsAttempt, int code, const char* text, int textLength,
                               void* userData);
    // Starts the one retry of the name request, unless one is pending.
    void RetryNamesLater(unsigned attempt);
    bool CopyAddressList(bool wanted, unsigned length, const unsigned char* list, QString& text) const;
    void ExportReply(const _NavigIdGUIDEX* id, const std::string& filePath);

    int role = 0;
    QObject* mainWindow;
    std::atomic<bool> inProgress{false};
    std::atomic<bool> connected_{false};
    AdminNavigatorHandler navigator;
    std::atomic<bool> wantNotifyList{false};
    std::atomic<bool> wantLogList{false};
    // Set when the destructor starts: callbacks that still run then emit
    // nothing.
    std::atomic<bool> closing_{false};
    // The current attempt: counted up by each accepted Connect (GUI thread),
    // read by the callbacks.
    std::atomic<unsigned> attempt_{0};
    // An accepted attempt whose end has not been reported yet (GUI thread).
    bool attemptOpen_ = false;
    // The current attempt has ended: what still arrives for it is dropped
    // (GUI thread).
    bool attemptEnded_ = false;
    // A callback has reported the end of the current attempt.
    std::atomic<bool> endSeen_{false};
    // Work posted by the receive thread, run in order by RunPosted.
    std::mutex postedMutex_;
    std::deque<std::function<void()>> posted_;
    // The one pending retry of the name request and the attempt it is for
    // (GUI thread).
    QTimer* namesRetry_;
    unsigned namesRetryAttempt_ = 0;
    QTimer* mainStateRetry_;

    // The console role's sub-configuration names go out in Windows-1251.
    SubConfigurationCodec codec;
    // The name of the current configuration, written by the name-space
    // callback, read by GetConfigurationName.
    ConfigurationName configurationName;
    // The command thread's road to the console client, and the thread; the
    // destructor stops the thread before the client is closed.
    PultConsoleLink consoleLink_;
    Commander commander{&consoleLink_};
};

template <typename Window>
AsyncRequest::AsyncRequest(Window* window, AdminNavigatorHandler navigator)
    : AsyncRequest(window, navigator, Construct{})
{
    if (window)
        LinkWindow(window);
    RegisterCallbacks();
    commander.start(QThread::InheritPriority);
}

template <typename Window>
void AsyncRequest::LinkWindow(Window* w)
{
    // Queued also when emitted on the GUI thread, so the window's dialogs
    // never run inside the bridge's own slots. The calls are posted to the
    // bridge: those still pending when it is destroyed go with it.
    const Qt::ConnectionType q = Qt::QueuedConnection;
    connect(this, &AsyncRequest::serverErrorCode, this,
            [w](int result, int serverError, int group) { w->OnServerErrorCode(result, serverError, group); }, q);
    connect(this, &AsyncRequest::setEditUserButtonsEnable, this,
            [w](bool mayEdit) { w->OnSetEditUserButtonsEnable(mayEdit); }, q);
    connect(this, &AsyncRequest::connected, this, [w] { w->OnConnect(); }, q);
    connect(this, &AsyncRequest::disconnected, this, [w] { w->OnDisconnect(); }, q);
    connect(this, &AsyncRequest::logInResult, this,
            [w](bool ok, int result, QString userName, quint32 rights) {
                w->OnLogInResult(ok, result, userName, rights);
            },
            q);
    connect(this, &AsyncRequest::getLogList, this, [w](QString list) { w->OnLogList(list); }, q);
    connect(this, &AsyncRequest::getNotifyList, this, [w](QString list) { w->OnNotifyList(list); }, q);
    connect(this, &AsyncRequest::DoGetUserData, this,
            [w](quint32 lastUserId, quint32 size, DataArr records) { w->OnGetAdminUserList(lastUserId, size, records); },
            q);
    connect(this, &AsyncRequest::logout, this, [w] { w->OnLogout(); }, q);
}

template <typename F>
void AsyncRequest::PostForAttempt(F emitSignal)
{
    const unsigned attempt = attempt_.load();
    Post([this, attempt, emitSignal] {
        if (IsCurrent(attempt))
            emitSignal();
    });
}
