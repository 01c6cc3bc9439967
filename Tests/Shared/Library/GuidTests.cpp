/*
 * Exercises a 16-byte identifier value through parsing, formatting, copying, ordering, hashing and
 * generation. Text that does not hold 32 hex digits reads as the null value instead of raising an
 * error, and several tests rely on that. The global allocation operators are replaced for the
 * whole test binary, so one test can compare a shared counter before and after a series of copies.
 * The generator's seed is shared state as well, set through static calls, so the test that seeds
 * it must switch back to random values before it ends.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <new>
#include <set>
#include <sstream>
#include <unordered_set>
#include <vector>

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
    // Counted before malloc is tried, so a failed request counts too. The array form forwards here
    // and therefore adds one, not two.
    ++g_allocations;
    // malloc(0) may return null, which would be mistaken for exhausted memory and throw. Asking
    // for one byte keeps zero-sized requests valid.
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
    // Bytes follow the order of the text: the first pair of digits, 01, is byte 0. A layout that
    // stored the first group as a little-endian integer would give 0xCD here.
    EXPECT_EQ(canonical.Bytes()[0], 0x01);
    EXPECT_EQ(canonical.Bytes()[15], 0xFF);
    EXPECT_EQ(canonical.ToString(), kCanonical);
    EXPECT_EQ(Guid("0123abcd456789ef00112233445566ff"), canonical);
    EXPECT_EQ(Guid("0123abcd-4567-89ef-0011-2233445566ff").ToString(), kCanonical);
    EXPECT_FALSE(canonical.IsNull());
}

TEST(GuidTests, TextThatIsNot32HexDigitsIsTheNullGuid)
{
    // The near misses include 31 digits, 40 digits, a non-hex letter among 32 characters,
    // surrounding braces and a single trailing space. None of them is trimmed, padded or cut to
    // fit.
    const std::string malformed[] = {"----",
                                     std::string("{") + kCanonical + "}",
                                     "G123456789ABCDEF0123456789ABCDEF",
                                     "0123456789ABCDEF0123456789ABCDE",
                                     "000102030405060708090A0B0C0D0E0F10111213",
                                     "ABCD",
                                     std::string(kCanonical) + " ",
                                     "zzzzzzzz-zzzz-zzzz-zzzz-zzzzzzzzzzzz"};
    for (const std::string& text : malformed) {
        const Guid guid(text);
        EXPECT_EQ(guid, Guid()) << text;
        EXPECT_EQ(guid.Size(), 16u) << text;
        EXPECT_TRUE(guid.IsNull()) << text;
    }
    // Two different malformed ids never become one real id.
    EXPECT_TRUE(Guid("G0000000000000000000000000000001").IsNull());
    // One hyphen is missing here, yet the 32 digits are accepted; the output puts the hyphens back
    // in the 8-4-4-4-12 grouping.
    EXPECT_EQ(Guid("01234567-89ab-cdef0123-456789ABCDEF").ToString(), "01234567-89AB-CDEF-0123-456789ABCDEF");
}

TEST(GuidTests, CopiesAndMovesKeepTheBytes)
{
    Guid normal(kCanonical);
    Guid other = Guid::NewGuid();

    Guid copy = other;
    EXPECT_EQ(copy, other);
    copy = normal;
    EXPECT_EQ(copy, normal);

    Guid moved = std::move(copy);
    EXPECT_EQ(moved, normal);
    Guid target(kCanonical);
    target = std::move(other);
    // Going through a reference assigns the object to itself without the literal form that
    // compilers warn about.
    Guid& alias = target;
    target = alias; // self-assignment keeps the value
    EXPECT_EQ(target.Size(), 16u);
}

TEST(GuidTests, SixteenByteGuidsCopyWithoutAllocating)
{
    Guid original = Guid::NewGuid();
    Guid target;
    // Read only after both Guids exist, so that just the copies and moves below are measured.
    long before = g_allocations;
    Guid copy = original;
    target = copy;
    Guid moved = std::move(copy);
    target = std::move(moved);
    Guid fromBytes(original.Bytes());
    // Has to stay ahead of the other assertions, since anything they allocated would be counted as
    // well.
    EXPECT_EQ(g_allocations, before);
    EXPECT_EQ(target, original);
    EXPECT_EQ(fromBytes, original);
}

TEST(GuidTests, OrdersByUnsignedBytes)
{
    // 0x7F and 0x80 straddle the sign bit. Compared as signed chars, 0x80 would be -128 and sort
    // first.
    Guid low("7F000000-0000-0000-0000-000000000000");
    Guid high("80000000-0000-0000-0000-000000000000");
    EXPECT_LT(low, high);
    EXPECT_GT(high, low);
    EXPECT_LE(low, low);
    EXPECT_GE(high, low);

    Guid prefix("7E000000-0000-0000-0000-000000000000");
    EXPECT_LT(Guid(), prefix);
    EXPECT_LT(prefix, low);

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
        // insert reports false in second for a value already in the set, so a single repeat among
        // the 1000 draws fails the test.
        EXPECT_TRUE(seen.insert(guid).second);
    }
    std::string text = Guid::NewGuidString();
    EXPECT_EQ(text.size(), 36u);
    // The round trip holds only if the generated string is already in the upper-case, hyphenated
    // form that ToString writes.
    EXPECT_EQ(Guid(text).ToString(), text);
}

TEST(GuidTests, ARepeatableSequenceRepeatsUntilRandomGuidsAreBack)
{
    const auto draw = [] {
        std::vector<Guid> guids;
        for (int i = 0; i < 100; ++i)
            guids.push_back(Guid::NewGuid());
        return guids;
    };
    Guid::UseRepeatableSequence(7);
    const std::vector<Guid> first = draw();
    // Seeding again with the same number restarts the sequence instead of continuing it; without
    // this call the next draw would give the following 100 values.
    Guid::UseRepeatableSequence(7);
    EXPECT_EQ(draw(), first);
    Guid::UseRepeatableSequence(8);
    EXPECT_NE(draw(), first);
    // Zero is not a seed like the others: it ends the repeatable mode. Leaving it out would let
    // later tests in the same process draw predictable values.
    Guid::UseRepeatableSequence(0);
    EXPECT_NE(draw(), first);

    const std::set<Guid> distinct(first.begin(), first.end());
    EXPECT_EQ(distinct.size(), first.size());
    for (const Guid& guid : first) {
        EXPECT_EQ(guid.Bytes()[6] >> 4, 4);     // version 4
        EXPECT_EQ(guid.Bytes()[8] >> 6, 2);     // variant 1
    }
}

TEST(GuidTests, StreamAndHash)
{
    std::ostringstream stream;
    stream << Guid(kCanonical);
    EXPECT_EQ(stream.str(), kCanonical);

    std::unordered_set<Guid> set{Guid(kCanonical), Guid(), Guid("----"), Guid::NewGuid()};
    EXPECT_EQ(set.size(), 3u);   // the malformed text is the null Guid
    // Found although the text differs in case and hyphens, so hash and equality must both work on
    // the parsed bytes.
    EXPECT_TRUE(set.count(Guid("0123abcd456789ef00112233445566ff")));
}
