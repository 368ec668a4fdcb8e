// The request bridge on the GUI thread with the real admin client, against
// the project's test admin server on 127.0.4.x: what each connection event
// makes of the window signals, the log-in and navigator road, the values the
// replies hand over, the wire form of every request, and its destruction
// while the client is busy.
#include <QtTest>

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

using Call = std::function<bool(AsyncRequest&)>;

}  // namespace

// Test data columns keep their values in a QVariant, so the function type has to be a known
// metatype before addColumn<Call>() and QFETCH can use it. The macro specialises a Qt template and
// therefore stands outside the anonymous namespace.
Q_DECLARE_METATYPE(Call)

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
    // Sticky: once a call came from a foreign thread it stays true, so a single check at the end
    // of a test covers all calls before it.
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
    void requestTable_data();
    void requestTable();
    void textFieldsAndKindRefusals();
    void destroyWhilePending_data();
    void destroyWhilePending();

    // The session that requestTable() shares among its rows has no single row to end it, so it is
    // closed here after the last test. Until then it stays open beside the sessions of later
    // tests, which use other addresses.
    void cleanupTestCase() { tableSession_.reset(); }

private:
    // A bridge with the stub as its window, connected (and logged in) to a
    // test server on host.
    struct Session {
        // Declared before the bridge because the constructor hands the window's address to the
        // bridge; members are initialised in this order.
        WindowStub window;
        AsyncRequest* bridge;
        MirelTestServer server;
        // Only builds the objects. The server starts listening in Connect(), so a test can also
        // use a session whose server was not started.
        Session(const QString& host, const QString& scenario = QString())
            : bridge(new AsyncRequest(&window, &WindowStub::Navigator)), server(host, scenario)
        {
        }
        // The body runs before the members are destroyed, so the bridge is gone while the server
        // and the window it reports to still exist.
        ~Session() { delete bridge; }
        QString failure;
        // Returns false so that it can end a condition, as in "wait || Fail(...)". The events seen
        // up to that moment and the server's error go into the text, which the tests pass on to
        // QVERIFY2.
        bool Fail(const QString& what)
        {
            failure = what + " (events: " + window.events.join(", ") + "; server: " + server.errorString() + ")";
            return false;
        }
        // A true result from the bridge's Connect() only says that the attempt has started; the
        // connection stands once the "connect" event has arrived. Both are needed before a test
        // may log in.
        bool Connect()
        {
            if (!server.start())
                return Fail("server did not start");
            if (!bridge->Connect(server.host().toStdString(), 15000, AR_ROLE_ADMIN))
                return Fail("Connect refused");
            return window.WaitFor("connect") || Fail("no connect");
        }
        // Waits for the error code as well, because it is the last event of a successful log-in. A
        // test that clears or counts events after this call would otherwise find a late one among
        // its own.
        bool LogIn()
        {
            if (!Connect())
                return false;
            if (!bridge->LogIn(kUser, kPassword, 0))
                return Fail("LogIn refused");
            return (window.WaitFor("login") && window.WaitFor("navigator") && window.WaitFor("error")) ||
                   Fail("no log-in result, tree or error code");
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
    // Counts up across the rows, so the fourteen rows listen on last octets 10 to 23 and no row
    // meets the listener of the one before.
    static int host = 10;
    Session s(QString("127.0.4.%1").arg(host++));
    QVERIFY2(s.Connect(), qPrintable(s.failure));
    QVERIFY(s.bridge->GetConnectState());

    AsyncRequest* bridge = s.bridge;
    // The length passed on is sizeof, 26 bytes here, while the text ends for a C string after 6.
    // The callback thus gets a length that reaches past the first NUL and includes the closing
    // one.
    const char text[] = "reason\0tail after the NUL";
    bool accepted = false;
    FromReceiveThread([&] { accepted = AsyncRequest::CallbackAdminConnect(code, text, sizeof text, bridge); });
    QVERIFY(accepted);
    if (!stillConnected)
        QVERIFY(s.window.WaitFor("disconnect"));
    // Time for something that must not come: a second "disconnect", or any event at all for codes
    // 6 and 7. Without the wait the comparison below could pass before a late signal was
    // delivered.
    QTest::qWait(code == 7 ? 1300 : 200);
    QCOMPARE(s.window.events, expected);
    QCOMPARE(s.bridge->GetConnectState(), stillConnected);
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
    // The five calls follow each other while the GUI thread waits in FromReceiveThread(), so the
    // later four are made before the window has learned of the end. The bridge itself has to drop
    // them; it cannot rely on the window having reacted.
    FromReceiveThread([&] {
        AsyncRequest::CallbackAdminConnect(8, "", 0, bridge);
        AsyncRequest::CallbackAdminConnect(0, "", 0, bridge);
        AsyncRequest::CallbackAdminLogin(0, 0, nullptr, nullptr, bridge);
        AsyncRequest::CallbackAdminNavigator(0, &header, static_cast<BaseHolder*>(&root), bridge);
        AsyncRequest::CallbackAdminLogOut(0, bridge);
    });
    QVERIFY(s.window.WaitFor("disconnect"));
    QTest::qWait(300);
    QCOMPARE(s.window.events, (QStringList{"connect", "disconnect"}));
    QVERIFY(!s.bridge->GetConnectState());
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
    // Each row has its own address. For the row without a server the session still holds a server
    // object, but nothing starts it, so the address has no listener.
    Session s(serve ? (scenario == "server_shutdown" ? "127.0.4.60" : "127.0.4.61") : "127.0.4.62", scenario);
    if (!serve) {
        QVERIFY(s.bridge->Connect("127.0.4.62", 3000, AR_ROLE_ADMIN));
        QVERIFY(s.window.WaitFor("disconnect"));
    } else {
        // The two served rows do reach "connect"; they lose the connection after the log-in
        // request has gone out. That is why they have two events to expect and a longer wait for
        // the end.
        QVERIFY2(s.Connect(), qPrintable(s.failure));
        QVERIFY(s.bridge->LogIn(kUser, kPassword, 0));
        QVERIFY(s.window.WaitFor("disconnect", 1, 10000));
    }
    QTest::qWait(300);
    QCOMPARE(s.window.Count("disconnect"), 1);
    QVERIFY(!s.bridge->GetConnectState());
    // The attempt is over and the client free again: the next one is
    // accepted.
    QVERIFY(s.bridge->Connect(serve ? s.server.host().toStdString() : "127.0.4.62", 3000, AR_ROLE_ADMIN));
    // The session's first "connect" is still in the list, so the new one is the second.
    if (serve)
        QVERIFY(s.window.WaitFor("connect", serve ? 2 : 1));
}

// A Connect refused while connected shuts the old connection down, so that
// the next one can start, and reports its end once.
void BridgeTest::refusedConnectWhileConnectedShutsDown()
{
    Session s("127.0.4.63");
    QVERIFY2(s.Connect(), qPrintable(s.failure));
    // Host, time-out and role are those of the call that succeeded; what makes this one fail is
    // the live connection alone.
    QVERIFY(!s.bridge->Connect(s.server.host().toStdString(), 15000, AR_ROLE_ADMIN));
    QVERIFY(s.window.WaitFor("disconnect"));
    // Group 3, command 1 has to be seen by the server itself: the window's "disconnect" alone
    // would not prove that the other side was told.
    QVERIFY(s.server.waitForRequests(3, 1, 1, 5000));  // the shutdown message
    QTest::qWait(200);
    QCOMPARE(s.window.Count("disconnect"), 1);
    // The list still holds the first "connect", hence the count of 2 in the wait that follows.
    QVERIFY(s.bridge->Connect(s.server.host().toStdString(), 15000, AR_ROLE_ADMIN));
    QVERIFY(s.window.WaitFor("connect", 2));
}

void BridgeTest::unknownRoleAndBusy()
{
    // No server is started in this test. The refusals must come back from the calls themselves,
    // and only one attempt gets as far as the network.
    WindowStub window;
    auto* bridge = new AsyncRequest(&window, &WindowStub::Navigator);
    QVERIFY(!bridge->Connect("127.0.4.64", 15000, 4));
    QVERIFY(!bridge->LogIn(kUser, kPassword, 0));
    // Not part of this build: refused like an unknown role.
    QVERIFY(!bridge->Connect("127.0.4.64", 15000, AR_ROLE_CONSOLE));
    QVERIFY(!bridge->SetCurrentConfiguration(GuidOf(kWorkCfg5)));
    // No server: the attempt starts and fails; while it runs, another is refused.
    QVERIFY(bridge->Connect("127.0.4.64", 3000, AR_ROLE_ADMIN));
    // Follows the accepted call without running the event loop, so the end of the first attempt
    // cannot have been delivered to the window yet.
    QVERIFY(!bridge->Connect("127.0.4.64", 3000, AR_ROLE_ADMIN));
    QVERIFY(window.WaitFor("disconnect"));
    QVERIFY(!bridge->ResetTimeOut());  // not connected
    delete bridge;
    // The full list shows that the refused calls left no trace: the one event belongs to the one
    // accepted attempt.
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
    QTest::qWait(300);
    // Takes the second event, after "connect", and keeps its first three words. The name and the
    // rights of a refused log-in are left out of the comparison.
    QCOMPARE(s.window.events.mid(1, 1).join("").section(' ', 0, 2), QString("login 0 4"));
    QCOMPARE(s.window.Count("navigator"), 0);
    // A refused log-in must not lead to the navigator request that loginAndNavigator() counts
    // once.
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
    // GetUserList() sends command 2 of group 5; command 3 is the follow-up that goes out after
    // that reply. Waiting for it shows that the exchange has got as far as the list itself.
    QVERIFY(s.server.waitForRequests(5, 3, 1, 5000));
    // Lists of five and then six accounts, each saved and read back, while
    // the GUI thread sleeps: both replies are queued before either is looked
    // at.
    const char* logins[] = {"admin", "shift", "watcher", "blocked", "fifth", "sixth"};
    // Builds n accounts with ids 1 to n; n must not exceed the six names in logins. The records
    // are cleared as raw bytes first, so fields not set here, such as blocked marks and the rest
    // of each text, go out as zero. Only the first account gets an adminMask.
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
    // The answer to the first request is awaited and then thrown away, so the counts below concern
    // only the two lists that follow.
    QVERIFY(s.window.WaitFor("users"));
    s.window.userLists.clear();
    s.window.events.clear();

    DataArr five = accounts(5), six = accounts(6);
    // The last argument is one above the highest id in the list: 6 for five accounts, 7 for the
    // six sent later.
    QVERIFY(s.bridge->SendUserList(five.data(), 5, 6));
    QVERIFY(s.bridge->GetUserList());
    // A plain sleep, not qWait(): qWait() would run the event loop and deliver the first list
    // before the second had arrived. The client's own thread goes on working meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    QVERIFY(s.bridge->SendUserList(six.data(), 6, 7));
    QVERIFY(s.bridge->GetUserList());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    QVERIFY(s.window.WaitFor("users", 2));
    QCOMPARE(s.window.userLists.size(), 2);
    // Five and six records, in that order. If both signals shared one buffer, the two sizes and
    // the texts compared below could not both be right.
    QCOMPARE(s.window.userLists[0].size(), size_t(5));
    QCOMPARE(s.window.userLists[1].size(), size_t(6));
    QCOMPARE(ReadTextField(s.window.userLists[0][4].login), std::string("fifth"));
    QCOMPARE(ReadTextField(s.window.userLists[1][5].login), std::string("sixth"));
    QCOMPARE(ReadTextField(s.window.userLists[0][0].displayName), std::string("Пользователь admin"));
    // One "edit 1" for each of the two lists, counted from the point where the events were
    // cleared.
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
    // sizeof counts the closing NUL, so 1 is taken off and the bridge gets the ten characters of
    // the list.
    QVERIFY(s.bridge->SetLogAddresses(&set, list, sizeof list - 1));
    // Waits until the server has recorded the Set before giving the reply time to arrive. A check
    // made earlier would pass without the reply having had a chance to be announced.
    QVERIFY(s.server.waitForRequests(0, 42, 1, 5000));
    QTest::qWait(300);
    QCOMPARE(s.window.Count("log "), 0);

    QVERIFY(s.bridge->GetLogAddresses(&set));
    QVERIFY(s.window.WaitFor("log "));
    // The list read back is the one set above, which also proves that the silent Set did reach the
    // server.
    QCOMPARE(s.window.events.last(), QString("log 127.0.0.7;"));
    QVERIFY(s.bridge->GetNotifyAddresses(&set));
    QVERIFY(s.window.WaitFor("notify"));
    // Setting the log addresses has left the notify list alone; the two kinds have their own
    // commands and their own flags.
    QCOMPARE(s.window.events.last(), QString("notify 192.0.2.21;"));

    // After a Set the flag is down again.
    QVERIFY(s.bridge->SetNotifyAddresses(&set, list, sizeof list - 1));
    QVERIFY(s.server.waitForRequests(0, 44, 1, 5000));
    QTest::qWait(300);
    // Both counts stay at the one announcement their Get caused.
    QCOMPARE(s.window.Count("notify"), 1);
    QCOMPARE(s.window.Count("log "), 1);

    // A Get that cannot be sent leaves the flag down.
    QVERIFY(!s.bridge->GetNotifyAddresses(nullptr));
    // If the failed Get had raised the flag, the reply to this Set would be announced as a second
    // "notify".
    QVERIFY(s.bridge->SetNotifyAddresses(&set, list, sizeof list - 1));
    // The server's count runs over the whole session, so this second Set makes it 2.
    QVERIFY(s.server.waitForRequests(0, 44, 2, 5000));
    QTest::qWait(300);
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
    // The three rows use last octets 71 to 73.
    static int host = 71;
    Session s(QString("127.0.4.%1").arg(host++), scenario);
    QVERIFY2(s.LogIn(), qPrintable(s.failure));
    // Removed together with the exported file when the row ends.
    QTemporaryDir dir;
    const QByteArray path =
        (writablePath ? dir.path() + "/set.zip" : dir.path() + "/no/such/folder/set.zip").toUtf8();
    // Drops the log-in events, so the comparisons below see only what the export causes.
    s.window.events.clear();
    QVERIFY(s.bridge->ExportConfigSet(1, 1, GuidOf(kSet1), reinterpret_cast<const unsigned char*>(path.data()),
                                      uint32_t(path.size())));
    QVERIFY(s.server.waitForRequests(0, 51, 1, 5000));
    if (expected.isEmpty()) {
        // A successful export sends the window nothing to wait for, so the file itself is the sign
        // that the reply was handled. The extra wait then gives an unwanted event time to show up.
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(QString::fromUtf8(path)); }, 5000));
        QTest::qWait(300);
        QCOMPARE(s.window.events, QStringList());
    } else {
        QVERIFY(s.window.WaitFor(expected));
        // Exact comparison after the prefix wait: the failure must be reported once and with
        // nothing beside it.
        QCOMPARE(s.window.events, QStringList{expected});
    }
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
    // Also the index of the next request to be recorded. Reading that entry later picks the one
    // this call sent, even if a follow-up such as the user list has been added behind it.
    const int before = s->server.requests().size();
    QVERIFY(call(*s->bridge));
    // The reply and any follow-up request (the user list after the access
    // manager opened) come back before the next row.
    QVERIFY(QTest::qWaitFor([&] { return s->server.requests().size() > before; }, 5000));
    QTest::qWait(300);
    const tarvik_test::RecordedRequest r = s->server.requests()[before];
    QCOMPARE(r.group, group);
    QCOMPARE(r.command, command);
    QCOMPARE(r.length, length);
    QCOMPARE(r.param, quint64(0));
    // Later rows depend on the same connection, so a row that lost it fails here and not in its
    // successor.
    QVERIFY(s->bridge->GetConnectState());
}

