/*
 * Builds the window's shell and passes events between the request bridge, the pages and the
 * connection flow. A command switches the controls off, sends its request and starts the reply
 * timer; a result, a time-out or a failed send brings the controls back through RestoreControls.
 * Log-out and connection loss both clear the session, and a loss then hands the next step to the
 * flow. Message boxes run their own event loop, so a loss can arrive while a method here still
 * waits for its box to close; m_lastingFailure and m_waitingLoss cover that case.
 */
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>

#include <utility>

#include "AboutForm.h"
#include "MessageBoxForm.h"
#include "addresslists.h"
#include "configurationpage.h"
#include "connectionflow.h"
#include "dialogrunner.h"
#include "errormessages.h"
#include "navigatorwalk.h"
#include "userspage.h"
#include "windowhelpers.h"
#include "zipcommands.h"

namespace {

constexpr uint32_t kRightEditUsers = 0x10;
const char kBuildCaption[] = "Tarvik-Админ_20210122.5";
const char kUsersPageTip[] = "<html><head/><body><p>Ведение пользователей</p></body></html>";
const char kConfigPageTip[] = "<html><head/><body><p>Управление конфигурациями</p></body></html>";

} // namespace

MainWindow::MainWindow(QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags), ui(new Ui::MainWindow)
{
    ui->setupUi(this);

    m_clock = new QTimer(this);
    connect(m_clock, &QTimer::timeout, this, &MainWindow::OnWatchTimerTick);
    m_clock->start(m_clockInterval);

    // Single shot, so one unanswered request gives one message. Starting it again while it runs
    // begins the wait anew.
    m_replyTimer.setSingleShot(true);
    m_replyTimer.setInterval(kReplyWaitMs);
    connect(&m_replyTimer, &QTimer::timeout, this, &MainWindow::OnReplyWaitExpired);

    connect(ui->About, &QPushButton::clicked, this, &MainWindow::OnAbout);
    connect(ui->Logout, &QPushButton::clicked, this, &MainWindow::OnLogout);
    connect(ui->PanelSwitch, &QPushButton::clicked, this, &MainWindow::OnPanelSwitch);

    m_messageBox = new MessageBoxForm(this, Qt::FramelessWindowHint);
    m_messageBox->hide();
    m_dialogs = std::make_unique<DialogRunner>(m_messageBox);
    m_request = new AsyncRequest(this, &MainWindow::AdminNavigator);
    m_messageBox->SetRequester(m_request);

    // The context refers to the bridge and the dialog runner, so both must exist before it. The
    // zip and address-list commands also take the configuration page, which is therefore built
    // ahead of them.
    const PageContext context{*this, ui, m_request, *m_dialogs};
    m_connection = std::make_unique<ConnectionFlow>(context);
    m_config = std::make_unique<ConfigurationPage>(context);
    m_zip = std::make_unique<ZipCommands>(context, *m_config);
    m_addresses = std::make_unique<AddressLists>(context, *m_config);
    m_users = std::make_unique<UsersPage>(context);

    // Needs the connection's pages built: EnableControls asks m_users whether editing is allowed.
    EnableControls(false);
    ui->stackedWidget->setCurrentIndex(0);
}

MainWindow::~MainWindow()
{
    // The bridge goes first: it closes the clients, after which no callback and
    // no queued signal can reach the pages below.
    m_replyTimer.stop();
    delete m_request;
    m_request = nullptr;

    // The pages go in the reverse order of their construction, so the zip and address-list
    // commands are gone before the configuration page they were given.
    m_users.reset();
    m_addresses.reset();
    m_zip.reset();
    m_config.reset();
    m_connection.reset();
    // Comes after the pages, which were given this pointer. It frees only the generated struct;
    // the widgets are destroyed with the window as its children.
    delete ui;
}

// ---------------------------------------------------------------------------
// Shell

void MainWindow::OnWatchTimerTick()
{
    const QString now = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    if (now != m_shownTime) {
        m_shownTime = now;
        ui->TimeLabel->setText(now);
    }
}

