// CReadWriteSemaphore over a critical section and an atomic reader count.
// Readers pass through the section, a writer keeps it: readers that arrive
// while a writer waits for the last reader to leave queue behind it, so a
// writer is never starved.
#include <windows.h>

#include "RWLock.h"

#include <new>

namespace {

struct Block {
    CRITICAL_SECTION section;
    volatile LONG readers = 0;
};

Block* Native(void* lock)
{
    return static_cast<Block*>(lock);
}

}  // namespace

CReadWriteSemaphore::CReadWriteSemaphore()
{
    auto* block = new (std::nothrow) Block;
    if (block) InitializeCriticalSection(&block->section);
    m_lock = block;
}

CReadWriteSemaphore::~CReadWriteSemaphore()
{
    Block* block = Native(m_lock);
    // Cleared first: a late caller then does nothing instead of touching a
    // deleted section.
    m_lock = nullptr;
    if (!block) return;
    DeleteCriticalSection(&block->section);
    delete block;
}

void CReadWriteSemaphore::LockRead()
{
    Block* block = Native(m_lock);
    if (!block) return;
    EnterCriticalSection(&block->section);
    InterlockedIncrement(&block->readers);
    LeaveCriticalSection(&block->section);
}

void CReadWriteSemaphore::UnlockRead()
{
    if (Block* block = Native(m_lock)) InterlockedDecrement(&block->readers);
}

void CReadWriteSemaphore::LockWrite()
{
    Block* block = Native(m_lock);
    if (!block) return;
    EnterCriticalSection(&block->section);
    // The holds are a few lines of logging long: yield until they are over.
    while (InterlockedCompareExchange(&block->readers, 0, 0) > 0) Sleep(0);
}

void CReadWriteSemaphore::UnlockWrite()
{
    if (Block* block = Native(m_lock)) LeaveCriticalSection(&block->section);
}
