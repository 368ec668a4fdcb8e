/*
 * Keeps the administrator's settings in an INI file and hands out the configured servers in turn.
 * Server values pass through a ServerPair, which SetPoints reduces to the points that have an
 * address. Next then walks those points in a circle under a mutex, and IsDottedIPv4 tells whether
 * an address may be used for connecting. SetPoints must run before Next can return a server.
 */
#include "adminsettings.h"

#include <QSettings>
#include <QTextCodec>
#include <QVariant>

namespace AdminSettings {

const char kFileName[] = "tarvikadmin.ini";
const char kServerName1[] = "admin_serverName1";
const char kServerIp1[] = "admin_serverIp1";
const char kServerName2[] = "admin_serverName2";
const char kServerIp2[] = "admin_serverIp2";
const char kTimeout[] = "admin_timeout";
const char kUser[] = "admin_user";
const char kSavePath[] = "admin_savepath";

std::unique_ptr<QSettings> Open()
{
    auto settings = std::make_unique<QSettings>(QString::fromLatin1(kFileName), QSettings::IniFormat);
    settings->setIniCodec(QTextCodec::codecForName("utf-8"));
    return settings;
}

ServerPair ReadServerPair()
{
    auto s = Open();
    ServerPair pair;
    pair.name1 = s->value(kServerName1, QString()).toString();
    pair.ip1 = s->value(kServerIp1, QString()).toString();
    pair.name2 = s->value(kServerName2, QString()).toString();
    pair.ip2 = s->value(kServerIp2, QString()).toString();
    pair.timeoutSeconds = s->value(kTimeout, QStringLiteral("120")).toUInt();
    return pair;
}

void WriteServerPair(const ServerPair &pair)
{
    auto s = Open();
    s->setValue(kServerName1, pair.name1);
    s->setValue(kServerIp1, pair.ip1);
    s->setValue(kServerName2, pair.name2);
    s->setValue(kServerIp2, pair.ip2);
    s->setValue(kTimeout, pair.timeoutSeconds);
}

QString ReadSavePath()
{
    return Open()->value(kSavePath, QString()).toString();
}

void WriteSavePath(const QString &directory)
{
    Open()->setValue(kSavePath, directory);
}

// Text that does not convert as a whole gives 0: "90" is stored as 90, while "12s" and "-5" both
// become 0.
unsigned ParseTimeout(const QString &text)
{
    bool ok = false;
    const unsigned value = text.toUInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace AdminSettings

void ServerRotation::SetPoints(const AdminSettings::ServerPair &pair)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_points.clear();
    if (!pair.ip1.isEmpty())
        m_points.push_back({pair.name1, pair.ip1});
    if (!pair.ip2.isEmpty())
        m_points.push_back({pair.name2, pair.ip2});
}

QVector<ConnectionPoint> ServerRotation::Points() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_points;
}

bool ServerRotation::Next(std::string &ip, QString &name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Wrapping comes before the read, so a list shortened by SetPoints cannot be indexed past its
    // end. With two points the index runs 0, 1, then 2, which wraps to 0 on the third call.
    if (m_index >= static_cast<unsigned long>(m_points.size()))
        m_index = 0;
    if (m_points.isEmpty())
        return false;
    const ConnectionPoint &point = m_points[static_cast<int>(m_index)];
    ip = point.ip.toUtf8().toStdString();
    name = point.name;
    ++m_index;
    return !ip.empty();
}

unsigned long ServerRotation::Index() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_index;
}

bool IsDottedIPv4(const std::string &text)
{
    int parts = 0;
    size_t i = 0;
    const size_t n = text.size();
    while (true) {
        size_t digits = 0;
        unsigned value = 0;
        while (i < n && text[i] >= '0' && text[i] <= '9' && digits < 4) {
            value = value * 10 + static_cast<unsigned>(text[i] - '0');
            ++digits;
            ++i;
        }
        if (digits == 0 || digits > 3 || value > 255)
            return false;
        ++parts;
        if (parts == 4)
            return i == n;
        if (i >= n || text[i] != '.')
            return false;
        ++i;
    }
}
