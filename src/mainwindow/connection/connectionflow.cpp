#include "connectionflow.h"
#include "ui_mainwindow.h"

#include <QApplication>

#include <algorithm>

#include "ConnectForm.h"
#include "ConnectionProcessForm.h"
#include "LoginForm.h"
#include "dialogrunner.h"
#include "errormessages.h"
#include "mainwindow.h"
#include "windowhelpers.h"

namespace {

constexpr int kRetryDelayMs = 1000;
constexpr unsigned kConnectTimeoutMs = 15000;

} // namespace

ConnectionFlow::ConnectionFlow(const PageContext &context)
    : WindowPage(context)
{
    const Qt::WindowFlags frameless = Qt::FramelessWindowHint;
    m_loginForm = new LoginForm(&m_window, frameless);
    m_connectForm = new ConnectForm(&m_window, frameless);
    m_progressForm = new ConnectionProcessForm(&m_window, frameless);
    m_progressForm->SetTitle(U("Устанавливается соединение с сервером"));
    for (QDialog *d : std::initializer_list<QDialog *>{m_loginForm, m_connectForm, m_progressForm})
        d->hide();

    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &ConnectionFlow::OnRetryTimer);
    m_attemptTimer.setSingleShot(true);
    m_attemptTimer.setInterval(int(kConnectTimeoutMs));
    connect(&m_attemptTimer, &QTimer::timeout, this, &ConnectionFlow::OnAttemptTimeout);
    m_loginTimer.setSingleShot(true);
    m_loginTimer.setInterval(MainWindow::kReplyWaitMs);
    connect(&m_loginTimer, &QTimer::timeout, this, &ConnectionFlow::OnLoginWaitExpired);

    connect(m_ui->ConnectionSettings, &QPushButton::clicked, this, &ConnectionFlow::OpenSettings);
    connect(m_progressForm, &ConnectionProcessForm::stopconnect, this, &ConnectionFlow::OnStop,
            Qt::DirectConnection);
    LoadSettings();
}

ConnectionFlow::~ConnectionFlow()
{
    Close();
}

void ConnectionFlow::Close()
{
    m_closing = true;
    m_retryTimer.stop();
    m_attemptTimer.stop();
    m_loginTimer.stop();
}

void ConnectionFlow::HideProgress()
{
    m_progressForm->hide();
}

void ConnectionFlow::SetLoginWait(int ms)
{
    m_loginTimer.setInterval(ms);
}

void ConnectionFlow::LoadSettings()
{
    const AdminSettings::ServerPair pair = AdminSettings::ReadServerPair();
    m_rotation.SetPoints(pair);
    m_timeoutSeconds = pair.timeoutSeconds;
}

void ConnectionFlow::ScheduleRetry(RetryTarget target)
{
    // One pending retry at most: a second request while one waits changes
    // nothing, so duplicate disconnect reports cannot stack up attempts.
    if (m_retryTimer.isActive())
        return;
    m_retryTarget = target;
    m_retryTimer.start(kRetryDelayMs);
}

void ConnectionFlow::OnRetryTimer()
{
    if (m_retryTarget == RetryTarget::Settings)
        OpenSettings();
    else
        Connect();
}

void ConnectionFlow::Connect()
{
    if (m_closing)
        return;
    const ConnectionRules::AttemptStep step = m_rules.BeginAttempt();
    if (step == ConnectionRules::AttemptStep::Disconnect) {
        m_request->Disconnect();
        return;
    }
    if (step == ConnectionRules::AttemptStep::HideProgress) {
        m_progressForm->hide();
        return;
    }
    if (m_rules.AttemptPending())
        return;  // the running attempt reports first
    AppLog("server", QStringLiteral("trying to connect"));

    std::string ip;
    QString name;
    if (!m_rotation.Next(ip, name)) {
        ScheduleRetry(RetryTarget::Settings);
        return;
    }
    m_progressForm->show();
    if (!IsDottedIPv4(ip)) {
        // Never handed to the library, whose address conversion would turn it
        // into some other address; counts as a failed attempt.
        AppLog("server", QStringLiteral("not an IPv4 address: '%1'").arg(QString::fromStdString(ip)));
        ScheduleRetry(RetryTarget::Connect);
        return;
    }
    if (m_request->Connect(ip, kConnectTimeoutMs, AR_ROLE_ADMIN)) {
        m_rules.AttemptStarted();
        m_attemptTimer.start();
    } else {
        ScheduleRetry(RetryTarget::Connect);
    }
}

void ConnectionFlow::OnAttemptTimeout()
{
    // The server accepted TCP but never reported the session: end the attempt,
    // which reports disconnected and moves on to the next server.
    if (!m_rules.AttemptPending() || m_rules.IsConnected())
        return;
    AppLog("server", QStringLiteral("connection attempt timed out"));
    m_request->Disconnect();
}

void ConnectionFlow::OnLoginWaitExpired()
{
    // A server that takes the log-in and never answers it is of no use: the
    // connection is dropped, which moves on to the next server.
    if (!m_rules.IsConnected() || m_rules.IsLoggedIn())
        return;
    AppLog("server", QStringLiteral("no log-in result within %1 ms").arg(m_loginTimer.interval()));
    m_request->Disconnect();
}

