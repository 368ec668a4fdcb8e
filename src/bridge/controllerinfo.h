// What a controller's firmware-information text says, read from the lines
// of the text the console server sends.
#pragma once

#include <QMetaType>
#include <QString>

#include <cstddef>

struct ControllerInfo {
    QString text1;           // line 0
    QString text2;           // line 3
    QString text3;           // line 5 after its first 20 characters
    quint64 number1 = 0;     // line 6 after its first 18 characters
    quint64 number2 = 0;     // line 7 after its first 15 characters
    quint64 number3 = 0;     // line 1 after its first 7 characters
};

Q_DECLARE_METATYPE(ControllerInfo)

// Decodes exactly `count` bytes of `data` as UTF-8 (null data reads as an
// empty text) and splits them at every line feed, keeping empty lines. A
// missing line reads as empty; a number that does not read as an unsigned
// base-ten number (surrounding blanks allowed) is 0.
ControllerInfo ParseFirmwareInfo(const char* data, size_t count);
