// The real main window, driven through its widgets against the project's test
// admin server on 127.0.5.x. Every case runs in its own temporary working
// directory with its own settings file; modal dialogs are answered by the
// WindowBot from the event loop.
#include "adminsettings.h"
#include "asclientextern.h"
#include "asyncrequest.h"
#include "mainwindow.h"
#include "mireltestserver.h"
#include "quitsignals.h"
#include "windowbot.h"
#include "windowcases.h"
#include "windowtestmain.h"

#include <QAbstractItemModel>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <csignal>

#if defined(_WIN32)
#include <windows.h>
#include <psapi.h>
#else
#include <unistd.h>
#endif

using tarvik_test::MirelTestServer;
using tarvik_test::RecordedRequest;

using namespace windowcases;

namespace {

const char kAdmin[] = "admin";
const char kAdminPassword[] = "Admin123!";

// Returns -1 when no row has the name, which the cases also use to wait for a row to disappear.
int TableRowByName(const QAbstractItemModel *m, const QString &name)
{
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data(Qt::DisplayRole).toString() == name)
            return r;
    return -1;
}


// A round trip to the server over the window's own connection: the
// keep-alive, sent through the window's bridge, is recorded after every
// request the window sent before it.
bool KeepAliveRoundTrip(MainWindow *window, const MirelTestServer &server)
{
    auto *bridge = window->findChild<AsyncRequest *>();
    const int before = server.requests(3, 4).size();
    return bridge && bridge->ResetTimeOut() &&
           QTest::qWaitFor([&] { return server.requests(3, 4).size() > before; }, kWait);
}

// The connections the server has taken.
int Connections(const MirelTestServer &server)
{
    int n = 0;
    for (const QVariantMap &m : server.recordedMaps())
        n += m.contains("opened");
    return n;
}

// The window's admin session gives up a write that the server takes nothing
// of for 30 s; the cases that need the end sooner shorten it.
void ShortenStallLimit(int ms)
{
    g_pRemoteAClient.With(false, [ms](CASClient &client) {
        if (client.Session())
            client.Session()->SetMessageStallMs(ms);
        return true;
    });
}

// Answers the window's file dialog with a path, typed as a user would.
void ChooseFile(QDialog *d, const QString &path)
{
    // The cast is unchecked: it holds because the callers register this answer under the class
    // name "QFileDialog".
    auto *f = static_cast<QFileDialog *>(d);
    f->setDirectory(QFileInfo(path).absolutePath());
    // This is the line edit inside Qt's own file dialog. Its text is taken as typed, without a
    // suffix, which the export case needs to see ".zip" added by the window; selectFile() is the
    // fallback when that child does not exist.
    if (auto *edit = f->findChild<QLineEdit *>("fileNameEdit"))
        edit->setText(QFileInfo(path).fileName());
    else
        f->selectFile(path);
    // accept() is protected in QFileDialog, so it is reached by name through the meta-object.
    QMetaObject::invokeMethod(f, "accept");
}

} // namespace

class WindowTest : public QObject, protected WindowFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsDisabledOnConfigPage();
    void noSettingsOpensDialogAndCancelQuits();
    void refusingServersAlternate();
    void secondServerWhenFirstIsDown();
    void addressThatIsNoIPv4IsSkipped();
    void loginFillsViewsAndRefusalAsksAgain();
    void repositoryCommandsReachServerAndRefresh();
    void contextMenusRenameAndDescribe();
    void serverErrorShowsItsMessage();
    void lostConnectionEmptiesViewsAndTriesOtherServer();
    void loginDialogClosedByLostConnectionSendsNothing();
    void quittingWhileTheLoginIsAskedIsNoUserAnswer();
    void silentServerTimesOutToNextServer();
    void stopThenFailureOpensSettings();
    void logoutButtonAndServerLogout();
    void usersPageWithEditRight();
    void usersPageWithoutEditRight();
    void zipExportWritesFileAndImportStreamsIt();
    void addressListsRoundTrip();
    void closingWhileConnectedSendsShutdown();
    void resultCodesShowTheirMessages();
    void commandsWithNothingSelectedSayWhatIsMissing();
    void commandsActOnTheHighlightedObject();
    void eventsOfAnEndedConnectionAreDropped_data();
    void eventsOfAnEndedConnectionAreDropped();
    void replyAfterALossDoesNotRefillTheViews();
    void stalledRepliesGiveTheWindowBack();
    void replyWithoutTreeShowsTheUnknownError();
    void emptiedViewsTakeTheirSelectionAlong_data();
    void emptiedViewsTakeTheirSelectionAlong();
    void userCommandsActOnTheHighlightedRow();
    void closingTheWindowEndsTheProgram_data();
    void closingTheWindowEndsTheProgram();
    void stopWhileConnectingThenSettingsConnect();
    void cutExportSaysSoAndLeavesNoFile_data();
    void cutExportSaysSoAndLeavesNoFile();
    void signalDuringExportEndsThroughTheWindow_data();
    void signalDuringExportEndsThroughTheWindow();
    void importThatEndsTheConnectionIsReadFirst_data();
    void importThatEndsTheConnectionIsReadFirst();
    void exportFailureIsReadBeforeTheNextLogIn();
    void closingTheWindowWhileAFailureIsReadEndsTheProgram();
    void exportsInFlightTogetherLandInTheirOwnFiles();
    void refusedSendsNameTheirReason_data();
    void refusedSendsNameTheirReason();
    void hostileServer_data();
    void hostileServer();

private:
    bool RunUntilQuit(int ms);
    bool ClickTable(int row);
    void ClickUserRow(int row);
    void AcceptAction(const QString &name = QString(), const QString &desc = QString());
    // The action dialog's preset name at its next showing; it is cancelled.
    void PeekAction(QString *preset);
    bool WaitRequests(MirelTestServer &server, int group, int command, int count);
    // Exports "Базовый набор" into a new folder "exports" whose path it gives;
    // the server's export reply stops after its first bytes by fault.
    QString StartCutExport(MirelTestServer &server, const QString &fault);
    // Exports the tree's object called name to path (typed without ".zip");
    // the reply is not waited for.
    bool Export(const QString &name, const QString &path);
    // The bot answers the next message box once it has stayed up for
    // holdMs after the window lost its connection; alone tells whether, all
    // that time, it was the only dialog and no new connection was made.
    void HoldFailureBox(MirelTestServer &server, int holdMs, bool &answered, bool &alone, QString &text);
};

void WindowTest::init()
{
    Open();
}

void WindowTest::cleanup()
{
    Close();
}

bool WindowTest::RunUntilQuit(int ms)
{
    // The time-out ends the loop with 99, so a result of 0 tells a quit by the program itself from
    // the time running out. Cases that expect the program to go on test for false.
    QTimer::singleShot(ms, qApp, [] { QCoreApplication::exit(99); });
    return QCoreApplication::exec() == 0;
}

bool WindowTest::ClickTable(int row)
{
    // index() is invalid for -1 and for a row beyond the end, so the result of TableRowByName()
    // can be passed on unchecked and gives false. There is no scrolling, so the row must be in
    // view; unlike ClickTree(), true does not confirm that it became the current one.
    const QModelIndex i = Table()->model()->index(row, 0);
    if (!i.isValid())
        return false;
    QTest::mouseClick(Table()->viewport(), Qt::LeftButton, Qt::NoModifier, Table()->visualRect(i).center());
    return true;
}

void WindowTest::ClickUserRow(int row)
{
    const QModelIndex i = Users()->model()->index(row, 0);
    QTest::mouseClick(Users()->viewport(), Qt::LeftButton, Qt::NoModifier, Users()->visualRect(i).center());
}

void WindowTest::AcceptAction(const QString &name, const QString &desc)
{
    m_bot->On("ExerciseActionForm", [name, desc](QDialog *d) {
        // A null string, the default argument, leaves what the dialog has preset, while an empty
        // string that is not null is typed and clears the field. AcceptAction() without arguments
        // therefore accepts the preset name.
        if (!name.isNull())
            WindowBot::Type(d, "ExerciseName", name);
        if (!desc.isNull())
            WindowBot::Type(d, "ExerciseDesc", desc);
        WindowBot::Click(d, "okButton");
    }, 1);
}

void WindowTest::PeekAction(QString *preset)
{
    // The answer runs later and writes through the pointer, so the string must outlive the dialog.
    // It stays unchanged if no dialog opens; cases that reuse one clear it first, so that an old
    // value cannot satisfy the next wait.
    m_bot->On("ExerciseActionForm", [preset](QDialog *d) {
        *preset = d->findChild<QLineEdit *>("ExerciseName")->text();
        WindowBot::Click(d, "cancelButton");
    }, 1);
}

bool WindowTest::WaitRequests(MirelTestServer &server, int group, int command, int count)
{
    // count is the total since the server started, not the number of new requests: a third save in
    // one case is awaited with 3.
    return server.waitForRequests(group, command, count, kWait);
}

QString WindowTest::StartCutExport(MirelTestServer &server, const QString &fault)
{
    // The reply's header and record are 60 bytes: ten bytes of the body follow.
    server.setScenarioJson(
        QString(R"({"base": "default.json", "faults": [{"group": 0, "command": 51, "%1": 70}]})").arg(fault).toUtf8());
    if (!server.start())
        return QString();
    WriteIni(server.host(), "");
    AnswerLogin(kAdmin, kAdminPassword, 0);
    Start();
    if (!QTest::qWaitFor([this] { return LoggedIn(); }, kWait))
        return QString();
    const QString exportDir = m_dir->filePath("exports");
    QDir().mkpath(exportDir);
    m_bot->On("QFileDialog", [exportDir](QDialog *d) { ChooseFile(d, exportDir + "/base_set"); }, 1);
    if (!ClickTree(U("Базовый набор")))
        return QString();
    Button("SaveButton")->click();
    return WaitRequests(server, 0, 51, 1) ? exportDir : QString();
}

bool WindowTest::Export(const QString &name, const QString &path)
{
    m_bot->On("QFileDialog", [path](QDialog *d) { ChooseFile(d, path); }, 1);
    if (!ClickTree(name))
        return false;
    Button("SaveButton")->click();
    return true;
}

void WindowTest::HoldFailureBox(MirelTestServer &server, int holdMs, bool &answered, bool &alone, QString &text)
{
    m_bot->On("MessageBoxForm", [this, &server, holdMs, &answered, &alone, &text](QDialog *d) {
        text = d->findChild<QLabel *>("FirstString")->text();
        const int connections = Connections(server);
        auto *poll = new QTimer(d);
        auto *since = new QElapsedTimer;
        alone = true;
        connect(poll, &QTimer::timeout, d, [this, d, poll, since, holdMs, connections, &server, &answered, &alone] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w != d && qobject_cast<QDialog *>(w) && w->isVisible())
                    alone = false;
            if (Connections(server) != connections)
                alone = false;
            if (Button("Logout")->isEnabled())
                return;   // the loss has not reached the window yet
            if (!since->isValid())
                since->start();
            if (since->elapsed() < holdMs)
                return;
            poll->stop();
            delete since;
            answered = true;
            WindowBot::Click(d, "cancelButton");
        });
        poll->start(20);
    }, 1);
}

// ---------------------------------------------------------------------------

