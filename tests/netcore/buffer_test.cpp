/*
 * Checks how a growable byte buffer keeps its size apart from its capacity. Every test builds its
 * own buffers, so no state passes between tests. Bytes go in, an operation runs, and size,
 * capacity or contents are compared with fixed expectations. Growth depends on the call: push
 * climbs in steps of a fifth, insert lands on a multiple of 1024, and setsize and setdatasize take
 * the exact number asked for.
 */
#include "mirelbuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

namespace {

// Bytes step by 7 modulo 256 (1, 8, 15 with the default seed) and repeat only after 256, so a copy
// displaced by less than that fails a memcmp.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed = 1)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7);
    return v;
}

std::string Contents(const CMIRELBuffer& b)
{
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

bool AllZero(const uint8_t* p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (p[i]) return false;
    return true;
}

TEST(Buffer, StartsEmptyWithZeroFilledKilobyte)
{
    CMIRELBuffer b;
    EXPECT_EQ(0u, b.size());
    ASSERT_EQ(1024u, b.capacity());
    EXPECT_TRUE(AllZero(b.data(), b.capacity()));
}

// Each step multiplies the capacity by 1.2 and drops the fraction until the total fits. For 2000
// bytes: 1024, 1228, 1473, 1767, 2120.
TEST(Buffer, PushGrowsByTwentyPercentSteps)
{
    // Total pushed -> capacity after the push.
    const struct {
        uint32_t total;
        uint32_t capacity;
    } cases[] = {
        {1, 1024}, {1024, 1024}, {1025, 1228}, {1229, 1473}, {2000, 2120},
        {2121, 2544}, {5000, 5272}, {1 << 20, 1251038},
    };
    for (const auto& c : cases) {
        CMIRELBuffer b;
        const auto bytes = Pattern(c.total);
        ASSERT_TRUE(b.push(bytes.data(), c.total));
        EXPECT_EQ(c.total, b.size());
        EXPECT_EQ(c.capacity, b.capacity()) << "after pushing " << c.total;
        EXPECT_EQ(0, std::memcmp(b.data(), bytes.data(), c.total));
    }
}

TEST(Buffer, ManySmallPushesKeepEveryByte)
{
    CMIRELBuffer b;
    std::vector<uint8_t> all;
    // Lengths 0 to 299 add up to 44850 bytes, so growth happens many times with data already
    // stored.
    for (uint32_t n = 0; n < 300; ++n) {
        const auto piece = Pattern(n, static_cast<uint8_t>(n));
        ASSERT_TRUE(b.push(piece.data(), n));
        all.insert(all.end(), piece.begin(), piece.end());
    }
    ASSERT_EQ(all.size(), b.size());
    EXPECT_EQ(0, std::memcmp(b.data(), all.data(), all.size()));
    EXPECT_GE(b.capacity(), b.size());
}

TEST(Buffer, PushOfNothingOrPastFourGigabytesChangesNothing)
{
    CMIRELBuffer b;
    const uint8_t one = 0x42;
    EXPECT_TRUE(b.push(&one, 0));
    EXPECT_TRUE(b.push(nullptr, 0));
    EXPECT_EQ(0u, b.size());
    ASSERT_TRUE(b.push(&one, 1));
    // size + n does not fit in 32 bits: refused before any allocation or copy.
    EXPECT_FALSE(b.push(&one, std::numeric_limits<uint32_t>::max()));
    EXPECT_EQ(1u, b.size());
    EXPECT_EQ(1024u, b.capacity());
    EXPECT_EQ(0x42, b.data()[0]);
}

// A capacity of 0xAAAAAA or more falls back to 1024; one byte less is kept. Either way the whole
// capacity must read as zero.
TEST(Buffer, ClearKeepsStorageUpToTheShrinkLimit)
{
    const struct {
        uint32_t capacity;
        uint32_t afterClear;
    } cases[] = {{1024, 1024}, {4096, 4096}, {0xAAAAA9, 0xAAAAA9}, {0xAAAAAA, 1024}};
    for (const auto& c : cases) {
        CMIRELBuffer b;
        ASSERT_TRUE(b.setdatasize(c.capacity));
        std::memset(b.data(), 0x77, b.size());
        b.clear();
        EXPECT_EQ(0u, b.size());
        ASSERT_EQ(c.afterClear, b.capacity()) << c.capacity;
        EXPECT_TRUE(AllZero(b.data(), b.capacity())) << c.capacity;
    }
}

TEST(Buffer, ResetGivesAFreshKilobyte)
{
    CMIRELBuffer b;
    const auto bytes = Pattern(5000);
    // This raises the capacity to 5272, which clear() would keep but reset() must not.
    ASSERT_TRUE(b.push(bytes.data(), 5000));
    b.reset();
    EXPECT_EQ(0u, b.size());
    EXPECT_EQ(1024u, b.capacity());
    EXPECT_TRUE(AllZero(b.data(), 1024));
}

// The count is cut to what follows pos, so {7, 100} removes three bytes. For {5, 0xFFFFFFFF} a
// 32-bit pos + n would wrap to 4, yet the tail must still go.
TEST(Buffer, RemoveTakesOnlyWhatIsThere)
{
    const struct {
        uint32_t pos, n;
        const char* left;
    } cases[] = {
        {0, 3, "defghij"}, {3, 2, "abcfghij"}, {7, 100, "abcdefg"}, {9, 1, "abcdefghi"},
        {10, 1, "abcdefghij"}, {11, 5, "abcdefghij"}, {0, 0, "abcdefghij"}, {0, 0xFFFFFFFF, ""},
        {5, 0xFFFFFFFF, "abcde"},
    };
    for (const auto& c : cases) {
        CMIRELBuffer b;
        ASSERT_TRUE(b.push("abcdefghij", 10));
        b.remove(c.pos, c.n);
        EXPECT_EQ(c.left, Contents(b)) << c.pos << "," << c.n;
    }
}

TEST(Buffer, InsertMovesTheTailAndRefusesPositionsPastTheEnd)
{
    const struct {
        uint32_t pos;
        const char* result;
    } cases[] = {{0, "XYabcde"}, {2, "abXYcde"}, {5, "abcdeXY"}};
    for (const auto& c : cases) {
        CMIRELBuffer b;
        ASSERT_TRUE(b.push("abcde", 5));
        ASSERT_TRUE(b.insert("XY", 2, c.pos));
        EXPECT_EQ(c.result, Contents(b)) << c.pos;
    }

    CMIRELBuffer b;
    ASSERT_TRUE(b.push("abcde", 5));
    // Position 5 equals the size and appends; 6 throws an int and must leave the contents alone.
    EXPECT_THROW(b.insert("XY", 2, 6), int);
    EXPECT_EQ("abcde", Contents(b));
    EXPECT_TRUE(b.insert("XY", 0, 99));  // nothing to insert: no range check
    EXPECT_EQ("abcde", Contents(b));
}

TEST(Buffer, InsertGrowsInKilobyteSteps)
{
    CMIRELBuffer b;
    const auto big = Pattern(1000);
    ASSERT_TRUE(b.push(big.data(), 1000));
    const auto more = Pattern(2100, 9);
    ASSERT_TRUE(b.insert(more.data(), 2100, 500));
    EXPECT_EQ(3100u, b.size());
    // 3100 bytes exceed 3 * 1024 = 3072, so the capacity becomes 4 * 1024.
    EXPECT_EQ(4096u, b.capacity());
    EXPECT_EQ(0, std::memcmp(b.data(), big.data(), 500));
    EXPECT_EQ(0, std::memcmp(b.data() + 500, more.data(), 2100));
    // The old tail moved from offset 500 to 500 + 2100 = 2600.
    EXPECT_EQ(0, std::memcmp(b.data() + 2600, big.data() + 500, 500));
}

TEST(Buffer, SetSizeAndSetDataSize)
{
    CMIRELBuffer b;
    ASSERT_TRUE(b.push("hello", 5));

    ASSERT_TRUE(b.setsize(100));  // fits: nothing changes
    EXPECT_EQ(1024u, b.capacity());
    ASSERT_TRUE(b.setsize(3000));
    EXPECT_EQ(3000u, b.capacity());
    EXPECT_EQ("hello", Contents(b));

    ASSERT_TRUE(b.setdatasize(2000));  // fits: nothing changes
    EXPECT_EQ(5u, b.size());
    // Unlike setsize(), growth here moves the size along with the capacity.
    ASSERT_TRUE(b.setdatasize(5000));
    EXPECT_EQ(5000u, b.capacity());
    EXPECT_EQ(5000u, b.size());
    EXPECT_EQ(0, std::memcmp(b.data(), "hello", 5));
}

TEST(Buffer, BytesExposedBySetDataSizeAreZero)
{
    // remove() leaves old bytes behind the size; growing the size must not
    // show them.
    CMIRELBuffer b;
    const auto bytes = Pattern(1024, 0x31);
    ASSERT_TRUE(b.push(bytes.data(), 1024));
    // Only 1020 bytes follow offset 4, so the count is cut and the size becomes 4.
    b.remove(4, 2000);
    ASSERT_TRUE(b.setdatasize(4096));
    EXPECT_EQ(0, std::memcmp(b.data(), bytes.data(), 4));
    EXPECT_TRUE(AllZero(b.data() + 4, 4092));
}

}  // namespace
