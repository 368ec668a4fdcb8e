// Growable byte buffer in which every request is built and every received
// message is assembled. One owner, one thread at a time, no locking.
#pragma once

#include <cstdint>

class CMIRELBuffer {
public:
    // Capacity after construction, reset and a clear above kShrinkLimit; the
    // capacity never falls below it.
    static constexpr uint32_t kInitialCapacity = 1024;
    // clear() gives the storage back only when the capacity is above this.
    static constexpr uint32_t kShrinkLimit = 0xAAAAA9;
    // insert() grows the capacity in steps of this many bytes.
    static constexpr uint32_t kInsertStep = 1024;

    // Zero-filled storage of kInitialCapacity bytes, size 0. Without memory
    // the buffer holds no storage (capacity 0) and every growth fails.
    CMIRELBuffer();
    ~CMIRELBuffer();
    CMIRELBuffer(const CMIRELBuffer&) = delete;
    CMIRELBuffer& operator=(const CMIRELBuffer&) = delete;

    uint32_t size() const { return m_size; }
    uint32_t capacity() const { return m_capacity; }
    // Start of the stored bytes; callers may patch bytes in place. Valid until
    // the next call that grows, clears or resets the buffer.
    uint8_t* data() { return m_data; }
    const uint8_t* data() const { return m_data; }

    // Appends n bytes (n = 0 does nothing). The capacity grows by 20 % steps
    // until the bytes fit. Returns false, with nothing changed, when the
    // new size would pass 4 GiB - 1 or the storage cannot be had.
    bool push(const void* src, uint32_t n);  // a null src with n > 0 fails too

    // Inserts n bytes before pos (n = 0 does nothing); the bytes from pos on
    // move up by n. pos > size() throws the int 1 and changes nothing.
    // Returns false, with nothing changed, when the storage cannot grow.
    bool insert(const void* src, uint32_t n, uint32_t pos);

    // Removes min(n, size - pos) bytes at pos when pos < size.
    void remove(uint32_t pos, uint32_t n);

    // Size 0. Above kShrinkLimit the storage is replaced by a fresh block of
    // kInitialCapacity bytes; otherwise the whole block is zero-filled.
    void clear();
    // Size 0, fresh zero-filled storage of kInitialCapacity bytes.
    void reset();

    // When n exceeds the capacity the capacity becomes exactly n, contents
    // kept; the size is unchanged. A failed reallocation empties the buffer
    // (size 0, old storage kept) and returns false.
    bool setsize(uint32_t n);
    // When n exceeds the capacity, capacity and size both become exactly n,
    // contents kept and the new bytes zero; otherwise nothing changes.
    // A failed reallocation empties the buffer and returns false.
    bool setdatasize(uint32_t n);

private:
    bool reallocate(uint32_t newCapacity);

    uint8_t* m_data = nullptr;
    uint32_t m_size = 0;
    uint32_t m_capacity = 0;
};