void WindowTest::startsDisabledOnConfigPage()
{
    Start();
    QCOMPARE(W<QStackedWidget>("stackedWidget")->currentIndex(), 0);
    for (const char *b : {"RMove", "RSetCurrent", "RSettings", "RAddFolder", "RAddSet", "RCopy", "RPaste", "RDelete",
                          "WSMove", "WSSetCurrent", "WSSettings", "WSCopy", "WSDelete", "WSMoveAll", "LoadButton",
                          "SaveButton", "Logout", "PanelSwitch", "AddUser", "EditUser", "DeleteUser"})
        QVERIFY2(!Button(b)->isEnabled(), b);
    QVERIFY(!Users()->isEnabled());
    QVERIFY(Tree()->isEnabled() && Table()->isEnabled());
    QCOMPARE(m_window->windowTitle(), U("Tarvik Админ"));
    QCOMPARE(m_window->size(), QSize(1000, 740));
    // The label and the clock are both read anew in each poll, so a second that changes between
    // the clock and the label's next tick costs another round and not the case.
    QTRY_VERIFY_WITH_TIMEOUT(W<QLabel>("TimeLabel")->text() == QTime::currentTime().toString("HH:mm:ss"), kWait);
}

void WindowTest::noSettingsOpensDialogAndCancelQuits()
{
    QString cancelText;
    m_bot->On("ConnectForm", [&cancelText](QDialog *d) {
        // The text is copied before the click, because the dialog may not exist any more once it
        // has been answered.
        cancelText = d->findChild<QAbstractButton *>("cancelButton")->text();
        WindowBot::Click(d, "cancelButton");
    });
    Start();
    // Times of dialogs count from the bot's creation in init(). Subtracting this moment leaves the
    // delay after the start and keeps the time the window takes to be built out of the
    // measurement.
    const qint64 started = m_bot->Elapsed();  // the window exists and tried to connect
    QVERIFY(RunUntilQuit(15000));
    QCOMPARE(m_bot->Count("ConnectForm"), 1);
    // About a second later, not at once; the upper bound only catches a lost timer.
    const qint64 at = m_bot->seen().first().atMs - started;
    QVERIFY2(at >= 900 && at < 8000, qPrintable(QString::number(at)));
    QCOMPARE(cancelText, U("Выход"));
    // Cancelling must not leave a settings file behind, or the next start would take it for a
    // configured one.
    QVERIFY(!QFile::exists("tarvikadmin.ini"));
}

void WindowTest::refusingServersAlternate()
{
    // Two listeners that take the TCP connection and drop it at once: every
    // attempt fails, and the order of arrivals shows the rotation.
    QStringList arrivals;
    // arrivals is declared above the listeners, so it is still there while they and their
    // connected lambdas exist. Two loopback addresses let both listeners use the same port.
    QTcpServer one, two;
    QVERIFY(one.listen(QHostAddress("127.0.5.2"), 62001));
    QVERIFY(two.listen(QHostAddress("127.0.5.3"), 62001));
    for (QTcpServer *s : {&one, &two}) {
        connect(s, &QTcpServer::newConnection, s, [s, &arrivals] {
            // One newConnection signal can stand for several waiting connections, so the queue is
            // emptied each time; the local address tells which listener was reached.
            while (QTcpSocket *c = s->nextPendingConnection()) {
                arrivals << c->localAddress().toString();
                c->abort();
                c->deleteLater();
            }
        });
    }
    WriteIni("127.0.5.2", "127.0.5.3");
    Start();
    QTRY_VERIFY_WITH_TIMEOUT(arrivals.size() >= 4, 15000);
    // Four arrivals are two full rounds, enough to tell rotation from a retry of the same server.
    // More may have come in by now, so only the first four are compared.
    QCOMPARE(arrivals.mid(0, 4), (QStringList{"127.0.5.2", "127.0.5.3", "127.0.5.2", "127.0.5.3"}));
    QCOMPARE(m_bot->Count("LoginForm"), 0);
    QVERIFY(!Button("RAddFolder")->isEnabled());
}

void WindowTest::secondServerWhenFirstIsDown()
{
    MirelTestServer server("127.0.5.5");
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    WriteIni("127.0.5.4", "127.0.5.5", 77);
    AnswerLogin(kAdmin, kAdminPassword);
    Start();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kWait);
    const QList<RecordedRequest> logins = server.requests(5, 0);
    QCOMPARE(logins.size(), 1);
    QCOMPARE(logins.first().fields.value("user").toString(), QString(kAdmin));
    // The 77 written to the settings has to arrive in the log-in request, which shows that the
    // inactivity time is read from the file; WriteIni() would otherwise put 120.
    QCOMPARE(logins.first().fields.value("timeout").toUInt(), 77u);
    QCOMPARE(W<QLabel>("CurrentUserLabel")->text(), U("Администратор"));
}

void WindowTest::addressThatIsNoIPv4IsSkipped()
{
    // A host name is never handed to the library (whose conversion would make
    // it some other address): the attempt counts as failed, server 2 is next.
    MirelTestServer server("127.0.5.23");
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    WriteIni("localhost", "127.0.5.23");
    AnswerLogin(kAdmin, kAdminPassword);
    Start();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kWait);
    QCOMPARE(server.requests(5, 0).size(), 1);
}

void WindowTest::loginFillsViewsAndRefusalAsksAgain()
{
    MirelTestServer server("127.0.5.6");
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    WriteIni("127.0.5.6", "");
    // The one answer serves both dialogs and counts them: the first gets a wrong password, the
    // second the right one. The counter lives in this function, which is enough because the
    // dialogs are over when the wait below succeeds.
    int logins = 0;
    m_bot->On("LoginForm", [&logins](QDialog *d) {
        ++logins;
        WindowBot::Type(d, "UserName", kAdmin);
        WindowBot::Type(d, "Password", logins == 1 ? "wrong" : kAdminPassword);
        WindowBot::Click(d, "okButton");
    });
    m_bot->On("MessageBoxForm", [](QDialog *d) { WindowBot::Click(d, "cancelButton"); });
    Start();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kWait);
    QCOMPARE(logins, 2);
    QCOMPARE(m_bot->Messages(), QStringList{U("Неверный пароль")});
    // Dialogs are listed in the order they appeared: 0 is the first log-in, 1 the refusal, 2 the
    // second log-in.
    QCOMPARE(m_bot->seen().at(1).title, U("Ошибка аутентификации"));

    // The default repository: two projects in the tree, the working set in the table.
    QCOMPARE(Tree()->model()->rowCount(), 2);
    QVERIFY(FindByName(Tree()->model(), U("Основная")).isValid());
    QCOMPARE(Table()->model()->rowCount(), 2);
    QCOMPARE(Table()->model()->index(0, 0).data().toString(), U("Рабочая 1"));
    // The decoration of column 0 marks the active configuration, so exactly one of the two rows
    // may have it.
    QCOMPARE(Table()->model()->index(0, 0).data(Qt::DecorationRole).toBool(), true);
    QCOMPARE(Table()->model()->index(1, 0).data(Qt::DecorationRole).toBool(), false);
    // The working set has the table to itself and must not turn up in the tree as well.
    QVERIFY(!FindByName(Tree()->model(), U("Рабочий набор")).isValid());
}

void WindowTest::repositoryCommandsReachServerAndRefresh()
{
    MirelTestServer server("127.0.5.7");
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    WriteIni("127.0.5.7", "");
    AnswerLogin(kAdmin, kAdminPassword);
    m_bot->On("MessageBoxForm", [](QDialog *d) { WindowBot::Click(d, "okButton"); });  // "Да" to questions
    Start();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kWait);
    QAbstractItemModel *tree = Tree()->model();
    QAbstractItemModel *table = Table()->model();

    // Add a project.
    AcceptAction(U("Новый проект"), U("создан тестом"));
    Button("RAddFolder")->click();
    QVERIFY(WaitRequests(server, 0, 1, 1));
    QCOMPARE(server.requests(0, 1).last().fields.value("name").toString(), U("Новый проект"));
    QTRY_VERIFY_WITH_TIMEOUT(FindByName(tree, U("Новый проект")).isValid() && Button("RAddSet")->isEnabled(),
                             kWait);

    // Add a set to it.
    QVERIFY(ClickTree(U("Новый проект")));
    AcceptAction(U("Новый набор"));
    Button("RAddSet")->click();
    QVERIFY(WaitRequests(server, 0, 2, 1));
    QTRY_VERIFY_WITH_TIMEOUT(FindByName(tree, U("Новый набор")).isValid(), kWait);
    QCOMPARE(FindByName(tree, U("Новый набор")).parent().data().toString(), U("Новый проект"));

    // Copy a repository configuration into the working set.
    QTRY_VERIFY_WITH_TIMEOUT(Button("RMove")->isEnabled(), kWait);
    QVERIFY(ClickTree(U("Резервная")));
    AcceptAction(U("Из репозитория"));
    Button("RMove")->click();
    QVERIFY(WaitRequests(server, 0, 26, 1));
    QCOMPARE(server.requests(0, 26).last().fields.value("dst_project_id").toUInt(), 0u);
    QTRY_COMPARE_WITH_TIMEOUT(table->rowCount(), 3, kWait);
    QCOMPARE(table->index(2, 0).data().toString(), U("Из репозитория"));

    // Paste a copy of that configuration into the new set; the preset name has
    // "(копия)" right after the source name.
    QTRY_VERIFY_WITH_TIMEOUT(Button("RCopy")->isEnabled(), kWait);
    QVERIFY(ClickTree(U("Резервная")));
    Button("RCopy")->click();
    QVERIFY(ClickTree(U("Новый набор")));
    QString preset;
    m_bot->On("ExerciseActionForm", [&preset](QDialog *d) {
        preset = d->findChild<QLineEdit *>("ExerciseName")->text();
        WindowBot::Click(d, "okButton");
    }, 1);
    Button("RPaste")->click();
    QVERIFY(WaitRequests(server, 0, 47, 1));
    QCOMPARE(preset, U("Резервная(копия)"));
    QTRY_VERIFY_WITH_TIMEOUT(FindByName(tree, U("Резервная(копия)")).isValid(), kWait);
    QCOMPARE(FindByName(tree, U("Резервная(копия)")).parent().data().toString(), U("Новый набор"));

    // Make the second working configuration active.
    QTRY_VERIFY_WITH_TIMEOUT(Button("WSSetCurrent")->isEnabled(), kWait);
    QVERIFY(ClickTable(1));
    Button("WSSetCurrent")->click();
    QVERIFY(WaitRequests(server, 0, 25, 1));
    QTRY_VERIFY2_WITH_TIMEOUT(table->index(1, 0).data(Qt::DecorationRole).toBool(),
                              qPrintable(QString("%1 %2 %3 %4").arg(server.requests(0, 25).last().fields.value("guid").toString())
                                             .arg(table->index(0, 0).data(Qt::DecorationRole).toBool())
                                             .arg(table->index(2, 0).data(Qt::DecorationRole).toBool())
                                             .arg(m_bot->Messages().join("|"))),
                              kWait);
    QVERIFY(!table->index(0, 0).data(Qt::DecorationRole).toBool());

    // Copy within the working set.
    QTRY_VERIFY_WITH_TIMEOUT(Button("WSCopy")->isEnabled(), kWait);
    QVERIFY(ClickTable(0));
    AcceptAction();
    Button("WSCopy")->click();
    QVERIFY(WaitRequests(server, 0, 9, 1));
    QTRY_VERIFY_WITH_TIMEOUT(TableRowByName(table, U("Рабочая 1(копия)")) >= 0, kWait);

    // Copy a working configuration back into a repository set.
    QTRY_VERIFY_WITH_TIMEOUT(Button("WSMove")->isEnabled(), kWait);
    QVERIFY(ClickTree(U("Новый набор")));
    QVERIFY(ClickTable(0));
    AcceptAction(U("Обратно"));
    Button("WSMove")->click();
    QVERIFY(WaitRequests(server, 0, 26, 2));
    QTRY_VERIFY_WITH_TIMEOUT(FindByName(tree, U("Обратно")).isValid(), kWait);

    // Delete a working configuration that is not active.
    QTRY_VERIFY_WITH_TIMEOUT(Button("WSDelete")->isEnabled(), kWait);
    const int copyRow = TableRowByName(table, U("Рабочая 1(копия)"));
    QVERIFY(ClickTable(copyRow));
    Button("WSDelete")->click();
    QVERIFY(WaitRequests(server, 0, 4, 1));
    QTRY_COMPARE_WITH_TIMEOUT(TableRowByName(table, U("Рабочая 1(копия)")), -1, kWait);

    // The active configuration cannot be deleted: refused locally, nothing sent.
    QTRY_VERIFY_WITH_TIMEOUT(Button("WSDelete")->isEnabled(), kWait);
    QVERIFY(ClickTable(1));
    m_bot->On("MessageBoxForm", [](QDialog *d) { WindowBot::Click(d, "cancelButton"); });
    Button("WSDelete")->click();
    QCOMPARE(m_bot->Messages().last(), U("Невозможно удалить активную конфигурацию."));
    QCOMPARE(server.requests(0, 4).size(), 1);

    // Delete the new project after confirming.
    m_bot->On("MessageBoxForm", [](QDialog *d) { WindowBot::Click(d, "okButton"); });
    QVERIFY(ClickTree(U("Новый проект")));
    Button("RDelete")->click();
    QVERIFY(WaitRequests(server, 0, 22, 1));
    QTRY_VERIFY_WITH_TIMEOUT(!FindByName(tree, U("Новый проект")).isValid(), kWait);
    QCOMPARE(m_bot->Messages().last(), U("Вы действительно хотите удалить выбранный проект?"));
    QTRY_VERIFY_WITH_TIMEOUT(Button("RAddFolder")->isEnabled(), kWait);

    // Cancelling an action dialog sends nothing and leaves the controls enabled.
    const int before = Commands(server);
    m_bot->On("ExerciseActionForm", [](QDialog *d) { WindowBot::Click(d, "cancelButton"); }, 1);
    Button("RAddFolder")->click();
    QVERIFY(KeepAliveRoundTrip(m_window.get(), server));
    QCOMPARE(Commands(server), before);
    QVERIFY(Button("RAddFolder")->isEnabled());
}

