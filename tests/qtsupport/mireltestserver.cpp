/*
 * Runs the python test server as a separate process for a test, learns its port from a READY line
 * and reads back the requests it recorded. Starting ends an earlier server, settles the scenario,
 * builds the arguments and then takes one of two ways: a QProcess with a pipe, or under wine a
 * detached process that is followed and stopped through files. m_detached tells the state query
 * and the stop which way is in use. Scenario, ready, stop and record files share one temporary
 * directory that lives as long as the object. The setters only store values, which count from the
 * next start.
 */
#include "mireltestserver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace tarvik_test {

namespace {

#ifdef Q_OS_WIN
using ToUnix = char*(CDECL*)(LPCWSTR);

// Wine's own kernel32 export; null on Windows itself.
ToUnix wineToUnix()
{
    // Looked up once and kept; a null result is kept as well, so every later call gives the same
    // answer.
    static const auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    return toUnix;
}
#endif

// A Unix path of the build machine (the python and the script the build
// found) as a path of this program: the same under wine only with a drive.
QString hostPath(const char* path)
{
#ifdef Q_OS_WIN
    using ToDos = WCHAR*(CDECL*)(const char*);
    static const auto toDos = reinterpret_cast<ToDos>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    if (toDos) {
        // When wine cannot translate the path, control falls through to the plain UTF-8 form
        // below.
        if (WCHAR* dos = toDos(path)) {
            const QString result = QDir::fromNativeSeparators(QString::fromWCharArray(dos));
            // Wine allocates the result on the process heap, so it goes back there and not to
            // free; the QString already holds its own copy.
            HeapFree(GetProcessHeap(), 0, dos);
            return result;
        }
    }
#endif
    return QString::fromUtf8(path);
}

bool runsUnderWine()
{
#ifdef Q_OS_WIN
    // The export exists only in wine's kernel32, so its presence is the test.
    return wineToUnix() != nullptr;
#else
    return false;
#endif
}

// A path as the server sees it. The Windows build's tests run under wine and
// start the build machine's python, which needs the Unix form of a path;
// wine's kernel32 tells it. Elsewhere the path is passed as it is.
QString serverPath(const QString& path)
{
#ifdef Q_OS_WIN
    const ToUnix toUnix = wineToUnix();
    if (!toUnix)
        return path;
    // Wine translates a full DOS path, so a relative one is made absolute and its slashes are
    // turned first. The named variable keeps the UTF-16 data alive during the call below.
    const QString native = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    char* unixPath = toUnix(reinterpret_cast<LPCWSTR>(native.utf16()));
    if (!unixPath)
        return path;
    const QString result = QString::fromUtf8(unixPath);
    HeapFree(GetProcessHeap(), 0, unixPath);
    return result;
#else
    return path;
#endif
}

// A missing key becomes 0 or empty through QVariant's defaults, so a test cannot tell an absent
// field from a zero one. The payload comes as hex text: "0aff" gives the two bytes 0x0a and 0xff.
RecordedRequest toRequest(const QVariantMap& m)
{
    RecordedRequest r;
    r.seq = m.value("seq").toInt();
    r.conn = m.value("conn").toInt();
    r.group = m.value("group").toInt();
    r.command = m.value("command").toInt();
    r.status = m.value("status").toUInt();
    r.length = m.value("length").toInt();
    r.param = m.value("param").toULongLong();
    r.payload = QByteArray::fromHex(m.value("payload_hex").toString().toLatin1());
    r.fields = m.value("fields").toMap();
    return r;
}

}  // namespace

MirelTestServer::MirelTestServer(const QString& host, const QString& scenario)
    : m_host(host), m_scenario(scenario), m_dir(std::make_unique<QTemporaryDir>())
{
}

MirelTestServer::~MirelTestServer()
{
    // Runs before the members are destroyed, so the server is told to end while its temporary
    // directory still exists.
    stop();
}

void MirelTestServer::setScenario(const QString& nameOrPath)
{
    m_scenario = nameOrPath;
    // Stored JSON wins over a name in start, so without this the new name would have no effect.
    m_scenarioJson.clear();
}

void MirelTestServer::setScenarioJson(const QByteArray& json)
{
    // The name stays stored: setting empty JSON brings it back into use.
    m_scenarioJson = json;
}

void MirelTestServer::setPort(quint16 port) { m_port = port; }
void MirelTestServer::setOnce(bool once) { m_once = once; }
void MirelTestServer::setRecordSecrets(bool keep) { m_recordSecrets = keep; }
void MirelTestServer::setExtraArguments(const QStringList& args) { m_extraArgs = args; }

QString MirelTestServer::pythonPath() { return hostPath(TARVIK_PYTHON3_EXECUTABLE); }
QString MirelTestServer::scriptPath() { return hostPath(TARVIK_TEST_SERVER_SCRIPT); }

