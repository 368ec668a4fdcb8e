#pragma once

// MirelTestServer: runs the project's test admin server
// (tools/mirel_test_server/mirel_test_server.py) from a QtTest case and reads
// back what it recorded.
//
// Typical use, in a test slot (GUI thread):
//
//     tarvik_test::MirelTestServer server("127.0.5.3");        // default scenario
//     QVERIFY2(server.start(), qPrintable(server.errorString()));
//     ... connect the program or the bridge to server.host() (port 62001) ...
//     QVERIFY(server.waitForRequests(0, 0, 1, 5000));       // a catalog request arrived
//     const auto logins = server.requests(5, 0);
//     QCOMPARE(logins.first().fields.value("user").toString(), QString("admin"));
//
// Scenarios: give the name of a file in tools/mirel_test_server/scenarios
// ("default", "login_refused", "malformed_replies", ...), a path, or a JSON
// text through setScenarioJson(); a JSON scenario usually starts with
// "base": "default.json" and adds "faults", "events" or "connection" (the
// keys are described in tools/mirel_test_server/README.md). The default
// scenario holds the log-in admin / Admin123! with every right.
//
// Addresses: each test case uses its own loopback address of its area
// (bridge 127.0.4.x, window 127.0.5.x, this helper's self-test 127.0.6.x);
// the port is 62001 unless setPort() says otherwise. The server refuses any
// host outside 127.0.0.0/8.
//
// Threads: use one object from one thread (QProcess rule); the waits run the
// event loop of that thread (QTest::qWait), so queued signals keep flowing.
//
// Diagnostics: the server's stderr is the test's stderr; with the environment
// variable TARVIK_TEST_SERVER_VERBOSE=1 it logs every request and reply there.
//
// Lifetime: the destructor stops the server. The record file and a JSON
// scenario live in a temporary directory owned by the object. Records
// accumulate over restarts of the same object until clearRecords().

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class QTemporaryDir;

namespace tarvik_test {

// One request as the server received it.
struct RecordedRequest {
    int seq = 0;          // order over the server's whole run, from 1
    int conn = 0;         // connection number, from 1
    int group = -1;
    int command = -1;
    quint32 status = 0;   // header status as sent by the client (0 for requests)
    qint32 length = 0;    // header length as sent
    quint64 param = 0;    // header parameter as sent
    QByteArray payload;   // the payload bytes (a zip body is not included; passwords zeroed
                          // unless setRecordSecrets(true))
    QVariantMap fields;   // decoded key fields: ids, "guid" text "{...}", "name", "description",
                          // "user", "kind", "p1".."p4", "users" (list of maps), "zip_size", ...
                          // Numbers arrive as doubles: read them with toUInt()/toULongLong().
};

class MirelTestServer {
public:
    // host: a loopback address of the caller's test area. scenario: a name in
    // the scenarios folder or a path; empty means "default".
    explicit MirelTestServer(const QString& host, const QString& scenario = QString());
    ~MirelTestServer();

    MirelTestServer(const MirelTestServer&) = delete;
    MirelTestServer& operator=(const MirelTestServer&) = delete;

    // Settings for the next start().
    void setScenario(const QString& nameOrPath);
    void setScenarioJson(const QByteArray& json);  // replaces the scenario name
    void setPort(quint16 port);                    // 62001 by default; 0 lets the system choose
    void setOnce(bool once);                       // exit after the first connection ends
    void setRecordSecrets(bool keep);              // keep passwords in the records
    void setExtraArguments(const QStringList& args);

    // Starts the server and waits until it listens (its "READY host:port" line),
    // at most timeoutMs. False with errorString() when it did not come up.
    bool start(int timeoutMs = 10000);
    // SIGTERM, then SIGKILL after timeoutMs. True when it had to be stopped or had ended.
    bool stop(int timeoutMs = 5000);
    bool isRunning() const;

    QString host() const { return m_host; }
    quint16 port() const { return m_port; }  // after start(): the port it listens on
    QString errorString() const { return m_error; }
    QString recordPath() const;

    // What the server recorded so far (read from the record file at each call).
    QList<QVariantMap> recordedMaps() const;
    QList<RecordedRequest> requests() const;
    QList<RecordedRequest> requests(int group, int command) const;
    // Waits, running the event loop, until at least count requests of this
    // group and command were recorded; false after timeoutMs.
    bool waitForRequests(int group, int command, int count, int timeoutMs);
    void clearRecords();

    static QString pythonPath();
    static QString scriptPath();
    static QString scenarioPath(const QString& name);  // "default" -> .../scenarios/default.json

private:
    QString m_host;
    QString m_scenario;
    QByteArray m_scenarioJson;
    quint16 m_port = 62001;
    bool m_once = false;
    bool m_recordSecrets = false;
    QStringList m_extraArgs;
    QString m_error;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;

    // A Windows test under wine starts the build machine's python, which it
    // can neither read from, nor wait for, nor signal: the server is started
    // detached, reports READY and EXIT in a file and ends on a stop file.
    bool startDetached(const QStringList& args, int timeoutMs);
    bool stopDetached(int timeoutMs);
    bool m_detached = false;
};

}  // namespace tarvik_test
