#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

#include "asyncrequest.h"
#include "connectionrules.h"
#include "navigatornodecopy.h"

namespace Ui {
class MainWindow;
}

class AboutForm;
class AddressLists;
class ConfigurationPage;
class ConnectionFlow;
class DialogRunner;
class MessageBoxForm;
class UsersPage;
class ZipCommands;

// The program's only window: the shell around its pages. The shell holds the
// title bar's buttons, the clock, the page switch, the wait for a command's
// reply and the server's error messages; the pages and commands are classes of
// their own (the connection flow, the configuration page with its zip and
// address-list commands, the users page), and the navigator walk fills the
// configuration page's models. Everything runs on the GUI thread; replies
// arrive through the request bridge's queued signals.
//
// Ownership: the window owns the bridge, the pages, the dialog runner and the
// widgets; every dialog is its child. The destructor destroys the bridge first,
// so no reply can reach a page that is going away, then the pages, then the
// widgets.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~MainWindow() override;

    // The navigator function handed to the bridge; context is the window.
    static void AdminNavigator(const NavigatorNodeCopy &root, void *context);

    // How long a repository command waits for its reply before the window is
    // enabled again with a message, and how long a sent log-in waits for its
    // result before the connection is given up (tests shorten them).
    static constexpr int kReplyWaitMs = 30000;
    void SetReplyWait(int ms);

    // What the pages ask of the shell.
    void EnableControls(bool enable);
    // Controls back on after a request, unless nobody is logged in or an account
    // is being edited.
    void RestoreControls();
    // A request that did not leave the client ends the wait and is reported
    // with the reason the client gives; gives sent.
    bool CheckSent(bool sent);
    // A request that did not leave the client, with its title and text. A
    // failure the connection ended with (lasting) is read on its own: the
    // loss does not close it, and what the loss leads to (a new connection,
    // the log-in) waits until the user has closed it.
    void ReportNotSent(const QString &title, const QString &text, bool lasting);
    // The controls go off until the reply, the request goes out (send gives
    // whether it left) and the wait for the reply starts.
    void SendAndWait(const std::function<bool()> &send);
    bool IsLoggedIn() const;

public slots:
    void ConnectToMIRELServer();

    // The bridge's replies and events.
    void OnConnect();
    void OnLogInResult(bool ok, int errorCode, QString userName, quint32 rights);
    void OnLogout();
    void OnDisconnect();
    void OnServerErrorCode(int retCode, int errorCode, int source);
    void OnNotifyList(QString text);
    void OnLogList(QString text);
    void OnGetAdminUserList(quint32 lastUserId, quint32 count, DataArr records);
    void OnSetEditUserButtonsEnable(bool mayEdit);

    // The configuration page's commands.
    void OnAddSet();
    void OnDeleteRepItem();
    void OnCopyRepToWork();
    void OnCopyRepToRepExecute();
    void OnDeleteWorkConfig();
    void OnSetCurrentCfg();
    void OnCopyWorkToRep();
    void OnCopyWorkToWork();
    void OnImportConfig();
    void OnExportConfig();

protected:
    // The user's close of the window ends the program, in every state.
    void closeEvent(QCloseEvent *event) override;

private:
    void OnWatchTimerTick();
    void OnAbout();
    void OnPanelSwitch();
    // The users page's list: to edit with the right to, else to view.
    bool AskForUsersPage();
    void OnReplyWaitExpired();
    void EndReplyWait();
    // Nothing of the previous user may survive: rights, the edit right of the
    // user list and the accounts with their passwords.
    void ForgetSession();
    // Closes every dialog; the code waiting for one does not take the closing
    // for the user's answer.
    void HideAllForms();
    // Shows a failure as ReportNotSent's lasting one.
    void ShowLastingFailure(const QString &title, const QString &text);

    Ui::MainWindow *ui;

    QPointer<AboutForm> m_about;
    MessageBoxForm *m_messageBox = nullptr;
    std::unique_ptr<DialogRunner> m_dialogs;
    AsyncRequest *m_request = nullptr;
    std::unique_ptr<ConnectionFlow> m_connection;
    std::unique_ptr<ConfigurationPage> m_config;
    std::unique_ptr<ZipCommands> m_zip;
    std::unique_ptr<AddressLists> m_addresses;
    std::unique_ptr<UsersPage> m_users;

    QTimer *m_clock = nullptr;
    QString m_shownTime;
    int m_clockInterval = 200;
    QTimer m_replyTimer;

    uint32_t m_rights = 0;
    // The message box shows what a lost connection does not undo; the loss
    // that came meanwhile goes on when it is closed.
    bool m_lastingFailure = false;
    std::optional<ConnectionRules::AfterLoss> m_waitingLoss;
};
