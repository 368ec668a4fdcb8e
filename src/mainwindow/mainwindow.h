#pragma once

#include <QMainWindow>
#include <QSet>
#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "adminsettings.h"
#include "asyncrequest.h"
#include "asrecords.h"
#include "connectionflow.h"
#include "guidtext.h"
#include "mirelserveritem.h"
#include "navigatornodecopy.h"

namespace Ui {
class MainWindow;
}

class AboutForm;
class ConnectForm;
class ConnectionProcessForm;
class ExerciseActionForm;
class IPListForm;
class LoginForm;
class MessageBoxForm;
class OneFieldForm;
class QDialog;
class QFileDialog;
class QItemSelectionModel;
class TableDelegate;
class TableModel;
class TreeDelegate;
class TreeModel;
class UserData;
class UserTableModel;
struct VerdictTexts;

// The program's only window: the configuration page (repository tree and
// working-set table), the users page, the connection and log-in life, zip
// import and export and the address lists. Everything runs on the GUI thread;
// replies arrive through the request bridge's queued signals.
//
// Ownership: the window owns every dialog (children), the models, the user
// store and the delegates. The request bridge is a child too, but is destroyed
// first by the destructor, so no reply can reach a model that is going away.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~MainWindow() override;

    // The navigator function handed to the bridge; context is the window.
    static void AdminNavigator(const NavigatorNodeCopy &root, void *context);

    // The Russian text for a server result (group 0 log-in, 1 repository, 2 users).
    QString GetErrorString(int retCode, int errorCode, int group) const;

    void LoadSettings();
    bool GetNextConnectionPoint(unsigned long &index, std::string &ip, QString &name);
    void EnableControls(bool enable);
    void HideAllForms();
    void EnableUserControls(bool enable);
    void SetUserDataEnable(bool enable);
    bool SendUserListToServer();
    static void SetWidgetProperty(QWidget *widget, const char *name, unsigned value);

    // How long a repository command waits for its reply before the window is
    // enabled again with a message, and how long a sent log-in waits for its
    // result before the connection is given up (tests shorten them).
    static constexpr int kReplyWaitMs = 30000;
    void SetReplyWait(int ms);

public slots:
    // Connection life.
    void ConnectToMIRELServer();
    void OnConnect();
    void OnLogInResult(bool ok, int errorCode, QString userName, quint32 rights);
    void OnLogout();
    void OnDisconnect();
    void OnStopConnect();
    void OnConnectionSettings();

    // Shell.
    void OnWatchTimerTick();
    void OnAbout();
    void OnServerErrorCode(int retCode, int errorCode, int source);
    void OnPanelSwitch();

    // Configuration page.
    void OnTreeSelectionChanged();
    void OnTableSelectionChanged();
    void OnTreeClick(const QModelIndex &index);
    void OnTableClick(const QModelIndex &index);
    void OnRepositoryTreeRightClick(const QPoint &pos);
    void OnWorkConfigTableRightClick(const QPoint &pos);
    void OnAddProject();
    void OnAddSet();
    void OnDeleteRepItem();
    void OnCopyRepToWork();
    void OnRepSetCurrentCfg();
    void OnCopyRepToRepStart();
    void OnCopyRepToRepExecute();
    void OnDeleteWorkConfig();
    void OnSetCurrentCfg();
    void OnCopyWorkToRep();
    void OnCopyAllWorkToRep();
    void OnCopyWorkToWork();

    // Zip files and address lists.
    void OnImportConfig();
    void OnExportConfig();
    void OnRSettings();
    void OnWSSettings();
    void OnNotifyList(QString text);
    void OnLogList(QString text);

    // Users page.
    void OnGetAdminUserList(quint32 lastUserId, quint32 count, DataArr records);
    void OnSetEditUserButtonsEnable(bool mayEdit);
    void OnUserTableRowChanged(const QModelIndex &current, const QModelIndex &previous);
    void OnAddUser();
    void OnEditUser();
    void OnDelUser();
    void OnBlockUser();
    void OnUnblockUser();
    void OnSaveUser();
    void OnCancelUser();
    void OnPasswordChange(const QString &text);
    void OnPasswordConfirmChange(const QString &text);
    void OnEngeneerButtonsToggled(bool checked);

protected:
    // The user's close of the window ends the program, in every state.
    void closeEvent(QCloseEvent *event) override;

