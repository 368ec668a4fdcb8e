// CReadWriteSemaphore over the POSIX reader/writer lock.
#include "RWLock.h"

#include <pthread.h>

#include <new>

namespace {

// Only valid on a non-null m_lock, so callers test it first.
pthread_rwlock_t* Native(void* lock)
{
    return static_cast<pthread_rwlock_t*>(lock);
}

}  // namespace

CReadWriteSemaphore::CReadWriteSemaphore()
{
    auto* lock = new (std::nothrow) pthread_rwlock_t;
    // Neither failure throws. A failed init frees the memory here, as the destructor skips a null
    // m_lock.
    if (lock && pthread_rwlock_init(lock, nullptr) != 0) {
        delete lock;
        lock = nullptr;
    }
    m_lock = lock;
}

CReadWriteSemaphore::~CReadWriteSemaphore()
{
    if (!m_lock) return;
    // Destroy comes before delete because the POSIX object lives in that memory; no thread may
    // still hold the lock.
    pthread_rwlock_destroy(Native(m_lock));
    delete Native(m_lock);
    m_lock = nullptr;
}

void CReadWriteSemaphore::LockRead()
{
    if (m_lock) pthread_rwlock_rdlock(Native(m_lock));
}

void CReadWriteSemaphore::UnlockRead()
{
    if (m_lock) pthread_rwlock_unlock(Native(m_lock));
}

void CReadWriteSemaphore::LockWrite()
{
    if (m_lock) pthread_rwlock_wrlock(Native(m_lock));
}

void CReadWriteSemaphore::UnlockWrite()
{
    if (m_lock) pthread_rwlock_unlock(Native(m_lock));
}
