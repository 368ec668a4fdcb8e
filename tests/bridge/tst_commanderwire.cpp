// The command thread with the real console client against the project's
// test console server on 127.0.4.2xx: what reaches the server in one
// edit-mode cycle, and what a refused edit mode leaves out.
#include <QtTest>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>

#include "commander.h"
#include "psclientextern.h"
#include "pultconsolelink.h"

namespace {

// The console client's callbacks need user data to be called at all.
struct Session {
    // Atomic because the callbacks may write these fields from a different thread while the test
    // polls them.
    std::atomic<int> connected{0};
    // -1 means no answer yet, 0 a refused log-in and 1 an accepted one, so waiting for 1 cannot be
    // satisfied by the initial value.
    std::atomic<int> loggedIn{-1};
};

bool OnConnect(int code, const char*, int, void* userData)
{
    // A failed connect leaves the flag at 0, and the test then fails through its own timeout on
    // the flag.
    if (code == 0) static_cast<Session*>(userData)->connected = 1;
    return true;
}

bool OnLogin(int code, unsigned result, _ACS_USER_PERMISSION_UTF8*, unsigned long, void* userData)
{
    // Both numbers must be zero for a log-in to count: code 0 with a non-zero result is stored as
    // 0, a refusal.
    static_cast<Session*>(userData)->loggedIn = (code == 0 && result == 0) ? 1 : 0;
    return true;
}

// The test console server for one case, started on `host` with the default
// console data changed by `scenario` (JSON keys).
class ConsoleServer {
public:
    // Reports failure only through Ready(): if the scenario cannot be written, the constructor
    // returns early, no process is started and m_ready stays false.
    ConsoleServer(const QString& host, const QByteArray& scenario)
    {
        const QString scenarioPath = m_dir.filePath(QStringLiteral("scenario.json"));
        QFile f(scenarioPath);
        if (!f.open(QIODevice::WriteOnly) || f.write(scenario) != scenario.size()) return;
        // Closing flushes the scenario to disk, so the child process finds it whole when it opens
        // the path.
        f.close();
        m_record = m_dir.filePath(QStringLiteral("record.jsonl"));
        // Standard error goes straight to the test's own output, which leaves only standard output
        // to be searched for READY.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(TARVIK_PYTHON3_EXECUTABLE),
                        {QStringLiteral(TARVIK_TEST_SERVER_SCRIPT), QStringLiteral("--role"), QStringLiteral("console"),
                         QStringLiteral("--host"), host, QStringLiteral("--scenario"), scenarioPath,
                         QStringLiteral("--record"), m_record, QStringLiteral("--exit-with-parent")});
        // One deadline is shared by the repeated waits, so output that arrives in pieces cannot
        // stretch the start beyond about ten seconds. A child that exits early makes
        // waitForReadyRead return false and ends the loop at once.
        QDeadlineTimer deadline(10000);
        while (!m_ready && !deadline.hasExpired() && m_process.waitForReadyRead(int(deadline.remainingTime())))
            m_ready = m_process.readAll().contains("READY");
    }
    ~ConsoleServer()
    {
        // Asks the server to end first and kills it only if it is still running after three
        // seconds.
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) m_process.kill();
    }
    bool Ready() const { return m_ready; }

    // The (group, command) of every request recorded so far, as "g/c".
    QStringList Requests(QList<QJsonObject>* records = nullptr) const
    {
        // Each call reads the record file again from the start, because another process keeps
        // appending to it. A file that does not exist yet gives an empty list, which WaitFor
        // treats as "not yet".
        QStringList out;
        QFile f(m_record);
        if (!f.open(QIODevice::ReadOnly)) return out;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            // Lines without a group note connections, not requests.
            if (!o.contains("group")) continue;
            // Group 5 with command 0 becomes "5/0", the form used in the expected lists of
            // cycle_data().
            out << QStringLiteral("%1/%2").arg(o.value("group").toInt()).arg(o.value("command").toInt());
            // Appended in step with the returned list, so records->at(i) describes the request at
            // index i, provided the caller passed in an empty list.
            if (records) records->append(o);
        }
        return out;
    }
    // Looks for the request before checking the deadline, so one that is already recorded is found
    // even with a timeout of 0. Only its presence is tested here; order and repeats are left to
    // the full comparison in cycle().
    bool WaitFor(const QString& request, int ms = 5000) const
    {
        QDeadlineTimer deadline(ms);
        while (!Requests().contains(request)) {
            if (deadline.hasExpired()) return false;
            QTest::qSleep(10);
        }
        return true;
    }

private:
    // Declared before m_process and therefore destroyed after it, so the directory is removed only
    // once the process object is gone.
    QTemporaryDir m_dir;
    QString m_record;
    QProcess m_process;
    bool m_ready = false;
};

}  // namespace

class CommanderWireTest : public QObject {
    Q_OBJECT

private slots:
    void cycle_data();
    void cycle();
};