void WindowTest::contextMenusRenameAndDescribe()
{
    MirelTestServer server("127.0.5.10");
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    WriteIni("127.0.5.10", "");
    AnswerLogin(kAdmin, kAdminPassword);
    Start();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kWait);

    // Rename a set through the tree's menu.
    Tree()->expandAll();
    const QModelIndex set = FindByName(Tree()->model(), U("Базовый набор"));
    QVERIFY(set.isValid());
    m_bot->On("OneFieldForm", [](QDialog *d) {
        WindowBot::Type(d, "Edit", U("Переименованный"));
        WindowBot::Click(d, "okButton");
    }, 1);
    ChooseFromNextMenu(U("Переименовать"));
    emit Tree()->customContextMenuRequested(Tree()->visualRect(set).center());
    QVERIFY(WaitRequests(server, 0, 31, 1));
    QCOMPARE(server.requests(0, 31).last().fields.value("name").toString(), U("Переименованный"));
    QCOMPARE(server.requests(0, 31).last().fields.value("description").toString(), U("Набор по умолчанию"));
    QTRY_VERIFY_WITH_TIMEOUT(FindByName(Tree()->model(), U("Переименованный")).isValid(), kWait);

    // Change a working configuration's description through the table's menu.
    QTRY_VERIFY_WITH_TIMEOUT(Button("RAddFolder")->isEnabled(), kWait);
    m_bot->On("OneFieldForm", [](QDialog *d) {
        WindowBot::Type(d, "Edit", U("новое описание"));
        WindowBot::Click(d, "okButton");
    }, 1);
    ChooseFromNextMenu(U("Изменить описание"));
    emit Table()->customContextMenuRequested(Table()->visualRect(Table()->model()->index(1, 0)).center());
    QVERIFY(WaitRequests(server, 0, 27, 1));
    const QVariantMap f = server.requests(0, 27).last().fields;
    QCOMPARE(f.value("obj_type").toUInt(), 114u);
    QCOMPARE(f.value("text").toString(), U("новое описание"));
    QTRY_COMPARE_WITH_TIMEOUT(Table()->model()->index(1, 1).data().toString(), U("новое описание"), kWait);

    // A right click on empty space drops the selection and shows no menu.
    emit Tree()->customContextMenuRequested(QPoint(5, Tree()->viewport()->height() - 3));
    QVERIFY(!QApplication::activePopupWidget());
}

void WindowTest::serverErrorShowsItsMessage()
{
    MirelTestServer server("127.0.5.11");
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    WriteIni("127.0.5.11", "");
    AnswerLogin(kAdmin, kAdminPassword);
    m_bot->On("MessageBoxForm", [](QDialog *d) { WindowBot::Click(d, "cancelButton"); });
    Start();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kWait);
    AcceptAction(U("Станция Север"));  // the name of an existing project
    Button("RAddFolder")->click();
    QVERIFY(WaitRequests(server, 0, 1, 1));
    // The whole list is compared, so a second message for the same error would fail the case too.
    QTRY_COMPARE_WITH_TIMEOUT(m_bot->Messages(), QStringList{U("Объект с таким именем уже присутствует в системе.")},
                              kWait);
    QCOMPARE(m_bot->seen().last().title, U("Ошибка"));
    QTRY_VERIFY_WITH_TIMEOUT(Button("RAddFolder")->isEnabled(), kWait);
    QCOMPARE(Tree()->model()->rowCount(), 2);
}

void WindowTest::lostConnectionEmptiesViewsAndTriesOtherServer()
{
    MirelTestServer first("127.0.5.12"), second("127.0.5.13");
    QVERIFY2(first.start(), qPrintable(first.errorString()));
    QVERIFY2(second.start(), qPrintable(second.errorString()));
    WriteIni("127.0.5.12", "127.0.5.13");
    AnswerLogin(kAdmin, kAdminPassword, 2);
    Start();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kWait);
    QCOMPARE(first.requests(5, 0).size(), 1);

    first.stop();
    // The wait for the disabled state comes first, because LoggedIn() would still hold for the old
    // connection and the check after the change of servers would prove nothing.
    QTRY_VERIFY_WITH_TIMEOUT(!Button("RAddFolder")->isEnabled(), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(second.requests(5, 0).size() == 1, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kWait);
    QCOMPARE(m_bot->Count("LoginForm"), 2);
}

void WindowTest::loginDialogClosedByLostConnectionSendsNothing()
{
    MirelTestServer first("127.0.5.24"), second("127.0.5.25");
    QVERIFY2(first.start(), qPrintable(first.errorString()));
    QVERIFY2(second.start(), qPrintable(second.errorString()));
    WriteIni("127.0.5.24", "127.0.5.25");
    // The first log-in dialog stays open (its nested loop runs on); the
    // connection goes while it is up, and the next one is answered.
    m_bot->On("LoginForm", [this, &first](QDialog *d) {
        // The fields are filled in but no button is clicked, so the dialog is still up when the
        // server stops 100 ms later. The answer for the next dialog is registered from in here,
        // after the first one has been used, so that it cannot go to this dialog.
        WindowBot::Type(d, "UserName", kAdmin);
        WindowBot::Type(d, "Password", kAdminPassword);
        AnswerLogin(kAdmin, kAdminPassword);
        QTimer::singleShot(100, [&first] { first.stop(); });
    }, 1);
    // Nothing may be enabled between the lost connection and the next log-in.
    bool enabledWhileOut = false;
    QTimer sampler;
    // Samples every 5 ms, since a short wrong state would be gone by the time of a check at the
    // end. It runs before the window exists, hence the test for m_window, and stops judging once
    // the second log-in dialog has appeared.
    connect(&sampler, &QTimer::timeout, this, [this, &enabledWhileOut] {
        if (m_window && m_bot->Count("LoginForm") < 2 && Button("Logout")->isEnabled())
            enabledWhileOut = true;
    });
    sampler.start(5);
    Start();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kWait);
    QCOMPARE(m_bot->Count("LoginForm"), 2);
    QVERIFY(!enabledWhileOut);
    // The name and password already typed must not go out with the closed dialog, neither to the
    // lost server nor a second time to the new one.
    QCOMPARE(first.requests(5, 0).size(), 0);
    QCOMPARE(second.requests(5, 0).size(), 1);
}

void WindowTest::quittingWhileTheLoginIsAskedIsNoUserAnswer()
{
    // The application's loop ends while the log-in dialog is up: the dialog
    // comes back with its default result, which is not the user's "Выход",
    // so the window may not quit on top of it with code 0.
    MirelTestServer server("127.0.5.39");
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    WriteIni("127.0.5.39", "");
    m_bot->On("LoginForm", [](QDialog *) { QTimer::singleShot(200, qApp, [] { QCoreApplication::exit(99); }); }, 1);
    Start();
    QCOMPARE(QCoreApplication::exec(), 99);
    QCOMPARE(m_bot->Count("LoginForm"), 1);
    QVERIFY(!W<QDialog>("LoginForm")->isVisible());
    QCOMPARE(server.requests(5, 0).size(), 0);
}

void WindowTest::silentServerTimesOutToNextServer()
{
    // The first server takes the connection but never reports the session.
    MirelTestServer silent("127.0.5.14", "no_session_message"), good("127.0.5.15");
    QVERIFY2(silent.start(), qPrintable(silent.errorString()));
    QVERIFY2(good.start(), qPrintable(good.errorString()));
    WriteIni("127.0.5.14", "127.0.5.15");
    AnswerLogin(kAdmin, kAdminPassword);
    QElapsedTimer clock;
    clock.start();
    Start();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), 25000);
    // The lower bound shows that the window waited for its connection time-out of 15 s, less some
    // tolerance, and did not drop the silent server for another reason. The wait above allows 25 s
    // for the same reason.
    QVERIFY2(clock.elapsed() >= 14000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(good.requests(5, 0).size(), 1);
}

