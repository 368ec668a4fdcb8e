#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QStyle>

#include <cstring>

#include "AboutForm.h"
#include "ConnectForm.h"
#include "ConnectionProcessForm.h"
#include "ExerciseActionForm.h"
#include "FileLogger.h"
#include "IPListForm.h"
#include "LoginForm.h"
#include "MessageBoxForm.h"
#include "OneFieldForm.h"
#include "TableDelegate.h"
#include "TreeDelegate.h"
#include "asyncrequest.h"
#include "errormessages.h"
#include "tablemodel.h"
#include "treemodel.h"
#include "userdata.h"
#include "userrules.h"
#include "usertablemodel.h"

namespace {

#ifdef _WIN32
const char kAppLogger[] = "Admin";
#else
const char kAppLogger[] = "Pult";
#endif
constexpr int kRetryDelayMs = 1000;
constexpr unsigned kConnectTimeoutMs = 15000;
constexpr uint32_t kRightEditUsers = 0x10;

// Column widths of the views, in pixels.
constexpr int kNameColumnWidth = 275;       // repository tree and working set: the name column
constexpr int kNameColumnMaxWidth = 350;
constexpr int kUserColumnWidth = 152;       // users table: the name column
constexpr int kHeaderHeight = 20;
constexpr int kRowHeight = 20;
const char kBuildCaption[] = "Tarvik-Админ_20210122.5";

QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

std::string Utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

bool SameIdentity(const MSIDetails &a, const MSIDetails &b)
{
    return a.kind == b.kind && a.projectId == b.projectId && a.setId == b.setId && a.configId == b.configId &&
           std::memcmp(&a.guid, &b.guid, sizeof(_GUID)) == 0;
}

_NavigIdGUID IdOf(const MSIDetails &d)
{
    _NavigIdGUID id{};
    id.projectId = d.projectId;
    id.setId = d.setId;
    id.guid = d.guid;
    return id;
}

uint32_t ObjectTypeOf(MSIType kind)
{
    switch (kind) {
    case MSI_PROJECT:
        return NavigatorNodeCopy::kProject;
    case MSI_SET:
        return NavigatorNodeCopy::kSet;
    case MSI_CONFIG:
        return NavigatorNodeCopy::kConfig;
    default:
        return 0;
    }
}

// A zip file's path as the requests take it: its UTF-8 bytes.
const unsigned char *PathBytes(const QByteArray &utf8)
{
    return reinterpret_cast<const unsigned char *>(utf8.constData());
}

// The unknown-code refusal texts end with the code and a full stop.
QString WithCode(const char *prefix, int code)
{
    return U(prefix) + QString::number(code) + QLatin1Char('.');
}

// The account panel shows no account: the next user must not see the role
// buttons (or texts) of an account that the previous user had selected.
void ClearAccountPanel(Ui::MainWindow *ui)
{
    for (QLineEdit *field : {ui->UserNameEdit, ui->UserDescriptionEdit, ui->AuthLoginEdit, ui->AuthPasswordEdit})
        field->clear();
    for (QPushButton *role : {ui->AdminButton, ui->SEngineerButton, ui->EngineerButton, ui->WatcherButton})
        role->setChecked(false);
}

} // namespace

// What the user is told when a model refuses a command: a text per refusing
// code, with its own title where the command's does not fit; any code the table
// does not list is reported with the unknown-code prefix and the code.
struct VerdictTexts {
    struct Row {
        int code;
        const char *text;
        const char *title = nullptr;
    };
    Row rows[4];
    const char *unknownPrefix;
};

MainWindow::MainWindow(QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags), ui(new Ui::MainWindow)
{
    ui->setupUi(this);

    m_clock = new QTimer(this);
    connect(m_clock, &QTimer::timeout, this, &MainWindow::OnWatchTimerTick);
    m_clock->start(m_clockInterval);

    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &MainWindow::OnRetryTimer);
    m_attemptTimer.setSingleShot(true);
    m_attemptTimer.setInterval(int(kConnectTimeoutMs));
    connect(&m_attemptTimer, &QTimer::timeout, this, &MainWindow::OnAttemptTimeout);
    m_replyTimer.setSingleShot(true);
    m_replyTimer.setInterval(kReplyWaitMs);
    connect(&m_replyTimer, &QTimer::timeout, this, &MainWindow::OnReplyWaitExpired);
    m_loginTimer.setSingleShot(true);
    m_loginTimer.setInterval(kReplyWaitMs);
    connect(&m_loginTimer, &QTimer::timeout, this, &MainWindow::OnLoginWaitExpired);

    connect(ui->ConnectionSettings, &QPushButton::clicked, this, &MainWindow::OnConnectionSettings);
    connect(ui->About, &QPushButton::clicked, this, &MainWindow::OnAbout);
    connect(ui->Logout, &QPushButton::clicked, this, &MainWindow::OnLogout);
    connect(ui->PanelSwitch, &QPushButton::clicked, this, &MainWindow::OnPanelSwitch);
    connect(ui->LoadButton, &QPushButton::clicked, this, &MainWindow::OnImportConfig);
    connect(ui->SaveButton, &QPushButton::clicked, this, &MainWindow::OnExportConfig);
    connect(ui->RCopy, &QPushButton::clicked, this, &MainWindow::OnCopyRepToRepStart);
    connect(ui->RPaste, &QPushButton::clicked, this, &MainWindow::OnCopyRepToRepExecute);
    connect(ui->RepositoryTree, &QWidget::customContextMenuRequested, this,
            &MainWindow::OnRepositoryTreeRightClick);
    connect(ui->WorkConfigTable, &QWidget::customContextMenuRequested, this,
            &MainWindow::OnWorkConfigTableRightClick);
    connect(ui->RepositoryTree, &QAbstractItemView::clicked, this, &MainWindow::OnTreeClick);
    connect(ui->WorkConfigTable, &QAbstractItemView::clicked, this, &MainWindow::OnTableClick);
    connect(ui->WSDelete, &QPushButton::clicked, this, &MainWindow::OnDeleteWorkConfig);
    connect(ui->RDelete, &QPushButton::clicked, this, &MainWindow::OnDeleteRepItem);
    connect(ui->RAddFolder, &QPushButton::clicked, this, &MainWindow::OnAddProject);
    connect(ui->RAddSet, &QPushButton::clicked, this, &MainWindow::OnAddSet);
    connect(ui->RMove, &QPushButton::clicked, this, &MainWindow::OnCopyRepToWork);
    connect(ui->RSetCurrent, &QPushButton::clicked, this, &MainWindow::OnRepSetCurrentCfg);
    connect(ui->WSSetCurrent, &QPushButton::clicked, this, &MainWindow::OnSetCurrentCfg);
    connect(ui->WSMove, &QPushButton::clicked, this, &MainWindow::OnCopyWorkToRep);
    connect(ui->WSMoveAll, &QPushButton::clicked, this, &MainWindow::OnCopyAllWorkToRep);
    connect(ui->WSCopy, &QPushButton::clicked, this, &MainWindow::OnCopyWorkToWork);
    connect(ui->WSSettings, &QPushButton::clicked, this, &MainWindow::OnWSSettings);
    connect(ui->RSettings, &QPushButton::clicked, this, &MainWindow::OnRSettings);
    connect(ui->AddUser, &QPushButton::clicked, this, &MainWindow::OnAddUser);
    connect(ui->DeleteUser, &QPushButton::clicked, this, &MainWindow::OnDelUser);
    connect(ui->EditUser, &QPushButton::clicked, this, &MainWindow::OnEditUser);
    connect(ui->SaveUser, &QPushButton::clicked, this, &MainWindow::OnSaveUser);
    connect(ui->CancelUser, &QPushButton::clicked, this, &MainWindow::OnCancelUser);
    connect(ui->UnblockUser, &QPushButton::clicked, this, &MainWindow::OnUnblockUser);
    connect(ui->BlockUser, &QPushButton::clicked, this, &MainWindow::OnBlockUser);
    connect(ui->SEngineerButton, &QPushButton::toggled, this, &MainWindow::OnEngeneerButtonsToggled);
    connect(ui->EngineerButton, &QPushButton::toggled, this, &MainWindow::OnEngeneerButtonsToggled);
    ui->RepositoryTree->setContextMenuPolicy(Qt::CustomContextMenu);
    ui->WorkConfigTable->setContextMenuPolicy(Qt::CustomContextMenu);

    const Qt::WindowFlags frameless = Qt::FramelessWindowHint;
    m_messageBox = new MessageBoxForm(this, frameless);
    m_loginForm = new LoginForm(this, frameless);
    m_connectForm = new ConnectForm(this, frameless);
    m_progressForm = new ConnectionProcessForm(this, frameless);
    m_progressForm->SetTitle(U("Устанавливается соединение с сервером"));
    m_renameForm = new OneFieldForm(this, frameless);
    m_renameForm->SetNameCheck(true);   // a new name obeys the same rules as a created one
    m_describeForm = new OneFieldForm(this, frameless);
    m_ipListForm = new IPListForm(this, frameless);
    m_ipListForm->SetTitle(U("Список серверов для отсылки звука и состояний"));
    m_actionForm = new ExerciseActionForm(EA_AddProject, this, frameless);
    m_actionForm->setWindowTitle(QStringLiteral(" "));
    for (QDialog *d : std::initializer_list<QDialog *>{m_messageBox, m_loginForm, m_connectForm, m_progressForm,
                                                        m_renameForm, m_describeForm, m_ipListForm, m_actionForm})
        d->hide();

    m_treeModel = new TreeModel();
    m_emptyTreeModel = new TreeModel();
    m_tableModel = new TableModel();
    m_emptyTableModel = new TableModel();
    m_workSetDelegate = new TableDelegate(TableType(0), ui->WorkConfigTable);
    m_treeDelegate = new TreeDelegate(nullptr);
    ui->RepositoryTree->setModel(m_treeModel);
    ui->WorkConfigTable->setModel(m_tableModel);
    FollowViewSelections();

    QHeaderView *treeHeader = ui->RepositoryTree->header();
    treeHeader->resizeSection(0, kNameColumnWidth);
    treeHeader->setMinimumHeight(kHeaderHeight);
    treeHeader->setVisible(true);
    treeHeader->setMaximumSectionSize(kNameColumnMaxWidth);
    treeHeader->setSectionResizeMode(1, QHeaderView::Stretch);
    treeHeader->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QHeaderView *tableHeader = ui->WorkConfigTable->horizontalHeader();
    tableHeader->resizeSection(0, kNameColumnWidth);
    tableHeader->setMinimumHeight(kHeaderHeight);
    tableHeader->setVisible(true);
    tableHeader->setMaximumSectionSize(kNameColumnMaxWidth);
    tableHeader->setSectionResizeMode(1, QHeaderView::Stretch);
    tableHeader->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui->WorkConfigTable->verticalHeader()->setDefaultSectionSize(kRowHeight);
    ui->WorkConfigTable->setItemDelegate(m_workSetDelegate);
    ui->RepositoryTree->setItemDelegate(m_treeDelegate);

    ui->AuthPasswordEdit->setEchoMode(QLineEdit::Password);
    ui->AuthConfirmPasswordEdit->setEchoMode(QLineEdit::Password);

    m_userData = new UserData();
    m_userTableModel = new UserTableModel();
    m_userTableModel->SetData(m_userData);
    m_usersDelegate = new TableDelegate(TableType(1), ui->UsersTable);
    ui->UsersTable->setModel(m_userTableModel);
    m_userSelection = ui->UsersTable->selectionModel();
    QHeaderView *usersHeader = ui->UsersTable->horizontalHeader();
    usersHeader->resizeSection(0, kUserColumnWidth);
    usersHeader->setMinimumHeight(kHeaderHeight);
    usersHeader->setSectionResizeMode(1, QHeaderView::Stretch);
    usersHeader->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui->UsersTable->verticalHeader()->setDefaultSectionSize(kRowHeight);
    ui->UsersTable->setItemDelegate(m_usersDelegate);

    SetWidgetProperty(ui->AuthPasswordCorrect, "correct", 2);
    SetWidgetProperty(ui->AuthPasswordConfirm, "confirm", 2);
    connect(ui->AuthPasswordEdit, &QLineEdit::textChanged, this, &MainWindow::OnPasswordChange);
    connect(ui->AuthConfirmPasswordEdit, &QLineEdit::textChanged, this, &MainWindow::OnPasswordConfirmChange);
    ui->AuthConfirmPasswordEdit->setEnabled(false);

    m_request = new AsyncRequest(this, &MainWindow::AdminNavigator);

    LoadSettings();
    EnableControls(false);
    SetUserDataEnable(false);
    ui->stackedWidget->setCurrentIndex(0);

    m_messageBox->SetRequester(m_request);
    m_renameForm->SetRequester(m_request);
    m_describeForm->SetRequester(m_request);
    m_actionForm->SetRequester(m_request);

    connect(m_progressForm, &ConnectionProcessForm::stopconnect, this, &MainWindow::OnStopConnect,
            Qt::DirectConnection);
    connect(m_userData, &UserData::userDataChanged, m_userTableModel, &UserTableModel::OnUserDataChanged);
    connect(m_userSelection, &QItemSelectionModel::currentRowChanged, this, &MainWindow::OnUserTableRowChanged);
}

