// The request bridge on the GUI thread with the real clients, against the
// project's test servers on 127.0.4.x: what each connection event makes of
// the window signals, the log-in and navigator road, the values the replies
// hand over, the wire form of every request, the editor and console roles,
// and its destruction while a client is busy.
#include <QtTest>
#include <QTextCodec>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "asyncrequest.h"
#include "dirnavigatornodes.h"
#include "mireltestserver.h"

using tarvik_test::MirelTestServer;

namespace {

const char* const kUser = "admin";
const char* const kPassword = "Admin123!";

_GUID GuidOf(const char* text) { return Str2Uuid(text); }

// Default scenario objects.
const char* const kWorkCfg5 = "{30000000-0000-4000-8000-000000000005}";
const char* const kWorkCfg6 = "{30000000-0000-4000-8000-000000000006}";
const char* const kCfg2 = "{30000000-0000-4000-8000-000000000002}";
const char* const kSet1 = "{20000000-0000-4000-8000-000000000001}";
const char* const kProject1 = "{10000000-0000-4000-8000-000000000001}";
const char* const kSet3 = "{20000000-0000-4000-8000-000000000003}";

using Call = std::function<bool(AsyncRequest&)>;
using Inject = std::function<void(AsyncRequest*)>;

// A test console server that serves requests without a log-in (the bridge
// asks for the name space as soon as it is connected); extra: more keys of
// the scenario, each with a leading comma.
void SetUpConsoleServer(MirelTestServer& server, const QByteArray& extra = QByteArray())
{
    server.setPort(62003);
    server.setExtraArguments({"--role", "console"});
    server.setScenarioJson(R"({"base": "console_default.json", "require_login": false)" + extra + "}");
}

// A round trip through the GUI thread's event queue: a call queued to
// `first` that queues one to `last`. No queued chain of the bridge is deeper
// than two calls (a posted reply, then the window's slot) and the queue runs
// in order, so once this has come back, whatever was queued before it has
// run. Only for what no other thread can add to any more (events injected
// from a thread that has been joined, a bridge that has been destroyed).
bool QueueRoundTrip(QObject* first, QObject* last)
{
    auto back = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        first, [last, back] { QMetaObject::invokeMethod(last, [back] { *back = true; }, Qt::QueuedConnection); },
        Qt::QueuedConnection);
    return QTest::qWaitFor([&] { return *back; }, 5000);
}

// How many connections the test server has accepted so far.
int Opened(const MirelTestServer& server)
{
    int n = 0;
    for (const QVariantMap& m : server.recordedMaps())
        n += m.contains("opened");
    return n;
}

// Whether one of the bridge's retry timers (its only timers) is running.
bool RetryPending(const AsyncRequest* bridge)
{
    const auto timers = bridge->findChildren<QTimer*>();
    return std::any_of(timers.begin(), timers.end(), [](const QTimer* t) { return t->isActive(); });
}

}  // namespace

Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(Inject)

// Records the console signals, which nothing in the window receives, and on
// which thread they came.
class ConsoleSpy : public QObject {
    Q_OBJECT
public:
    QStringList events;
    bool offThread = false;

    explicit ConsoleSpy(AsyncRequest* bridge)
    {
        connect(bridge, &AsyncRequest::DoGetConfigurationName, this, [this](QString name) { Note("name " + name); });
        connect(bridge, &AsyncRequest::DoConfigurationList, this, [this](ConfigurationStorage sets) {
            QStringList names;
            for (const ConfigurationInfo& c : sets)
                names << QString("%1:%2").arg(c.flag).arg(c.name);
            Note(QString("sets %1 %2").arg(sets.size()).arg(names.join(",")));
        });
        connect(bridge, &AsyncRequest::DoGetFirmwareInfo, this, [this](ControllerInfo i) {
            Note(QString("firmware %1|%2|%3").arg(i.text1, i.text2).arg(i.number3));
        });
        connect(bridge, &AsyncRequest::DoGetControllerInfo, this,
                [this](_TuneController t) { Note(QString("tune %1 %2").arg(t.bytes[0]).arg(t.bytes[39])); });
    }
    bool WaitFor(const QString& prefix, int timeoutMs = 8000)
    {
        return QTest::qWaitFor(
            [&] { return std::any_of(events.begin(), events.end(), [&](const QString& e) { return e.startsWith(prefix); }); },
            timeoutMs);
    }

private:
    void Note(const QString& e)
    {
        offThread |= QThread::currentThread() != qApp->thread();
        events << e;
    }
};

// Stands in for the main window: the bridge connects its signals to these
// slots (queued); each records what arrived and on which thread.
class WindowStub : public QObject {
    Q_OBJECT
public:
    // One text per arrival, in order of arrival. Tests compare the whole list where order matters
    // and count by prefix where it does not, so changing a text here changes what they expect.
    QStringList events;
    QList<DataArr> userLists;
    QStringList trees;
    bool offThread = false;

    // Static because the bridge takes a plain function pointer; the context must be the stub
    // itself. The tree is turned into text before returning, so nothing here points into root
    // afterwards. A root of type 113 with one project P, whose set S holds two configurations, is
    // recorded as "113 P[S:2]".
    static void Navigator(const NavigatorNodeCopy& root, void* context)
    {
        auto* self = static_cast<WindowStub*>(context);
        self->Note();
        QStringList projects;
        for (const auto& p : root.children) {
            QStringList sets;
            for (const auto& s : p.children)
                sets << QString("%1:%2").arg(QString::fromStdString(s.description)).arg(s.children.size());
            projects << QString::fromStdString(p.description) + "[" + sets.join(",") + "]";
        }
        self->trees << QString("%1 %2").arg(root.type).arg(projects.join(" "));
        self->events << "navigator";
    }

    // Each match adds 1, as a bool converts to int. The prefix decides how wide the count is:
    // "error" takes in all error codes, "error 0 9 2" a particular one. For address lists use "log
    // " with the blank, since "log" also matches "login" and "logout".
    int Count(const QString& prefix) const
    {
        int n = 0;
        for (const QString& e : events)
            n += e.startsWith(prefix);
        return n;
    }
    // qWaitFor() runs the event loop while it polls, and that is what delivers the queued signals.
    // count is the total in the list, not the number of new arrivals: after one "connect", waiting
    // for a second one takes count 2, while count 1 returns at once.
    bool WaitFor(const QString& prefix, int count = 1, int timeoutMs = 8000)
    {
        return QTest::qWaitFor([&] { return Count(prefix) >= count; }, timeoutMs);
    }

public slots:
    void OnServerErrorCode(int r, int e, int g) { Note("error %1 %2 %3", r, e, g); }
    void OnSetEditUserButtonsEnable(bool b) { Note("edit %1", b); }
    void OnConnect() { Note("connect"); }
    void OnDisconnect() { Note("disconnect"); }
    // Records, for example, "login 1 0 name 31": ok as 1 or 0, then r, the name and the rights.
    // loginRefused() cuts this text at the blanks, so the order of the parts matters.
    void OnLogInResult(bool ok, int r, QString name, quint32 rights)
    {
        Note();
        events << QString("login %1 %2 %3 %4").arg(ok).arg(r).arg(name).arg(rights);
    }
    void OnLogList(QString t) { Note(); events << "log " + t; }
    void OnNotifyList(QString t) { Note(); events << "notify " + t; }
    void OnGetAdminUserList(quint32 last, quint32 size, DataArr records)
    {
        Note("users %1 %2", int(last), int(size));
        userLists << records;
    }
    void OnLogout() { Note("logout"); }

private:
    // The thread check shared by all slots and Navigator(). It compares the thread running the
    // slot with the one the application object lives in.
    void Note() { offThread |= QThread::currentThread() != qApp->thread(); }
    // The fold runs from left to right and each arg() fills the lowest marker still left, so
    // "error %1 %2 %3" with 0, 9 and 2 becomes "error 0 9 2". Without further arguments the format
    // is recorded as it is.
    template <typename... A>
    void Note(const char* format, A... a)
    {
        Note();
        QString text(format);
        ((text = text.arg(a)), ...);
        events << text;
    }
};