// Texts are cut at the last whole UTF-8 character within 240 bytes; records
// the bridge builds start from zero; kinds a method does not serve send
// nothing.
void BridgeTest::textFieldsAndKindRefusals()
{
    Session s("127.0.4.81");
    QVERIFY2(s.LogIn(), qPrintable(s.failure));
    // The two lengths on either side of the limit: 240 bytes must pass whole, 241 must lose the
    // last one.
    const std::string exact(240, 'a'), longer(241, 'b');
    // One ASCII byte, then two-byte characters: 241 bytes.
    const std::string cyrillic = "a" + QString(120, QChar(0x0416)).toStdString();
    const _GUID work6 = GuidOf(kWorkCfg6);
    QVERIFY(s.bridge->CopyFromWorkToWork(work6, exact, longer));
    QVERIFY(s.bridge->CopyFromWorkToWork(work6, cyrillic, ""));
    QVERIFY(s.server.waitForRequests(0, 9, 2, 5000));
    const auto copies = s.server.requests(0, 9);
    // The payload is 28 bytes of record, then the name at 28 and the description at 268. A text of
    // exactly 240 bytes fills its field with no closing NUL.
    QCOMPARE(copies[0].payload.mid(28, 240), QByteArray(exact.c_str()));
    QCOMPARE(copies[0].payload.mid(268, 240), QByteArray(240, 'b'));
    // The last letter occupies bytes 239 and 240, counted from 0, and only the first of them would
    // fit. The cut therefore falls before it: 239 bytes stay and the last byte of the field is 0.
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
    // The target comes first. A set is the right target for a configuration, so it is the source,
    // a set as well, that does not fit.
    QVERIFY(!s.bridge->CopyConfigRepToRep(set, set, "x", ""));
    QVERIFY(!s.bridge->CopySetRepToRep(set, MSIDetails{}, "x", ""));
    QVERIFY(!s.bridge->CopyProjectRepToRep(set, "x", ""));
    // All six calls return false at once; the unchanged request count after the wait shows that
    // they did not send anything either.
    QVERIFY(!s.bridge->DeleteRepositoryItem(given, MSI_ROOT));
    _NavigIdGUIDRenameUTF8 rename{};
    QVERIFY(!s.bridge->RenameObject(&rename, MSIType(5)));
    QVERIFY(!s.bridge->SetObjectDescription(nullptr, MSI_CONFIG));
    QTest::qWait(300);
    QCOMPARE(s.server.requests().size(), before);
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
    // Server and window are declared outside the loop and outlive each bridge; the three rounds
    // connect to the same server.
    MirelTestServer server(logIn ? "127.0.4.83" : "127.0.4.82", scenario);
    QVERIFY(server.start());
    WindowStub window;
    // The rounds move the moment of destruction: 0, 20 and 40 ms after the requests when logged
    // in, 0, 50 and 100 ms after Connect() otherwise. Together they meet the client at different
    // stages of its work.
    for (int round = 0; round < 3; ++round) {
        auto* bridge = new AsyncRequest(&window, &WindowStub::Navigator);
        QVERIFY(bridge->Connect(server.host().toStdString(), 15000, AR_ROLE_ADMIN));
        if (logIn) {
            // The window collects the events of all rounds, so round 2 waits for the third
            // "connect".
            QVERIFY(window.WaitFor("connect", round + 1));
            QVERIFY(bridge->LogIn(kUser, kPassword, 0));
            // The results are left unchecked on purpose of the load alone: what counts is that
            // requests and replies are under way when the bridge goes.
            for (int i = 0; i < 20; ++i)
                bridge->AddRepositoryFolder("P" + std::to_string(i), "");
            QTest::qWait(20 * round);
        } else {
            QTest::qWait(50 * round);
        }
        // Taken directly before the delete, with no event loop in between. The wait afterwards
        // would deliver anything that still came through, and the count would then differ.
        const int seen = window.events.size();
        delete bridge;
        QTest::qWait(200);
        QCOMPARE(window.events.size(), seen);
    }
    QVERIFY(!window.offThread);
}

// Runs with a QCoreApplication, so no display is needed. The GUI thread of these tests is simply
// the main thread with its event loop.
QTEST_GUILESS_MAIN(BridgeTest)
#include "tst_bridge.moc"