private:
    enum class RetryTarget { Connect, Settings };
    // How a modal dialog ended: by the user's answer, or without one (closed
    // by the window, or not run because it was already running).
    enum class DialogEnd { Accepted, Rejected, NotByUser };

    // Navigator walk.
    void nsAdminNavigator(const NavigatorNodeCopy &root);
    void AdminScanConfigSets(const NavigatorNodeCopy &project, MirelServerItem *projectItem, unsigned &count);
    void AdminScanConfigs(const NavigatorNodeCopy &set, MirelServerItem *setItem, unsigned &count);

    // Connection life.
    void Login();
    void LoginAgainIfConnected();
    void ScheduleRetry(RetryTarget target);
    void OnRetryTimer();
    void OnAttemptTimeout();
    void ForgetSession();
    void AttachLiveModels(bool live);
    // The models follow what the views highlight: connected again whenever a
    // view gets a model (and with it a new selection model).
    void FollowViewSelections();
    void OnReplyWaitExpired();
    void OnLoginWaitExpired();

    // Runs a dialog modally, unless it is running already (then the request
    // joins the running one and gives NotByUser).
    DialogEnd RunModal(QDialog *dialog);

    // Message box helpers: a refusal (one close button, error icon) and a
    // question (yes/no, warning icon; true for yes).
    DialogEnd ShowBox(const QString &title, const QString &text, int style, bool warning);
    void Refuse(const QString &title, const QString &text);
    bool Confirm(const QString &title, const QString &text);
    // A model's verdict on a command: true for 0; any other code is refused with
    // its text from the table and gives false.
    bool Allowed(int code, const QString &title, const VerdictTexts &texts);
    // A request that did not leave the client: the wait ends and the user is told.
    void ReportNotSent();
    bool CheckSent(bool sent);
    // The steps a command shares once its check passed: the details of the
    // selections it acts on (tree, table: either may be null), the question to
    // the user (ask; true to go on), and whether what was selected is still
    // selected when the user answered. True when the command may be sent.
    bool Prepare(MSIDetails *tree, MSIDetails *table, const std::function<bool()> &ask);
    // The controls go off until the reply, the request goes out (send gives
    // whether it left) and the wait for the reply starts.
    void SendAndWait(const std::function<bool()> &send);
    void EndReplyWait();
    // The action dialog's texts as the requests take them.
    std::string ActionName() const;
    std::string ActionDesc() const;
    // Controls back on after a request, unless nobody is logged in or an account
    // is being edited.
    void RestoreControls();

    // Runs the repository action dialog; true when accepted.
    bool RunAction(int action, const QString &name, const QString &desc);
    // Commands act on what the views highlight: the models' selected items
    // are taken from the views' selection models when a command starts and
    // again after each of its dialogs.
    void ReadViewSelections();
    bool TreeSelectionStill(const MSIDetails &before);
    bool TableSelectionStill(const MSIDetails &before);
    // Runs a one-field dialog; true when accepted while the item is still the
    // selected one of its view.
    bool AskOneField(OneFieldForm *form, const QString &title, const QString &text, const QString &label,
                     const MSIDetails &item);
    void RenameItem(const MSIDetails &item, const QString &name, const QString &desc, const QString &title);
    void DescribeItem(const MSIDetails &item, const QString &name, const QString &desc);

    // Runs the zip file dialog, for a file to save or an existing one to open,
    // starting in directory (when given) with file proposed. False when
    // cancelled; otherwise chosen is the name picked and path the same with the
    // zip extension added where the chosen filter asks for it.
    bool AskZipFile(bool save, const QString &directory, const QString &file, QString &chosen, QString &path);
    void RequestAddressLists(const _NavigIdGUID &id, bool workingSet);
    void OnNotifyLogList();

    void EndUserEdit();
    bool CurrentUserRowValid() const;
    int CurrentUserRow() const;
    void SelectUserRow(int row);

    void Log(const char *area, const QString &text) const;

    Ui::MainWindow *ui;

    QPointer<AboutForm> m_about;
    MessageBoxForm *m_messageBox = nullptr;
    LoginForm *m_loginForm = nullptr;
    ConnectForm *m_connectForm = nullptr;
    OneFieldForm *m_renameForm = nullptr;
    OneFieldForm *m_describeForm = nullptr;
    IPListForm *m_ipListForm = nullptr;
    ExerciseActionForm *m_actionForm = nullptr;
    ConnectionProcessForm *m_progressForm = nullptr;

    std::vector<_ACS_USER_DATA_UTF8> m_userRecords;
    QFileDialog *m_fileDialog = nullptr;  // no parent; deleted by the destructor

    QTimer *m_clock = nullptr;
    QString m_shownTime;
    int m_clockInterval = 200;

    TreeModel *m_treeModel = nullptr;
    TreeModel *m_emptyTreeModel = nullptr;
    TableModel *m_tableModel = nullptr;
    TableModel *m_emptyTableModel = nullptr;
    UserTableModel *m_userTableModel = nullptr;
    TableDelegate *m_workSetDelegate = nullptr;
    TableDelegate *m_usersDelegate = nullptr;
    TreeDelegate *m_treeDelegate = nullptr;
    UserData *m_userData = nullptr;
    QItemSelectionModel *m_userSelection = nullptr;

    uint32_t m_rights = 0;
    unsigned m_timeoutSeconds = AdminSettings::kDefaultTimeoutSeconds;
    AsyncRequest *m_request = nullptr;

    ServerRotation m_rotation;
    unsigned long m_serverIndex = 0;

    ConnectionFlow m_flow;
    QTimer m_retryTimer;
    RetryTarget m_retryTarget = RetryTarget::Connect;
    QTimer m_attemptTimer;
    QTimer m_replyTimer;
    QTimer m_loginTimer;
    QSet<QDialog *> m_runningDialogs;
    // Dialogs that HideAllForms closed while they ran.
    QSet<QDialog *> m_closedByWindow;
    // Counts the connections, so that a dialog that returns can tell whether
    // the connection it was opened for is still the one.
    unsigned m_connectionSerial = 0;
    // Counts the log-ins' ends (log-out, lost connection), so that what one
    // user asked for is not shown to or sent for the next.
    unsigned m_sessionSerial = 0;

    // The window was closed: the program is ending, no dialog opens any more.
    bool m_closing = false;
    // The message box shows what a lost connection does not undo.
    bool m_boxOutlivesConnection = false;
    bool m_walkLogger = false;  // the application log is on during a navigator walk
    bool m_addressTargetWorkSet = false;
    _NavigIdGUID m_addressTarget{};
    unsigned m_addressSession = 0;  // the session the address lists were asked in
    bool m_addingUser = false;
    bool m_passwordLengthValid = false;
    bool m_mayEditUsers = false;
    bool m_editingUser = false;
    bool m_statesListArrived = false;
    bool m_soundListArrived = false;
    QString m_statesList;
    QString m_soundList;
};