class BridgeTest : public QObject {
    Q_OBJECT

private slots:
    void connectionEvents_data();
    void connectionEvents();
    void eventsAfterTheEndAreDropped();
    void failedAttemptsReportOnce_data();
    void failedAttemptsReportOnce();
    void refusedConnectWhileConnectedShutsDown();
    void unknownRoleAndBusy();
    void loginAndNavigator();
    void loginRefused();
    void navigatorFailure();
    void userListsAreCopies();
    void saveRefusalReported();
    void addressListsOnlyWhileWanted();
    void exportFailuresReported_data();
    void exportFailuresReported();
    void refusalsNameTheirReason();
    void requestTable_data();
    void requestTable();
    void textFieldsAndKindRefusals();
    void destroyWhilePending_data();
    void destroyWhilePending();
    void editorRole();
    void consoleRole();
    void consoleCallbacks_data();
    void consoleCallbacks();
    void consoleNameRetries();
    void consoleDestroyWhileConnected_data();
    void consoleDestroyWhileConnected();

    // The session that requestTable() shares among its rows has no single row to end it, so it is
    // closed here after the last test. Until then it stays open beside the sessions of later
    // tests, which use other addresses.
    void cleanupTestCase() { tableSession_.reset(); }

private:
    // A bridge with the stub as its window, connected (and logged in) to a
    // test server on host.
    struct Session {
        WindowStub window;
        AsyncRequest* bridge;
        MirelTestServer server;
        Session(const QString& host, const QString& scenario = QString())
            : bridge(new AsyncRequest(&window, &WindowStub::Navigator)), server(host, scenario)
        {
        }
        ~Session() { delete bridge; }
        QString failure;
        bool Fail(const QString& what)
        {
            failure = what + " (events: " + window.events.join(", ") + "; server: " + server.errorString() + ")";
            return false;
        }
        bool Connect()
        {
            if (!server.start())
                return Fail("server did not start");
            if (!bridge->Connect(server.host().toStdString(), 15000, AR_ROLE_ADMIN))
                return Fail("Connect refused");
            return window.WaitFor("connect") || Fail("no connect");
        }
        bool LogIn()
        {
            if (!Connect())
                return false;
            if (!bridge->LogIn(kUser, kPassword, 0))
                return Fail("LogIn refused");
            return (window.WaitFor("login") && window.WaitFor("navigator") && window.WaitFor("error")) ||
                   Fail("no log-in result, tree or error code");
        }
        // A round trip to the server: sends a harmless request whose answer
        // is certain and waits until that answer has reached the window. The
        // server answers in order and the bridge hands the replies on in the
        // order they came, so what any earlier request brings has reached
        // the window before it. answer: the prefix of the answer's event.
        bool RoundTrip(const std::function<bool()>& send, const QString& answer)
        {
            const int before = window.Count(answer);
            if (!send())
                return Fail("round trip not sent");
            return window.WaitFor(answer, before + 1) || Fail("no answer to the round trip");
        }
        // The round trip of a logged-in session that leaves window.events
        // as they were: the log list of "Летний набор", which is empty and
        // which no test changes, so that its answer is the only "log " with
        // no address; it is taken out again. It leaves the log list wanted.
        bool QuietRoundTrip()
        {
            static _NavigIdGUID summer{0, 2, 3, GuidOf(kSet3)};
            const QString answer("log ");
            const int before = window.events.count(answer);
            if (!bridge->GetLogAddresses(&summer))
                return Fail("round trip not sent");
            if (!QTest::qWaitFor([&] { return window.events.count(answer) > before; }, 8000))
                return Fail("no answer to the round trip");
            window.events.removeAt(window.events.lastIndexOf(answer));
            return true;
        }
        // After the end of a connection: the client takes the next attempt
        // only once its receive thread has ended, which is after its last
        // event, so when the new attempt's connected() has come (the
        // connects-th), every event of the old one has reached the window.
        bool Reconnect(int connects)
        {
            if (!QTest::qWaitFor([&] { return bridge->Connect(server.host().toStdString(), 15000, AR_ROLE_ADMIN); },
                                 8000))
                return Fail("the next attempt was refused");
            return window.WaitFor("connect", connects) || Fail("no connect for the next attempt");
        }
    };
    std::unique_ptr<Session> tableSession_;
    // Runs f on a thread of its own and waits for it. When this returns the callbacks have run,
    // but what they queued for the window is still undelivered until the test runs the event loop.
    // The calling thread is blocked meanwhile, so f must not wait for anything that needs it.
    static void FromReceiveThread(const std::function<void()>& f)
    {
        std::thread t(f);
        t.join();
    }
};

// A connection event, injected as the receive thread would report it into a
// live connection, and the window signals that follow. Every event that ends
// the connection gives exactly one disconnected().
void BridgeTest::connectionEvents_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("stillConnected");
    // Starts with "connect" because Session::Connect() has already recorded one before the code is
    // injected.
    const QStringList ends{"connect", "disconnect"};
    QTest::newRow("1 disconnected") << 1 << ends << false;
    QTest::newRow("2 finished work") << 2 << ends << false;
    QTest::newRow("3 broken") << 3 << ends << false;
    QTest::newRow("4 protocol error") << 4 << ends << false;
    QTest::newRow("5 time-out") << 5 << ends << false;
    // Codes 6 and 7 are the two in the table that leave the connection up; they must produce no
    // window signal of their own.
    QTest::newRow("6 update required") << 6 << QStringList{"connect"} << true;
    QTest::newRow("7 denied during update") << 7 << QStringList{"connect"} << true;
    QTest::newRow("8 no permission") << 8 << ends << false;
    QTest::newRow("7003 socket set-up") << 7003 << ends << false;
    QTest::newRow("8001 write failed") << 8001 << ends << false;
    QTest::newRow("50104 read failed") << 50104 << ends << false;
    QTest::newRow("60001 wrong magic") << 60001 << ends << false;
    // This row and the next show that codes outside the listed ones end the connection too instead
    // of being ignored.
    QTest::newRow("-1 thread ended") << -1 << ends << false;
    QTest::newRow("9 unknown") << 9 << ends << false;
}

void BridgeTest::connectionEvents()
{
    QFETCH(int, code);
    QFETCH(QStringList, expected);
    QFETCH(bool, stillConnected);
    static int host = 10;
    Session s(QString("127.0.4.%1").arg(host++));
    QVERIFY2(s.Connect(), qPrintable(s.failure));
    QVERIFY(s.bridge->GetConnectState());

    AsyncRequest* bridge = s.bridge;
    const char text[] = "reason\0tail after the NUL";
    bool accepted = false;
    FromReceiveThread([&] { accepted = AsyncRequest::CallbackAdminConnect(code, text, sizeof text, bridge); });
    QVERIFY(accepted);
    QStringList events = expected;
    if (stillConnected) {
        // What the event started has run (a retry of the names after a
        // second), and the connection still serves: the log-in is the round
        // trip after which nothing of the event comes any more.
        QVERIFY(QueueRoundTrip(s.bridge, &s.window));
        QTRY_VERIFY_WITH_TIMEOUT(!RetryPending(s.bridge), 5000);
        QVERIFY(s.bridge->GetConnectState());
        QVERIFY(s.bridge->LogIn(kUser, kPassword, 0));
        QVERIFY(s.window.WaitFor("error"));
        events << "login 1 0 Администратор 31" << "navigator" << "error 0 0 1";
    } else {
        QVERIFY(s.window.WaitFor("disconnect"));
        QVERIFY(!s.bridge->GetConnectState());
        // Code 1 is the client's report that its session is over; injected,
        // the client still holds it, and the user's Disconnect ends it.
        // That end is the same connection's and reports nothing more.
        if (code == 1)
            s.bridge->Disconnect();
        QVERIFY2(s.Reconnect(2), qPrintable(s.failure));
        events << "connect";
    }
    QCOMPARE(s.window.events, events);
    QVERIFY(!s.window.offThread);
    // Without a bridge the callback refuses and nothing happens.
    QVERIFY(!AsyncRequest::CallbackAdminConnect(code, text, sizeof text, nullptr));
}