void WindowTest::stopThenFailureOpensSettings()
{
    MirelTestServer silent("127.0.5.16", "no_session_message");
    QVERIFY2(silent.start(), qPrintable(silent.errorString()));
    WriteIni("127.0.5.16", "");
    // Stops the attempt while the session message is still outstanding. Only one answer is
    // registered, so a second attempt would not be cancelled the same way.
    m_bot->On("ConnectionProcessForm", [](QDialog *d) { WindowBot::Click(d, "cancelButton"); }, 1);
    QString cancelText;
    m_bot->On("ConnectForm", [&cancelText](QDialog *d) {
        cancelText = d->findChild<QAbstractButton *>("cancelButton")->text();
        WindowBot::Click(d, "cancelButton");
    });
    QElapsedTimer clock;
    clock.start();
    Start();
    // The stop ended the pending attempt instead of waiting for its 15 s
    // time-out (the bound leaves room for a slow sanitizer build).
    QVERIFY(RunUntilQuit(14000));
    QVERIFY2(clock.elapsed() < 14000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(m_bot->Count("ConnectForm"), 1);
    QCOMPARE(cancelText, U("Выход"));
}

void WindowTest::logoutButtonAndServerLogout()
{
    MirelTestServer server("127.0.5.17");
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    WriteIni("127.0.5.17", "", 2);
    AnswerLogin(kAdmin, kAdminPassword, 1);
    Start();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kWait);

    // The Logout button: nothing is sent for it, the views show the empty
    // models, page 0, and the log-in dialog asks again on the same connection.
    const int before = server.requests().size();
    bool emptyWhileAsking = false;
    m_bot->On("LoginForm", [this, &emptyWhileAsking](QDialog *d) {
        // Has to be sampled while the dialog is open: before it the views are full, and after the
        // log-in they are filled again.
        emptyWhileAsking = Tree()->model()->rowCount() == 0 && Table()->model()->rowCount() == 0 &&
                           !Button("RAddFolder")->isEnabled();
        WindowBot::Type(d, "UserName", kAdmin);
        WindowBot::Type(d, "Password", kAdminPassword);
        WindowBot::Click(d, "okButton");
    }, 1);
    Button("Logout")->click();
    QTRY_VERIFY_WITH_TIMEOUT(server.requests(5, 0).size() == 2, kWait);
    QVERIFY(emptyWhileAsking);
    for (int i = before; i < server.requests().size(); ++i) {
        const RecordedRequest r = server.requests().at(i);
        QVERIFY2(!(r.group == 5 && r.command == 1), "log-out must not be sent");
    }
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kWait);

    // The server logs the user out after the 2 s of inactivity of the ini.
    AnswerLogin(kAdmin, kAdminPassword, 1);
    QTRY_VERIFY_WITH_TIMEOUT(server.requests(5, 0).size() == 3, 8000);
    // The log-out came from the server, so the window has to ask again without sending one of its
    // own.
    QCOMPARE(server.requests(5, 1).size(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kWait);
}

void WindowTest::usersPageWithEditRight()
{
    MirelTestServer server("127.0.5.18");
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    WriteIni("127.0.5.18", "");
    AnswerLogin(kAdmin, kAdminPassword);
    m_bot->On("MessageBoxForm", [](QDialog *d) { WindowBot::Click(d, "okButton"); });
    Start();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kWait);

    Button("PanelSwitch")->click();
    QCOMPARE(W<QStackedWidget>("stackedWidget")->currentIndex(), 1);
    QVERIFY(!Button("SaveButton")->isEnabled() && !Button("LoadButton")->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(Users()->model()->rowCount(), 4, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(Button("AddUser")->isEnabled(), kWait);

    // Add an account: the panel opens, the rest of the window is disabled.
    Button("AddUser")->click();
    // The new account gets its row before it is saved, so the model counts 5 while the server
    // still has 4.
    QCOMPARE(Users()->model()->rowCount(), 5);
    QVERIFY(W<QLineEdit>("UserNameEdit")->isEnabled());
    QVERIFY(!Button("PanelSwitch")->isEnabled() && !Button("AddUser")->isEnabled() && !Users()->isEnabled());
    W<QLineEdit>("UserNameEdit")->setText(U("Новый"));
    W<QLineEdit>("AuthLoginEdit")->setText("newbie");
    W<QLineEdit>("AuthPasswordEdit")->setText("Abcdefgh1");
    QCOMPARE(W<QLabel>("AuthPasswordCorrect")->property("correct").toUInt(), 0u);
    // A confirmation that differs is refused at save.
    W<QLineEdit>("AuthConfirmPasswordEdit")->setText("Abcdefgh2");
    m_bot->On("MessageBoxForm", [](QDialog *d) { WindowBot::Click(d, "cancelButton"); });
    Button("SaveUser")->click();
    // The refusal leaves the panel open with its contents, so correcting the one field and saving
    // again is enough.
    QCOMPARE(m_bot->Messages().last(), U("Пароли не совпадают."));
    W<QLineEdit>("AuthConfirmPasswordEdit")->setText("Abcdefgh1");
    QCOMPARE(W<QLabel>("AuthPasswordConfirm")->property("confirm").toUInt(), 0u);
    // Choosing the engineer role also checks the watcher role. The saved masks show it: edit_mask
    // and watch_mask are both 3.
    Button("EngineerButton")->click();
    QVERIFY(Button("WatcherButton")->isChecked());
    Button("SaveUser")->click();
    QVERIFY(WaitRequests(server, 5, 4, 1));
    // A save sends the complete list of accounts, not the changed one, so the new account is the
    // last of 5.
    QVariantList users = server.requests(5, 4).last().fields.value("users").toList();
    QCOMPARE(users.size(), 5);
    QCOMPARE(users.last().toMap().value("login").toString(), QString("newbie"));
    QCOMPARE(users.last().toMap().value("edit_mask").toUInt(), 3u);
    QCOMPARE(users.last().toMap().value("watch_mask").toUInt(), 3u);
    QVERIFY(Button("PanelSwitch")->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(Users()->model()->rowCount(), 5, kWait);

    // Block and unblock the second account.
    QTRY_VERIFY_WITH_TIMEOUT(Button("BlockUser")->isEnabled() && Users()->isEnabled(), kWait);
    ClickUserRow(1);
    Button("BlockUser")->click();
    QVERIFY(WaitRequests(server, 5, 4, 2));
    users = server.requests(5, 4).last().fields.value("users").toList();
    QVERIFY(users.at(1).toMap().value("blocked").toBool());
    // The row is not clicked again, so the selection has to survive the save before it. Each
    // change is a request of its own, which is why the awaited count goes up by one every time.
    Button("UnblockUser")->click();
    QVERIFY(WaitRequests(server, 5, 4, 3));
    users = server.requests(5, 4).last().fields.value("users").toList();
    QVERIFY(!users.at(1).toMap().value("blocked").toBool());

    // Edit without a new password: the record goes with an empty password,
    // which the server reads as "unchanged".
    QTRY_VERIFY_WITH_TIMEOUT(Button("EditUser")->isEnabled(), kWait);
    ClickUserRow(2);
    Button("EditUser")->click();
    W<QLineEdit>("UserDescriptionEdit")->setText(U("изменено"));
    Button("SaveUser")->click();
    QVERIFY(WaitRequests(server, 5, 4, 4));
    users = server.requests(5, 4).last().fields.value("users").toList();
    QCOMPARE(users.at(2).toMap().value("description").toString(), U("изменено"));
    QCOMPARE(users.at(2).toMap().value("password").toString(), QString());

    // Delete the new account after the question.
    m_bot->On("MessageBoxForm", [](QDialog *d) { WindowBot::Click(d, "okButton"); });
    // Waits for the five rows to be back as well: during a reload, row 4 might not exist yet and
    // the click would hit nothing.
    QTRY_VERIFY_WITH_TIMEOUT(Button("DeleteUser")->isEnabled() && Users()->model()->rowCount() == 5, kWait);
    ClickUserRow(4);
    Button("DeleteUser")->click();
    QVERIFY(WaitRequests(server, 5, 4, 5));
    users = server.requests(5, 4).last().fields.value("users").toList();
    // There is no separate delete request: the account is gone because the saved list leaves it
    // out.
    QCOMPARE(users.size(), 4);

    // Back to the configuration page: zip buttons come back.
    QTRY_VERIFY_WITH_TIMEOUT(Button("PanelSwitch")->isEnabled(), kWait);
    Button("PanelSwitch")->click();
    QCOMPARE(W<QStackedWidget>("stackedWidget")->currentIndex(), 0);
    QVERIFY(Button("SaveButton")->isEnabled() && Button("LoadButton")->isEnabled());
}

void WindowTest::usersPageWithoutEditRight()
{
    MirelTestServer server("127.0.5.19");
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    WriteIni("127.0.5.19", "");
    AnswerLogin("shift", "Shift1234");
    Start();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kWait);
    Button("PanelSwitch")->click();
    // Opened for viewing only (kind 0): the list comes, the buttons stay off.
    QVERIFY(server.waitForRequests(5, 2, 1, kWait) || server.waitForRequests(5, 3, 1, kWait));
    // The edit right comes before the list.
    QTRY_VERIFY_WITH_TIMEOUT(Users()->model()->rowCount() > 0, kWait);
    for (const char *b : {"AddUser", "EditUser", "DeleteUser", "BlockUser", "UnblockUser"})
        QVERIFY2(!Button(b)->isEnabled(), b);
}

void WindowTest::zipExportWritesFileAndImportStreamsIt()
{
    MirelTestServer server("127.0.5.20");
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    WriteIni("127.0.5.20", "");
    AnswerLogin(kAdmin, kAdminPassword);
    Start();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kWait);

    m_bot->On("MessageBoxForm", [](QDialog *d) { WindowBot::Click(d, "cancelButton"); });
    const QString exportDir = m_dir->filePath("exports");
    QVERIFY(QDir().mkpath(exportDir));
    const QString typed = exportDir + "/base_set";
    m_bot->On("QFileDialog", [typed](QDialog *d) { ChooseFile(d, typed); }, 1);
    QVERIFY(ClickTree(U("Базовый набор")));
    Button("SaveButton")->click();
    QVERIFY(WaitRequests(server, 0, 51, 1));
    QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo(typed + ".zip").size() > 0,
                              qPrintable(m_bot->Messages().join('|') + " files: " +
                                         QDir(exportDir).entryList(QDir::Files).join(',')),
                              kWait);
    QCOMPARE(AdminSettings::ReadSavePath(), exportDir);

    // The same name again: ".zip" is added after the dialog's own check, so
    // the window asks before replacing; "Нет" sends nothing.
    m_bot->On("QFileDialog", [typed](QDialog *d) { ChooseFile(d, typed); }, 1);
    QVERIFY(ClickTree(U("Базовый набор")));
    Button("SaveButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!m_bot->Messages().isEmpty(), kWait);
    QVERIFY(m_bot->Messages().last().contains(U("уже существует")));
    QVERIFY(KeepAliveRoundTrip(m_window.get(), server));
    QCOMPARE(server.requests(0, 51).size(), 1);

    // Import the file into a project as a new set.
    const qint64 size = QFileInfo(typed + ".zip").size();
    AcceptAction(U("Импорт"));
    m_bot->On("QFileDialog", [typed](QDialog *d) { ChooseFile(d, typed + ".zip"); }, 1);
    QVERIFY(ClickTree(U("Станция Север")));
    Button("LoadButton")->click();
    QVERIFY(WaitRequests(server, 0, 49, 1));
    QCOMPARE(server.requests(0, 49).last().fields.value("zip_size").toLongLong(), size);
    QTRY_VERIFY_WITH_TIMEOUT(FindByName(Tree()->model(), U("Импорт")).isValid(), kWait);

    // A file that cannot be read is refused with a message; nothing is sent.
    m_bot->On("MessageBoxForm", [](QDialog *d) { WindowBot::Click(d, "cancelButton"); });
    QFile unreadable(exportDir + "/locked.zip");
    QVERIFY(unreadable.open(QIODevice::WriteOnly));
    unreadable.write("PK");
    unreadable.close();
    unreadable.setPermissions(QFileDevice::Permissions());
    if (!QFileInfo(unreadable.fileName()).isReadable()) {
        AcceptAction(U("Недоступный"));
        m_bot->On("QFileDialog", [&unreadable](QDialog *d) { ChooseFile(d, unreadable.fileName()); }, 1);
        QVERIFY(ClickTree(U("Станция Север")));
        Button("LoadButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!m_bot->Messages().isEmpty(), kWait);
        QVERIFY(m_bot->Messages().last().contains(U("недоступен")));
        QCOMPARE(server.requests(0, 49).size(), 1);
    }
}

void WindowTest::addressListsRoundTrip()
{
    MirelTestServer server("127.0.5.21");
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    WriteIni("127.0.5.21", "");
    AnswerLogin(kAdmin, kAdminPassword);
    Start();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kWait);

    m_bot->On("IPListForm", [](QDialog *d) { WindowBot::Click(d, "okButton"); }, 1);
    QVERIFY(ClickTree(U("Базовый набор")));
    Button("RSettings")->click();
    // Accepting the dialog unchanged sends two requests, 44 with the notification list and 42 with
    // the log list. Each list must come back as it was loaded, which would show the two being
    // swapped, and for the set that request 43 had asked about.
    QVERIFY(WaitRequests(server, 0, 42, 1));
    QVERIFY(WaitRequests(server, 0, 44, 1));
    const QVariantMap notify = server.requests(0, 44).last().fields;
    const QVariantMap log = server.requests(0, 42).last().fields;
    QCOMPARE(notify.value("list").toString(), QString("192.0.2.21;"));
    QCOMPARE(log.value("list").toString(), QString("192.0.2.20;"));
    QCOMPARE(notify.value("set_id").toUInt(), server.requests(0, 43).last().fields.value("set_id").toUInt());

    // The working set's lists go back to project 0, set 0.
    m_bot->On("IPListForm", [](QDialog *d) { WindowBot::Click(d, "okButton"); }, 1);
    // Needs no row in the table: the lists belong to the working set as a whole.
    Button("WSSettings")->click();
    QVERIFY(WaitRequests(server, 0, 44, 2));
    QVERIFY(WaitRequests(server, 0, 42, 2));
    QCOMPARE(server.requests(0, 44).last().fields.value("list").toString(), QString("192.0.2.11;192.0.2.12;"));
    QCOMPARE(server.requests(0, 44).last().fields.value("set_id").toUInt(), 0u);
    QCOMPARE(server.requests(0, 44).last().fields.value("project_id").toUInt(), 0u);
}

