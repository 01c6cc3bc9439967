#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <new>
#include <set>
#include <sstream>
#include <unordered_set>

#include "Library/Guid.h"

using FMLibrary::Guid;

// Counts every allocation of this test program, to show that ordinary Guids never allocate.
static std::atomic<long> g_allocations{0};

// The replaced operators pair malloc with free; GCC cannot see that across the replacement.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(size_t size)
{
    ++g_allocations;
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void* operator new[](size_t size)
{
    return operator new(size);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, size_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, size_t) noexcept
{
    std::free(memory);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

const char* const kCanonical = "0123ABCD-4567-89EF-0011-2233445566FF";

}

TEST(GuidTests, DefaultAndEmptyTextAreTheNullGuid)
{
    Guid null;
    EXPECT_TRUE(null.IsNull());
    EXPECT_EQ(null.Size(), 16u);
    EXPECT_EQ(null.ToString(), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(Guid(""), null);
}

TEST(GuidTests, TextFormsReadToTheSameBytesAndWriteBackUpperCase)
{
    Guid canonical(kCanonical);
    EXPECT_EQ(canonical.Size(), 16u);
    EXPECT_EQ(canonical.Bytes()[0], 0x01);
    EXPECT_EQ(canonical.Bytes()[15], 0xFF);
    EXPECT_EQ(canonical.ToString(), kCanonical);
    EXPECT_EQ(Guid("0123abcd456789ef00112233445566ff"), canonical);
    EXPECT_EQ(Guid("0123abcd-4567-89ef-0011-2233445566ff").ToString(), kCanonical);
    EXPECT_FALSE(canonical.IsNull());
}

TEST(GuidTests, LenientReadingGivesOtherLengths)
{
    // Only dashes: no bytes at all, null yet not equal to the 16-zero Guid.
    Guid dashes("----");
    EXPECT_EQ(dashes.Size(), 0u);
    EXPECT_TRUE(dashes.IsNull());
    EXPECT_NE(dashes, Guid());

    // Braces are digits of value 0, so the braced text has 17 bytes.
    Guid braced(std::string("{") + kCanonical + "}");
    EXPECT_EQ(braced.Size(), 17u);
    EXPECT_NE(braced, Guid(kCanonical));
    EXPECT_EQ(braced.Bytes()[0], 0x00);
    EXPECT_EQ(braced.Bytes()[1], 0x12);

    // 31 digits: the last unpaired digit is dropped; G reads as 0.
    Guid short15("G123456789ABCDEF0123456789ABCDE");
    EXPECT_EQ(short15.Size(), 15u);
    EXPECT_EQ(short15.Bytes()[0], 0x01);
    // A short Guid writes padded, never reading past its bytes.
    EXPECT_EQ(short15.ToString(), "01234567-89AB-CDEF-0123-456789ABCD00");

    // A long Guid writes its first 16 bytes.
    Guid long20("000102030405060708090A0B0C0D0E0F10111213");
    EXPECT_EQ(long20.Size(), 20u);
    EXPECT_EQ(long20.ToString(), "00010203-0405-0607-0809-0A0B0C0D0E0F");
}

TEST(GuidTests, CopiesAndMovesKeepBytesOfEveryLength)
{
    Guid longGuid("000102030405060708090A0B0C0D0E0F10111213");
    Guid shortGuid("ABCD");
    Guid normal(kCanonical);

    Guid copy = longGuid;
    EXPECT_EQ(copy, longGuid);
    copy = normal;
    EXPECT_EQ(copy, normal);
    copy = longGuid;
    EXPECT_EQ(copy, longGuid);
    copy = shortGuid;
    EXPECT_EQ(copy, shortGuid);

    Guid moved = std::move(copy);
    EXPECT_EQ(moved, shortGuid);
    Guid movedLong = Guid(longGuid);
    Guid target(kCanonical);
    target = std::move(movedLong);
    EXPECT_EQ(target, longGuid);
    Guid& alias = target;
    target = alias; // self-assignment keeps the value
    EXPECT_EQ(target, longGuid);
}

TEST(GuidTests, SixteenByteGuidsCopyWithoutAllocating)
{
    Guid original = Guid::NewGuid();
    Guid target;
    long before = g_allocations;
    Guid copy = original;
    target = copy;
    Guid moved = std::move(copy);
    target = std::move(moved);
    Guid fromBytes(original.Bytes());
    EXPECT_EQ(g_allocations, before);
    EXPECT_EQ(target, original);
    EXPECT_EQ(fromBytes, original);

    // The counter does see the rare long Guid.
    Guid longGuid("000102030405060708090A0B0C0D0E0F10111213");
    before = g_allocations;
    Guid longCopy = longGuid;
    EXPECT_EQ(g_allocations, before + 1);
}

TEST(GuidTests, OrdersByUnsignedBytesWithPrefixFirst)
{
    Guid low("7F000000-0000-0000-0000-000000000000");
    Guid high("80000000-0000-0000-0000-000000000000");
    EXPECT_LT(low, high);
    EXPECT_GT(high, low);
    EXPECT_LE(low, low);
    EXPECT_GE(high, low);

    Guid prefix("7F00");
    EXPECT_LT(Guid("----"), prefix);
    EXPECT_LT(prefix, low);
    EXPECT_LT(Guid("00"), Guid("0000"));

    std::map<Guid, int> map{{high, 3}, {low, 2}, {prefix, 1}};
    std::vector<int> order;
    for (const auto& [guid, value] : map)
        order.push_back(value);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(GuidTests, NewGuidsAreRandomUuids)
{
    std::set<Guid> seen;
    for (int i = 0; i < 1000; ++i) {
        Guid guid = Guid::NewGuid();
        EXPECT_EQ(guid.Size(), 16u);
        EXPECT_EQ(guid.Bytes()[6] >> 4, 4); // version 4
        EXPECT_TRUE(seen.insert(guid).second);
    }
    std::string text = Guid::NewGuidString();
    EXPECT_EQ(text.size(), 36u);
    EXPECT_EQ(Guid(text).ToString(), text);
}

TEST(GuidTests, StreamAndHash)
{
    std::ostringstream stream;
    stream << Guid(kCanonical);
    EXPECT_EQ(stream.str(), kCanonical);

    std::unordered_set<Guid> set{Guid(kCanonical), Guid(), Guid("----")};
    EXPECT_EQ(set.size(), 3u);
    EXPECT_TRUE(set.count(Guid("0123abcd456789ef00112233445566ff")));
}
