// The command thread with the real console client against the project's
// test console server on 127.0.4.2xx: what reaches the server in one
// edit-mode cycle, and what a refused edit mode leaves out.
#include <QtTest>

#include <QDeadlineTimer>

#include <atomic>

#include "commander.h"
#include "mireltestserver.h"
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
    ConsoleServer(const QString& host, const QByteArray& scenario) : m_server(host)
    {
        m_server.setPort(62003);
        m_server.setExtraArguments({QStringLiteral("--role"), QStringLiteral("console")});
        m_server.setScenarioJson(scenario);
        m_ready = m_server.start();
        if (!m_ready) qWarning("%s", qPrintable(m_server.errorString()));
    }
    bool Ready() const { return m_ready; }

    // The (group, command) of every request recorded so far, as "g/c".
    QStringList Requests(QList<tarvik_test::RecordedRequest>* records = nullptr) const
    {
        QStringList out;
        const QList<tarvik_test::RecordedRequest> all = m_server.requests();
        for (const tarvik_test::RecordedRequest& r : all)
            out << QStringLiteral("%1/%2").arg(r.group).arg(r.command);
        if (records) *records = all;
        return out;
    }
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
    tarvik_test::MirelTestServer m_server;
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
    ConsoleServer server(address, R"({"base": "console_default.json", "check_name_space": false, "ptc_edit": ")" +
                                   edit + R"("})");
    QVERIFY(server.Ready());

    QCOMPARE(PCreatePultClient(), 1);
    Session session;
    QCOMPARE(PIniteCallbackConnect(&OnConnect, &session), 1);
    QCOMPARE(PIniteCallbackLogIn(&OnLogin, &session), 1);
    QVERIFY(PConnectToMIRELByCharIP(address.toLatin1().constData(), 5000, nullptr));
    QTRY_COMPARE_WITH_TIMEOUT(session.connected.load(), 1, 5000);
    QVERIFY(PLogIn("operator", "Oper1234", 15000, 0));
    QTRY_COMPARE_WITH_TIMEOUT(session.loggedIn.load(), 1, 5000);

    PultConsoleLink link;
    std::atomic<int> refused{0};
    {
        Commander commander(&link);
        connect(&commander, &Commander::DoDisabledEditMode, [&] { ++refused; });
        commander.SetTimeout(5000);
        commander.AddCommand(
            std::make_unique<AsyncCommandOnState>(IDENTIFICATOR(UT_Workstation, 2), IDENTIFICATOR(), true));
        commander.AddCommand(
            std::make_unique<AsyncCommandSetConfiguration>(Str2Uuid("{40000000-0000-4000-8000-000000000002}")));
        commander.AddCommand(std::make_unique<AsyncCommandSetControllerSettings>(
            IDENTIFICATOR(UT_RadioPublic, 1), IDENTIFICATOR(UT_Workstation, 1), TuneControllerBytes{}));
        commander.start();
        if (refusals)
            QTRY_COMPARE_WITH_TIMEOUT(refused.load(), refusals, 5000);
        else
            QVERIFY(server.WaitFor(QStringLiteral("0/3")));
        commander.Stop();
    }
    PClosePultClient();
    QVERIFY(server.WaitFor(QStringLiteral("3/1")));

    QList<tarvik_test::RecordedRequest> records;
    QCOMPARE(server.Requests(&records), requests);
    QCOMPARE(refused.load(), refusals);
    if (!refusals) {
        const QVariantMap state = records.at(2).fields;
        QCOMPARE(state.value("unit_type").toInt(), 2);
        QCOMPARE(state.value("number").toInt(), 2);
        QCOMPARE(state.value("value1").toInt(), 1);   // on
        QCOMPARE(records.at(3).fields.value("guid").toString(),
                 QStringLiteral("{40000000-0000-4000-8000-000000000002}"));
        const QVariantMap tune = records.at(4).fields;
        QCOMPARE(tune.value("unit_type").toInt(), 3);
        QCOMPARE(tune.value("value1").toInt(), 0x12);   // the base
    }
}

QTEST_GUILESS_MAIN(CommanderWireTest)
#include "tst_commanderwire.moc"
