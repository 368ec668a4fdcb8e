/*
 * A growable byte buffer in which m_size counts the bytes in use and m_capacity the bytes
 * allocated. Appending, inserting and reserving all enlarge the block through reallocate, which
 * changes pointer and capacity only on success. The block comes from calloc or realloc and is
 * released with free, so the three must be kept together.
 */
#include "mirelbuffer.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr uint64_t kMaxCapacity = std::numeric_limits<uint32_t>::max();

uint8_t* FreshBlock(uint32_t capacity)
{
    return static_cast<uint8_t*>(std::calloc(capacity, 1));
}

// Capacity for `need` bytes under the 20 % growth rule, capped at 4 GiB - 1
// (which still holds `need`, since need never exceeds it).
uint32_t GrownCapacity(uint32_t capacity, uint64_t need)
{
    // From capacity 100 with 130 bytes needed, the steps give 120 and then 144.
    uint64_t c = capacity > 0 ? capacity : CMIRELBuffer::kInitialCapacity;
    while (c < need) {
        uint64_t step = static_cast<uint64_t>(static_cast<double>(c) * 0.2);
        // Below 5 bytes a fifth rounds down to 0, and without the minimum step of 1 the loop would
        // never end.
        c += step > 0 ? step : 1;
        if (c >= kMaxCapacity) return static_cast<uint32_t>(kMaxCapacity);
    }
    return static_cast<uint32_t>(c);
}

}  // namespace

CMIRELBuffer::CMIRELBuffer()
{
    m_data = FreshBlock(kInitialCapacity);
    // A failed allocation leaves capacity 0 and a null block. A later push can still recover,
    // since realloc on null allocates afresh.
    m_capacity = m_data ? kInitialCapacity : 0;
}

CMIRELBuffer::~CMIRELBuffer()
{
    std::free(m_data);
}

bool CMIRELBuffer::reallocate(uint32_t newCapacity)
{
    void* grown = std::realloc(m_data, newCapacity);
    if (!grown) return false;  // the old block and capacity stay as they were
    m_data = static_cast<uint8_t*>(grown);
    m_capacity = newCapacity;
    return true;
}

bool CMIRELBuffer::push(const void* src, uint32_t n)
{
    if (n == 0) return true;
    if (!src) return false;
    // Added in 64 bits, so the sum cannot wrap before it is compared with the limit.
    const uint64_t need = static_cast<uint64_t>(m_size) + n;
    if (need > kMaxCapacity) return false;
    if (need > m_capacity && !reallocate(GrownCapacity(m_capacity, need))) return false;
    std::memcpy(m_data + m_size, src, n);
    m_size = static_cast<uint32_t>(need);
    return true;
}

bool CMIRELBuffer::insert(const void* src, uint32_t n, uint32_t pos)
{
    if (n == 0) return true;
    // A position past the end throws the int 1 instead of returning false. Position m_size is
    // allowed and appends.
    if (pos > m_size) throw 1;
    if (!src) return false;
    const uint64_t need = static_cast<uint64_t>(m_size) + n;
    if (need > kMaxCapacity) return false;
    if (need > m_capacity) {
        uint64_t c = m_capacity;
        while (c < need) c += kInsertStep;
        if (c > kMaxCapacity) c = kMaxCapacity;
        if (!reallocate(static_cast<uint32_t>(c))) return false;
    }
    // The tail moves up before the new bytes are written over its old place. The ranges can
    // overlap, hence memmove.
    std::memmove(m_data + pos + n, m_data + pos, m_size - pos);
    std::memcpy(m_data + pos, src, n);
    m_size = static_cast<uint32_t>(need);
    return true;
}

void CMIRELBuffer::remove(uint32_t pos, uint32_t n)
{
    if (pos >= m_size) return;
    // Clips the count to what follows pos: with 10 bytes held, removing 5 at position 8 removes 2.
    const uint32_t count = n < m_size - pos ? n : m_size - pos;
    std::memmove(m_data + pos, m_data + pos + count, m_size - pos - count);
    m_size -= count;
}

void CMIRELBuffer::clear()
{
    m_size = 0;
    // A block above the shrink limit is swapped for a small one; a smaller block is kept and
    // zeroed.
    if (m_capacity > kShrinkLimit) {
        reset();
        return;
    }
    if (m_data) std::memset(m_data, 0, m_capacity);
}

void CMIRELBuffer::reset()
{
    m_size = 0;
    uint8_t* fresh = FreshBlock(kInitialCapacity);
    if (!fresh) {
        // Keep the old block rather than hold none; it is zero-filled so it
        // looks like a fresh one.
        if (m_data) std::memset(m_data, 0, m_capacity);
        return;
    }
    // The old block is freed only once its replacement exists.
    std::free(m_data);
    m_data = fresh;
    m_capacity = kInitialCapacity;
}

bool CMIRELBuffer::setsize(uint32_t n)
{
    // Reserves room without changing m_size. When the block cannot grow, the contents are given up
    // by setting the size to 0.
    if (n <= m_capacity) return true;
    if (!reallocate(n)) {
        m_size = 0;
        return false;
    }
    return true;
}

bool CMIRELBuffer::setdatasize(uint32_t n)
{
    if (n <= m_capacity) return true;
    if (!reallocate(n)) {
        m_size = 0;
        return false;
    }
    // Bytes past the old size may hold what remove() left behind.
    std::memset(m_data + m_size, 0, n - m_size);
    m_size = n;
    return true;
}