// Once a connection has ended, nothing that still comes for it reaches the
// window: no second "connected", no log-in result, no tree, no error code.
void BridgeTest::eventsAfterTheEndAreDropped()
{
    Session s("127.0.4.90");
    QVERIFY2(s.Connect(), qPrintable(s.failure));
    AsyncRequest* bridge = s.bridge;
    RootHolder root(0, "", "", "");
    _NavigHeaderASbyUTF8 header{};
    FromReceiveThread([&] {
        AsyncRequest::CallbackAdminConnect(8, "", 0, bridge);
        AsyncRequest::CallbackAdminConnect(0, "", 0, bridge);
        AsyncRequest::CallbackAdminLogin(0, 0, nullptr, nullptr, bridge);
        AsyncRequest::CallbackAdminNavigator(0, &header, static_cast<BaseHolder*>(&root), bridge);
        AsyncRequest::CallbackAdminLogOut(0, bridge);
    });
    QVERIFY(s.window.WaitFor("disconnect"));
    QVERIFY(!s.bridge->GetConnectState());
    QVERIFY2(s.Reconnect(2), qPrintable(s.failure));
    QCOMPARE(s.window.events, (QStringList{"connect", "disconnect", "connect"}));
}

// Attempts that never reach the connected state end in one disconnected().
void BridgeTest::failedAttemptsReportOnce_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("serve");
    QTest::newRow("nobody listens") << QString() << false;
    QTest::newRow("server shuts down") << QString("server_shutdown") << true;
    QTest::newRow("broken mid-reply") << QString("broken_connection") << true;
}

void BridgeTest::failedAttemptsReportOnce()
{
    QFETCH(QString, scenario);
    QFETCH(bool, serve);
    Session s(serve ? (scenario == "server_shutdown" ? "127.0.4.60" : "127.0.4.61") : "127.0.4.62", scenario);
    if (!serve) {
        QVERIFY(s.bridge->Connect("127.0.4.62", 3000, AR_ROLE_ADMIN));
        QVERIFY(s.window.WaitFor("disconnect"));
    } else {
        QVERIFY2(s.Connect(), qPrintable(s.failure));
        QVERIFY(s.bridge->LogIn(kUser, kPassword, 0));
        QVERIFY(s.window.WaitFor("disconnect", 1, 10000));
    }
    QVERIFY(!s.bridge->GetConnectState());
    // The attempt is over and the client free again: the next one is
    // accepted once the client's receive thread has ended, after its last
    // event. What the next attempt reports first (connected, or its own
    // failure) therefore comes after everything of the first one.
    QVERIFY(QTest::qWaitFor(
        [&] { return s.bridge->Connect(serve ? s.server.host().toStdString() : "127.0.4.62", 3000, AR_ROLE_ADMIN); },
        8000));
    if (serve) {
        QVERIFY(s.window.WaitFor("connect", 2));
        QCOMPARE(s.window.Count("disconnect"), 1);
    } else {
        QVERIFY(s.window.WaitFor("disconnect", 2));
        QCOMPARE(s.window.events, (QStringList{"disconnect", "disconnect"}));
    }
}

// A Connect refused while connected shuts the old connection down, so that
// the next one can start, and reports its end once.
void BridgeTest::refusedConnectWhileConnectedShutsDown()
{
    Session s("127.0.4.63");
    QVERIFY2(s.Connect(), qPrintable(s.failure));
    QVERIFY(!s.bridge->Connect(s.server.host().toStdString(), 15000, AR_ROLE_ADMIN));
    QVERIFY(s.window.WaitFor("disconnect"));
    QVERIFY(s.server.waitForRequests(3, 1, 1, 5000));  // the shutdown message
    QVERIFY2(s.Reconnect(2), qPrintable(s.failure));
    QCOMPARE(s.window.events, (QStringList{"connect", "disconnect", "connect"}));
}

void BridgeTest::unknownRoleAndBusy()
{
    WindowStub window;
    auto* bridge = new AsyncRequest(&window, &WindowStub::Navigator);
    QVERIFY(!bridge->Connect("127.0.4.64", 15000, 4));
    QVERIFY(!bridge->LogIn(kUser, kPassword, 0));
    QVERIFY(!bridge->SetCurrentConfiguration(GuidOf(kWorkCfg5)));
    // No server: the attempt starts and fails; while it runs, another is refused.
    QVERIFY(bridge->Connect("127.0.4.64", 3000, AR_ROLE_ADMIN));
    QVERIFY(!bridge->Connect("127.0.4.64", 3000, AR_ROLE_ADMIN));
    QVERIFY(window.WaitFor("disconnect"));
    QVERIFY(!bridge->ResetTimeOut());  // not connected
    delete bridge;
    QCOMPARE(window.events, QStringList{"disconnect"});
}

// Log-in result, then the navigator function with the copy, then the error
// code that re-enables the window: in this order, on the GUI thread.
void BridgeTest::loginAndNavigator()
{
    Session s("127.0.4.65");
    QVERIFY2(s.LogIn(), qPrintable(s.failure));
    // Compares the whole list, not single events, because the order is the point: the window gets
    // the error code only after it has the tree.
    QCOMPARE(s.window.events,
             (QStringList{"connect", "login 1 0 Администратор 31", "navigator", "error 0 0 1"}));
    QCOMPARE(s.window.trees,
             QStringList{"113 Рабочий набор[Рабочий набор:2] Станция Север[Базовый набор:2,Ночной режим:1] Станция Юг[Летний набор:1]"});
    QVERIFY(!s.window.offThread);
    // The test itself asked for no tree. The log-in brought the navigator request, group 0 command
    // 0, and it must go out once and not be repeated.
    QCOMPARE(s.server.requests(0, 0).size(), 1);

    // A repository command: its reply carries the tree and the result.
    QVERIFY(s.bridge->AddRepositoryFolder("Станция Запад", "новая"));
    // The log-in left one error code in the list, so the reply to this command is the second.
    QVERIFY(s.window.WaitFor("error", 2));
    QCOMPARE(s.window.trees.size(), 2);
    QVERIFY(s.window.trees.last().endsWith("Станция Запад[]"));
    // Skips the four log-in events; what remains is the same pair of tree and error code that
    // ended the log-in.
    QCOMPARE(s.window.events.mid(4), (QStringList{"navigator", "error 0 0 1"}));
}

void BridgeTest::loginRefused()
{
    Session s("127.0.4.66", "login_refused");
    QVERIFY2(s.Connect(), qPrintable(s.failure));
    QVERIFY(s.bridge->LogIn(kUser, "wrong", 0));
    QVERIFY(s.window.WaitFor("login"));
    // The second log-in, refused as well, is the round trip: a tree, or a
    // name-space request the refusal should not have sent, would come
    // before its answer.
    QVERIFY(s.bridge->LogIn(kUser, "wrong", 0));
    QVERIFY(s.window.WaitFor("login", 2));
    QCOMPARE(s.window.events.size(), 3);
    QCOMPARE(s.window.events.mid(1, 1).join("").section(' ', 0, 2), QString("login 0 4"));
    QCOMPARE(s.window.events.mid(2, 1).join("").section(' ', 0, 2), QString("login 0 4"));
    QCOMPARE(s.window.Count("navigator"), 0);
    QCOMPARE(s.server.requests(0, 0).size(), 0);
}