void WindowTest::closingWhileConnectedSendsShutdown()
{
    MirelTestServer server("127.0.5.22");
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    WriteIni("127.0.5.22", "");
    AnswerLogin(kAdmin, kAdminPassword);
    Start();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kWait);
    // Destroying the window is what ends the program's connection, so the shutdown message has to
    // leave from the destructor; the wait afterwards runs without any window.
    m_window.reset();
    QVERIFY(WaitRequests(server, 3, 1, 1));
}

void WindowTest::resultCodesShowTheirMessages()
{
    // The bridge's result signal as it arrives, without a server: a zero pair
    // shows nothing, codes show their table text, a navigator reply without a
    // tree (status -1) the unknown-error text, and the bridge's own failures
    // (no export file, list not saved) say what happened.
    m_bot->On("MessageBoxForm", [](QDialog *d) { WindowBot::Click(d, "cancelButton"); });
    Start();
    const struct {
        int result, error, group;
        const char *text;  // null: no message
    } cases[] = {
        {0, 0, ErrorGroupRepository, nullptr},
        {0, 113, ErrorGroupRepository, "Объект с таким именем уже присутствует в системе."},
        {0, 9, ErrorGroupUsers, "Список пользователей редактируется кем-то другим."},
        {-1, 0, ErrorGroupRepository, "Неизвестная ошибка. Код ошибки: 0. Код возврата: -1."},
        {BridgeResultExportNotWritten, 0, ErrorGroupRepository, "Сервер выполнил экспорт, но файл не был записан."},
        {BridgeResultSaveUnconfirmed, 0, ErrorGroupUsers, "Список пользователей не сохранён."},
        {3, 0, ErrorGroupRepository, "Неизвестная ошибка. Код ошибки: 0. Код возврата: 3."},
    };
    QStringList expected;
    for (const auto &c : cases) {
        // Calls the slot directly, so no connection is needed. The calls follow each other without
        // waiting for a box to close, and the check behind the loop counts the boxes first and
        // then compares texts and order, so a lost, doubled or reordered message shows. A row with
        // a null text adds nothing to the expected list.
        m_window->OnServerErrorCode(c.result, c.error, c.group);
        if (c.text)
            expected << U(c.text);
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_bot->Messages().size(), expected.size(), kWait);
    QCOMPARE(m_bot->Messages(), expected);
    // Nobody is logged in: the result of a request does not enable the window.
    QVERIFY(!Button("RAddFolder")->isEnabled());
}

void WindowTest::commandsWithNothingSelectedSayWhatIsMissing()
{
    // Each command asked with nothing selected refuses with its own title and
    // text, and sends nothing (there is no server to send to).
    m_bot->On("MessageBoxForm", [](QDialog *d) { WindowBot::Click(d, "cancelButton"); });
    Start();
    using Slot = void (MainWindow::*)();
    const struct {
        Slot slot;
        const char *title;
        const char *text;
    } cases[] = {
        {&MainWindow::OnAddSet, "Добавление набора", "Необходимо выбрать папку, в которую вы хотите добавить набор."},
        {&MainWindow::OnDeleteRepItem, "Удаление", "Необходимо выбрать элемент дерева для удаления."},
        {&MainWindow::OnCopyRepToWork, "Копирование в рабочий набор",
         "Необходимо выбрать конфигурацию, которую вы хотите перенести в рабочий набор."},
        {&MainWindow::OnCopyRepToRepExecute, "Копирование объекта",
         "Необходимо выбрать объект, куда вы хотите скопировать."},
        {&MainWindow::OnDeleteWorkConfig, "Удаление конфигурации", "Необходимо выбрать конфигурацию для удаления."},
        {&MainWindow::OnSetCurrentCfg, "Назначение активной конфигурации",
         "Необходимо выбрать конфигурацию, которую вы хотите назначить активной."},
        {&MainWindow::OnCopyWorkToRep, "Копирование в репозиторий",
         "Необходимо выбрать конфигурацию, которую вы хотите перенести в репозиторий."},
        {&MainWindow::OnCopyWorkToWork, "Копирование конфигурации",
         "Необходимо выбрать конфигурацию, копию которой вы хотите сделать."},
        {&MainWindow::OnImportConfig, "Импортирование конфигурации или набора",
         "Необходимо выбрать набор или проект, куда вы хотите импортировать конфигурацию или набор."},
        {&MainWindow::OnExportConfig, "Экспортирование конфигурации или набора",
         "Необходимо выбрать набор или конфигурацию, которую вы хотите экспортировать."},
    };
    for (const auto &c : cases) {
        // Comparing with the count before the call ties the dialog to this command, as the list
        // goes on growing through the loop.
        const int before = m_bot->seen().size();
        (m_window.get()->*c.slot)();
        QTRY_COMPARE_WITH_TIMEOUT(m_bot->seen().size(), before + 1, kWait);
        const WindowBot::Seen seen = m_bot->seen().last();
        QCOMPARE(seen.className, QStringLiteral("MessageBoxForm"));
        QCOMPARE(seen.title, U(c.title));
        QCOMPARE(seen.message, U(c.text));
    }
}

void WindowTest::commandsActOnTheHighlightedObject()
{
    MirelTestServer server("127.0.5.30");
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    WriteIni("127.0.5.30", "");
    AnswerLogin(kAdmin, kAdminPassword);
    m_bot->On("MessageBoxForm", [](QDialog *d) { WindowBot::Click(d, "okButton"); });  // "Да"
    Start();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kWait);
    // Reads the selection and not the current index. The two differ after Ctrl+click, and the
    // commands have to follow what the user sees highlighted.
    auto highlighted = [this](QAbstractItemView *view) {
        const QModelIndexList picked = view->selectionModel()->selectedIndexes();
        return picked.isEmpty() ? QString() : picked.first().data().toString();
    };

    // Click a project, then Up twice: the set above it is highlighted, and
    // the delete asks about that set, not the clicked project.
    QVERIFY(ClickTree(U("Станция Юг")));
    // ClickTree() has expanded the tree, so the rows above this project are the contents of the
    // one before it. The keys move the highlight without a click, which a command that remembers
    // the last clicked item would miss.
    QTest::keyClick(Tree(), Qt::Key_Up);
    QTest::keyClick(Tree(), Qt::Key_Up);
    QCOMPARE(highlighted(Tree()), U("Ночной режим"));
    Button("RDelete")->click();
    QVERIFY(WaitRequests(server, 0, 21, 1));
    QCOMPARE(m_bot->Messages().last(), U("Вы действительно хотите удалить выбранный набор?"));
    QCOMPARE(server.requests(0, 21).last().fields.value("set_id").toUInt(), 2u);
    // Request 22 deletes a project; none may go out, as the clicked project is no longer the one
    // selected.
    QCOMPARE(server.requests(0, 22).size(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!FindByName(Tree()->model(), U("Ночной режим")).isValid() &&
                                 Button("RMove")->isEnabled(), kWait);

    // After the removal the next command acts on what is highlighted now, or
    // says that nothing is, never on a row that is not highlighted.
    QString preset;
    PeekAction(&preset);
    const QString now = highlighted(Tree());
    const int boxes = m_bot->Messages().size();
    Button("RMove")->click();
    // Which row is highlighted after the removal is left open, so each outcome has its own check:
    // nothing selected gives the message, a kind that cannot be copied gives another, and a
    // suitable object must be the one the dialog presets.
    if (now.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(m_bot->Messages().size(), boxes + 1, kWait);
        QCOMPARE(m_bot->Messages().last(),
                 U("Необходимо выбрать конфигурацию, которую вы хотите перенести в рабочий набор."));
        // No dialog came to use the prepared answer. It is taken back so that it cannot answer a
        // later one.
        m_bot->Off("ExerciseActionForm");
    } else if (!m_bot->Messages().isEmpty() && m_bot->Messages().size() > boxes) {
        QCOMPARE(m_bot->Messages().last(), U("Текущий элемент не является конфигурацией или набором."));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(preset, now, kWait);
    }

    // Type-ahead highlights a set: the copy to the working set presets its name.
    preset.clear();
    PeekAction(&preset);
    Tree()->setFocus();
    // The events carry just the text, with key code 0, as the search of the view goes by the text.
    // They are sent without a pause, so the letters add up to one search word, "Летний", instead
    // of starting a new search each time.
    for (const QChar c : U("Летний")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(Tree(), &press);
    }
    QCOMPARE(highlighted(Tree()), U("Летний набор"));
    Button("RMove")->click();
    QTRY_COMPARE_WITH_TIMEOUT(preset, U("Летний набор"), kWait);

    // In the working set: click the first row, Down, copy: the dialog names
    // the second row.
    preset.clear();
    PeekAction(&preset);
    QVERIFY(ClickTable(0));
    QTest::keyClick(Table(), Qt::Key_Down);
    const QString second = Table()->model()->index(1, 0).data().toString();
    QCOMPARE(highlighted(Table()), second);
    Button("WSCopy")->click();
    QTRY_COMPARE_WITH_TIMEOUT(preset, second + U("(копия)"), kWait);

    // Ctrl+click takes the highlight away: the copy says nothing is selected.
    const QModelIndex row1 = Table()->model()->index(1, 0);
    // Ctrl+click on a selected row takes the selection away but leaves the row current, so a
    // command that went by the current index would still find it.
    QTest::mouseClick(Table()->viewport(), Qt::LeftButton, Qt::ControlModifier, Table()->visualRect(row1).center());
    QCOMPARE(highlighted(Table()), QString());
    m_bot->On("MessageBoxForm", [](QDialog *d) { WindowBot::Click(d, "cancelButton"); });
    Button("WSCopy")->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_bot->Messages().last(),
                              U("Необходимо выбрать конфигурацию, копию которой вы хотите сделать."), kWait);
    // The first copy was cancelled in its dialog and the second refused, so no copy request may
    // have been sent.
    QCOMPARE(server.requests(0, 9).size(), 0);
}