MainWindow::~MainWindow()
{
    // The bridge goes first: it closes the clients, after which no callback and
    // no queued signal can reach the models below.
    m_retryTimer.stop();
    m_attemptTimer.stop();
    m_replyTimer.stop();
    m_loginTimer.stop();
    delete m_request;
    m_request = nullptr;

    ui->RepositoryTree->setModel(nullptr);
    ui->WorkConfigTable->setModel(nullptr);
    ui->UsersTable->setModel(nullptr);
    delete m_treeModel;
    delete m_emptyTreeModel;
    delete m_tableModel;
    delete m_emptyTableModel;
    delete m_userTableModel;
    delete m_userData;
    delete m_treeDelegate;
    delete m_fileDialog;
    delete ui;
}

void MainWindow::Log(const char *area, const QString &text) const
{
    if (const std::shared_ptr<FileLogger> logger = FileLoggerHelper::GetLoggerStatic(kAppLogger))
        logger->SaveMessage(-1, area, text.toUtf8().constData());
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
    m_about->setAttribute(Qt::WA_DeleteOnClose);
    m_about->setWindowTitle(QStringLiteral(" "));
    m_about->SetName(U(kBuildCaption));
    RunModal(m_about);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Quitting closes every window, the progress box too, whose close means
    // "stop connecting" and would ask for the connection settings in the
    // middle of the quit: from here on no attempt starts and no dialog runs.
    m_closing = true;
    m_retryTimer.stop();
    m_attemptTimer.stop();
    m_replyTimer.stop();
    m_loginTimer.stop();
    HideAllForms();
    m_progressForm->hide();
    event->accept();
    QApplication::quit();
}

void MainWindow::EnableControls(bool enable)
{
    ui->ConnectionSettings->setEnabled(enable);
    ui->Logout->setEnabled(enable);
    ui->PanelSwitch->setEnabled(enable);
    ui->About->setEnabled(enable);
    const bool zip = enable && ui->stackedWidget->currentIndex() != 1;
    ui->SaveButton->setEnabled(zip);
    ui->LoadButton->setEnabled(zip);
    for (QPushButton *b : {ui->RMove, ui->RSetCurrent, ui->RSettings, ui->RAddFolder, ui->RAddSet, ui->RCopy,
                           ui->RPaste, ui->RDelete, ui->WSMove, ui->WSSetCurrent, ui->WSSettings, ui->WSCopy,
                           ui->WSDelete, ui->WSMoveAll})
        b->setEnabled(enable);
    EnableUserControls(enable && m_mayEditUsers);
    ui->UsersTable->setEnabled(enable);
    ui->RepositoryTree->setEnabled(true);
    ui->WorkConfigTable->setEnabled(true);
}

void MainWindow::RestoreControls()
{
    if (m_editingUser)
        return;
    EnableControls(m_flow.IsLoggedIn());
}

MainWindow::DialogEnd MainWindow::RunModal(QDialog *dialog)
{
    // QDialog::exec() of a dialog whose exec() is still on the stack returns
    // -1 at once; that is nobody's answer. Nor is a dialog while the program
    // ends.
    if (m_closing || m_runningDialogs.contains(dialog))
        return DialogEnd::NotByUser;
    m_runningDialogs.insert(dialog);
    m_closedByWindow.remove(dialog);
    QPointer<QDialog> guard(dialog);
    const int result = dialog->exec();
    m_runningDialogs.remove(dialog);
    if (m_closedByWindow.remove(dialog) || !guard || result < 0)
        return DialogEnd::NotByUser;
    // A dialog still showing was not answered: its loop was ended from outside
    // (the application quitting), and its default result is no "Выход".
    if (dialog->isVisible()) {
        dialog->hide();
        return DialogEnd::NotByUser;
    }
    return result == QDialog::Accepted ? DialogEnd::Accepted : DialogEnd::Rejected;
}

MainWindow::DialogEnd MainWindow::ShowBox(const QString &title, const QString &text, int style, bool warning)
{
    // A box already up keeps its texts; this one is not shown.
    if (m_runningDialogs.contains(m_messageBox))
        return DialogEnd::NotByUser;
    m_messageBox->SetTitle(title);
    m_messageBox->SetMessage(text);
    m_messageBox->SetWindowStyle(style);
    m_messageBox->SetIcon(warning);
    return RunModal(m_messageBox);
}

void MainWindow::Refuse(const QString &title, const QString &text)
{
    ShowBox(title, text, 1, false);
}

bool MainWindow::Confirm(const QString &title, const QString &text)
{
    return ShowBox(title, text, 0, true) == DialogEnd::Accepted;
}

bool MainWindow::Allowed(int code, const QString &title, const VerdictTexts &texts)
{
    if (code == 0)
        return true;
    for (const VerdictTexts::Row &row : texts.rows) {
        if (row.code == code) {
            Refuse(row.title ? U(row.title) : title, U(row.text));
            return false;
        }
    }
    Refuse(title, WithCode(texts.unknownPrefix, code));
    return false;
}

void MainWindow::ReportNotSent()
{
    RestoreControls();
    Refuse(U("Ошибка"), U("Запрос не отправлен: нет соединения с сервером."));
}