void MainWindow::OnAbout()
{
    m_request->ResetTimeOut();
    m_about = new AboutForm(this, Qt::FramelessWindowHint);
    // Each call makes a new form that is deleted on closing. m_about is a QPointer and turns null
    // then, so HideAllForms can pass it on at any time.
    m_about->setAttribute(Qt::WA_DeleteOnClose);
    m_about->setWindowTitle(QStringLiteral(" "));
    m_about->SetName(U(kBuildCaption));
    m_dialogs->Run(m_about);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Quitting closes every window, the progress box too, whose close means
    // "stop connecting" and would ask for the connection settings in the
    // middle of the quit: from here on no attempt starts and no dialog runs.
    m_dialogs->EndAll();
    m_connection->Close();
    m_replyTimer.stop();
    HideAllForms();
    m_connection->HideProgress();
    event->accept();
    QApplication::quit();
}

void MainWindow::EnableControls(bool enable)
{
    ui->ConnectionSettings->setEnabled(enable);
    ui->Logout->setEnabled(enable);
    ui->PanelSwitch->setEnabled(enable);
    ui->About->setEnabled(enable);
    // Page 1 is the users page, where import and export stay off even when the other controls come
    // on.
    const bool zip = enable && ui->stackedWidget->currentIndex() != 1;
    ui->SaveButton->setEnabled(zip);
    ui->LoadButton->setEnabled(zip);
    for (QPushButton *b : {ui->RMove, ui->RSetCurrent, ui->RSettings, ui->RAddFolder, ui->RAddSet, ui->RCopy,
                           ui->RPaste, ui->RDelete, ui->WSMove, ui->WSSetCurrent, ui->WSSettings, ui->WSCopy,
                           ui->WSDelete, ui->WSMoveAll})
        b->setEnabled(enable);
    // Being logged in is not enough for the account buttons; the users page must also hold the
    // edit right.
    m_users->EnableButtons(enable && m_users->MayEdit());
    ui->UsersTable->setEnabled(enable);
    // These two views stay on whatever enable says, so they can still be scrolled and selected in
    // while a reply is awaited.
    ui->RepositoryTree->setEnabled(true);
    ui->WorkConfigTable->setEnabled(true);
}

void MainWindow::RestoreControls()
{
    // EnableControls would overwrite the buttons' state in the middle of an edit.
    if (m_users->IsEditing())
        return;
    EnableControls(IsLoggedIn());
}

bool MainWindow::IsLoggedIn() const
{
    return m_connection->IsLoggedIn();
}

bool MainWindow::CheckSent(bool sent)
{
    if (!sent)
        ReportNotSent(U("Ошибка"), RefusalText(m_request->RequestRefusal()), false);
    return sent;
}

void MainWindow::ReportNotSent(const QString &title, const QString &text, bool lasting)
{
    // Done before the box, because Refuse returns only once the box is closed.
    RestoreControls();
    if (lasting)
        ShowLastingFailure(title, text);
    else
        m_dialogs->Refuse(title, text);
}

void MainWindow::ShowLastingFailure(const QString &title, const QString &text)
{
    // While Refuse waits, OnDisconnect may run. The flag makes HideAllForms leave this box open
    // and OnDisconnect store its next step instead of taking it.
    m_lastingFailure = true;
    m_dialogs->Refuse(title, text);
    m_lastingFailure = false;
    // The exchange empties m_waitingLoss before the flow goes on, so a stored step is taken once.
    // For example, a loss that stored RetryLater while the box was up is continued here after the
    // box closes.
    if (const auto next = std::exchange(m_waitingLoss, std::nullopt))
        m_connection->ContinueAfterLoss(*next);
}

void MainWindow::SendAndWait(const std::function<bool()> &send)
{
    // Must precede the send: if the request fails, CheckSent restores the controls, and switching
    // them off afterwards would leave them off with no timer running.
    EnableControls(false);
    if (CheckSent(send()))
        m_replyTimer.start();
}