void WindowTest::eventsOfAnEndedConnectionAreDropped_data()
{
    // Messages the server sends at once on its first connection; the second
    // connection is a normal one.
    QTest::addColumn<QString>("events");
    // When false, the server leaves out its own session message on the first connection, so "no
    // permission" is the first thing the window gets there, with the session report behind it.
    QTest::addColumn<bool>("sessionMessage");
    QTest::newRow("connected, no permission, connected")
        << QString(R"([{"send": "no_permission"}, {"send": "session"}])") << true;
    QTest::newRow("connected, a reply with a status, connected")
        << QString(R"([{"group": 0, "command": 0, "status": 5}, {"send": "session"}])") << true;
    QTest::newRow("no permission, connected") << QString(R"([{"send": "no_permission"}, {"send": "session"}])")
                                              << false;
}

void WindowTest::eventsOfAnEndedConnectionAreDropped()
{
    QFETCH(QString, events);
    QFETCH(bool, sessionMessage);
    // Each row gets its own address, 31, 32 and 33 at the end, so nothing left from the connection
    // of one row can reach the next.
    static int host = 31;
    const QString address = QString("127.0.5.%1").arg(host++);
    QJsonArray list = QJsonDocument::fromJson(events.toUtf8()).array();
    // Adds to each event that it is sent at once and on the first connection alone. toObject()
    // gives a copy, so the changed object has to be stored back into the list.
    for (int i = 0; i < list.size(); ++i) {
        QJsonObject e = list[i].toObject();
        e["after_seconds"] = 0;
        e["connections"] = QJsonArray{1};
        list[i] = e;
    }
    QJsonObject scenario{{"base", "default.json"}, {"events", list}};
    if (!sessionMessage)
        scenario["connection"] = QJsonObject{{"session_message", false}, {"connections", QJsonArray{1}}};
    MirelTestServer server(address);
    server.setScenarioJson(QJsonDocument(scenario).toJson());
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    WriteIni(address, "");
    AnswerLogin(kAdmin, kAdminPassword, 0);
    Start();
    // Nothing ends the program, the dead connection is followed by a new one,
    // and the log-in there succeeds.
    QTimer::singleShot(2 * kWait, qApp, [] { QCoreApplication::exit(99); });
    QTimer poll;
    // Polls from a timer because the case sits in exec() below, which a quit by the program really
    // ends; a polling macro would run on past it. The exit code tells the outcomes apart: 98 for
    // logged in, 99 for the time-out, 0 for a program that quit.
    connect(&poll, &QTimer::timeout, this, [this] {
        if (LoggedIn())
            QCoreApplication::exit(98);
    });
    poll.start(20);
    QCOMPARE(QCoreApplication::exec(), 98);
    const QList<RecordedRequest> logins = server.requests(5, 0);
    QVERIFY(!logins.isEmpty());
    // The last log-in must have come over the second connection, so the window gave up the first
    // one and did not go on using it.
    QCOMPARE(logins.last().conn, 2);
}

void WindowTest::replyAfterALossDoesNotRefillTheViews()
{
    // The server says "no permission" and then answers the command with its
    // tree; it serves that one connection only, so the window stays logged
    // out afterwards.
    MirelTestServer server("127.0.5.35");
    server.setScenarioJson(R"({"base": "default.json",
        "faults": [{"group": 0, "command": 1, "before": ["no_permission"]}]})");
    server.setOnce(true);
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    WriteIni("127.0.5.35", "");
    AnswerLogin(kAdmin, kAdminPassword);
    m_bot->On("MessageBoxForm", [](QDialog *d) { WindowBot::Click(d, "cancelButton"); });
    Start();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kWait);
    // The window goes on trying the server, which is gone. The client takes
    // the next attempt only once it has ended the lost session, after that
    // session's last reply, so once that attempt has failed as well the late
    // reply has long reached the window.
    QSignalSpy ends(m_window->findChild<AsyncRequest *>(), &AsyncRequest::disconnected);
    QVERIFY(ends.isValid());
    AcceptAction(U("После потери"));
    Button("RAddFolder")->click();
    QVERIFY(WaitRequests(server, 0, 1, 1));
    QTRY_VERIFY_WITH_TIMEOUT(!server.isRunning(), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(ends.count() >= 2, kWait);
    QCOMPARE(Tree()->model()->rowCount(), 0);
    QCOMPARE(Table()->model()->rowCount(), 0);
    QVERIFY(!Button("RAddFolder")->isEnabled());
}

void WindowTest::stalledRepliesGiveTheWindowBack()
{
    // Server 1 stops inside its log-in reply: the log-in is given up and
    // server 2 is tried. Server 2 stops inside the reply to a command: the
    // window comes back with a message.
    MirelTestServer first("127.0.5.36"), second("127.0.5.37");
    first.setScenarioJson(R"({"base": "default.json",
        "faults": [{"group": 5, "command": 0, "stall_after_bytes": 10}]})");
    second.setScenarioJson(R"({"base": "default.json",
        "faults": [{"group": 0, "command": 1, "stall_after_bytes": 100}]})");
    QVERIFY2(first.start(), qPrintable(first.errorString()));
    QVERIFY2(second.start(), qPrintable(second.errorString()));
    WriteIni("127.0.5.36", "127.0.5.37");
    AnswerLogin(kAdmin, kAdminPassword, 0);
    m_bot->On("MessageBoxForm", [](QDialog *d) { WindowBot::Click(d, "cancelButton"); });
    Start();
#if defined(_WIN32)
    // The Windows program ends a connection whose reply stalls for a second;
    // the reply wait runs out before that.
    m_window->SetReplyWait(500);
#else
    m_window->SetReplyWait(1500);
#endif
    // Both log-ins are covered by this wait: the one to server 1 has to run out of its reply wait
    // before server 2 gets its turn. The count of 1 for each shows that neither was asked twice.
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kWait);
    QCOMPARE(first.requests(5, 0).size(), 1);
    QCOMPARE(second.requests(5, 0).size(), 1);

    AcceptAction(U("Без ответа"));
    Button("RAddFolder")->click();
    QVERIFY(WaitRequests(second, 0, 1, 1));
    // The reply is still outstanding, so the controls stay off; they may come back together with
    // the message and not before.
    QVERIFY(!Button("RAddFolder")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(m_bot->Messages().contains(U("Сервер не ответил на запрос.")), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(Button("RAddFolder")->isEnabled(), kWait);
}

void WindowTest::replyWithoutTreeShowsTheUnknownError()
{
    MirelTestServer server("127.0.5.38");
    server.setScenarioJson(R"({"base": "default.json",
        "faults": [{"group": 0, "command": 1, "tree_text": "garbage"}]})");
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    WriteIni("127.0.5.38", "");
    AnswerLogin(kAdmin, kAdminPassword);
    m_bot->On("MessageBoxForm", [](QDialog *d) { WindowBot::Click(d, "cancelButton"); });
    Start();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kWait);
    AcceptAction(U("Без дерева"));
    Button("RAddFolder")->click();
    QVERIFY(WaitRequests(server, 0, 1, 1));
    QTRY_VERIFY_WITH_TIMEOUT(!m_bot->Messages().isEmpty(), kWait);
    // The text holds no node, so the result is reported with return code -1 although the server's
    // error code is 0. The tree shown before must stay, which the row count at the end checks.
    QCOMPARE(m_bot->Messages(), QStringList{U("Неизвестная ошибка. Код ошибки: 0. Код возврата: -1.")});
    QTRY_VERIFY_WITH_TIMEOUT(Button("RAddFolder")->isEnabled(), kWait);
    QCOMPARE(Tree()->model()->rowCount(), 2);
}

void WindowTest::emptiedViewsTakeTheirSelectionAlong_data()
{
    // How the views are emptied and filled again: a change of user on the
    // same connection, or a lost connection and the other server.
    QTest::addColumn<bool>("reconnect");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("change of user") << false << "127.0.5.61" << "";
    QTest::newRow("reconnection") << true << "127.0.5.62" << "127.0.5.63";
}

void WindowTest::emptiedViewsTakeTheirSelectionAlong()
{
    // Objects highlighted (and a copy started) before the views were emptied
    // are not what the commands act on afterwards: the views come back with
    // nothing highlighted, and every command says that nothing is selected.
    QFETCH(bool, reconnect);
    QFETCH(QString, first);
    QFETCH(QString, second);
    MirelTestServer one(first);
    QVERIFY2(one.start(), qPrintable(one.errorString()));
    std::unique_ptr<MirelTestServer> two;
    if (reconnect) {
        two = std::make_unique<MirelTestServer>(second);
        QVERIFY2(two->start(), qPrintable(two->errorString()));
    }
    WriteIni(first, second);
    AnswerLogin(kAdmin, kAdminPassword);
    m_bot->On("MessageBoxForm", [](QDialog *d) { WindowBot::Click(d, "cancelButton"); });
    Start();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kWait);
    QVERIFY(ClickTree(U("Резервная")));
    Button("RCopy")->click();
    QVERIFY(ClickTable(1));

    if (reconnect) {
        AnswerLogin(kAdmin, kAdminPassword);
        one.stop();
    } else {
        AnswerLogin("shift", "Shift1234");
        Button("Logout")->click();
    }
    MirelTestServer &now = reconnect ? *two : one;
    QTRY_VERIFY_WITH_TIMEOUT(now.requests(5, 0).size() == (reconnect ? 1 : 2) && LoggedIn() &&
                                 Table()->model()->rowCount() > 0, kWait);
    QVERIFY(Tree()->selectionModel()->selectedIndexes().isEmpty());
    QVERIFY(Table()->selectionModel()->selectedIndexes().isEmpty());

    const int before = Commands(now);
    const QString missing = EveryCommandAsksForItsObject(m_window.get(), *m_bot);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    // The copy started before is gone too: a paste onto a set the new
    // session highlights asks for the object to copy.
    QVERIFY(ClickTree(U("Ночной режим")));
    Button("RPaste")->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_bot->Messages().last(),
                              U("Необходимо выбрать объект, копию которого вы ходите сделать."), kWait);
    QCOMPARE(m_bot->Count("ExerciseActionForm"), 0);
    QCOMPARE(Commands(now), before);
}