QString MirelTestServer::scenarioPath(const QString& name)
{
    // The scenarios folder lies beside the script; "login" and "login.json" both give
    // scenarios/login.json there.
    const QString dir = QFileInfo(scriptPath()).absolutePath() + QStringLiteral("/scenarios/");
    return dir + (name.endsWith(QLatin1String(".json")) ? name : name + QStringLiteral(".json"));
}

QString MirelTestServer::recordPath() const
{
    return m_dir->filePath(QStringLiteral("requests.jsonl"));
}

bool MirelTestServer::isRunning() const
{
    // A detached server has no process object, so the EXIT line in its ready file is the only sign
    // of its end. A file that is missing or cannot be opened counts as still running.
    if (m_detached) {
        QFile f(m_dir->filePath(QStringLiteral("ready.txt")));
        return !(f.open(QIODevice::ReadOnly) && f.readAll().contains("EXIT\n"));
    }
    return m_process && m_process->state() != QProcess::NotRunning;
}

bool MirelTestServer::start(int timeoutMs)
{
    // Ends an earlier server first, since both would use the same files and perhaps the same port.
    stop();
    m_error.clear();
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("no temporary directory");
        return false;
    }
    QString scenario;
    if (!m_scenarioJson.isEmpty()) {
        scenario = m_dir->filePath(QStringLiteral("scenario.json"));
        // f is closed at the end of this block, which flushes the text to disk before the server
        // is started.
        QFile f(scenario);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(m_scenarioJson) != m_scenarioJson.size()) {
            m_error = QStringLiteral("cannot write the scenario file");
            return false;
        }
    } else {
        const QString name = m_scenario.isEmpty() ? QStringLiteral("default") : m_scenario;
        // An existing path is used as it stands, relative to the working directory, so a file
        // there with the same name hides the scenario beside the script.
        scenario = QFileInfo::exists(name) ? name : scenarioPath(name);
    }

    QStringList args{serverPath(scriptPath()), QStringLiteral("--host"),   m_host,
                     QStringLiteral("--port"), QString::number(m_port), QStringLiteral("--scenario"),
                     serverPath(scenario),  QStringLiteral("--record"), serverPath(recordPath()),
                     // A test that crashes must not leave its server holding the address.
                     QStringLiteral("--exit-with-parent")};
    if (m_once)
        args << QStringLiteral("--once");
#ifdef Q_OS_WIN
    // The Windows program reads tree GUIDs in the 36-character form only.
    args << QStringLiteral("--tree-guids") << QStringLiteral("bare");
#endif
    // TARVIK_TEST_SERVER_VERBOSE=1 lets the server log every request and reply on stderr.
    if (qEnvironmentVariableIntValue("TARVIK_TEST_SERVER_VERBOSE") != 0)
        args << QStringLiteral("--verbose");
    if (m_recordSecrets)
        args << QStringLiteral("--record-secrets");
    args << m_extraArgs;

    if (runsUnderWine())
        return startDetached(args, timeoutMs);

    m_process = std::make_unique<QProcess>();
    // The server's own complaints go straight to the test's stderr.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(pythonPath(), args, QIODevice::ReadOnly);
    if (!m_process->waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(pythonPath(), m_process->errorString());
        // Without a process object isRunning and stop treat the server as not started.
        m_process.reset();
        return false;
    }

    const QByteArray prefix = "READY ";
    QDeadlineTimer deadline(timeoutMs);
    QByteArray line;
    while (!deadline.hasExpired()) {
        // Lines already received are used up before the state is looked at, so a READY printed
        // just before the process ended still counts. Other lines are skipped.
        if (m_process->canReadLine()) {
            line = m_process->readLine().trimmed();
            if (line.startsWith(prefix))
                break;
            continue;
        }
        if (m_process->state() == QProcess::NotRunning)
            break;
        // The wait is at least 1 ms: a remaining time of -1, as an unlimited deadline gives, would
        // otherwise block without returning to the loop.
        m_process->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    if (!line.startsWith(prefix)) {
        // The exit code has to be read before stop, which drops the process object.
        m_error = m_process->state() == QProcess::NotRunning
                      ? QStringLiteral("the server exited with code %1 before listening").arg(m_process->exitCode())
                      : QStringLiteral("the server did not report READY within %1 ms").arg(timeoutMs);
        stop();
        return false;
    }
    const QByteArray where = line.mid(prefix.size());
    m_port = quint16(where.mid(where.lastIndexOf(':') + 1).toUInt());
    return true;
}

