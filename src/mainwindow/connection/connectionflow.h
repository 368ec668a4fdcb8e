#pragma once

#include <QString>
#include <QTimer>

#include <string>

#include "adminsettings.h"
#include "asyncrequest.h"
#include "windowpage.h"
#include "connectionrules.h"

class ConnectForm;
class ConnectionProcessForm;
class LoginForm;

// The window's connection life: the attempts on the server pair in turn with
// their progress dialog and time-outs, the retry after a failure, the settings
// dialog, and the log-in asked for on each new connection with its wait for
// the result. The decisions themselves are the rules' (ConnectionRules); this
// class runs them with the dialogs, the timers and the bridge. GUI thread only.
//
// Ownership: the log-in, settings and progress dialogs are children of the
// window; the window owns the flow, the bridge and the dialog runner, and
// destroys the flow after the bridge.
class ConnectionFlow : public WindowPage {
    Q_OBJECT

public:
    explicit ConnectionFlow(const PageContext &context);
    ~ConnectionFlow() override;

    // How long a sent log-in waits for its result before the connection is
    // given up.
    void SetLoginWait(int ms);

    // Starts an attempt on the next server (or hides the progress, or drops a
    // connection the user stopped).
    void Connect();
    // The bridge reported the session: ask for the log-in.
    void OnConnected();
    // The log-in result; true when the user is logged in now. A refusal is
    // shown, and its box closed by the user asks again.
    bool OnLogInResult(bool ok, int errorCode);
    // The connection or attempt ended: the flow's own part of the loss. The
    // window empties itself, then calls ContinueAfterLoss with the answer.
    ConnectionRules::AfterLoss Lose();
    void ContinueAfterLoss(ConnectionRules::AfterLoss next);
    void LoggedOut();
    // After a log-out: a new log-in is asked for on the same connection,
    // unless one is being asked already.
    void LoginAgainUnlessAsking();
    // Closes the settings and log-in dialogs (the log-in one last).
    void CloseDialogs();
    // The program is ending: no attempt starts any more and the timers stop.
    void Close();
    void HideProgress();

    bool IsConnected() const { return m_rules.IsConnected(); }
    bool IsLoggedIn() const { return m_rules.IsLoggedIn(); }

private:
    enum class RetryTarget { Connect, Settings };

    void LoadSettings();
    void Login();
    void LoginAgainIfConnected();
    void ScheduleRetry(RetryTarget target);
    void OnRetryTimer();
    void OnAttemptTimeout();
    void OnLoginWaitExpired();
    void OnStop();
    void OpenSettings();


    LoginForm *m_loginForm = nullptr;
    ConnectForm *m_connectForm = nullptr;
    ConnectionProcessForm *m_progressForm = nullptr;

    ConnectionRules m_rules;
    ServerRotation m_rotation;
    unsigned m_timeoutSeconds = AdminSettings::kDefaultTimeoutSeconds;
    QTimer m_retryTimer;
    RetryTarget m_retryTarget = RetryTarget::Connect;
    QTimer m_attemptTimer;
    QTimer m_loginTimer;
    // Counts the connections, so that a dialog that returns can tell whether
    // the connection it was opened for is still the one.
    unsigned m_connectionSerial = 0;
    // The window was closed: the program is ending.
    bool m_closing = false;
};