// Navigator replies as the client hands them over: a failure status reaches
// the window as an error code alone; a root without projects as a copy of the
// root alone.
void BridgeTest::navigatorFailure()
{
    // The bridge has no connection here. The callbacks are called directly, so the replies can
    // have a status and header chosen by the test.
    WindowStub window;
    auto* bridge = new AsyncRequest(&window, &WindowStub::Navigator);
    RootHolder root(0, "", "", "");
    _NavigHeaderASbyUTF8 header{};
    header.requestResult = 113;
    FromReceiveThread([&] {
        // The failure status comes with neither header nor tree, so the bridge must report it
        // without touching either pointer.
        AsyncRequest::CallbackAdminNavigator(-1, nullptr, nullptr, bridge);
        AsyncRequest::CallbackAdminNavigator(5, &header, &root, bridge);
        AsyncRequest::CallbackAdminNavigator(0, &header, static_cast<BaseHolder*>(&root), bridge);
    });
    QVERIFY(window.WaitFor("error", 3));
    // The header's result of 113 shows up only where the status is 0. For status 5 the same header
    // is passed, yet the second number stays 0.
    QCOMPARE(window.events, (QStringList{"error -1 0 1", "error 5 0 1", "navigator", "error 0 113 1"}));
    // The text ends in a blank because the format puts one between the type and the joined
    // projects, and there are none to join.
    QCOMPARE(window.trees, QStringList{"113 "});
    QVERIFY(!window.offThread);
    delete bridge;
}

// Two user lists arrive before the GUI thread looks at either: each signal
// carries its own copy of its records.
void BridgeTest::userListsAreCopies()
{
    Session s("127.0.4.68");
    QVERIFY2(s.LogIn(), qPrintable(s.failure));
    QVERIFY(s.bridge->GetUserList());
    QVERIFY(s.server.waitForRequests(5, 3, 1, 5000));
    // Lists of five and then six accounts, each saved and read back, while
    // the GUI thread does not run its event loop: both replies are queued
    // before either is looked at.
    const char* logins[] = {"admin", "shift", "watcher", "blocked", "fifth", "sixth"};
    auto accounts = [&](uint32_t n) {
        DataArr list(n);
        std::memset(list.data(), 0, list.size() * sizeof(_ACS_USER_DATA_UTF8));
        for (uint32_t i = 0; i < n; ++i) {
            list[i].userId = i + 1;
            WriteTextField(list[i].login, logins[i]);
            WriteTextField(list[i].displayName, std::string("Пользователь ") + logins[i]);
            if (i >= 4)
                WriteTextField(list[i].password, "Account1234");
            list[i].adminMask = i == 0 ? 31 : 0;
            list[i].editMask = list[i].watchMask = 1;
        }
        return list;
    };
    QVERIFY(s.window.WaitFor("users"));
    s.window.userLists.clear();
    s.window.events.clear();

    // Each read back hands two replies to the GUI thread (the access
    // manager's edit right, then the list); the receive thread announces
    // each as it posts it, after its copy is made.
    auto posted = std::make_shared<std::atomic<int>>(0);
    connect(s.bridge, &AsyncRequest::internalPosted, s.bridge, [posted] { ++*posted; }, Qt::DirectConnection);
    const auto postedBlocking = [&](int n) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        while (posted->load() < n && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return posted->load() >= n;
    };
    DataArr five = accounts(5), six = accounts(6);
    QVERIFY(s.bridge->SendUserList(five.data(), 5, 6));
    QVERIFY(s.bridge->GetUserList());
    QVERIFY(postedBlocking(2));
    QVERIFY(s.bridge->SendUserList(six.data(), 6, 7));
    QVERIFY(s.bridge->GetUserList());
    QVERIFY(postedBlocking(4));
    QVERIFY(s.window.WaitFor("users", 2));
    QCOMPARE(s.window.userLists.size(), 2);
    QCOMPARE(s.window.userLists[0].size(), size_t(5));
    QCOMPARE(s.window.userLists[1].size(), size_t(6));
    QCOMPARE(ReadTextField(s.window.userLists[0][4].login), std::string("fifth"));
    QCOMPARE(ReadTextField(s.window.userLists[1][5].login), std::string("sixth"));
    QCOMPARE(ReadTextField(s.window.userLists[0][0].displayName), std::string("Пользователь admin"));
    QCOMPARE(s.window.Count("edit 1"), 2);
    QVERIFY(!s.window.offThread);
}

// A save the server refuses (or a list that may not be edited) shows its
// user-list message.
void BridgeTest::saveRefusalReported()
{
    Session s("127.0.4.69", "error_results");
    QVERIFY2(s.LogIn(), qPrintable(s.failure));
    QVERIFY(s.bridge->GetUserList());
    QVERIFY(s.window.WaitFor("users"));
    // A single valid-looking account, so the refusal comes from the server's scenario. Again the
    // last argument is the highest id plus one.
    DataArr one(1);
    std::memset(one.data(), 0, sizeof(_ACS_USER_DATA_UTF8));
    one[0].userId = 1;
    WriteTextField(one[0].login, "admin");
    one[0].adminMask = 31;
    QVERIFY(s.bridge->SendUserList(one.data(), 1, 2));
    // The third number is 2 here, whereas navigator and export errors in this test program carry
    // 1. That number is how the window can tell a user-list message from the others.
    QVERIFY(s.window.WaitFor("error 0 9 2"));
}

void BridgeTest::addressListsOnlyWhileWanted()
{
    Session s("127.0.4.70");
    QVERIFY2(s.LogIn(), qPrintable(s.failure));
    _NavigIdGUID set{};
    set.projectId = 1;
    set.setId = 1;
    set.guid = GuidOf(kSet1);

    // A reply that nobody asked for is not announced.
    const unsigned char list[] = "127.0.0.7;";
    // The user list is the round trip: it wants no address list.
    const auto roundTrip = [&] { return s.RoundTrip([&] { return s.bridge->GetUserList(); }, "users"); };
    QVERIFY(s.bridge->SetLogAddresses(&set, list, sizeof list - 1));
    QVERIFY(s.server.waitForRequests(0, 42, 1, 5000));
    QVERIFY2(roundTrip(), qPrintable(s.failure));
    QCOMPARE(s.window.Count("log "), 0);

    QVERIFY(s.bridge->GetLogAddresses(&set));
    QVERIFY(s.window.WaitFor("log "));
    QCOMPARE(s.window.events.filter("log "), QStringList{"log 127.0.0.7;"});
    QVERIFY(s.bridge->GetNotifyAddresses(&set));
    QVERIFY(s.window.WaitFor("notify"));
    QCOMPARE(s.window.events.filter("notify"), QStringList{"notify 192.0.2.21;"});

    // After a Set the flag is down again.
    QVERIFY(s.bridge->SetNotifyAddresses(&set, list, sizeof list - 1));
    QVERIFY(s.server.waitForRequests(0, 44, 1, 5000));
    QVERIFY2(roundTrip(), qPrintable(s.failure));
    QCOMPARE(s.window.Count("notify"), 1);
    QCOMPARE(s.window.Count("log "), 1);

    // A Get that cannot be sent leaves the flag down.
    QVERIFY(!s.bridge->GetNotifyAddresses(nullptr));
    QVERIFY(s.bridge->SetNotifyAddresses(&set, list, sizeof list - 1));
    QVERIFY(s.server.waitForRequests(0, 44, 2, 5000));
    QVERIFY2(roundTrip(), qPrintable(s.failure));
    QCOMPARE(s.window.Count("notify"), 1);
}

void BridgeTest::exportFailuresReported_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("writablePath");
    QTest::addColumn<QString>("expected");
    QTest::newRow("server refuses") << QString("error_results") << true << QString("error 0 4 1");
    QTest::newRow("file not written") << QString() << false << QString("error -2 0 1");
    // An empty expectation means success: the file has to appear and no event may come.
    QTest::newRow("success") << QString() << true << QString();
}

