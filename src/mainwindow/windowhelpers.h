#pragma once

#include <QString>

#include <string>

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

// Writes a line to the application log, when it is on.
void WindowLog(const char *area, const QString &text);
// Whether the application log is on (a caller that formats many lines asks first).
bool WindowLogOn();