void ConnectionFlow::OnConnected()
{
    m_attemptTimer.stop();
    m_progressForm->hide();
    m_window.EnableControls(false);
    AppLog("server", QStringLiteral("Connection established"));
    m_rules.Connected();
    ++m_connectionSerial;
    Login();
}

void ConnectionFlow::LoginAgainIfConnected()
{
    if (m_rules.IsConnected())
        Login();
}

void ConnectionFlow::LoginAgainUnlessAsking()
{
    if (QApplication::activeWindow() != m_loginForm)
        LoginAgainIfConnected();
}

void ConnectionFlow::Login()
{
    m_loginForm->SetPassword(QString());
    const bool visible = m_loginForm->isVisible();
    AppLog("login_gui", QStringLiteral("Admin Login() %1").arg(visible ? "visible" : "notVisible"));
    // A log-in already being asked for (its exec() may still be on the stack
    // after the window hid it) is the one this request joins.
    if (visible || m_dialogs.IsRunning(m_loginForm))
        return;
    const unsigned serial = m_connectionSerial;
    const DialogEnd end = m_dialogs.Run(m_loginForm);
    // Only the user's "Выход" ends the program.
    if (end == DialogEnd::Rejected) {
        QApplication::quit();
        return;
    }
    // The dialog may come back after the connection it was opened for is gone
    // (closed by the window): then there is nothing to log in to.
    if (end != DialogEnd::Accepted || !m_rules.MaySendLogin() || serial != m_connectionSerial) {
        m_loginForm->SetPassword(QString());
        return;
    }
    const bool sent = m_request->LogIn(Utf8(m_loginForm->GetUsername()), Utf8(m_loginForm->GetPassword()),
                                       m_timeoutSeconds);
    m_loginForm->SetPassword(QString());
    if (sent)
        m_loginTimer.start();
    else
        AppLog("login_gui", QStringLiteral("log-in request not sent"));
}

bool ConnectionFlow::OnLogInResult(bool ok, int errorCode)
{
    AppLog("server", QStringLiteral("Log in result %1").arg(ok ? 1 : 0));
    m_loginTimer.stop();
    if (ok) {
        m_rules.LoggedIn();
        return true;
    }
    if (m_dialogs.ShowBox(U("Ошибка аутентификации"), ServerErrorText(errorCode, 0, ErrorGroupLogin), 1, false) ==
        DialogEnd::Rejected)
        LoginAgainIfConnected();
    return false;
}

void ConnectionFlow::LoggedOut()
{
    m_rules.LoggedOut();
}

ConnectionRules::AfterLoss ConnectionFlow::Lose()
{
    AppLog("server", QStringLiteral("Connection lost"));
    m_attemptTimer.stop();
    m_loginTimer.stop();
    return m_rules.Lost();
}

void ConnectionFlow::ContinueAfterLoss(ConnectionRules::AfterLoss next)
{
    if (next == ConnectionRules::AfterLoss::RetryLater) {
        ScheduleRetry(RetryTarget::Connect);
    } else {
        m_retryTimer.stop();
        m_progressForm->hide();
        OpenSettings();
    }
}

void ConnectionFlow::CloseDialogs()
{
    m_dialogs.CloseByProgram(m_connectForm);
    m_dialogs.CloseByProgram(m_loginForm, true);
}

void ConnectionFlow::OnStop()
{
    if (m_closing)
        return;
    const bool endAttempt = m_rules.Stop();
    // A pending attempt would otherwise run for its whole time-out.
    if (endAttempt) {
        m_attemptTimer.stop();
        m_request->Disconnect();
    } else if (!m_rules.IsConnected() && m_retryTimer.isActive()) {
        // Between two attempts: stop now rather than at the next failure.
        m_retryTimer.stop();
        m_progressForm->hide();
        OpenSettings();
    }
}

void ConnectionFlow::OpenSettings()
{
    m_request->ResetTimeOut();
    if (m_connectForm->isVisible() || m_dialogs.IsRunning(m_connectForm))
        return;
    const bool connectedWhenOpened = m_rules.IsConnected();
    m_connectForm->SetMode(connectedWhenOpened ? 1 : 0);
    const DialogEnd end = m_dialogs.Run(m_connectForm);
    if (end == DialogEnd::Accepted) {
        AdminSettings::ServerPair pair;
        pair.name1 = m_connectForm->GetServerName1();
        pair.ip1 = m_connectForm->GetServerIP1();
        pair.name2 = m_connectForm->GetServerName2();
        pair.ip2 = m_connectForm->GetServerIP2();
        pair.timeoutSeconds = unsigned(std::max(0, m_connectForm->GetTimeout()));
        AdminSettings::WriteServerPair(pair);
        LoadSettings();
        m_rules.SettingsAccepted();
        m_retryTimer.stop();
        ScheduleRetry(RetryTarget::Connect);
        return;
    }
    if (ConnectionRules::SettingsRejectQuits(connectedWhenOpened, end == DialogEnd::NotByUser))
        QApplication::quit();
}