bool MainWindow::CheckSent(bool sent)
{
    if (!sent)
        ReportNotSent();
    return sent;
}

bool MainWindow::Prepare(MSIDetails *tree, MSIDetails *table, const std::function<bool()> &ask)
{
    if (tree)
        m_treeModel->GetSelectedItemFullDetails(*tree);
    if (table)
        m_tableModel->GetSelectedItemFullDetails(*table);
    if (!ask())
        return false;
    // The dialog ran an event loop: a reply may have removed what it was
    // asked about, or the user may have highlighted something else.
    return (!tree || TreeSelectionStill(*tree)) && (!table || TableSelectionStill(*table));
}

void MainWindow::SendAndWait(const std::function<bool()> &send)
{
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
    m_loginTimer.setInterval(ms);
}

void MainWindow::OnReplyWaitExpired()
{
    Log("server", QStringLiteral("no reply within %1 ms").arg(m_replyTimer.interval()));
    RestoreControls();
    Refuse(U("Ошибка"), U("Сервер не ответил на запрос."));
}

void MainWindow::OnLoginWaitExpired()
{
    // A server that takes the log-in and never answers it is of no use: the
    // connection is dropped, which moves on to the next server.
    if (!m_flow.IsConnected() || m_flow.IsLoggedIn())
        return;
    Log("server", QStringLiteral("no log-in result within %1 ms").arg(m_loginTimer.interval()));
    m_request->Disconnect();
}

std::string MainWindow::ActionName() const
{
    return Utf8(m_actionForm->GetName());
}

std::string MainWindow::ActionDesc() const
{
    return Utf8(m_actionForm->GetDesc());
}

QString MainWindow::GetErrorString(int retCode, int errorCode, int group) const
{
    return ServerErrorText(retCode, errorCode, group);
}

void MainWindow::OnServerErrorCode(int retCode, int errorCode, int source)
{
    EndReplyWait();
    Log("server", QStringLiteral("Server return code: %1, error code: %2").arg(retCode).arg(errorCode));
    if (retCode == BridgeResultExportNotWritten && errorCode == 0 && source == ErrorGroupRepository) {
        // The file the user asked for is missing whatever became of the
        // connection: the loss that cut the export does not close this box.
        m_boxOutlivesConnection = true;
        Refuse(U("Ошибка"), U("Сервер выполнил экспорт, но файл не был записан."));
        m_boxOutlivesConnection = false;
    } else if (retCode == BridgeResultSaveUnconfirmed && errorCode == 0 && source == ErrorGroupUsers)
        Refuse(U("Ошибка"), U("Список пользователей не сохранён."));
    else if (retCode != 0 || errorCode != 0)
        Refuse(U("Ошибка"), GetErrorString(retCode, errorCode, source));
    ui->RepositoryTree->viewport()->update();
    ui->WorkConfigTable->viewport()->update();
    RestoreControls();
}

