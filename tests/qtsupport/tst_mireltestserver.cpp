// Self-test of the Qt helper: it starts the test admin server, a QTcpSocket
// logs in, and the helper reads back what the server recorded.

#include "mireltestserver.h"

#include <QTcpSocket>
#include <QtEndian>
#include <QtTest>

using tarvik_test::MirelTestServer;

namespace {

constexpr int kHeader = 24;

// Packs group into the low five bits of the second word and command above them: (5, 0) gives
// 0x0005, (3, 2) gives 3 | 64 = 0x0043. Bytes that are not written stay zero, which the
// whole-header comparison in the first test relies on.
QByteArray header(int group, int command, int length)
{
    QByteArray h(kHeader, '\0');
    qToLittleEndian<quint16>(0xAA07, h.data());
    qToLittleEndian<quint16>(quint16(group | command << 5), h.data() + 2);
    qToLittleEndian<qint32>(length, h.data() + 8);
    return h;
}

// Loops because TCP may deliver the bytes in pieces; one five-second deadline covers all passes. A
// timeout or a closed socket yields a short array, so callers check the size. It reads at most n
// bytes, leaving later ones for the next call.
QByteArray readExactly(QTcpSocket& s, int n)
{
    QByteArray out;
    QDeadlineTimer deadline(5000);
    while (out.size() < n && !deadline.hasExpired()) {
        if (s.bytesAvailable() == 0 && !s.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        out += s.read(n - out.size());
    }
    return out;
}

// Sends a log-in and returns the result field of the reply (or -1).
qint64 logIn(QTcpSocket& s, const QByteArray& user, const QByteArray& password)
{
    QByteArray p(12, '\0');
    qToLittleEndian<quint32>(30, p.data());
    // Both lengths count the terminating zero: "admin" gives 6 and "Admin123!" gives 10, so the
    // payload is 12 + 6 + 10 = 28 bytes.
    qToLittleEndian<quint32>(quint32(user.size() + 1), p.data() + 4);
    qToLittleEndian<quint32>(quint32(password.size() + 1), p.data() + 8);
    p += user + '\0' + password + '\0';
    s.write(header(5, 0, p.size()) + p);
    const QByteArray h = readExactly(s, kHeader);
    if (h.size() != kHeader)
        return -1;
    const QByteArray reply = readExactly(s, qFromLittleEndian<qint32>(h.constData() + 8));
    // The result sits after as many bytes as the request payload had: for a 28-byte log-in it is
    // read at offset 28, so 32 bytes are needed.
    if (reply.size() < p.size() + 4)
        return -1;
    // Widening from unsigned keeps every server result at zero or above, distinct from the -1 for
    // a missing reply.
    return qFromLittleEndian<quint32>(reply.constData() + p.size());
}

}  // namespace

class TestMirelTestServer : public QObject {
    Q_OBJECT
private slots:
    void startLogInAndRecord();
    void inlineScenario();
    void refusesForeignHost();
};

void TestMirelTestServer::startLogInAndRecord()
{
    MirelTestServer server(QStringLiteral("127.0.6.50"));
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QVERIFY(server.isRunning());
    QCOMPARE(server.port(), quint16(62001));

    QTcpSocket s;
    s.connectToHost(server.host(), server.port());
    QVERIFY(s.waitForConnected(5000));
    // This greeting has to be taken off the socket first, or logIn() would read it as the header
    // of its own reply.
    const QByteArray session = readExactly(s, kHeader);
    QCOMPARE(session, header(3, 2, 0));
    QCOMPARE(logIn(s, "admin", "Admin123!"), qint64(0));

    QVERIFY(server.waitForRequests(5, 0, 1, 5000));
    const auto logins = server.requests(5, 0);
    QCOMPARE(logins.size(), 1);
    QCOMPARE(logins[0].fields.value("user").toString(), QStringLiteral("admin"));
    QCOMPARE(logins[0].fields.value("timeout").toUInt(), 30u);
    QCOMPARE(logins[0].length, 12 + 6 + 10);
    QVERIFY(!logins[0].payload.contains("Admin123!"));

    s.write(header(3, 1, 0));
    // Waiting for the record before clearing keeps a late (3, 1) entry from appearing after
    // clearRecords() and failing the empty check.
    QVERIFY(server.waitForRequests(3, 1, 1, 5000));
    server.clearRecords();
    QVERIFY(server.requests().isEmpty());
    QVERIFY(server.stop());
    QVERIFY(!server.isRunning());
}

void TestMirelTestServer::inlineScenario()
{
    MirelTestServer server(QStringLiteral("127.0.6.51"));
    // With "times" at 1 the fault is used up by the first log-in, so the same credentials on the
    // same connection give 4 and then 0.
    server.setScenarioJson(R"({"base": "default.json", "faults": [{"group": 5, "command": 0, "result": 4, "times": 1}]})");
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QTcpSocket s;
    s.connectToHost(server.host(), server.port());
    QVERIFY(s.waitForConnected(5000));
    QCOMPARE(readExactly(s, kHeader).size(), kHeader);
    QCOMPARE(logIn(s, "admin", "Admin123!"), qint64(4));
    QCOMPARE(logIn(s, "admin", "Admin123!"), qint64(0));
}

void TestMirelTestServer::refusesForeignHost()
{
    // The server refuses the address before it makes any socket.
    MirelTestServer server(QStringLiteral("192.0.2.1"));
    QVERIFY(!server.start(5000));
    // The word "exited" tells a server that ended by itself from one that merely failed to report
    // ready in time.
    QVERIFY(server.errorString().contains(QStringLiteral("exited")));
}

QTEST_GUILESS_MAIN(TestMirelTestServer)
#include "tst_mireltestserver.moc"