void BridgeTest::exportFailuresReported()
{
    QFETCH(QString, scenario);
    QFETCH(bool, writablePath);
    QFETCH(QString, expected);
    static int host = 71;
    Session s(QString("127.0.4.%1").arg(host++), scenario);
    QVERIFY2(s.LogIn(), qPrintable(s.failure));
    QTemporaryDir dir;
    const QByteArray path =
        (writablePath ? dir.path() + "/set.zip" : dir.path() + "/no/such/folder/set.zip").toUtf8();
    s.window.events.clear();
    QVERIFY(s.bridge->ExportConfigSet(1, 1, GuidOf(kSet1), reinterpret_cast<const unsigned char*>(path.data()),
                                      uint32_t(path.size())));
    QVERIFY(s.server.waitForRequests(0, 51, 1, 5000));
    if (expected.isEmpty()) {
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(QString::fromUtf8(path)); }, 5000));
        QVERIFY2(s.QuietRoundTrip(), qPrintable(s.failure));
        QCOMPARE(s.window.events, QStringList());
    } else {
        QVERIFY(s.window.WaitFor(expected));
        QCOMPARE(s.window.events, QStringList{expected});
    }
}

void BridgeTest::refusalsNameTheirReason()
{
    // Why a zip request or a plain one was not sent, while the connection is
    // up and after it is gone.
    Session s("127.0.4.95");
    QVERIFY2(s.LogIn(), qPrintable(s.failure));
    QTemporaryDir dir;
    const QByteArray missing = (dir.path() + "/missing.zip").toUtf8();
    const auto* path = reinterpret_cast<const unsigned char*>(missing.constData());
    const uint32_t length = uint32_t(missing.size());
    const _GUID set = GuidOf(kSet1);
    QVERIFY(!s.bridge->ImportConfigSet(1, "I", "", path, length));
    QVERIFY(s.bridge->ImportRefusal(length) == SendRefusal::FileUnreadable);
    QVERIFY(!s.bridge->ImportConfigSet(1, "I", "", path, 2));
    QVERIFY(s.bridge->ImportRefusal(2) == SendRefusal::Arguments);
    QVERIFY(!s.bridge->ExportConfigSet(1, 1, set, path, 6));
    QVERIFY(s.bridge->ExportRefusal(6) == SendRefusal::Arguments);
    QVERIFY2(s.bridge->RequestRefusal() == SendRefusal::Arguments, "the connection is up");
    QVERIFY2(s.QuietRoundTrip(), qPrintable(s.failure));
    QCOMPARE(s.server.requests(0, 49).size() + s.server.requests(0, 51).size(), 0);

    s.bridge->Disconnect();
    QVERIFY(s.window.WaitFor("disconnect"));
    QVERIFY(!s.bridge->ImportConfigSet(1, "I", "", path, length));
    QVERIFY(s.bridge->ImportRefusal(length) == SendRefusal::NoConnection);
    QVERIFY(!s.bridge->ExportConfigSet(1, 1, set, path, length));
    QVERIFY(s.bridge->ExportRefusal(length) == SendRefusal::NoConnection);
    QVERIFY(s.bridge->RequestRefusal() == SendRefusal::NoConnection);
}

// Each request method: the group and command it sends and its payload size.
void BridgeTest::requestTable_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("length");

    const _GUID cfg2 = GuidOf(kCfg2), set1 = GuidOf(kSet1), work6 = GuidOf(kWorkCfg6);
    MSIDetails project1{MSI_PROJECT, 1, 0, 0, 0, GuidOf(kProject1)};
    MSIDetails setDetails{MSI_SET, 1, 1, 0, 0, set1};
    MSIDetails cfgDetails{MSI_CONFIG, 1, 1, 2, 0, cfg2};
    // The records and the path are static because the calls stored in the table run in
    // requestTable(), after this function has returned, and use their addresses. Plain local
    // values such as the GUIDs are copied into the lambdas instead.
    static _NavigIdGUIDPropertyUTF8 property{};
    static _NavigIdGUIDRenameUTF8 rename{};
    static _NavigIdGUID setId{0, 1, 1, set1};
    static const unsigned char list[] = "127.0.0.9;";
    static const QByteArray zip = QFINDTESTDATA("tst_bridge.cpp").toUtf8();
    const auto* zipPath = reinterpret_cast<const unsigned char*>(zip.constData());
    const uint32_t zipLength = uint32_t(zip.size());
    static _ACS_USER_DATA_UTF8 users[2]{};
    users[0].userId = 1;
    WriteTextField(users[0].login, "admin");
    users[0].adminMask = 31;
    users[1].userId = 2;
    WriteTextField(users[1].login, "shift");

    // Fills one row in the order of the columns: call, group, command, payload length.
    auto row = [](const char* name, Call c, int g, int cmd, int len) {
        QTest::newRow(name) << c << g << cmd << len;
    };
    // Two text fields of 240 bytes each make the 480. The other lengths add to that:
    // CopyFromWorkToWork has 28 bytes in front of its two texts, which gives 508.
    row("AddRepositoryFolder", [](AsyncRequest& b) { return b.AddRepositoryFolder("Новый", "d"); }, 0, 1, 480);
    row("AddRepositorySet", [](AsyncRequest& b) { return b.AddRepositorySet(1, "Набор", ""); }, 0, 2, 500);
    row("CopyConfigRepToWork", [=](AsyncRequest& b) { return b.CopyConfigRepToWork(1, 1, cfg2, "К", ""); }, 0, 26, 516);
    row("CopySetRepToWork", [=](AsyncRequest& b) { return b.CopySetRepToWork(1, 1, set1, "Н", ""); }, 0, 46, 516);
    row("CopyConfigFromWorkToRep", [=](AsyncRequest& b) { return b.CopyConfigFromWorkToRep(1, 1, work6, "W", ""); },
        0, 26, 516);
    row("CopySetFromWorkToRep", [=](AsyncRequest& b) { return b.CopySetFromWorkToRep(1, 0, work6, "WS", ""); }, 0,
        46, 516);
    row("CopyFromWorkToWork", [=](AsyncRequest& b) { return b.CopyFromWorkToWork(work6, "W2", ""); }, 0, 9, 508);
    row("CopyConfigRepToRep",
        [=](AsyncRequest& b) { return b.CopyConfigRepToRep(setDetails, cfgDetails, "C", ""); }, 0, 47, 516);
    row("CopySetRepToRep", [=](AsyncRequest& b) { return b.CopySetRepToRep(project1, setDetails, "S", ""); }, 0,
        46, 516);
    row("CopyProjectRepToRep", [=](AsyncRequest& b) { return b.CopyProjectRepToRep(project1, "P", ""); }, 0, 45,
        508);
    // The kind is captured by value, since the loop variable no longer exists when the call runs.
    for (int kind = 1; kind <= 3; ++kind)
        row(qPrintable(QString("SetObjectDescription %1").arg(kind)),
            [kind](AsyncRequest& b) { return b.SetObjectDescription(&property, MSIType(kind)); }, 0, 27, 276);
    row("SetCurrentRepConfig", [=](AsyncRequest& b) { return b.SetCurrentRepConfig(1, 1, cfg2, "", ""); }, 0, 25,
        508);
    row("SetCurrentConfiguration", [=](AsyncRequest& b) { return b.SetCurrentConfiguration(work6); }, 0, 25, 508);
    row("DeleteWorkConfig", [=](AsyncRequest& b) { return b.DeleteWorkConfig(work6); }, 0, 4, 28);
    // Indexed by kind minus 1, so kind 1 sends 22, kind 2 sends 21 and kind 3 sends 4, the same
    // command as DeleteWorkConfig.
    const int deleteCommands[] = {22, 21, 4};
    for (int kind = 1; kind <= 3; ++kind)
        row(qPrintable(QString("DeleteRepositoryItem %1").arg(kind)),
            [kind](AsyncRequest& b) { return b.DeleteRepositoryItem(setId, MSIType(kind)); }, 0,
            deleteCommands[kind - 1], 28);
    const int renameCommands[] = {30, 31, 5};
    for (int kind = 1; kind <= 3; ++kind)
        row(qPrintable(QString("RenameObject %1").arg(kind)),
            [kind](AsyncRequest& b) { return b.RenameObject(&rename, MSIType(kind)); }, 0, renameCommands[kind - 1],
            508);
    // A 44-byte head, the whole payload of GetUserList, is followed by 980 bytes for each account:
    // 2004 for two.
    row("SendUserList", [](AsyncRequest& b) { return b.SendUserList(users, 2, 3); }, 5, 4, 44 + 2 * 980);
    row("GetUserList", [](AsyncRequest& b) { return b.GetUserList(); }, 5, 2, 44);
    row("OpenUserToView", [](AsyncRequest& b) { return b.OpenUserToView(); }, 5, 2, 44);
    row("ImportConfig", [=](AsyncRequest& b) { return b.ImportConfig(1, 1, "I", "", zipPath, zipLength); }, 0, 48,
        500);
    row("ImportConfigSet", [=](AsyncRequest& b) { return b.ImportConfigSet(1, "I", "", zipPath, zipLength); }, 0,
        49, 496);
    // Static for the same reason as the records above: the folder must still exist when the export
    // rows run, and outPath points into the byte array.
    static QTemporaryDir exportDir;
    static const QByteArray exportPath = (exportDir.path() + "/export.zip").toUtf8();
    const auto* outPath = reinterpret_cast<const unsigned char*>(exportPath.constData());
    const uint32_t outLength = uint32_t(exportPath.size());
    row("ExportConfig", [=](AsyncRequest& b) { return b.ExportConfig(1, 1, cfg2, outPath, outLength); }, 0, 50, 36);
    row("ExportConfigSet", [=](AsyncRequest& b) { return b.ExportConfigSet(1, 1, set1, outPath, outLength); }, 0,
        51, 36);
    row("ResetTimeOut", [](AsyncRequest& b) { return b.ResetTimeOut(); }, 3, 4, 0);
    // 28 bytes of set record, the ten characters of the list and one byte more, 39 in all,
    // although the caller passes a length of 10.
    row("SetLogAddresses", [](AsyncRequest& b) { return b.SetLogAddresses(&setId, list, sizeof list - 1); }, 0, 42,
        28 + 10 + 1);
    row("SetNotifyAddresses", [](AsyncRequest& b) { return b.SetNotifyAddresses(&setId, list, sizeof list - 1); },
        0, 44, 28 + 10 + 1);
    row("GetLogAddresses", [](AsyncRequest& b) { return b.GetLogAddresses(&setId); }, 0, 41, 28);
    row("GetNotifyAddresses", [](AsyncRequest& b) { return b.GetNotifyAddresses(&setId); }, 0, 43, 28);
}