void WindowTest::userCommandsActOnTheHighlightedRow()
{
    // A user row whose highlight was taken away (Ctrl+click), or one that
    // the previous log-in highlighted, is not what edit and delete act on.
    MirelTestServer server("127.0.5.64");
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    WriteIni("127.0.5.64", "");
    AnswerLogin(kAdmin, kAdminPassword);
    m_bot->On("MessageBoxForm", [](QDialog *d) {
        // "Да" to the question, close for the refusals.
        WindowBot::Click(d, d->findChild<QLabel *>("FirstString")->text().startsWith(U("Вы действительно"))
                                ? "okButton" : "cancelButton");
    });
    Start();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kWait);
    auto openUsers = [this] {
        Button("PanelSwitch")->click();
        return QTest::qWaitFor([this] { return Users()->model()->rowCount() == 4 && Button("DeleteUser")->isEnabled(); },
                               kWait);
    };
    auto refused = [this](const char *button, const char *text) {
        const int boxes = m_bot->Messages().size();
        Button(button)->click();
        return QTest::qWaitFor([&] { return m_bot->Messages().size() > boxes; }, kWait) &&
               m_bot->Messages().last() == U(text);
    };
    QVERIFY(openUsers());
    ClickUserRow(1);
    const QModelIndex row1 = Users()->model()->index(1, 0);
    QTest::mouseClick(Users()->viewport(), Qt::LeftButton, Qt::ControlModifier, Users()->visualRect(row1).center());
    QVERIFY(Users()->selectionModel()->selectedRows().isEmpty());
    QVERIFY(refused("EditUser", "Необходимо выбрать пользователя для редактирования."));
    QVERIFY(refused("DeleteUser", "Необходимо выбрать пользователя для удаления."));

    ClickUserRow(2);
    AnswerLogin(kAdmin, kAdminPassword);
    Button("Logout")->click();
    QTRY_VERIFY_WITH_TIMEOUT(server.requests(5, 0).size() == 2 && LoggedIn(), kWait);
    QVERIFY(openUsers());
    QVERIFY(Users()->selectionModel()->selectedRows().isEmpty());
    QVERIFY(W<QLineEdit>("UserNameEdit")->text().isEmpty());
    QVERIFY(refused("DeleteUser", "Необходимо выбрать пользователя для удаления."));
    QCOMPARE(server.requests(5, 4).size(), 0);
}

void WindowTest::closingTheWindowEndsTheProgram_data()
{
    // server: none (nothing listens: attempts fail and are retried), silent
    // (an attempt waits for its session), default (logged in).
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("address");
    QTest::newRow("attempts fail") << "none" << "127.0.5.50";
    // A host name is never tried: the window only waits between attempts.
    QTest::newRow("between attempts") << "none" << "localhost";
    QTest::newRow("attempt waits") << "no_session_message" << "127.0.5.51";
    QTest::newRow("logged in") << "default" << "127.0.5.54";
}

void WindowTest::closingTheWindowEndsTheProgram()
{
    // The user's close of the window ends the program whatever it is doing,
    // and no other dialog takes the window's place.
    QFETCH(QString, server);
    QFETCH(QString, address);
    MirelTestServer peer(address, server);
    if (server != "none")
        QVERIFY2(peer.start(), qPrintable(peer.errorString()));
    WriteIni(address, "");
    AnswerLogin(kAdmin, kAdminPassword);
    m_bot->On("ConnectForm", [](QDialog *d) { WindowBot::Click(d, "okButton"); });
    Start();
    auto *box = W<QDialog>("ConnectionProcessForm");
    if (server == "default")
        QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kWait);
    else
        QTRY_VERIFY_WITH_TIMEOUT(box->isVisible(), kWait);
    // As the window system delivers a click on the title bar's close button.
    QTimer::singleShot(0, m_window.get(), [this] {
        QCloseEvent close;
        QApplication::sendEvent(m_window->windowHandle(), &close);
    });
    QVERIFY(RunUntilQuit(kWait));
    QCOMPARE(m_bot->Count("ConnectForm"), 0);
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible() || !qobject_cast<QDialog *>(w), qPrintable(w->objectName()));
}

void WindowTest::stopWhileConnectingThenSettingsConnect()
{
    // "Закрыть" on the progress box while nothing answers: the settings
    // dialog comes, and its "ОК" with a working server connects and logs in.
    MirelTestServer server("127.0.5.53");
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    WriteIni("127.0.5.52", "");
    m_bot->On("ConnectionProcessForm", [](QDialog *d) { WindowBot::Click(d, "cancelButton"); }, 1);
    m_bot->On("ConnectForm", [](QDialog *d) {
        WindowBot::Type(d, "ServerIPEdit1", "127.0.5.53");
        WindowBot::Click(d, "okButton");
    }, 1);
    AnswerLogin(kAdmin, kAdminPassword);
    Start();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kWait);
    QCOMPARE(m_bot->Count("ConnectForm"), 1);
    QCOMPARE(server.requests(5, 0).size(), 1);
    QVERIFY(m_window->isVisible());
}

void WindowTest::cutExportSaysSoAndLeavesNoFile_data()
{
    // How the body stops: the server closes the connection, or it sends
    // nothing more until the window's stall limit ends the connection.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("waitMs");
    QTest::newRow("connection closed") << "close_after_bytes" << "127.0.5.57" << kWait;
    QTest::newRow("body stalls") << "stall_after_bytes" << "127.0.5.58" << 45000;
}

void WindowTest::cutExportSaysSoAndLeavesNoFile()
{
    // The export's failure is told, and the box stays up while the lost
    // connection takes its course (the bot answers it only then); neither
    // the file nor its temporary remains.
    QFETCH(QString, fault);
    QFETCH(QString, address);
    QFETCH(int, waitMs);
    const QString failure = U("Сервер выполнил экспорт, но файл не был записан.");
    bool answered = false, stayedUp = false;
    m_bot->On("MessageBoxForm", [this, failure, &answered, &stayedUp](QDialog *d) {
        auto *poll = new QTimer(d);
        connect(poll, &QTimer::timeout, d, [this, d, poll, failure, &answered, &stayedUp] {
            if (Button("Logout")->isEnabled())
                return;
            poll->stop();
            stayedUp = d->isVisible() && d->findChild<QLabel *>("FirstString")->text() == failure;
            answered = true;
            WindowBot::Click(d, "cancelButton");
        });
        poll->start(10);
    }, 1);
    MirelTestServer server(address);
    const QString exportDir = StartCutExport(server, fault);
    QVERIFY2(!exportDir.isEmpty(), qPrintable(server.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(answered, waitMs);
    QCOMPARE(m_bot->Messages(), QStringList{failure});
    QVERIFY(stayedUp);
    QCOMPARE(QDir(exportDir).entryList(QDir::Files | QDir::Hidden), QStringList());
    // The window goes on: it connects and logs in again.
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kWait);
}

void WindowTest::signalDuringExportEndsThroughTheWindow_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("address");
    QTest::newRow("SIGTERM") << int(SIGTERM) << "127.0.5.59";
    QTest::newRow("SIGINT") << int(SIGINT) << "127.0.5.60";
}

void WindowTest::signalDuringExportEndsThroughTheWindow()
{
    // The export's body stalls with its temporary file open; a signal to the
    // process ends the program as the window's close does (the loop ends,
    // the window goes), and the temporary file goes with it.
    QFETCH(int, signal);
    QFETCH(QString, address);
    MirelTestServer server(address);
    const QString exportDir = StartCutExport(server, "stall_after_bytes");
    QVERIFY2(!exportDir.isEmpty(), qPrintable(server.errorString()));
    const QuitSignals quitSignals(m_window.get());
    QVERIFY(quitSignals.Installed());
    QTRY_VERIFY_WITH_TIMEOUT(QDir(exportDir).entryList(QDir::Files | QDir::Hidden).join(' ').contains(".part"),
                             kWait);
#if defined(_WIN32)
    std::raise(signal);
#else
    ::kill(::getpid(), signal);
#endif
    QVERIFY(RunUntilQuit(kWait));
    QVERIFY(!m_window->isVisible());
    m_window.reset();
    QCOMPARE(QDir(exportDir).entryList(QDir::Files | QDir::Hidden), QStringList());
}

namespace {

// The resident memory of this process, in kB (0 when unknown).
qint64 ResidentKb()
{
#if defined(_WIN32)
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return 0;
    return qint64(counters.WorkingSetSize / 1024);
#endif
    // Read where /proc exists; on other systems the file does not open and the result is 0.
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The line reads like "VmRSS:   51200 kB": the first 6 characters are cut off, the blanks
    // trimmed, and the first word is the number.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

} // namespace

void WindowTest::importThatEndsTheConnectionIsReadFirst_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("address");
    QTest::newRow("server stops reading") << R"("upload_pause_after_bytes": 100000, "upload_pause_seconds": 4)"
                                          << "127.0.17.2";
    QTest::newRow("server resets") << R"("upload_close_after_bytes": 100000)" << "127.0.17.3";
}

void WindowTest::importThatEndsTheConnectionIsReadFirst()
{
    // An import that breaks off midway: the user is told the import failed,
    // and reads it on its own; then the window goes the way of every lost
    // connection (views emptied, a new connection, the log-in).
    QFETCH(QString, fault);
    QFETCH(QString, address);
    MirelTestServer server(address);
    server.setScenarioJson(QString(R"({"base": "default.json", "connection": {"receive_buffer": 65536},
                                       "faults": [{"group": 0, "command": 49, "times": 1, %1}]})")
                               .arg(fault)
                               .toUtf8());
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    WriteIni(address, "");
    AnswerLogin(kAdmin, kAdminPassword, 0);
    Start();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kWait);
    ShortenStallLimit(1000);
    // Far larger than the two sockets' buffers.
    QFile zip(m_dir->filePath("big.zip"));
    QVERIFY(zip.open(QIODevice::WriteOnly) && zip.resize(64 << 20));
    zip.close();

    bool answered = false, alone = false;
    QString text;
    HoldFailureBox(server, 1500, answered, alone, text);
    AcceptAction(U("Импорт"));
    m_bot->On("QFileDialog", [&zip](QDialog *d) { ChooseFile(d, zip.fileName()); }, 1);
    QVERIFY(ClickTree(U("Станция Север")));
    Button("LoadButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(answered, 45000);
    QCOMPARE(text, U("Импорт не выполнен: соединение с сервером прервалось во время передачи файла."));
    QVERIFY2(alone, "while the failure was up, no other dialog and no new connection");
    QCOMPARE(m_bot->Count("LoginForm"), 1);
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), 20000);
    QCOMPARE(m_bot->Count("LoginForm"), 2);
    QCOMPARE(m_bot->Messages().size(), 1);
}