void MainWindow::EndReplyWait()
{
    m_replyTimer.stop();
}

void MainWindow::SetReplyWait(int ms)
{
    m_replyTimer.setInterval(ms);
    m_connection->SetLoginWait(ms);
}

void MainWindow::OnReplyWaitExpired()
{
    AppLog("server", QStringLiteral("no reply within %1 ms").arg(m_replyTimer.interval()));
    // Only the wait ends here. The request is not withdrawn, so a late result is still handled by
    // OnServerErrorCode.
    RestoreControls();
    m_dialogs->Refuse(U("Ошибка"), U("Сервер не ответил на запрос."));
}

// Also handles success: with both codes 0 no box appears, but the wait ends, the views are
// refreshed and the controls return.
void MainWindow::OnServerErrorCode(int retCode, int errorCode, int source)
{
    EndReplyWait();
    AppLog("server", QStringLiteral("Server return code: %1, error code: %2").arg(retCode).arg(errorCode));
    // The two bridge results are tested before the general case because they come with error code
    // 0, for which the tables have no row; ServerErrorText would call them unknown errors.
    if (retCode == BridgeResultExportNotWritten && errorCode == 0 && source == ErrorGroupRepository) {
        // The file the user asked for is missing whatever became of the
        // connection: the loss that cut the export does not close this box.
        ShowLastingFailure(U("Ошибка"), U("Сервер выполнил экспорт, но файл не был записан."));
    } else if (retCode == BridgeResultSaveUnconfirmed && errorCode == 0 && source == ErrorGroupUsers)
        m_dialogs->Refuse(U("Ошибка"), U("Список пользователей не сохранён."));
    else if (retCode != 0 || errorCode != 0)
        m_dialogs->Refuse(U("Ошибка"), ServerErrorText(retCode, errorCode, source));
    m_config->UpdateViews();
    // The connection may have been lost while a box was open; RestoreControls checks the log-in
    // now, so the controls then stay off.
    RestoreControls();
}

void MainWindow::OnPanelSwitch()
{
    m_request->ResetTimeOut();
    // Wraps round to the first page: with two pages, (1 + 1) % 2 gives 0.
    const int next = (ui->stackedWidget->currentIndex() + 1) % ui->stackedWidget->count();
    ui->stackedWidget->setCurrentIndex(next);
    ui->PanelSwitch->setChecked(next == 1);
    bool sent;
    if (next == 1) {
        // The tip names the page the next click leads to, not the one shown.
        ui->PanelSwitch->setToolTip(U(kConfigPageTip));
        ui->SaveButton->setEnabled(false);
        ui->LoadButton->setEnabled(false);
        sent = AskForUsersPage();
    } else {
        ui->PanelSwitch->setToolTip(U(kUsersPageTip));
        ui->SaveButton->setEnabled(true);
        ui->LoadButton->setEnabled(true);
        sent = m_request->OpenUserToView();
    }
    CheckSent(sent);
}

bool MainWindow::AskForUsersPage()
{
    // Tests one bit, so other rights do not matter: 0x30 asks for the editable list, 0x0F only for
    // viewing.
    return (m_rights & kRightEditUsers) ? m_request->GetUserList() : m_request->OpenUserToView();
}

void MainWindow::HideAllForms()
{
    m_dialogs->CloseByProgram(m_about);
    if (!m_lastingFailure)
        m_dialogs->CloseByProgram(m_messageBox);
    m_config->CloseDialogs();
    m_addresses->CloseDialogs();
    m_zip->CloseDialogs();
    m_connection->CloseDialogs();
}

// ---------------------------------------------------------------------------
// Connection life

void MainWindow::ConnectToMIRELServer()
{
    m_connection->Connect();
}

void MainWindow::OnConnect()
{
    m_connection->OnConnected();
}

