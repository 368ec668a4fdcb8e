// The name of the configuration the console server reports as current:
// written by the name-space reply on the console's receive thread, read on
// the GUI thread.
#pragma once

#include <QMutex>
#include <QString>

#include <cstddef>

class ConfigurationName {
public:
    QString Get() const;
    void Set(const QString& name);
    // Takes the name from a name block of `size` bytes: UTF-8 up to the
    // first NUL, never past the block, which need not hold a NUL. Returns
    // the name it stored. Null `block` stores an empty name.
    QString SetFromBlock(const char* block, size_t size);

private:
    mutable QMutex m_mutex;
    QString m_name;
};
