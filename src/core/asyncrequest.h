// The request bridge: the only road between the main window and the protocol
// clients of the network library.
//
// Requests: the window calls the methods below on the GUI thread; each turns
// into one call of the admin client's C-style functions and returns whether
// the message was handed to the transport.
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
// Lifetime: the bridge creates the admin client in its constructor and closes
// it first thing in its destructor, which stops and joins the client's receive
// thread: no callback runs after that, and signals still queued for the bridge
// are dropped with it. Its owner destroys it before the models and dialogs its
// signals reach.
//
// Roles: each connection role is a row of the bridge's role table; only the
// admin role (1) has one in this build, any other role is refused as unknown.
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
#include "messagegroups.h"
#include "mirelserveritem.h"
#include "navigatornodecopy.h"

enum ARConnectRole : int {
    AR_ROLE_ADMIN = 1,
    AR_ROLE_EDITOR = 2,
    AR_ROLE_CONSOLE = 3,
};

// A value copy of the user records of one user-list reply.
using DataArr = std::vector<_ACS_USER_DATA_UTF8>;
Q_DECLARE_METATYPE(DataArr)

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

    // Restarts the server's inactivity log-out timer.
    bool ResetTimeOut();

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

signals:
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
    void internalNavigator(unsigned attempt, NavigatorTree tree, int status, int requestResult);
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
    // Reports the end of the current attempt or connection, once.
    void ReportDisconnected();
    // Marks the current attempt's end as seen by a callback; true when it
    // already was (later events of that attempt are not acted on).
    bool EndSeen();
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
};

template <typename Window>
AsyncRequest::AsyncRequest(Window* window, AdminNavigatorHandler navigator)
    : AsyncRequest(window, navigator, Construct{})
{
    if (window)
        LinkWindow(window);
    RegisterCallbacks();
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
