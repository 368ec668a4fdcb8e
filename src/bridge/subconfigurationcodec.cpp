/*
 * Converts a name to a fixed-size byte block through a codec that is looked up once, at
 * construction.
 */
#include "subconfigurationcodec.h"

#include <QTextCodec>

#include <algorithm>
#include <cstring>

SubConfigurationCodec::SubConfigurationCodec() : m_codec(QTextCodec::codecForName("Windows-1251")) {}

bool SubConfigurationCodec::Encode(const QString& name, SubConfigurationNameBlock& block, QString* error) const
{
    if (!m_codec) {
        if (error) *error = QStringLiteral("No Windows-1251 text codec: the sub-configuration name cannot be encoded");
        return false;
    }
    const QByteArray bytes = m_codec->fromUnicode(name);
    // Clearing the whole block pads a short name and removes earlier content: 5 characters leave
    // 221 zero bytes.
    block.fill('\0');
    // Windows-1251 is one byte per character, so a cut never splits one.
    const size_t n = std::min(block.size(), static_cast<size_t>(bytes.size()));
    std::memcpy(block.data(), bytes.constData(), n);
    return true;
}
