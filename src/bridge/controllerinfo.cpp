#include "controllerinfo.h"

#include <QStringList>

#include <limits>

namespace {

QString LineFrom(const QStringList& lines, int line, int skip)
{
    return line < lines.size() ? lines.at(line).mid(skip) : QString();
}

quint64 NumberFrom(const QStringList& lines, int line, int skip)
{
    bool ok = false;
    const quint64 n = LineFrom(lines, line, skip).trimmed().toULongLong(&ok, 10);
    return ok ? n : 0;
}

}  // namespace

ControllerInfo ParseFirmwareInfo(const char* data, size_t count)
{
    if (!data) count = 0;
    // QString sizes are int; a firmware text is far below that, so a larger
    // count can only be a fault upstream and is cut rather than wrapped.
    const size_t limit = static_cast<size_t>(std::numeric_limits<int>::max());
    const QString text = QString::fromUtf8(data, static_cast<int>(count < limit ? count : limit));
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::KeepEmptyParts);

    ControllerInfo info;
    info.text1 = LineFrom(lines, 0, 0);
    info.text2 = LineFrom(lines, 3, 0);
    info.text3 = LineFrom(lines, 5, 20);
    info.number1 = NumberFrom(lines, 6, 18);
    info.number2 = NumberFrom(lines, 7, 15);
    info.number3 = NumberFrom(lines, 1, 7);
    return info;
}