void BridgeTest::requestTable()
{
    QFETCH(Call, call);
    QFETCH(int, group);
    QFETCH(int, command);
    QFETCH(int, length);
    // One connection serves the whole table.
    if (!tableSession_) {
        tableSession_ = std::make_unique<Session>("127.0.4.80");
        QVERIFY2(tableSession_->LogIn(), qPrintable(tableSession_->failure));
    }
    Session* s = tableSession_.get();
    const int before = s->server.requests().size();
    QVERIFY(call(*s->bridge));
    // The reply and any follow-up request (the user list after the access
    // manager opened) come back before the next row. A follow-up goes out
    // while its reply is read, before the first round trip's answer is; the
    // second round trip goes out after it, so the server has recorded the
    // follow-up once that answer is back.
    QVERIFY(QTest::qWaitFor([&] { return s->server.requests().size() > before; }, 5000));
    QVERIFY2(s->QuietRoundTrip() && s->QuietRoundTrip(), qPrintable(s->failure));
    const tarvik_test::RecordedRequest r = s->server.requests()[before];
    QCOMPARE(r.group, group);
    QCOMPARE(r.command, command);
    QCOMPARE(r.length, length);
    QCOMPARE(r.param, quint64(0));
    QVERIFY(s->bridge->GetConnectState());
}

// Texts are cut at the last whole UTF-8 character within 240 bytes; records
// the bridge builds start from zero; kinds a method does not serve send
// nothing.
void BridgeTest::textFieldsAndKindRefusals()
{
    Session s("127.0.4.81");
    QVERIFY2(s.LogIn(), qPrintable(s.failure));
    const std::string exact(240, 'a'), longer(241, 'b');
    // One ASCII byte, then two-byte characters: 241 bytes.
    const std::string cyrillic = "a" + QString(120, QChar(0x0416)).toStdString();
    const _GUID work6 = GuidOf(kWorkCfg6);
    QVERIFY(s.bridge->CopyFromWorkToWork(work6, exact, longer));
    QVERIFY(s.bridge->CopyFromWorkToWork(work6, cyrillic, ""));
    QVERIFY(s.server.waitForRequests(0, 9, 2, 5000));
    const auto copies = s.server.requests(0, 9);
    QCOMPARE(copies[0].payload.mid(28, 240), QByteArray(exact.c_str()));
    QCOMPARE(copies[0].payload.mid(268, 240), QByteArray(240, 'b'));
    const QByteArray cut = copies[1].payload.mid(28, 240);
    QCOMPARE(cut.left(239), QByteArray::fromStdString(cyrillic.substr(0, 239)));
    QCOMPARE(cut.mid(239), QByteArray(1, '\0'));

    // The result field of a rebuilt record is 0 whatever the caller's held.
    _NavigIdGUID given{77, 0, 0, work6};
    QVERIFY(s.bridge->DeleteRepositoryItem(given, MSI_CONFIG));
    QVERIFY(s.server.waitForRequests(0, 4, 1, 5000));
    QCOMPARE(s.server.requests(0, 4).first().payload.left(4), QByteArray(4, '\0'));

    const int before = s.server.requests().size();
    MSIDetails set{MSI_SET, 1, 1, 0, 0, GuidOf(kSet1)};
    QVERIFY(!s.bridge->CopyConfigRepToRep(set, set, "x", ""));
    QVERIFY(!s.bridge->CopySetRepToRep(set, MSIDetails{}, "x", ""));
    QVERIFY(!s.bridge->CopyProjectRepToRep(set, "x", ""));
    QVERIFY(!s.bridge->DeleteRepositoryItem(given, MSI_ROOT));
    _NavigIdGUIDRenameUTF8 rename{};
    QVERIFY(!s.bridge->RenameObject(&rename, MSIType(5)));
    QVERIFY(!s.bridge->SetObjectDescription(nullptr, MSI_CONFIG));
    // The keep-alive is the round trip: the server records in order, so
    // anything sent before it is recorded before it.
    QVERIFY(s.bridge->ResetTimeOut());
    QVERIFY(s.server.waitForRequests(3, 4, 1, 5000));
    QCOMPARE(s.server.requests().size(), before + 1);
}

// Destroying the bridge while the client waits for the server, or while
// replies stream in, closes the client first: nothing reaches the window
// afterwards (and the sanitizers see no use after free, race or leak).
void BridgeTest::destroyWhilePending_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("logIn");
    QTest::newRow("pending connect") << QString("no_session_message") << false;
    QTest::newRow("replies streaming") << QString() << true;
}

void BridgeTest::destroyWhilePending()
{
    QFETCH(QString, scenario);
    QFETCH(bool, logIn);
    MirelTestServer server(logIn ? "127.0.4.83" : "127.0.4.82", scenario);
    QVERIFY(server.start());
    WindowStub window;
    for (int round = 0; round < 3; ++round) {
        auto* bridge = new AsyncRequest(&window, &WindowStub::Navigator);
        const int opened = Opened(server);
        QVERIFY(bridge->Connect(server.host().toStdString(), 15000, AR_ROLE_ADMIN));
        // Each round destroys the bridge at another point: a pending connect
        // at once or once the server has taken the connection; streaming
        // replies after none, three or six of the trees.
        if (logIn) {
            QVERIFY(window.WaitFor("connect", round + 1));
            QVERIFY(bridge->LogIn(kUser, kPassword, 0));
            const int trees = window.Count("navigator");
            for (int i = 0; i < 20; ++i)
                bridge->AddRepositoryFolder("P" + std::to_string(i), "");
            QVERIFY(window.WaitFor("navigator", trees + 3 * round));
        } else if (round > 0) {
            QVERIFY(QTest::qWaitFor([&] { return Opened(server) > opened; }, 8000));
        }
        const int seen = window.events.size();
        delete bridge;
        // The clients are closed: what is still to come is in the queue.
        QVERIFY(QueueRoundTrip(&window, &window));
        QCOMPARE(window.events.size(), seen);
    }
    QVERIFY(!window.offThread);
}