bool MirelTestServer::startDetached(const QStringList& serverArgs, int timeoutMs)
{
    const QString ready = m_dir->filePath(QStringLiteral("ready.txt"));
    const QString stopFile = m_dir->filePath(QStringLiteral("stop"));
    // Files from an earlier run must go first: an old ready file would pass for this server's
    // answer, and an old stop file would ask the new server to end.
    QFile::remove(ready);
    QFile::remove(stopFile);
    QStringList args = serverArgs;
    args << QStringLiteral("--ready-file") << serverPath(ready) << QStringLiteral("--stop-file") << serverPath(stopFile);
    // The process behind /proc/self, which under wine is wine's server: the
    // server ends with it should the test die.
    QFile self(QStringLiteral("Z:/proc/self/stat"));
    if (self.open(QIODevice::ReadOnly)) {
        // The first word of the stat line is the process number: "4711 (name) S" gives 4711. If
        // the file cannot be opened or holds no positive number, the server is started without a
        // process to watch.
        const QByteArray pid = self.readAll().split(' ').value(0);
        if (pid.toLongLong() > 0)
            args << QStringLiteral("--watch-pid") << QString::fromLatin1(pid);
    }
    if (!QProcess::startDetached(pythonPath(), args)) {
        m_error = QStringLiteral("cannot start %1").arg(pythonPath());
        return false;
    }
    // Set as soon as the process has been launched, before it is known to listen.
    m_detached = true;

    QDeadlineTimer deadline(timeoutMs);
    QByteArray line;
    bool ended = false;
    while (!deadline.hasExpired()) {
        QFile f(ready);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray text = f.readAll();
            // Noted before the READY check but acted on after it, so a server that listened and
            // has already ended still counts as started.
            ended = text.contains("EXIT\n");
            if (text.startsWith("READY ") && text.contains('\n')) {
                line = text.left(text.indexOf('\n')).trimmed();
                break;
            }
            if (ended)
                break;
        }
        // Waits with the event loop running, so Qt objects in the test go on working meanwhile.
        QTest::qWait(20);
    }
    if (line.isEmpty()) {
        m_error = ended ? QStringLiteral("the server exited before listening")
                        : QStringLiteral("the server did not report READY within %1 ms").arg(timeoutMs);
        stopDetached(2000);
        return false;
    }
    const QByteArray where = line.mid(int(qstrlen("READY ")));
    m_port = quint16(where.mid(where.lastIndexOf(':') + 1).toUInt());
    return true;
}

bool MirelTestServer::stopDetached(int timeoutMs)
{
    // Cleared before the outcome is known: after a failed wait isRunning is false and another stop
    // returns true without trying again.
    m_detached = false;
    QFile stopFile(m_dir->filePath(QStringLiteral("stop")));
    // The file's existence is the whole message; nothing is written into it.
    stopFile.open(QIODevice::WriteOnly);
    stopFile.close();
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QFile f(m_dir->filePath(QStringLiteral("ready.txt")));
        // A ready file that does not exist counts as ended, since there is nothing left to wait
        // for.
        if (!f.exists() || (f.open(QIODevice::ReadOnly) && f.readAll().contains("EXIT\n")))
            return true;
        QTest::qWait(20);
    }
    return false;
}

bool MirelTestServer::stop(int timeoutMs)
{
    if (m_detached)
        return stopDetached(timeoutMs);
    if (!m_process)
        return true;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        // A process that ignores the polite request is killed after timeoutMs, as a console
        // program on Windows typically must be. The second wait can double the total time.
        if (!m_process->waitForFinished(timeoutMs)) {
            m_process->kill();
            m_process->waitForFinished(timeoutMs);
        }
    }
    m_process.reset();
    return true;
}

QList<QVariantMap> MirelTestServer::recordedMaps() const
{
    QList<QVariantMap> out;
    QFile f(recordPath());
    // No file yet means no requests yet, so the result is an empty list and not an error.
    if (!f.open(QIODevice::ReadOnly))
        return out;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine();
        if (!line.endsWith('\n'))
            break;  // the server is still writing this line
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        // Lines that are not a JSON object are passed over; the rest keep the order of the file.
        if (doc.isObject())
            out.append(doc.object().toVariantMap());
    }
    return out;
}

QList<RecordedRequest> MirelTestServer::requests() const
{
    QList<RecordedRequest> out;
    for (const QVariantMap& m : recordedMaps()) {
        // Lines without a group are the server's notes on a broken stream, not requests.
        if (m.contains(QStringLiteral("group")))
            out.append(toRequest(m));
    }
    return out;
}

QList<RecordedRequest> MirelTestServer::requests(int group, int command) const
{
    QList<RecordedRequest> out;
    // Each call reads and parses the whole record file again, so the result is a snapshot that
    // later requests do not change.
    for (const RecordedRequest& r : requests()) {
        if (r.group == group && r.command == command)
            out.append(r);
    }
    return out;
}

// Counts everything in the record file, not just what arrives after the call. A test that waits
// for one more request must clear the records first or ask for a higher count.
bool MirelTestServer::waitForRequests(int group, int command, int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Looked at before the deadline, so even a timeout of 0 checks once.
        if (requests(group, command).size() >= count)
            return true;
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
}

void MirelTestServer::clearRecords()
{
    // Empties the file in place and does not delete it, so a server that holds it open keeps
    // writing to the file that is read here.
    QFile f(recordPath());
    if (f.exists())
        f.resize(0);
}

}  // namespace tarvik_test
