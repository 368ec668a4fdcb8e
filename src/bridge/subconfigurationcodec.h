// The text codec that sub-configuration names are sent in: the console
// server reads them as Windows-1251.
#pragma once

#include <QString>

#include <array>
#include <cstddef>

class QTextCodec;

// The size of a configuration-name block on the wire.
constexpr size_t kSubConfigurationNameSize = 226;
using SubConfigurationNameBlock = std::array<char, kSubConfigurationNameSize>;

class SubConfigurationCodec {
public:
    // Looks the "Windows-1251" codec up once; it may be missing from a Qt
    // build, in which case every Encode refuses.
    SubConfigurationCodec();
    // Uses the given codec (not owned; Qt keeps codecs for the process's
    // life); null stands for a missing one.
    explicit SubConfigurationCodec(QTextCodec* codec) : m_codec(codec) {}

    bool HasCodec() const { return m_codec != nullptr; }

    // Encodes `name` into a zero-filled block, cut at the block's size (a
    // name that fills it has no NUL). Without a codec returns false, leaves
    // the block untouched and puts the reason in `error` when given.
    bool Encode(const QString& name, SubConfigurationNameBlock& block, QString* error = nullptr) const;

private:
    QTextCodec* m_codec = nullptr;
};