// The editor role against the test editor server. It registers nothing with
// the editor client, and without its connection callback that client never
// counts itself connected: the connection is made, the log-in refused, and
// only Disconnect ends the attempt, shutting the session down, once.
void BridgeTest::editorRole()
{
    MirelTestServer server("127.0.4.110", "editor_default");
    server.setPort(62002);
    server.setExtraArguments({"--role", "editor"});
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    auto connections = [&] { return Opened(server); };
    WindowStub window;
    auto* bridge = new AsyncRequest(&window, &WindowStub::Navigator);
    for (int round = 1; round <= 2; ++round) {
        // The session of the previous round may still be winding down.
        QVERIFY(QTest::qWaitFor(
            [&] { return bridge->Connect(server.host().toStdString(), 9000, AR_ROLE_EDITOR); }, 8000));
        QVERIFY(QTest::qWaitFor([&] { return connections() == round; }, 5000));
        QVERIFY(!bridge->Connect(server.host().toStdString(), 9000, AR_ROLE_EDITOR));
        QVERIFY(!bridge->LogIn(kUser, kPassword, 0));
        QVERIFY(!bridge->GetConnectState());
        bridge->Disconnect();
        QVERIFY(window.WaitFor("disconnect", round));
    }
    QVERIFY(QTest::qWaitFor([&] { return bridge->Connect(server.host().toStdString(), 9000, AR_ROLE_EDITOR); },
                            8000));
    QVERIFY(QTest::qWaitFor([&] { return connections() == 3; }, 5000));
    // Destroyed while connected: the close ends the session.
    delete bridge;
    QVERIFY(QueueRoundTrip(&window, &window));
    QCOMPARE(window.events, (QStringList{"disconnect", "disconnect"}));
    QCOMPARE(server.requests(5, 0).size(), 0);
    QVERIFY(!window.offThread);
}

// The console role against the test console server: connected() once, when
// the name space has come; the log-in with the connect time-out; the console
// requests and the commands, which the command thread wraps in edit and view
// mode, in queue order; every signal on the GUI thread.
void BridgeTest::consoleRole()
{
    MirelTestServer server("127.0.4.100");
    // The first grant of edit mode comes late, so that the second of the two
    // commands below is queued while the cycle still waits for it; without
    // that a test thread held up between the two calls would see them run
    // in two cycles, as they rightly would.
    SetUpConsoleServer(server, R"(, "faults": [{"group": 0, "command": 2, "times": 1, "delay": 1}])");
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    WindowStub window;
    auto* bridge = new AsyncRequest(&window, &WindowStub::Navigator);
    ConsoleSpy spy(bridge);
    QVERIFY(bridge->Connect(server.host().toStdString(), 12000, AR_ROLE_CONSOLE));
    QVERIFY(window.WaitFor("connect"));
    QCOMPARE(spy.events, QStringList{"name Основной режим"});
    QString name;
    bridge->GetConfigurationName(name);
    QCOMPARE(name, QString("Основной режим"));
    QVERIFY(bridge->GetConnectState());

    QVERIFY(bridge->LogIn("operator", "Oper1234", 7));
    QVERIFY(server.waitForRequests(5, 0, 1, 5000));
    const QByteArray param = server.requests(5, 0).first().payload.left(4);
    QCOMPARE(qFromLittleEndian<quint32>(param.constData()), quint32(12000));

    QVERIFY(bridge->GetConfigurationList());
    QVERIFY(spy.WaitFor("sets"));
    QCOMPARE(spy.events.last(), QString("sets 2 1:Основной режим,0:Ночной режим"));
    QVERIFY(bridge->GetFirmwareInfo(IDENTIFICATOR(UT_RadioPublic, 1), IDENTIFICATOR(18)));
    QVERIFY(spy.WaitFor("firmware"));
    QVERIFY2(spy.events.last().startsWith("firmware Радио 1|Model MR-300|"), qPrintable(spy.events.last()));
    QVERIFY(bridge->GetStates());
    QVERIFY(server.waitForRequests(1, 0, 1, 5000));

    // Two commands queued back to back run in one edit-mode cycle.
    const int before = server.requests().size();
    bridge->SetOn(IDENTIFICATOR(UT_Workstation, 2), IDENTIFICATOR());
    bridge->SetOff(IDENTIFICATOR(UT_COC, 1), IDENTIFICATOR());
    QVERIFY(server.waitForRequests(0, 3, 1, 8000));
    QStringList cycle;
    for (const auto& r : server.requests().mid(before))
        cycle << QString("%1/%2").arg(r.group).arg(r.command);
    QCOMPARE(cycle, (QStringList{"0/2", "1/5", "1/5", "0/3"}));
    QVERIFY(bridge->SetCurrentConfiguration(GuidOf("{40000000-0000-4000-8000-000000000002}")));
    QVERIFY(server.waitForRequests(0, 4, 1, 8000));

    // Sub-configuration names go out in Windows-1251.
    QVERIFY(bridge->SetSubConfiguration(IDENTIFICATOR(UT_Workstation, 1), "Смена Б"));
    QVERIFY(server.waitForRequests(1, 14, 1, 5000));
    const QByteArray cp1251 = QTextCodec::codecForName("Windows-1251")->fromUnicode("Смена Б");
    QCOMPARE(server.requests(1, 14).first().payload.mid(44, cp1251.size() + 1), cp1251 + '\0');
    QVERIFY(bridge->SetListeningOn(IDENTIFICATOR(UT_Workstation, 1), IDENTIFICATOR()));
    QVERIFY(bridge->SetListeningOff(IDENTIFICATOR(UT_RadioPublic, 1), IDENTIFICATOR(18)));
    QVERIFY(server.waitForRequests(1, 11, 2, 5000));
    QVERIFY(!bridge->SetListeningOn(IDENTIFICATOR(UT_COC, 1), IDENTIFICATOR()));

    bridge->Disconnect();
    QVERIFY(window.WaitFor("disconnect"));
    QVERIFY(server.waitForRequests(3, 1, 1, 5000));
    QVERIFY(bridge->Connect(server.host().toStdString(), 12000, AR_ROLE_CONSOLE));
    QVERIFY(window.WaitFor("connect", 2));
    // The configuration list is the round trip: a second name space, and a
    // second connected() with it, would come before its answer.
    const int lists = spy.events.filter("sets").size();
    QVERIFY(bridge->GetConfigurationList());
    QVERIFY(QTest::qWaitFor([&] { return spy.events.filter("sets").size() > lists; }, 8000));
    QCOMPARE(window.events, (QStringList{"connect", "disconnect", "connect"}));
    QVERIFY(!window.offThread);
    QVERIFY(!spy.offThread);
    delete bridge;
}

