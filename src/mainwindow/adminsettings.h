#pragma once

#include <QString>
#include <QVector>

#include <memory>
#include <mutex>
#include <string>

class QSettings;

// The settings file lies in the working directory; every reader and writer opens
// its own object on it for one operation, so a value written earlier in the run
// is seen by every later reader.
namespace AdminSettings {

extern const char kFileName[];     // "tarvikadmin.ini"
extern const char kServerName1[];  // "admin_serverName1"
extern const char kServerIp1[];    // "admin_serverIp1"
extern const char kServerName2[];  // "admin_serverName2"
extern const char kServerIp2[];    // "admin_serverIp2"
extern const char kTimeout[];      // "admin_timeout"
extern const char kUser[];         // "admin_user"
extern const char kSavePath[];     // "admin_savepath"

constexpr unsigned kDefaultTimeoutSeconds = 120;

// A settings object on the file in the INI format with the UTF-8 codec.
std::unique_ptr<QSettings> Open();

// The server pair as the settings dialog edits it.
struct ServerPair {
    QString name1;
    QString ip1;
    QString name2;
    QString ip2;
    unsigned timeoutSeconds = kDefaultTimeoutSeconds;
};

ServerPair ReadServerPair();
void WriteServerPair(const ServerPair &pair);

QString ReadSavePath();
void WriteSavePath(const QString &directory);

// The time-out field's text as stored: a base-ten number, 0 when it is no number.
unsigned ParseTimeout(const QString &text);

} // namespace AdminSettings

// One configured server.
struct ConnectionPoint {
    QString name;
    QString ip;
};

// The configured servers in order and the index of the next one to try. The
// index survives a reload, so a shorter list simply wraps to its first point.
class ServerRotation {
public:
    // Keeps the points whose address is not empty, in the order given.
    void SetPoints(const AdminSettings::ServerPair &pair);
    QVector<ConnectionPoint> Points() const;

    // The next server: false when none is configured (ip and name untouched).
    bool Next(std::string &ip, QString &name);
    unsigned long Index() const;

private:
    mutable std::mutex m_mutex;
    QVector<ConnectionPoint> m_points;
    unsigned long m_index = 0;
};

// True for a dotted-quad IPv4 address ("a.b.c.d", each part 0 to 255 in base
// ten). Anything else would be turned into a broadcast or wrong address by the
// library's conversion, so the window refuses it before connecting.
bool IsDottedIPv4(const std::string &text);
