// Reader/writer lock over the platform's own (RWLockLinux.cpp on Linux).
// A lock that could not be set up makes every operation a no-op.
#pragma once

class CReadWriteSemaphore {
public:
    CReadWriteSemaphore();
    ~CReadWriteSemaphore();
    CReadWriteSemaphore(const CReadWriteSemaphore&) = delete;
    CReadWriteSemaphore& operator=(const CReadWriteSemaphore&) = delete;

    void LockRead();
    void UnlockRead();
    void LockWrite();
    void UnlockWrite();

    bool IsValid() const { return m_lock != nullptr; }

private:
    void* m_lock = nullptr;  // the platform lock, owned
};

// Scoped shared / exclusive holds.
class ReadLocker {
public:
    explicit ReadLocker(CReadWriteSemaphore& lock) : m_lock(lock) { m_lock.LockRead(); }
    ~ReadLocker() { m_lock.UnlockRead(); }
    ReadLocker(const ReadLocker&) = delete;
    ReadLocker& operator=(const ReadLocker&) = delete;

private:
    CReadWriteSemaphore& m_lock;
};

class WriteLocker {
public:
    explicit WriteLocker(CReadWriteSemaphore& lock) : m_lock(lock) { m_lock.LockWrite(); }
    ~WriteLocker() { m_lock.UnlockWrite(); }
    WriteLocker(const WriteLocker&) = delete;
    WriteLocker& operator=(const WriteLocker&) = delete;

private:
    CReadWriteSemaphore& m_lock;
};
