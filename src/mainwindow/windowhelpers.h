#pragma once

#include <QByteArray>
#include <QString>

#include <string>

#include "applog.h"

// Small helpers every part of the window uses: its texts are UTF-8 literals,
// the requests take UTF-8 strings, and its log lines go to the application log.

inline QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

inline std::string Utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

// UTF-8 bytes as the requests take them (an address list, a zip file's path).
inline const unsigned char *Utf8Bytes(const QByteArray &utf8)
{
    return reinterpret_cast<const unsigned char *>(utf8.constData());
}

