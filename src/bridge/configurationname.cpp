/*
 * Keeps one string behind a mutex; both accessors lock it just long enough to copy the string.
 */
#include "configurationname.h"

#include <QMutexLocker>

#include <cstring>

QString ConfigurationName::Get() const
{
    QMutexLocker lock(&m_mutex);
    return m_name;
}

void ConfigurationName::Set(const QString& name)
{
    QMutexLocker lock(&m_mutex);
    m_name = name;
}

QString ConfigurationName::SetFromBlock(const char* block, size_t size)
{
    QString name;
    if (block) {
        const void* nul = std::memchr(block, '\0', size);
        const size_t n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - block) : size;
        name = QString::fromUtf8(block, static_cast<int>(n));
    }
    // Decoding ran unlocked; Set takes the non-recursive mutex itself, so it must not be held
    // here.
    Set(name);
    return name;
}