void WindowTest::exportFailureIsReadBeforeTheNextLogIn()
{
    // The failure of a cut export is read first; closed, it lets the next
    // connection ask for the log-in, whose refusal and retry go on as always.
    MirelTestServer server("127.0.17.4");
    bool answered = false, alone = false;
    QString text;
    HoldFailureBox(server, 1500, answered, alone, text);
    QVERIFY(!StartCutExport(server, "close_after_bytes").isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(answered, kWait);
    QCOMPARE(text, U("Сервер выполнил экспорт, но файл не был записан."));
    QVERIFY2(alone, "while the failure was up, no other dialog and no new connection");
    // A wrong password first: its refusal is shown, then the log-in again.
    int logins = 0;
    m_bot->On("LoginForm", [&logins](QDialog *d) {
        WindowBot::Type(d, "UserName", kAdmin);
        WindowBot::Type(d, "Password", ++logins == 1 ? "wrong" : kAdminPassword);
        WindowBot::Click(d, "okButton");
    });
    m_bot->On("MessageBoxForm", [](QDialog *d) { WindowBot::Click(d, "cancelButton"); }, 1);
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), 2 * kWait);
    m_bot->Off("LoginForm");
    QCOMPARE(m_bot->Count("LoginForm"), 3);
    QCOMPARE(m_bot->Messages().size(), 2);
    QCOMPARE(m_bot->Messages().last(), U("Неверный пароль"));
}

void WindowTest::closingTheWindowWhileAFailureIsReadEndsTheProgram()
{
    // The failure that a lost connection keeps up goes with the window too,
    // and nothing of the connection's course starts after the close.
    MirelTestServer server("127.0.17.8");
    bool closed = false;
    m_bot->On("MessageBoxForm", [this, &closed](QDialog *d) {
        auto *poll = new QTimer(d);
        connect(poll, &QTimer::timeout, d, [this, poll, &closed] {
            if (Button("Logout")->isEnabled())
                return;   // the loss has not reached the window yet
            poll->stop();
            closed = true;
            QCloseEvent close;
            QApplication::sendEvent(m_window->windowHandle(), &close);
        });
        poll->start(20);
    }, 1);
    QVERIFY(!StartCutExport(server, "close_after_bytes").isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(closed && !m_window->isVisible(), kWait);
    QTest::qWait(1500);   // longer than the pause before a new attempt
    QCOMPARE(m_bot->Count("LoginForm"), 1);
    QCOMPARE(Connections(server), 1);
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible() || !qobject_cast<QDialog *>(w), qPrintable(w->objectName()));
}

void WindowTest::exportsInFlightTogetherLandInTheirOwnFiles()
{
    // A second export sent while the first one's reply is delayed: each file
    // gets its own object's bytes (the server makes the same zip for the same
    // object each time, so exporting each alone afterwards shows them).
    MirelTestServer server("127.0.17.5");
    server.setScenarioJson(R"({"base": "default.json", "faults": [{"group": 0, "command": 51, "times": 1, "delay": 1}]})");
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    WriteIni(server.host(), "");
    AnswerLogin(kAdmin, kAdminPassword);
    Start();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kWait);
    const QString dir = m_dir->filePath("exports");
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(Export(U("Базовый набор"), dir + "/set"));
    QVERIFY(WaitRequests(server, 0, 51, 1));
    QVERIFY(Export(U("Основная"), dir + "/config"));
    QVERIFY(WaitRequests(server, 0, 50, 1));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(dir + "/set.zip") && QFileInfo::exists(dir + "/config.zip"), kWait);
    QVERIFY(Export(U("Базовый набор"), dir + "/set_alone"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(dir + "/set_alone.zip"), kWait);
    QVERIFY(Export(U("Основная"), dir + "/config_alone"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(dir + "/config_alone.zip"), kWait);
    auto bytes = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QVERIFY(bytes(dir + "/set.zip") != bytes(dir + "/config.zip"));
    QCOMPARE(bytes(dir + "/set.zip"), bytes(dir + "/set_alone.zip"));
    QCOMPARE(bytes(dir + "/config.zip"), bytes(dir + "/config_alone.zip"));
    QVERIFY(m_bot->Messages().isEmpty());
    QCOMPARE(AdminSettings::ReadSavePath(), dir);

    // Declining to replace a file sends nothing and leaves the directory of
    // the last export as it was.
    const QString other = m_dir->filePath("other");
    QVERIFY(QDir().mkpath(other));
    QFile existing(other + "/x.zip");
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    m_bot->On("MessageBoxForm", [](QDialog *d) { WindowBot::Click(d, "cancelButton"); }, 1);
    QVERIFY(Export(U("Основная"), other + "/x"));
    QTRY_COMPARE_WITH_TIMEOUT(m_bot->Messages().size(), 1, kWait);
    QVERIFY(m_bot->Messages().last().contains(U("уже существует")));
    QVERIFY(KeepAliveRoundTrip(m_window.get(), server));
    QCOMPARE(server.requests(0, 50).size(), 2);
    QCOMPARE(AdminSettings::ReadSavePath(), dir);
}

void WindowTest::refusedSendsNameTheirReason_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("address");
    QTest::newRow("an export path the client refuses") << "short path" << "127.0.17.6";
    QTest::newRow("a file name the system cannot write") << "name" << "127.0.17.7";
}

void WindowTest::refusedSendsNameTheirReason()
{
    // A request the client refuses while the connection is up is not
    // reported as "no connection"; nothing is sent and the connection stays.
    QFETCH(QString, what);
    QFETCH(QString, address);
#if defined(_WIN32)
    if (what == "short path")
        QSKIP("every absolute path is longer than the client's least one here");
#else
    if (what == "name")
        QSKIP("the Linux program takes any UTF-8 name");
#endif
    MirelTestServer server(address);
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    WriteIni(address, "");
    AnswerLogin(kAdmin, kAdminPassword);
    Start();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedIn(), kWait);
    m_bot->On("MessageBoxForm", [](QDialog *d) { WindowBot::Click(d, "cancelButton"); }, 1);
    QString expected;
    int group = 0, command = 0;
    if (what == "short path") {
        // "/a.zip": six bytes, fewer than an export path needs.
        QVERIFY(Export(U("Основная"), "/a"));
        expected = U("Запрос не отправлен: клиент отклонил его параметры.");
        command = 50;
    } else {
        // α is in no ANSI code page the file system could be asked for it in.
        QFile zip(m_dir->filePath(U("тест α.zip")));
        QVERIFY(zip.open(QIODevice::WriteOnly));
        zip.write("PK\x05\x06", 4);
        zip.close();
        AcceptAction(U("Импорт"));
        m_bot->On("QFileDialog", [&zip](QDialog *d) { ChooseFile(d, zip.fileName()); }, 1);
        QVERIFY(ClickTree(U("Станция Север")));
        Button("LoadButton")->click();
        expected = U("Имя файла содержит символы, которых нет в кодировке системы: ") +
                   QDir::toNativeSeparators(zip.fileName());
        command = 49;
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_bot->Messages().size(), 1, kWait);
    QCOMPARE(m_bot->Messages().first(), expected);
    QVERIFY(KeepAliveRoundTrip(m_window.get(), server));
    QCOMPARE(server.requests(group, command).size(), 0);
    QVERIFY(LoggedIn());
}

void WindowTest::hostileServer_data()
{
    QTest::addColumn<int>("seed");
    for (int seed : {1, 2, 3})
        QTest::newRow(qPrintable(QString("seed%1").arg(seed))) << seed;
}

void WindowTest::hostileServer()
{
    // A minute against a server that sends random headers, lying lengths,
    // random statuses, event messages and closes. The bot answers every
    // dialog as a user might and now and then runs a command on a random row.
    QFETCH(int, seed);
    const QString address = QString("127.0.5.%1").arg(40 + seed);
    MirelTestServer server(address, "hostile");
    // The same seed also starts the random user below, so both sides repeat their choices in the
    // next run, though the timing between them may differ.
    server.setExtraArguments({"--seed", QString::number(seed)});
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    WriteIni(address, "");
    AnswerLogin(kAdmin, kAdminPassword, 0);
    for (const char *form : {"MessageBoxForm", "ExerciseActionForm", "OneFieldForm", "IPListForm"})
        m_bot->On(form, [](QDialog *d) { WindowBot::Click(d, "okButton"); });
    Start();
    // A reply that stalls is given up after 3 s, so the minute is not spent waiting and more of
    // the server's behaviour is met.
    m_window->SetReplyWait(3000);

    QRandomGenerator rng{quint32(seed)};
    const char *commands[] = {"RAddFolder", "RAddSet", "RDelete", "RMove", "RCopy", "RPaste", "WSCopy",
                              "WSSetCurrent", "WSDelete", "RSettings"};
    QTimer user;
    connect(&user, &QTimer::timeout, this, [&] {
        // The timer also fires inside the event loop of an open dialog. Leaving that to the bot
        // keeps new commands from being started on top of an unfinished one.
        if (QApplication::activeModalWidget())
            return;
        QAbstractItemView *view = rng.bounded(2) ? static_cast<QAbstractItemView *>(Tree()) : Table();
        // An empty view is skipped, as there is no row to draw. In the tree the choice falls on
        // top-level rows, since no parent is given.
        if (const int rows = view->model()->rowCount())
            view->setCurrentIndex(view->model()->index(int(rng.bounded(rows)), 0));
        QPushButton *b = Button(commands[rng.bounded(int(std::size(commands)))]);
        if (b->isEnabled())
            b->click();
    });
    user.start(700);

    constexpr int kRunMs = 60000;
    qint64 earlyKb = 0;
    QTimer::singleShot(15000, this, [&] { earlyKb = ResidentKb(); });
    // Here true is the failure: it means that the program quit before the minute was over. The
    // timer and the lambda refer to local variables, so the timer is stopped as soon as the run
    // ends.
    const bool quit = RunUntilQuit(kRunMs);
    user.stop();
    const qint64 lateKb = ResidentKb();
    QVERIFY2(!quit, "the program ended by itself");

    int connections = 0;
    // An entry with the key "opened" stands for one accepted connection; the other recorded
    // entries are passed over.
    for (const QVariantMap &m : server.recordedMaps())
        connections += m.contains("opened");
    qInfo("%d connections, %d log-ins, %d requests, %d dialogs, %lld kB after 15 s, %lld kB at the end",
          connections, int(server.requests(5, 0).size()), int(server.requests().size()), int(m_bot->seen().size()),
          earlyKb, lateKb);
    // A window that stopped reconnecting after the first losses would pass the other checks by
    // doing nothing, so a minimum number of connections is required.
    QVERIFY2(connections >= 5, qPrintable(QString::number(connections)));
    QVERIFY(server.isRunning());

    // Steady state: what the first 15 s grew to may not keep growing. The
    // address sanitizer holds freed memory back for a while, so its bound is
    // wider.
#if defined(__SANITIZE_ADDRESS__)
    constexpr qint64 kGrowthKb = 300 * 1024;
#else
    constexpr qint64 kGrowthKb = 40 * 1024;
#endif
    // The difference is taken from the 15 s mark, so what start-up and the first connections need
    // is not counted. With 100000 kB at that point, the end must stay below 140960 kB in a normal
    // build. An early value of 0 means that it was not measured and fails the case.
    QVERIFY2(earlyKb > 0 && lateKb - earlyKb < kGrowthKb,
             qPrintable(QString("%1 kB after 15 s, %2 kB at the end").arg(earlyKb).arg(lateKb)));
}

TARVIK_WINDOW_TEST_MAIN(WindowTest)
#include "tst_window.moc"