// The console callbacks as the receive thread calls them, and the copies
// their signals carry.
void BridgeTest::consoleCallbacks_data()
{
    QTest::addColumn<Inject>("inject");
    QTest::addColumn<QStringList>("expected");
    static _NS_CONFIG_NODE_UTF8 node{};
    static unsigned char fullBlock[226];
    std::memset(fullBlock, 'n', sizeof fullBlock);
    static unsigned char named[226] = "Ночной режим";
    QTest::newRow("name block without a NUL")
        << Inject([](AsyncRequest* b) { AsyncRequest::CallbackPultNameSpace(0, fullBlock, &node, 1, 0, b); })
        << QStringList{"name " + QString(226, 'n')};
    QTest::newRow("name space without a name block")
        << Inject([](AsyncRequest* b) { AsyncRequest::CallbackPultNameSpace(0, nullptr, &node, 1, 0, b); })
        << QStringList{};
    QTest::newRow("name space without records")
        << Inject([](AsyncRequest* b) { AsyncRequest::CallbackPultNameSpace(0, named, nullptr, 0, 0, b); })
        << QStringList{};
    QTest::newRow("name space without the bridge")
        << Inject([](AsyncRequest*) { AsyncRequest::CallbackPultNameSpace(0, named, &node, 1, 0, nullptr); })
        << QStringList{};
    // The text's bytes run on past the count: only the count is read.
    static char text[] = "Контроллер\nBuild 1042\n\nModel X\nnot part of the text";
    const unsigned upToModel = unsigned(std::strstr(text, "\nnot") - text);
    QTest::newRow("firmware text of count bytes")
        << Inject([=](AsyncRequest* b) {
               AsyncRequest::CallbackPultFirmwareInfo(0, 0, 2, 4, 1, upToModel - 4, text, 0, b);
           })
        << QStringList{"firmware Контроллер|Mod|42"};
    QTest::newRow("firmware reply without text")
        << Inject([](AsyncRequest* b) { AsyncRequest::CallbackPultFirmwareInfo(5, 1, 0, 0, 0, 0, nullptr, 0, b); })
        << QStringList{"firmware ||0"};
    static _TuneController tune{};
    tune.bytes[0] = 7;
    tune.bytes[39] = 9;
    QTest::newRow("tuning")
        << Inject([](AsyncRequest* b) {
               _TuneController onStack = tune;
               AsyncRequest::CallbackPultControllerTuneCallbackReport(0, 3, 1, 18, &onStack, 0, b);
               std::memset(&onStack, 0xEE, sizeof onStack);
           })
        << QStringList{"tune 7 9"};
    QTest::newRow("tuning refused or without a record")
        << Inject([](AsyncRequest* b) {
               AsyncRequest::CallbackPultControllerTuneCallbackReport(4, 3, 1, 18, &tune, 0, b);
               AsyncRequest::CallbackPultControllerTuneCallbackReport(0, 3, 1, 18, nullptr, 0, b);
           })
        << QStringList{};
    static _CONFIG_LIST_UTF8 sets[2]{};
    sets[0].flag = 1;
    WriteTextField(sets[0].name, "Первый");
    WriteTextField(sets[1].name, "Второй");
    QTest::newRow("configuration lists")
        << Inject([](AsyncRequest* b) {
               AsyncRequest::CallbackPultConfigurationList(0, sets, 2, 0, b);
               AsyncRequest::CallbackPultConfigurationList(0, nullptr, 0, 0, b);
               AsyncRequest::CallbackPultConfigurationList(0, sets, -3, 0, b);
           })
        << QStringList{"sets 2 1:Первый,0:Второй", "sets 0 ", "sets 0 "};
    QTest::newRow("logged only")
        << Inject([](AsyncRequest* b) {
               AsyncRequest::CallbackPultSetState(0, 2, 1, 0, true, 0, b);
               AsyncRequest::CallbackPultDeviceStates(3, nullptr, 0, 0, b);
               AsyncRequest::CallbackPultListen(0, 0, 2, 1, 0, true, true, 0, b);
           })
        << QStringList{};
}

void BridgeTest::consoleCallbacks()
{
    QFETCH(Inject, inject);
    QFETCH(QStringList, expected);
    WindowStub window;
    auto* bridge = new AsyncRequest(&window, &WindowStub::Navigator);
    ConsoleSpy spy(bridge);
    FromReceiveThread([&] { inject(bridge); });
    QVERIFY(QueueRoundTrip(bridge, &spy));
    QVERIFY(!RetryPending(bridge));
    QCOMPARE(spy.events, expected);
    // No attempt was in progress: nothing announces a connection.
    QCOMPARE(window.events, QStringList{});
    QVERIFY(!spy.offThread);
    delete bridge;
}

// A name space that came without records is asked for again after a second:
// once however many failures come together, and never once the connection
// has ended.
void BridgeTest::consoleNameRetries()
{
    MirelTestServer server("127.0.4.101");
    SetUpConsoleServer(server);
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    WindowStub window;
    auto* bridge = new AsyncRequest(&window, &WindowStub::Navigator);
    QVERIFY(bridge->Connect(server.host().toStdString(), 15000, AR_ROLE_CONSOLE));
    QVERIFY(window.WaitFor("connect"));
    QCOMPARE(server.requests(0, 1).size(), 1);
    unsigned char name[226] = "x";
    auto failures = [&] {
        FromReceiveThread([&] {
            for (int i = 0; i < 3; ++i)
                AsyncRequest::CallbackPultNameSpace(0, name, nullptr, 0, 0, bridge);
        });
    };
    failures();
    QVERIFY(server.waitForRequests(0, 1, 2, 5000));
    // No second retry is due, and the configuration list is the round trip:
    // a name request sent before it is recorded before it.
    QTRY_VERIFY_WITH_TIMEOUT(!RetryPending(bridge), 5000);
    QVERIFY(bridge->GetConfigurationList());
    QVERIFY(server.waitForRequests(0, 0, 1, 5000));
    QCOMPARE(server.requests(0, 1).size(), 2);

    bridge->Disconnect();
    QVERIFY(window.WaitFor("disconnect"));
    failures();
    // The failures' work has run and started no retry.
    QVERIFY(QueueRoundTrip(bridge, &window));
    QVERIFY(!RetryPending(bridge));
    QCOMPARE(server.requests(0, 1).size(), 2);
    QCOMPARE(window.events, (QStringList{"connect", "disconnect"}));
    delete bridge;
}

// Destroying the bridge while connected in the console role: the command
// thread, waiting for an edit-mode reply that never comes or idle, and the
// client stop at once; nothing reaches the window afterwards.
void BridgeTest::consoleDestroyWhileConnected_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<bool>("commands");
    QTest::newRow("idle") << QByteArray() << false;
    QTest::newRow("edit mode unanswered")
        << QByteArray(R"(, "faults": [{"group": 0, "command": 2, "drop": true}])") << true;
    QTest::newRow("replies streaming") << QByteArray() << true;
}

void BridgeTest::consoleDestroyWhileConnected()
{
    QFETCH(QByteArray, extra);
    QFETCH(bool, commands);
    static int host = 102;
    MirelTestServer server(QString("127.0.4.%1").arg(host++));
    SetUpConsoleServer(server, extra);
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    WindowStub window;
    for (int round = 0; round < 3; ++round) {
        auto* bridge = new AsyncRequest(&window, &WindowStub::Navigator);
        ConsoleSpy spy(bridge);
        QVERIFY(bridge->Connect(server.host().toStdString(), 15000, AR_ROLE_CONSOLE));
        QVERIFY(window.WaitFor("connect", round + 1));
        if (commands) {
            for (int i = 0; i < 5; ++i) {
                bridge->SetOn(IDENTIFICATOR(UT_Workstation, 2), IDENTIFICATOR());
                bridge->GetConfigurationList();
                bridge->GetStates();
            }
            QVERIFY(server.waitForRequests(0, 2, round + 1, 5000));
            // Each round destroys the bridge at another point of the stream.
            QVERIFY(QTest::qWaitFor([&] { return spy.events.filter("sets").size() >= round; }, 8000));
        }
        const int seen = window.events.size();
        const int spied = spy.events.size();
        QElapsedTimer clock;
        clock.start();
        delete bridge;
        // Far below the 15 s the command thread would wait for its reply.
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        // The clients are closed: what is still to come is in the queue.
        QVERIFY(QueueRoundTrip(&window, &spy));
        QCOMPARE(window.events.size(), seen);
        QCOMPARE(spy.events.size(), spied);
    }
    QVERIFY(!window.offThread);
}

// Runs with a QCoreApplication, so no display is needed. The GUI thread of these tests is simply
// the main thread with its event loop.
QTEST_GUILESS_MAIN(BridgeTest)
#include "tst_bridge.moc"