void MainWindow::SetWidgetProperty(QWidget *widget, const char *name, unsigned value)
{
    widget->setProperty(name, value);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

// ---------------------------------------------------------------------------
// Settings and connection life

void MainWindow::LoadSettings()
{
    const AdminSettings::ServerPair pair = AdminSettings::ReadServerPair();
    m_rotation.SetPoints(pair);
    m_timeoutSeconds = pair.timeoutSeconds;
}

bool MainWindow::GetNextConnectionPoint(unsigned long &index, std::string &ip, QString &name)
{
    const bool ok = m_rotation.Next(ip, name);
    index = m_rotation.Index();
    return ok;
}

void MainWindow::ScheduleRetry(RetryTarget target)
{
    // One pending retry at most: a second request while one waits changes
    // nothing, so duplicate disconnect reports cannot stack up attempts.
    if (m_retryTimer.isActive())
        return;
    m_retryTarget = target;
    m_retryTimer.start(kRetryDelayMs);
}

void MainWindow::OnRetryTimer()
{
    if (m_retryTarget == RetryTarget::Settings)
        OnConnectionSettings();
    else
        ConnectToMIRELServer();
}

void MainWindow::ConnectToMIRELServer()
{
    if (m_closing)
        return;
    const ConnectionFlow::AttemptStep step = m_flow.BeginAttempt();
    if (step == ConnectionFlow::AttemptStep::Disconnect) {
        m_request->Disconnect();
        return;
    }
    if (step == ConnectionFlow::AttemptStep::HideProgress) {
        m_progressForm->hide();
        return;
    }
    if (m_flow.AttemptPending())
        return;  // the running attempt reports first
    Log("server", QStringLiteral("trying to connect"));

    std::string ip;
    QString name;
    if (!GetNextConnectionPoint(m_serverIndex, ip, name)) {
        ScheduleRetry(RetryTarget::Settings);
        return;
    }
    m_progressForm->show();
    if (!IsDottedIPv4(ip)) {
        // Never handed to the library, whose address conversion would turn it
        // into some other address; counts as a failed attempt.
        Log("server", QStringLiteral("not an IPv4 address: '%1'").arg(QString::fromStdString(ip)));
        ScheduleRetry(RetryTarget::Connect);
        return;
    }
    if (m_request->Connect(ip, kConnectTimeoutMs, AR_ROLE_ADMIN)) {
        m_flow.AttemptStarted();
        m_attemptTimer.start();
    } else {
        ScheduleRetry(RetryTarget::Connect);
    }
}

void MainWindow::OnAttemptTimeout()
{
    // The server accepted TCP but never reported the session: end the attempt,
    // which reports disconnected and moves on to the next server.
    if (!m_flow.AttemptPending() || m_flow.IsConnected())
        return;
    Log("server", QStringLiteral("connection attempt timed out"));
    m_request->Disconnect();
}

void MainWindow::OnConnect()
{
    m_attemptTimer.stop();
    m_progressForm->hide();
    EnableControls(false);
    Log("server", QStringLiteral("Connection established"));
    m_flow.Connected();
    ++m_connectionSerial;
    Login();
}

void MainWindow::LoginAgainIfConnected()
{
    if (m_flow.IsConnected())
        Login();
}

void MainWindow::Login()
{
    m_loginForm->SetPassword(QString());
    const bool visible = m_loginForm->isVisible();
    Log("login_gui", QStringLiteral("Admin Login() %1").arg(visible ? "visible" : "notVisible"));
    // A log-in already being asked for (its exec() may still be on the stack
    // after the window hid it) is the one this request joins.
    if (visible || m_runningDialogs.contains(m_loginForm))
        return;
    const unsigned serial = m_connectionSerial;
    const DialogEnd end = RunModal(m_loginForm);
    // Only the user's "Выход" ends the program.
    if (end == DialogEnd::Rejected) {
        QApplication::quit();
        return;
    }
    // The dialog may come back after the connection it was opened for is gone
    // (closed by HideAllForms): then there is nothing to log in to.
    if (end != DialogEnd::Accepted || !m_flow.MaySendLogin() || serial != m_connectionSerial) {
        m_loginForm->SetPassword(QString());
        return;
    }
    const bool sent = m_request->LogIn(Utf8(m_loginForm->GetUsername()), Utf8(m_loginForm->GetPassword()),
                                       m_timeoutSeconds);
    m_loginForm->SetPassword(QString());
    if (sent)
        m_loginTimer.start();
    else
        Log("login_gui", QStringLiteral("log-in request not sent"));
}

void MainWindow::AttachLiveModels(bool live)
{
    ui->RepositoryTree->setModel(live ? m_treeModel : m_emptyTreeModel);
    ui->WorkConfigTable->setModel(live ? m_tableModel : m_emptyTableModel);
    FollowViewSelections();
    // Whoever logs in next starts with nothing highlighted, so nothing is
    // selected for the commands either, and with no copy started.
    m_treeModel->SetSelectedItem(nullptr);
    m_treeModel->SetRTRSource(nullptr);
    m_tableModel->ClearSelection();
    ui->RepositoryTree->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    ui->WorkConfigTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
}

void MainWindow::OnLogInResult(bool ok, int errorCode, QString userName, quint32 rights)
{
    Log("server", QStringLiteral("Log in result %1").arg(ok ? 1 : 0));
    m_loginTimer.stop();
    if (ok) {
        ui->CurrentUserLabel->setText(userName);
        AttachLiveModels(true);
        m_rights = rights;
        m_flow.LoggedIn();
        EnableControls(true);
        return;
    }
    if (ShowBox(U("Ошибка аутентификации"), GetErrorString(errorCode, 0, ErrorGroupLogin), 1, false) ==
        DialogEnd::Rejected)
        LoginAgainIfConnected();
}

void MainWindow::ForgetSession()
{
    // Nothing of the previous user may survive: rights, the edit right of the
    // user list and the accounts with their passwords.
    m_rights = 0;
    m_mayEditUsers = false;
    m_flow.LoggedOut();
    // Address lists asked for by the previous user are not shown to the next.
    ++m_sessionSerial;
    m_statesListArrived = false;
    m_soundListArrived = false;
    if (m_editingUser)
        EndUserEdit();
    m_userData->Clear();
    m_userTableModel->OnUserDataChanged();
    m_userRecords.clear();
    m_userRecords.shrink_to_fit();
    ui->CurrentUserLabel->clear();
    ClearAccountPanel(ui);
}

void MainWindow::OnLogout()
{
    EndReplyWait();
    AttachLiveModels(false);
    ui->stackedWidget->setCurrentIndex(0);
    ui->PanelSwitch->setToolTip(U("<html><head/><body><p>Ведение пользователей</p></body></html>"));
    ui->PanelSwitch->setChecked(false);
    ForgetSession();
    EnableControls(false);
    if (QApplication::activeWindow() != m_loginForm)
        LoginAgainIfConnected();
}

void MainWindow::OnDisconnect()
{
    Log("server", QStringLiteral("Connection lost"));
    m_attemptTimer.stop();
    m_loginTimer.stop();
    EndReplyWait();
    m_tableModel->Clear();
    m_treeModel->Clear();
    const ConnectionFlow::AfterLoss next = m_flow.Lost();
    ForgetSession();
    EnableControls(false);
    HideAllForms();
    if (next == ConnectionFlow::AfterLoss::RetryLater) {
        ScheduleRetry(RetryTarget::Connect);
    } else {
        m_retryTimer.stop();
        m_progressForm->hide();
        OnConnectionSettings();
    }
}

void MainWindow::HideAllForms()
{
    // Each dialog closed here is marked, so that the code waiting for it does
    // not take the closing for the user's answer.
    auto close = [this](QDialog *d, bool accept) {
        if (!d || !d->isVisible())
            return;
        if (m_runningDialogs.contains(d))
            m_closedByWindow.insert(d);
        if (accept)
            d->accept();
        else
            d->reject();
    };
    close(m_about, false);
    if (!m_boxOutlivesConnection)
        close(m_messageBox, false);
    for (QDialog *d : std::initializer_list<QDialog *>{m_connectForm, m_renameForm, m_describeForm,
                                                        m_ipListForm, m_actionForm, m_fileDialog})
        close(d, false);
    close(m_loginForm, true);
}

void MainWindow::OnStopConnect()
{
    if (m_closing)
        return;
    const bool endAttempt = m_flow.Stop();
    // A pending attempt would otherwise run for its whole time-out.
    if (endAttempt) {
        m_attemptTimer.stop();
        m_request->Disconnect();
    } else if (!m_flow.IsConnected() && m_retryTimer.isActive()) {
        // Between two attempts: stop now rather than at the next failure.
        m_retryTimer.stop();
        m_progressForm->hide();
        OnConnectionSettings();
    }
}

void MainWindow::OnConnectionSettings()
{
    m_request->ResetTimeOut();
    if (m_connectForm->isVisible() || m_runningDialogs.contains(m_connectForm))
        return;
    const bool connectedWhenOpened = m_flow.IsConnected();
    m_connectForm->SetMode(connectedWhenOpened ? 1 : 0);
    const DialogEnd end = RunModal(m_connectForm);
    if (end == DialogEnd::Accepted) {
        AdminSettings::ServerPair pair;
        pair.name1 = m_connectForm->GetServerName1();
        pair.ip1 = m_connectForm->GetServerIP1();
        pair.name2 = m_connectForm->GetServerName2();
        pair.ip2 = m_connectForm->GetServerIP2();
        pair.timeoutSeconds = unsigned(std::max(0, m_connectForm->GetTimeout()));
        AdminSettings::WriteServerPair(pair);
        LoadSettings();
        m_flow.SettingsAccepted();
        m_retryTimer.stop();
        ScheduleRetry(RetryTarget::Connect);
        return;
    }
    if (ConnectionFlow::SettingsRejectQuits(connectedWhenOpened, end == DialogEnd::NotByUser))
        QApplication::quit();
}

// ---------------------------------------------------------------------------
// Navigator walk

void MainWindow::AdminNavigator(const NavigatorNodeCopy &root, void *context)
{
    if (context)
        static_cast<MainWindow *>(context)->nsAdminNavigator(root);
}

namespace {

void FillTexts(MirelServerItem *item, const NavigatorNodeCopy &node)
{
    item->SetName(node.description);
    item->SetDescription(node.descriptionEx);
}

} // namespace

void MainWindow::nsAdminNavigator(const NavigatorNodeCopy &root)
{
    Log("server", QStringLiteral("Navigation info"));
    if (root.type != NavigatorNodeCopy::kRoot) {
        Log("server", QStringLiteral("Navigation info error - missing root node"));
        return;
    }
    // Formatting a line per node costs more than the walk itself, so it is
    // done only when the application log is on.
    m_walkLogger = FileLoggerHelper::GetLoggerStatic(kAppLogger) != nullptr;
    m_treeModel->BeginUpdate();
    unsigned count = 0;
    for (const NavigatorNodeCopy &node : root.children) {
        if (node.type != NavigatorNodeCopy::kProject)
            continue;
        auto project = std::make_unique<MirelServerItem>(MSI_PROJECT, m_treeModel->RootItem());
        project->projectId = node.id;
        FillTexts(project.get(), node);
        QString guidText = QStringLiteral("EMPTY GUID");
        if (!node.guidText.empty()) {
            StdStringToGuid(node.guidText, &project->guid);
            guidText = QString::fromStdString(node.guidText);
        }
        if (m_walkLogger)
            Log("server", QStringLiteral("Tree node (project): desc %1, ex: %2 guid %3, id %4")
                          .arg(project->Name(), project->Description(), guidText)
                          .arg(node.id));
        AdminScanConfigSets(node, project.get(), count);
        if (project->projectId != 0) {
            int row = -1;
            bool changed = false;
            const MSIFind found = m_treeModel->FindProject(*project, row, changed);
            m_treeModel->AddParent(std::move(project), found, row, changed);
        }
    }
    m_treeModel->FinishUpdate();
}

void MainWindow::AdminScanConfigSets(const NavigatorNodeCopy &projectNode, MirelServerItem *projectItem,
                                     unsigned &count)
{
    for (const NavigatorNodeCopy &node : projectNode.children) {
        if (node.type != NavigatorNodeCopy::kSet)
            continue;
        auto set = std::make_unique<MirelServerItem>(MSI_SET, projectItem);
        set->projectId = projectItem->projectId;
        set->setId = node.id;
        FillTexts(set.get(), node);
        StdStringToGuid(node.guidText, &set->guid);
        if (m_walkLogger)
            Log("server", QStringLiteral("Tree node (set): desc %1, ex %2, guid %3, id %4")
                          .arg(set->Name(), set->Description(), QString::fromStdString(node.guidText))
                          .arg(node.id));
        AdminScanConfigs(node, set.get(), count);
        if (set->projectId == 0 && set->setId == 0)
            m_tableModel->AddItems(std::move(set));
        else
            count += unsigned(projectItem->appendChild(set));
    }
}

void MainWindow::AdminScanConfigs(const NavigatorNodeCopy &setNode, MirelServerItem *setItem, unsigned &count)
{
    for (const NavigatorNodeCopy &node : setNode.children) {
        if (node.type != NavigatorNodeCopy::kConfig)
            continue;
        auto config = std::make_unique<MirelServerItem>(MSI_CONFIG, setItem);
        config->projectId = setItem->projectId;
        config->setId = setItem->setId;
        config->configId = node.id & NavigatorNodeCopy::kConfigIdMask;
        config->active = node.id > NavigatorNodeCopy::kConfigIdMask;
        FillTexts(config.get(), node);
        StdStringToGuid(node.guidText, &config->guid);
        if (m_walkLogger)
            Log("server", QStringLiteral("Tree node (config): desc %1, ex %2, guid %3, id %4")
                          .arg(config->Name(), config->Description(), QString::fromStdString(node.guidText))
                          .arg(node.id));
        count += unsigned(setItem->appendChild(config));
    }
}

// ---------------------------------------------------------------------------
// Configuration page

void MainWindow::FollowViewSelections()
{
    // setModel gives each view a new selection model; Qt::UniqueConnection
    // keeps a second call for the same one from doubling the link.
    connect(ui->RepositoryTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::OnTreeSelectionChanged, Qt::UniqueConnection);
    connect(ui->WorkConfigTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::OnTableSelectionChanged, Qt::UniqueConnection);
}

// The object a command acts on is the one the view highlights, however it
// got highlighted (click, keys, type-ahead) and also when the highlight went
// away with a removed row.
void MainWindow::OnTreeSelectionChanged()
{
    const QModelIndexList picked = ui->RepositoryTree->selectionModel()->selectedIndexes();
    m_treeModel->SetSelectedItem(picked.isEmpty() ? nullptr : m_treeModel->ItemAt(picked.first()));
}

void MainWindow::OnTableSelectionChanged()
{
    const QModelIndexList picked = ui->WorkConfigTable->selectionModel()->selectedIndexes();
    if (picked.isEmpty() || picked.first().model() != m_tableModel)
        m_tableModel->ClearSelection();
    else
        m_tableModel->SetSelectedItem(picked.first().row());
}

void MainWindow::ReadViewSelections()
{
    OnTreeSelectionChanged();
    OnTableSelectionChanged();
}

// A click restarts the server's inactivity timer; the selection it made is
// taken from the view (a Ctrl+click unhighlights the clicked row).
void MainWindow::OnTreeClick(const QModelIndex &)
{
    m_request->ResetTimeOut();
    OnTreeSelectionChanged();
}

void MainWindow::OnTableClick(const QModelIndex &)
{
    m_request->ResetTimeOut();
    OnTableSelectionChanged();
}

bool MainWindow::RunAction(int action, const QString &name, const QString &desc)
{
    m_actionForm->SetFlag(ExerciseActions(action));
    m_actionForm->SetName(name);
    m_actionForm->SetDesc(desc);
    return RunModal(m_actionForm) == DialogEnd::Accepted;
}

bool MainWindow::TreeSelectionStill(const MSIDetails &before)
{
    ReadViewSelections();
    MSIDetails now;
    return m_treeModel->GetSelectedItemFullDetails(now) == 0 && SameIdentity(before, now);
}

bool MainWindow::TableSelectionStill(const MSIDetails &before)
{
    ReadViewSelections();
    MSIDetails now;
    return m_tableModel->GetSelectedItemFullDetails(now) == 0 && SameIdentity(before, now);
}

void MainWindow::OnAddProject()
{
    if (!Prepare(nullptr, nullptr, [this] { return RunAction(EA_AddProject, QString(), QString()); }))
        return;
    SendAndWait([this] { return m_request->AddRepositoryFolder(ActionName(), ActionDesc()); });
}

const VerdictTexts kAddSetVerdicts = {
    {{MV_NOTHING_SELECTED, "Необходимо выбрать папку, в которую вы хотите добавить набор."}},
    "Неизвестная ошибка добавления набора: "};

void MainWindow::OnAddSet()
{
    ReadViewSelections();
    MSIDetails item;
    if (!Allowed(m_treeModel->CanAddSet(), U("Добавление набора"), kAddSetVerdicts) ||
        !Prepare(&item, nullptr, [this] { return RunAction(EA_AddConfigSet, QString(), QString()); }))
        return;
    SendAndWait([&] { return m_request->AddRepositorySet(item.projectId, ActionName(), ActionDesc()); });
}

const VerdictTexts kDeleteRepItemVerdicts = {
    {{MV_NOTHING_SELECTED, "Необходимо выбрать элемент дерева для удаления."},
     {MV_LAST_CONFIG, "Невозможно удалить последнюю конфигурацию в наборе.", "Удаление конфигурации"}},
    "Неизвестная ошибка удаления: "};

// The question before a repository object is deleted, by its kind.
struct DeleteQuestion {
    MSIType kind;
    const char *title;
    const char *text;
};
const DeleteQuestion kDeleteQuestions[] = {
    {MSI_PROJECT, "Удаление проекта", "Вы действительно хотите удалить выбранный проект?"},
    {MSI_SET, "Удаление набора", "Вы действительно хотите удалить выбранный набор?"},
    {MSI_CONFIG, "Удаление конфигурации", "Вы действительно хотите удалить выбранную конфигурацию?"},
};
const DeleteQuestion kDeleteUnknownQuestion = {MSI_ROOT, "Удаление неизвестного объекта",
                                               "Вы действительно хотите удалить объект?"};

void MainWindow::OnDeleteRepItem()
{
    ReadViewSelections();
    MSIDetails item;
    if (!Allowed(m_treeModel->CanDeleteItem(), U("Удаление"), kDeleteRepItemVerdicts))
        return;
    auto ask = [this, &item] {
        const DeleteQuestion *q = &kDeleteUnknownQuestion;
        for (const DeleteQuestion &row : kDeleteQuestions)
            if (row.kind == item.kind)
                q = &row;
        return Confirm(U(q->title), U(q->text));
    };
    if (!Prepare(&item, nullptr, ask))
        return;
    SendAndWait([&] { return m_request->DeleteRepositoryItem(IdOf(item), item.kind); });
}

const VerdictTexts kCopyRepToWorkVerdicts = {
    {{MV_NOTHING_SELECTED, "Необходимо выбрать конфигурацию, которую вы хотите перенести в рабочий набор."},
     {MV_NOT_SET_OR_CONFIG, "Текущий элемент не является конфигурацией или набором."}},
    "Неизвестная ошибка копирования: "};

void MainWindow::OnCopyRepToWork()
{
    ReadViewSelections();
    MSIDetails item;
    if (!Allowed(m_treeModel->CanCopyToWork(), U("Копирование в рабочий набор"), kCopyRepToWorkVerdicts) ||
        !Prepare(&item, nullptr, [this] {
            return RunAction(EA_CopyRepToWork, m_treeModel->GetSelectedItemName(), m_treeModel->GetSelectedItemDesc());
        }))
        return;
    SendAndWait([&] {
        return item.kind == MSI_CONFIG
                   ? m_request->CopyConfigRepToWork(item.projectId, item.setId, item.guid, ActionName(), ActionDesc())
                   : m_request->CopySetRepToWork(item.projectId, item.setId, item.guid, ActionName(), ActionDesc());
    });
}

void MainWindow::OnRepSetCurrentCfg()
{
    ReadViewSelections();
    const QString title = U("Назначение активной конфигурации");
    MSIDetails item;
    if (m_treeModel->GetSelectedItemFullDetails(item) != 0)
        return Refuse(title, U("Необходимо выбрать конфигурацию, которую вы хотите назначить активной."));
    if (item.kind != MSI_CONFIG)
        return Refuse(title, U("Выбранный объект не является конфигурацией."));
    CheckSent(m_request->SetCurrentRepConfig(item.projectId, item.setId, item.guid,
                                             Utf8(m_treeModel->GetSelectedItemName()),
                                             Utf8(m_treeModel->GetSelectedItemDesc())));
}

void MainWindow::OnCopyRepToRepStart()
{
    ReadViewSelections();
    if (m_treeModel->CanStartRTRCopy() == MV_ALLOWED)
        m_treeModel->SetRTRSource(m_treeModel->SelectedItem());
}

const VerdictTexts kCopyRepToRepVerdicts = {
    {{MV_NOTHING_SELECTED, "Необходимо выбрать объект, куда вы хотите скопировать."},
     {MV_NO_COPY_SOURCE, "Необходимо выбрать объект, копию которого вы ходите сделать."},
     {MV_TARGET_NOT_SET, "Необходимо выбрать набор, в который вы хотите скопировать конфигурацию.",
      "Копирование конфигурации"},
     {MV_NOT_PROJECT, "Необходимо выбрать проект, в который вы хотите скопировать набор.",
      "Копирование конфигурации"}},
    "Неизвестная ошибка копирования: "};

// The action dialog of a repository-to-repository copy, by the source's kind.
struct RTRCopyAction {
    MSIType kind;
    int action;
};
const RTRCopyAction kRTRCopyActions[] = {
    {MSI_CONFIG, EA_CopyConfigRepToRep},
    {MSI_SET, EA_CopySetRepToRep},
    {MSI_PROJECT, EA_CopyProjectRepToRep},
};

void MainWindow::OnCopyRepToRepExecute()
{
    ReadViewSelections();
    if (!Allowed(m_treeModel->CanExecuteRTRCopy(), U("Копирование объекта"), kCopyRepToRepVerdicts))
        return;
    MSIDetails target, source;
    m_treeModel->GetDetailsForRTRCopy(target, source);
    int action = -1;
    for (const RTRCopyAction &row : kRTRCopyActions)
        if (row.kind == source.kind)
            action = row.action;
    bool sent = false;
    auto ask = [&] {
        if (action < 0 || !RunAction(action, m_treeModel->GetRTRName() + U("(копия)"), m_treeModel->GetRTRDesc()))
            return false;
        // The copy source must still be the one the dialog was opened for.
        MSIDetails targetNow, sourceNow;
        if (!m_treeModel->RTRSource())
            return false;
        m_treeModel->GetDetailsForRTRCopy(targetNow, sourceNow);
        return SameIdentity(source, sourceNow);
    };
    // A project is copied beside itself: the target does not matter.
    if (Prepare(source.kind == MSI_PROJECT ? nullptr : &target, nullptr, ask)) {
        SendAndWait([&] {
            if (source.kind == MSI_CONFIG)
                sent = m_request->CopyConfigRepToRep(target, source, ActionName(), ActionDesc());
            else if (source.kind == MSI_SET)
                sent = m_request->CopySetRepToRep(target, source, ActionName(), ActionDesc());
            else
                sent = m_request->CopyProjectRepToRep(source, ActionName(), ActionDesc());
            return sent;
        });
    }
    Log("server", QStringLiteral("Server copy rep-rep request result: %1").arg(sent ? 1 : 0));
}

const VerdictTexts kDeleteWorkConfigVerdicts = {
    {{MV_NOTHING_SELECTED, "Необходимо выбрать конфигурацию для удаления."},
     {MV_ACTIVE_CONFIG, "Невозможно удалить активную конфигурацию."}},
    "Неизвестная ошибка удаления: "};

void MainWindow::OnDeleteWorkConfig()
{
    ReadViewSelections();
    const QString title = U("Удаление конфигурации");
    MSIDetails item;
    if (!Allowed(m_tableModel->CanDeleteConfig(), title, kDeleteWorkConfigVerdicts) ||
        !Prepare(nullptr, &item,
                 [&] { return Confirm(title, U("Вы действительно хотите удалить выбранную конфигурацию?")); }))
        return;
    SendAndWait([&] {
        const bool sent = m_request->DeleteWorkConfig(item.guid);
        m_tableModel->ClearSelection();
        ui->WorkConfigTable->clearSelection();
        return sent;
    });
}

const VerdictTexts kSetCurrentCfgVerdicts = {
    {{MV_NOTHING_SELECTED, "Необходимо выбрать конфигурацию, которую вы хотите назначить активной."},
     {MV_ACTIVE_CONFIG, "Выбранная конфигурация уже является активной."}},
    "Неизвестная ошибка назначения активной конфигурации: "};

void MainWindow::OnSetCurrentCfg()
{
    ReadViewSelections();
    if (!Allowed(m_tableModel->CanSetActive(), U("Назначение активной конфигурации"), kSetCurrentCfgVerdicts))
        return;
    SendAndWait([this] { return m_request->SetCurrentConfiguration(m_tableModel->GetSelectedConfigGUID()); });
}

const VerdictTexts kCopyWorkToRepSourceVerdicts = {
    {{MV_NOTHING_SELECTED, "Необходимо выбрать конфигурацию, которую вы хотите перенести в репозиторий."}},
    "Неизвестная ошибка копирования: "};
const VerdictTexts kCopyWorkToRepTargetVerdicts = {
    {{MV_NOTHING_SELECTED, "Необходимо выбрать набор, в который вы хотите перенести конфигурацию."},
     {MV_NOT_SET_OR_CONFIG, "Необходимо выбрать набор, в который вы хотите скопировать."}},
    "Неизвестная ошибка копирования: "};

void MainWindow::OnCopyWorkToRep()
{
    ReadViewSelections();
    const QString title = U("Копирование в репозиторий");
    MSIDetails target, config;
    if (!Allowed(m_tableModel->CanCopyToRep(), title, kCopyWorkToRepSourceVerdicts) ||
        !Allowed(m_treeModel->CanCopyFromWork(), title, kCopyWorkToRepTargetVerdicts) ||
        !Prepare(&target, &config, [this] {
            return RunAction(EA_CopyWorkToRep, m_tableModel->GetSelectedItemName(),
                             m_tableModel->GetSelectedItemDesc());
        }))
        return;
    SendAndWait([&] {
        return m_request->CopyConfigFromWorkToRep(target.projectId, target.setId, config.guid, ActionName(),
                                                  ActionDesc());
    });
}

void MainWindow::OnCopyAllWorkToRep()
{
    ReadViewSelections();
    if (m_treeModel->CanCopyAllFromWork() != MV_ALLOWED)
        return;
    MSIDetails target, config;
    const bool haveConfig = m_tableModel->GetSelectedItemFullDetails(config) == 0;
    if (!Prepare(&target, nullptr, [this] {
            return RunAction(EA_CopyWorkToRep, m_tableModel->GetSelectedItemName(),
                             m_tableModel->GetSelectedItemDesc());
        }))
        return;
    // The working configuration is optional here: zero when none is (still)
    // highlighted.
    _GUID guid{};
    if (haveConfig && TableSelectionStill(config))
        guid = config.guid;
    SendAndWait([&] {
        return m_request->CopySetFromWorkToRep(target.projectId, target.setId, guid, ActionName(), ActionDesc());
    });
}

const VerdictTexts kCopyWorkToWorkVerdicts = {
    {{MV_NOTHING_SELECTED, "Необходимо выбрать конфигурацию, копию которой вы хотите сделать."}},
    "Неизвестная ошибка копирования: "};

void MainWindow::OnCopyWorkToWork()
{
    ReadViewSelections();
    MSIDetails config;
    if (!Allowed(m_tableModel->CanCopyToRep(), U("Копирование конфигурации"), kCopyWorkToWorkVerdicts) ||
        !Prepare(nullptr, &config, [this] {
            return RunAction(EA_CopyWorkToWork, m_tableModel->GetSelectedItemName() + U("(копия)"),
                             m_tableModel->GetSelectedItemDesc());
        }))
        return;
    SendAndWait([&] { return m_request->CopyFromWorkToWork(config.guid, ActionName(), ActionDesc()); });
}

bool MainWindow::AskOneField(OneFieldForm *form, const QString &title, const QString &text, const QString &label,
                             const MSIDetails &item)
{
    form->SetTitle(title);
    form->SetEditText(text);
    form->SetLabelText(label);
    if (RunModal(form) != DialogEnd::Accepted)
        return false;
    // A configuration of the working set has no project and no set.
    return item.kind == MSI_CONFIG && item.projectId == 0 && item.setId == 0 ? TableSelectionStill(item)
                                                                             : TreeSelectionStill(item);
}

void MainWindow::RenameItem(const MSIDetails &item, const QString &name, const QString &desc, const QString &)
{
    if (!AskOneField(m_renameForm, U("Переименовать"), name, U("Название"), item))
        return;
    _NavigIdGUIDRenameUTF8 record{};
    record.id = IdOf(item);
    WriteTextField(record.name, Utf8(m_renameForm->GetEditText()));
    WriteTextField(record.description, Utf8(desc));
    SendAndWait([&] { return m_request->RenameObject(&record, item.kind); });
}

void MainWindow::DescribeItem(const MSIDetails &item, const QString &, const QString &desc)
{
    if (!AskOneField(m_describeForm, U("Изменить описание"), desc, U("Описание"), item))
        return;
    _NavigIdGUIDPropertyUTF8 record{};
    record.objType = ObjectTypeOf(item.kind);
    record.projectId = item.projectId;
    record.setId = item.setId;
    record.configId = item.configId;
    record.guid = item.guid;
    WriteTextField(record.text, Utf8(m_describeForm->GetEditText()));
    SendAndWait([&] { return m_request->SetObjectDescription(&record, item.kind); });
}

void MainWindow::OnRepositoryTreeRightClick(const QPoint &pos)
{
    QMenu menu(this);
    QAction *rename = menu.addAction(U("Переименовать"));
    QAction *describe = menu.addAction(U("Изменить описание"));
    const QModelIndex index = ui->RepositoryTree->indexAt(pos);
    m_treeModel->SetSelectedItem(index.isValid() ? m_treeModel->ItemAt(index) : nullptr);
    if (!index.isValid()) {
        ui->RepositoryTree->clearSelection();
        return;
    }
    // The menu's object is highlighted, like any object a command acts on.
    ui->RepositoryTree->setCurrentIndex(index);
    MSIDetails item;
    if (m_treeModel->GetSelectedItemFullDetails(item) != 0)
        return;
    QAction *addresses = nullptr;
    QAction *activate = nullptr;
    if (item.kind == MSI_SET)
        addresses = menu.addAction(U("Задать адреса для отсылки состояний и звуков"));
    if (item.kind == MSI_CONFIG)
        activate = menu.addAction(U("Назначить активной"));
    const QString name = m_treeModel->GetSelectedItemName();
    const QString desc = m_treeModel->GetSelectedItemDesc();
    QAction *chosen = menu.exec(ui->RepositoryTree->viewport()->mapToGlobal(pos));
    if (!chosen || !TreeSelectionStill(item))
        return;
    if (chosen == rename) {
        RenameItem(item, name, desc, QString());
    } else if (chosen == describe) {
        DescribeItem(item, name, desc);
    } else if (chosen == addresses) {
        RequestAddressLists(IdOf(item), false);
    } else if (chosen == activate) {
        CheckSent(m_request->SetCurrentRepConfig(item.projectId, item.setId, item.guid, Utf8(name), Utf8(desc)));
    }
}

void MainWindow::OnWorkConfigTableRightClick(const QPoint &pos)
{
    const QModelIndex index = ui->WorkConfigTable->indexAt(pos);
    if (!index.isValid())
        return;
    m_tableModel->SetSelectedItem(index.row());
    ui->WorkConfigTable->selectRow(index.row());
    MSIDetails item;
    if (m_tableModel->GetSelectedItemFullDetails(item) != 0)
        return;
    QMenu menu(this);
    QAction *activate = menu.addAction(U("Назначить активной"));
    QAction *rename = menu.addAction(U("Переименовать"));
    QAction *describe = menu.addAction(U("Изменить описание"));
    const QString name = m_tableModel->GetSelectedItemName();
    const QString desc = m_tableModel->GetSelectedItemDesc();
    QAction *chosen = menu.exec(ui->WorkConfigTable->viewport()->mapToGlobal(pos));
    if (!chosen || !TableSelectionStill(item))
        return;
    if (chosen == activate)
        OnSetCurrentCfg();
    else if (chosen == rename)
        RenameItem(item, name, desc, QString());
    else if (chosen == describe)
        DescribeItem(item, name, desc);
}

// ---------------------------------------------------------------------------
// Zip files

const VerdictTexts kImportVerdicts = {
    {{MV_NOTHING_SELECTED, "Необходимо выбрать набор или проект, куда вы хотите импортировать конфигурацию или набор."},
     {MV_NOT_PROJECT_OR_SET, "Текущий элемент не является проектом или набором."}},
    "Неизвестная ошибка: "};

bool MainWindow::AskZipFile(bool save, const QString &directory, const QString &file, QString &chosen, QString &path)
{
    const QString zipFilter = U("Файл конфигурации (*.zip)");
    if (!m_fileDialog) {
        m_fileDialog = new QFileDialog(nullptr, QString(), QString(), QString());
        m_fileDialog->setOption(QFileDialog::DontUseNativeDialog, true);
    }
    m_fileDialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    m_fileDialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    m_fileDialog->setNameFilter(zipFilter);
    if (!directory.isEmpty())
        m_fileDialog->setDirectory(directory);
    m_fileDialog->selectFile(file);
    if (RunModal(m_fileDialog) != DialogEnd::Accepted || m_fileDialog->selectedFiles().isEmpty())
        return false;
    chosen = m_fileDialog->selectedFiles().first();
    path = ZipPathWithExtension(chosen, m_fileDialog->selectedNameFilter() == zipFilter);
    return true;
}

void MainWindow::OnImportConfig()
{
    ReadViewSelections();
    m_request->ResetTimeOut();
    const QString title = U("Импортирование конфигурации или набора");
    if (!Allowed(m_treeModel->CanImport(), title, kImportVerdicts))
        return;
    MSIDetails item;
    m_treeModel->GetSelectedItemFullDetails(item);
    if (!RunAction(EA_ImportFromZip, QString(), QString()))
        return;
    const std::string name = Utf8(m_actionForm->GetName());
    const std::string desc = Utf8(m_actionForm->GetDesc());

    QString chosen, path;
    if (!AskZipFile(false, QString(), QString(), chosen, path))
        return;
    if (!TreeSelectionStill(item))
        return;
    if (!QFileInfo(path).isReadable() || !QFileInfo(path).isFile())
        return Refuse(title, U("Файл недоступен для чтения: ") + QDir::toNativeSeparators(path));
    const QByteArray bytes = path.toUtf8();
    bool sent = false;
    if (item.kind == MSI_PROJECT)
        sent = m_request->ImportConfigSet(item.projectId, name, desc, PathBytes(bytes), uint32_t(bytes.size()));
    else
        sent = m_request->ImportConfig(item.projectId, item.setId, name, desc, PathBytes(bytes),
                                       uint32_t(bytes.size()));
    CheckSent(sent);
}

const VerdictTexts kExportVerdicts = {
    {{MV_NOTHING_SELECTED, "Необходимо выбрать набор или конфигурацию, которую вы хотите экспортировать."},
     {MV_NOT_SET_OR_CONFIG, "Текущий элемент не является конфигурацией или набором."}},
    "Неизвестная ошибка: "};

void MainWindow::OnExportConfig()
{
    ReadViewSelections();
    m_request->ResetTimeOut();
    const QString title = U("Экспортирование конфигурации или набора");
    if (!Allowed(m_treeModel->CanCopyToWork(), title, kExportVerdicts))
        return;
    MSIDetails item;
    m_treeModel->GetSelectedItemFullDetails(item);
    const QString savePath = AdminSettings::ReadSavePath();

    QString chosen, path;
    if (!AskZipFile(true, savePath, m_treeModel->GetSelectedItemName(), chosen, path))
        return;
    AdminSettings::WriteSavePath(QFileInfo(path).absolutePath());
    // The dialog asked about the name it was given; the extension added here
    // may name another file that exists.
    if (path != chosen && QFileInfo::exists(path) &&
        !Confirm(title, U("Файл ") + QDir::toNativeSeparators(path) + U(" уже существует. Заменить его?")))
        return;
    if (!TreeSelectionStill(item))
        return;
    const QByteArray bytes = path.toUtf8();
    bool sent = false;
    if (item.kind == MSI_CONFIG)
        sent = m_request->ExportConfig(item.projectId, item.setId, item.guid, PathBytes(bytes),
                                       uint32_t(bytes.size()));
    else
        sent = m_request->ExportConfigSet(item.projectId, item.setId, item.guid, PathBytes(bytes),
                                          uint32_t(bytes.size()));
    CheckSent(sent);
}

// ---------------------------------------------------------------------------
// Address lists

void MainWindow::RequestAddressLists(const _NavigIdGUID &id, bool workingSet)
{
    // The lists are shown and written back for this set, whatever is selected
    // when they arrive; older halves of an earlier request are dropped.
    m_addressTargetWorkSet = workingSet;
    m_addressTarget = id;
    m_addressSession = m_sessionSerial;
    m_statesListArrived = false;
    m_soundListArrived = false;
    _NavigIdGUID request = id;
    const bool notify = m_request->GetNotifyAddresses(&request);
    request = id;
    const bool log = m_request->GetLogAddresses(&request);
    CheckSent(notify && log);
}

void MainWindow::OnRSettings()
{
    ReadViewSelections();
    const QString title = U("Назначение списка адресов");
    MSIDetails item;
    if (m_treeModel->GetSelectedItemFullDetails(item) != 0)
        return Refuse(title, U("Необходимо выбрать набор, для которого необходимо задать адреса."));
    if (item.kind != MSI_SET)
        return Refuse(title, U("Выбранный объект не является набором."));
    RequestAddressLists(IdOf(item), false);
}

void MainWindow::OnWSSettings()
{
    if (m_tableModel->rowCount() == 0)
        return;
    m_tableModel->SetSelectedItem(0);
    ui->WorkConfigTable->selectRow(0);
    MSIDetails item;
    if (m_tableModel->GetSelectedItemFullDetails(item) != 0)
        return;
    _NavigIdGUID id{};
    id.guid = item.guid;
    RequestAddressLists(id, true);
}

void MainWindow::OnNotifyList(QString text)
{
    if (m_addressSession != m_sessionSerial)
        return;
    m_statesList = text;
    m_statesListArrived = true;
    if (m_soundListArrived)
        OnNotifyLogList();
}

void MainWindow::OnLogList(QString text)
{
    if (m_addressSession != m_sessionSerial)
        return;
    m_soundList = text;
    m_soundListArrived = true;
    if (m_statesListArrived)
        OnNotifyLogList();
}

void MainWindow::OnNotifyLogList()
{
    m_statesListArrived = false;
    m_soundListArrived = false;
    if (m_ipListForm->isVisible())
        return;
    const _NavigIdGUID target = m_addressTarget;
    m_ipListForm->SetIPLists(m_statesList, m_soundList);
    const unsigned session = m_sessionSerial;
    if (RunModal(m_ipListForm) != DialogEnd::Accepted || !m_flow.IsLoggedIn() || session != m_sessionSerial)
        return;
    const QByteArray states = m_ipListForm->GetIPStatesList().toUtf8();
    const QByteArray sounds = m_ipListForm->GetIPSoundsList().toUtf8();
    _NavigIdGUID id = target;
    const bool notify = m_request->SetNotifyAddresses(&id, reinterpret_cast<const unsigned char *>(states.constData()), uint32_t(states.size()));
    id = target;
    const bool log = m_request->SetLogAddresses(&id, reinterpret_cast<const unsigned char *>(sounds.constData()), uint32_t(sounds.size()));
    CheckSent(notify && log);
}

// ---------------------------------------------------------------------------
// Users page

void MainWindow::OnPanelSwitch()
{
    m_request->ResetTimeOut();
    const int next = (ui->stackedWidget->currentIndex() + 1) % ui->stackedWidget->count();
    ui->stackedWidget->setCurrentIndex(next);
    ui->PanelSwitch->setChecked(next == 1);
    bool sent;
    if (next == 1) {
        ui->PanelSwitch->setToolTip(U("<html><head/><body><p>Управление конфигурациями</p></body></html>"));
        ui->SaveButton->setEnabled(false);
        ui->LoadButton->setEnabled(false);
        sent = (m_rights & kRightEditUsers) ? m_request->GetUserList() : m_request->OpenUserToView();
    } else {
        ui->PanelSwitch->setToolTip(U("<html><head/><body><p>Ведение пользователей</p></body></html>"));
        ui->SaveButton->setEnabled(true);
        ui->LoadButton->setEnabled(true);
        sent = m_request->OpenUserToView();
    }
    CheckSent(sent);
}

void MainWindow::OnSetEditUserButtonsEnable(bool mayEdit)
{
    m_mayEditUsers = mayEdit;
    EnableUserControls(mayEdit && !m_editingUser);
}

void MainWindow::EnableUserControls(bool enable)
{
    for (QPushButton *b : {ui->BlockUser, ui->UnblockUser, ui->AddUser, ui->DeleteUser, ui->EditUser})
        b->setEnabled(enable);
}

void MainWindow::SetUserDataEnable(bool enable)
{
    for (QWidget *w : std::initializer_list<QWidget *>{ui->UserNameEdit, ui->UserDescriptionEdit, ui->AuthLoginEdit,
                                                       ui->AuthPasswordEdit, ui->SaveUser, ui->CancelUser,
                                                       ui->AdminButton, ui->SEngineerButton, ui->EngineerButton,
                                                       ui->WatcherButton})
        w->setEnabled(enable);
}

void MainWindow::OnGetAdminUserList(quint32 lastUserId, quint32 count, DataArr records)
{
    // A new list replaces the one being edited: the edit is over.
    if (m_editingUser)
        EndUserEdit();
    const int before = CurrentUserRow();
    const bool hadSelection = before >= 0 && before < m_userData->Count();
    const int selectedId = hadSelection ? m_userData->GetInternalId(before) : 0;
    m_userData->Clear();
    m_userData->SetLastUserId(lastUserId);
    const size_t n = std::min<size_t>(count, records.size());
    for (size_t i = 0; i < n; ++i) {
        const _ACS_USER_DATA_UTF8 &r = records[i];
        m_userData->AddUserDataItem(r.userId, r.blocked != 0, QString::fromStdString(ReadTextField(r.displayName)),
                                    QString::fromStdString(ReadTextField(r.description)),
                                    QString::fromStdString(ReadTextField(r.login)),
                                    QString::fromStdString(ReadTextField(r.password)), r.adminMask, r.editMask,
                                    r.watchMask);
    }
    if (n == 0)
        m_userTableModel->OnUserDataChanged();
    // The rows are refilled by position: the highlight follows its account,
    // and goes when the account is no longer listed.
    int row = -1;
    for (int i = 0; hadSelection && i < m_userData->Count() && row < 0; ++i)
        if (m_userData->GetInternalId(i) == selectedId)
            row = i;
    SelectUserRow(row);
    if (row >= 0)
        OnUserTableRowChanged(m_userTableModel->index(row, 0), QModelIndex());
    else
        ClearAccountPanel(ui);
}

int MainWindow::CurrentUserRow() const
{
    // The account a command acts on is the highlighted one; a current index
    // without a highlight (left by a Ctrl+click) is none.
    const QModelIndexList rows = m_userSelection->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

bool MainWindow::CurrentUserRowValid() const
{
    const int row = CurrentUserRow();
    return row >= 0 && row < m_userData->Count();
}

void MainWindow::SelectUserRow(int row)
{
    if (row < 0 || row >= m_userData->Count()) {
        m_userSelection->clear();
        return;
    }
    ui->UsersTable->selectRow(row);
    m_userSelection->setCurrentIndex(m_userTableModel->index(row, 0),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void MainWindow::OnUserTableRowChanged(const QModelIndex &current, const QModelIndex &)
{
    const int row = current.row();
    if (row < 0 || row >= m_userData->Count())
        return;
    ui->UserNameEdit->setText(m_userData->GetName(row));
    ui->UserDescriptionEdit->setText(m_userData->GetDescription(row));
    ui->AuthLoginEdit->setText(m_userData->GetUser(row));
    ui->AdminButton->setChecked(m_userData->IsAdmin(row));
    ui->EngineerButton->setChecked(m_userData->IsEngineer(row));
    ui->SEngineerButton->setChecked(m_userData->IsSEngineer(row));
    ui->WatcherButton->setChecked(m_userData->IsWatcher(row));
}

void MainWindow::OnEngeneerButtonsToggled(bool checked)
{
    if (checked)
        ui->WatcherButton->setChecked(true);
}

void MainWindow::OnEditUser()
{
    if (!CurrentUserRowValid())
        return Refuse(U("Редактирование пользователя"), U("Необходимо выбрать пользователя для редактирования."));
    SetUserDataEnable(true);
    EnableControls(false);
    // The list stays put while an account is edited.
    ui->UsersTable->setEnabled(false);
    m_editingUser = true;
}

void MainWindow::OnAddUser()
{
    m_addingUser = true;
    const uint32_t id = m_userData->LastUserId();
    m_userData->AddUserDataItem(id, false, U("Имя"), U("Описание"), U("Аккаунт"), QString(), 0, 0, 0);
    m_userData->SetLastUserId(id + 1);
    SelectUserRow(m_userData->Count() - 1);
    OnEditUser();
}

void MainWindow::OnPasswordChange(const QString &text)
{
    if (!m_addingUser && text.isEmpty()) {
        SetWidgetProperty(ui->AuthPasswordCorrect, "correct", 2);
        return;
    }
    m_passwordLengthValid = UserRules::PasswordLengthValid(text);
    if (UserRules::PasswordAcceptable(text)) {
        SetWidgetProperty(ui->AuthPasswordCorrect, "correct", 0);
        ui->AuthConfirmPasswordEdit->setEnabled(true);
    } else {
        m_passwordLengthValid = false;
        ui->AuthConfirmPasswordEdit->setEnabled(false);
        ui->AuthConfirmPasswordEdit->clear();
        SetWidgetProperty(ui->AuthPasswordConfirm, "confirm", 2);
        SetWidgetProperty(ui->AuthPasswordCorrect, "correct", 1);
    }
}

void MainWindow::OnPasswordConfirmChange(const QString &text)
{
    SetWidgetProperty(ui->AuthPasswordConfirm, "confirm", text == ui->AuthPasswordEdit->text() ? 0 : 1);
}

void MainWindow::EndUserEdit()
{
    SetUserDataEnable(false);
    ui->AuthConfirmPasswordEdit->setEnabled(false);
    ui->AuthPasswordEdit->clear();
    ui->AuthConfirmPasswordEdit->clear();
    SetWidgetProperty(ui->AuthPasswordCorrect, "correct", 2);
    SetWidgetProperty(ui->AuthPasswordConfirm, "confirm", 2);
    m_addingUser = false;
    m_editingUser = false;
    RestoreControls();
}

void MainWindow::OnSaveUser()
{
    const QString title = U("Сохранение пользователя");
    const int row = CurrentUserRow();
    if (row < 0 || row >= m_userData->Count()) {
        EndUserEdit();
        return;
    }
    const QString login = ui->AuthLoginEdit->text();
    for (int i = 0; i < m_userData->Count(); ++i) {
        if (i != row && m_userData->GetUser(i) == login)
            return Refuse(title, U("Пользователь с такой учетной записью уже существует."));
    }
    const QString password = ui->AuthPasswordEdit->text();
    const unsigned correct = ui->AuthPasswordCorrect->property("correct").toUInt();
    if (correct == 1 || (m_addingUser && password.isEmpty()))
        return Refuse(title, U("Пароль не соответствует требованиям."));
    // A new password counts only once it was confirmed.
    if (!password.isEmpty() && ui->AuthConfirmPasswordEdit->text() != password)
        return Refuse(title, U("Пароли не совпадают."));

    m_userData->ChangeName(row, ui->UserNameEdit->text());
    m_userData->ChangeDescription(row, ui->UserDescriptionEdit->text());
    m_userData->ChangeUser(row, login);
    if (!password.isEmpty())
        m_userData->ChangePassword(row, password);
    const UserRules::RightMasks masks = UserRules::MasksFromRoles({ui->AdminButton->isChecked(),
                                                                   ui->SEngineerButton->isChecked(),
                                                                   ui->EngineerButton->isChecked(),
                                                                   ui->WatcherButton->isChecked()});
    m_userData->ChangeRightMask(row, masks.admin, masks.edit, masks.watch);
    EndUserEdit();
    ui->UsersTable->viewport()->update();
    CheckSent(SendUserListToServer());
}

void MainWindow::OnCancelUser()
{
    if (m_addingUser) {
        m_userData->DeleteUserDataItem(m_userData->Count() - 1);
    }
    const int row = CurrentUserRow();
    if (row >= 0 && row < m_userData->Count())
        OnUserTableRowChanged(m_userTableModel->index(row, 0), QModelIndex());
    else
        ClearAccountPanel(ui);
    EndUserEdit();
}

void MainWindow::OnDelUser()
{
    const QString title = U("Удаление пользователя");
    const int row = CurrentUserRow();
    if (!Confirm(title, U("Вы действительно хотите удалить выбранного пользователя?")))
        return;
    if (row < 0 || row >= m_userData->Count() || row != CurrentUserRow())
        return Refuse(title, U("Необходимо выбрать пользователя для удаления."));
    m_userData->DeleteUserDataItem(row);
    CheckSent(SendUserListToServer());
    SelectUserRow(row - 1);
}

void MainWindow::OnBlockUser()
{
    m_userData->ChangeBlockedStatus(CurrentUserRow(), true);
    CheckSent(SendUserListToServer());
}

void MainWindow::OnUnblockUser()
{
    m_userData->ChangeBlockedStatus(CurrentUserRow(), false);
    CheckSent(SendUserListToServer());
}

bool MainWindow::SendUserListToServer()
{
    m_userRecords.assign(size_t(m_userData->Count()), _ACS_USER_DATA_UTF8{});
    for (int i = 0; i < m_userData->Count(); ++i) {
        _ACS_USER_DATA_UTF8 &r = m_userRecords[size_t(i)];
        r.blocked = m_userData->GetBlockedStatus(i) ? 1 : 0;
        r.userId = uint32_t(m_userData->GetInternalId(i));
        WriteTextField(r.login, Utf8(m_userData->GetUser(i)));
        WriteTextField(r.password, Utf8(m_userData->GetPassword(i)));
        WriteTextField(r.displayName, Utf8(m_userData->GetName(i)));
        WriteTextField(r.description, Utf8(m_userData->GetDescription(i)));
        r.editMask = m_userData->GetEditMask(i);
        r.watchMask = m_userData->GetWatchMask(i);
        r.adminMask = m_userData->GetAdminMask(i);
    }
    const bool sent = m_request->SendUserList(m_userRecords.data(), uint32_t(m_userRecords.size()),
                                              m_userData->LastUserId());
    // The buffer holds every password in the clear: it lives only for the send.
    std::fill(m_userRecords.begin(), m_userRecords.end(), _ACS_USER_DATA_UTF8{});
    m_userRecords.clear();
    return sent;
}