void CommanderWireTest::cycle_data()
{
    // The last part of the loopback address. It differs per row, so one case's server does not
    // compete with another's for the address.
    QTest::addColumn<int>("host");
    QTest::addColumn<QByteArray>("edit");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<int>("refusals");

    // Log-in, edit mode, the three commands in queue order, view mode, and
    // the shutdown of the close.
    QTest::newRow("granted") << 201 << QByteArray("grant")
                             << QStringList{"5/0", "0/2", "1/5", "0/4", "1/6", "0/3", "3/1"} << 0;
    // The edit-mode request 0/2 still goes out, but none of the queued commands and no 0/3 follow
    // it; 3/1 comes from closing the client.
    QTest::newRow("refused") << 202 << QByteArray("refuse") << QStringList{"5/0", "0/2", "3/1"} << 1;
    QTest::newRow("denied") << 203 << QByteArray("deny") << QStringList{"5/0", "0/2", "3/1"} << 1;
}

void CommanderWireTest::cycle()
{
    QFETCH(int, host);
    QFETCH(QByteArray, edit);
    QFETCH(QStringList, requests);
    QFETCH(int, refusals);

    const QString address = QStringLiteral("127.0.4.%1").arg(host);
    // The row's word is spliced in as the value of ptc_edit, which is what makes the server grant,
    // refuse or deny edit mode.
    ConsoleServer server(address, R"({"base": "console_default.json", "check_name_space": false, "ptc_edit": ")" +
                                   edit + R"("})");
    QVERIFY(server.Ready());

    QCOMPARE(PCreatePultClient(), 1);
    // Handed to the client by address as user data, so it has to outlive the connection. It is
    // declared at function level and still exists when PClosePultClient() runs.
    Session session;
    QCOMPARE(PIniteCallbackConnect(&OnConnect, &session), 1);
    QCOMPARE(PIniteCallbackLogIn(&OnLogin, &session), 1);
    QVERIFY(PConnectToMIRELByCharIP(address.toLatin1().constData(), 5000, nullptr));
    // The log-in is sent only after the connect callback has reported success, and the commander
    // starts only after the log-in has been accepted.
    QTRY_COMPARE_WITH_TIMEOUT(session.connected.load(), 1, 5000);
    QVERIFY(PLogIn("operator", "Oper1234", 15000, 0));
    QTRY_COMPARE_WITH_TIMEOUT(session.loggedIn.load(), 1, 5000);

    PultConsoleLink link;
    std::atomic<int> refused{0};
    {
        // The inner block destroys the commander before the client is closed, so its thread does
        // not use a client that is gone.
        Commander commander(&link);
        // Without a context object the lambda runs directly in the thread that emits the signal,
        // hence the atomic counter.
        connect(&commander, &Commander::DoDisabledEditMode, [&] { ++refused; });
        commander.SetTimeout(5000);
        // The three commands are queued before start(), so they are waiting together when the
        // thread begins and fit into one edit-mode cycle.
        commander.AddCommand(
            std::make_unique<AsyncCommandOnState>(IDENTIFICATOR(UT_Workstation, 2), IDENTIFICATOR(), true));
        commander.AddCommand(
            std::make_unique<AsyncCommandSetConfiguration>(Str2Uuid("{40000000-0000-4000-8000-000000000002}")));
        commander.AddCommand(std::make_unique<AsyncCommandSetControllerSettings>(
            IDENTIFICATOR(UT_RadioPublic, 1), IDENTIFICATOR(UT_Workstation, 1), TuneControllerBytes{}));
        commander.start();
        // A refused cycle sends nothing after 0/2 to wait for, so the signal marks its end. A
        // granted one ends with 0/3, the return to view mode.
        if (refusals)
            QTRY_COMPARE_WITH_TIMEOUT(refused.load(), refusals, 5000);
        else
            QVERIFY(server.WaitFor(QStringLiteral("0/3")));
        commander.Stop();
    }
    PClosePultClient();
    // The server records in its own process, so the shutdown request may reach the file a little
    // after the close returns.
    QVERIFY(server.WaitFor(QStringLiteral("3/1")));

    QList<QJsonObject> records;
    // Compares the complete list, so an extra, missing or reordered request fails, including a
    // command sent despite a refusal.
    QCOMPARE(server.Requests(&records), requests);
    QCOMPARE(refused.load(), refusals);
    if (!refusals) {
        // Index 2 is the "1/5" entry of the granted row, after log-in and edit mode; indexes 3 and
        // 4 are "0/4" and "1/6".
        const QJsonObject state = records.at(2).value("fields").toObject();
        QCOMPARE(state.value("unit_type").toInt(), 2);
        QCOMPARE(state.value("number").toInt(), 2);
        QCOMPARE(state.value("value1").toInt(), 1);   // on
        QCOMPARE(records.at(3).value("fields").toObject().value("guid").toString(),
                 QStringLiteral("{40000000-0000-4000-8000-000000000002}"));
        const QJsonObject tune = records.at(4).value("fields").toObject();
        QCOMPARE(tune.value("unit_type").toInt(), 3);
        // The second identifier packed into one value: number 1 shifted left by four bits, plus
        // workstation type 2, gives 0x12.
        QCOMPARE(tune.value("value1").toInt(), 0x12);   // the base
    }
}

QTEST_GUILESS_MAIN(CommanderWireTest)
#include "tst_commanderwire.moc"