void MainWindow::OnLogInResult(bool ok, int errorCode, QString userName, quint32 rights)
{
    if (!m_connection->OnLogInResult(ok, errorCode))
        return;
    ui->CurrentUserLabel->setText(userName);
    m_config->AttachLiveModels(true);
    // Must be set before AskForUsersPage, which picks its request by these rights; the 0 left by
    // ForgetSession would always ask to view.
    m_rights = rights;
    EnableControls(true);
    // A lost connection leaves the users page shown but emptied: it asks for
    // its list again, as switching to it does.
    if (ui->stackedWidget->currentIndex() == 1)
        CheckSent(AskForUsersPage());
}

// Changes no controls itself; both callers switch them off right afterwards.
void MainWindow::ForgetSession()
{
    m_rights = 0;
    m_connection->LoggedOut();
    // Address lists asked for by the previous user are not shown to the next.
    m_addresses->Forget();
    m_users->Forget();
    ui->CurrentUserLabel->clear();
}

void MainWindow::OnLogout()
{
    EndReplyWait();
    m_config->AttachLiveModels(false);
    // Page, tip and check mark are set directly, since OnPanelSwitch would also send a request for
    // the user who is leaving.
    ui->stackedWidget->setCurrentIndex(0);
    ui->PanelSwitch->setToolTip(U(kUsersPageTip));
    ui->PanelSwitch->setChecked(false);
    ForgetSession();
    EnableControls(false);
    // Comes last, so that the new log-in finds nothing left of the old session.
    m_connection->LoginAgainUnlessAsking();
}

void MainWindow::OnDisconnect()
{
    // The answer is taken first but acted on only when the window is empty. After a stop it is
    // OpenSettings, and HideAllForms would close the settings dialog if that were opened any
    // earlier.
    const ConnectionRules::AfterLoss next = m_connection->Lose();
    EndReplyWait();
    m_config->ClearModels();
    ForgetSession();
    EnableControls(false);
    HideAllForms();
    if (m_lastingFailure) {
        // One dialog speaks at a time: the failure first, then the next
        // connection with its log-in.
        m_waitingLoss = next;
        return;
    }
    m_connection->ContinueAfterLoss(next);
}

// ---------------------------------------------------------------------------
// Pages

void MainWindow::AdminNavigator(const NavigatorNodeCopy &root, void *context)
{
    if (!context)
        return;
    // The void pointer carries no type, so the context must be exactly the MainWindow pointer.
    MainWindow *window = static_cast<MainWindow *>(context);
    NavigatorWalk(window->m_config->Tree(), window->m_config->Table()).Run(root);
}

void MainWindow::OnNotifyList(QString text)
{
    // The names differ on the two sides: the notify list is the states list here, and the log list
    // below is the sound list.
    m_addresses->OnStatesList(text);
}

void MainWindow::OnLogList(QString text)
{
    m_addresses->OnSoundList(text);
}

void MainWindow::OnGetAdminUserList(quint32 lastUserId, quint32 count, DataArr records)
{
    m_users->ShowList(lastUserId, count, records);
}

void MainWindow::OnSetEditUserButtonsEnable(bool mayEdit)
{
    m_users->SetMayEdit(mayEdit);
}

// Import and export go to the zip commands, the other commands to the configuration page.
void MainWindow::OnAddSet() { m_config->OnAddSet(); }
void MainWindow::OnDeleteRepItem() { m_config->OnDeleteRepItem(); }
void MainWindow::OnCopyRepToWork() { m_config->OnCopyRepToWork(); }
void MainWindow::OnCopyRepToRepExecute() { m_config->OnCopyRepToRepExecute(); }
void MainWindow::OnDeleteWorkConfig() { m_config->OnDeleteWorkConfig(); }
void MainWindow::OnSetCurrentCfg() { m_config->OnSetCurrentCfg(); }
void MainWindow::OnCopyWorkToRep() { m_config->OnCopyWorkToRep(); }
void MainWindow::OnCopyWorkToWork() { m_config->OnCopyWorkToWork(); }
void MainWindow::OnImportConfig() { m_zip->OnImport(); }
void MainWindow::OnExportConfig() { m_zip->OnExport(); }
