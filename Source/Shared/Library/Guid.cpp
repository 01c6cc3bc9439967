/*
 * Creates, parses, copies, compares and prints identifiers whose bytes sit inside the object up to
 * 16 and in an owned heap block beyond that. The size alone decides which union member is live, so
 * every change of storage must keep the size and the union in step. Copies of long values go
 * through CopyHeapFrom and Allocate, while moves hand the block over and leave the source a null
 * Guid. NewGuid draws from libuuid, or from a shared atomic counter once UseRepeatableSequence has
 * set a seed other than 0.
 */
#include "Library/Guid.h"

#include <array>
#include <atomic>
#include <cstring>
#include <ostream>

#include <uuid/uuid.h>

#include "Library/FMStringUtilities.h"

namespace FMLibrary {

namespace {

// HexDigitValue of every byte, looked up: Guid texts are read by the ten thousand.
constexpr auto kHexValues = [] {
    // Signed entries leave room for the negative mark that the text constructor takes as "no
    // digit".
    std::array<std::int8_t, 256> values{};
    for (int c = 0; c < 256; ++c)
        values[c] = static_cast<std::int8_t>(HexDigitValue(static_cast<char>(c)));
    return values;
}();

}

Guid::Guid() noexcept : m_size(kSize)
{
    std::memset(m_inline, 0, kSize);
}

Guid::Guid(std::string_view text) : m_size(kSize)
{
    // Exactly 32 hexadecimal digits, dashes anywhere; anything else is the null Guid, so
    // two different malformed ids never read as one record.
    std::memset(m_inline, 0, kSize);
    // Digits gather in this scratch buffer, so a text that fails halfway leaves the zeroed
    // m_inline untouched.
    uint8_t bytes[kSize];
    size_t digits = 0;
    for (char c : text) {
        if (c == '-')
            continue;
        const int value = kHexValues[static_cast<unsigned char>(c)];
        // A 33rd digit returns here, before it could be written to bytes[16].
        if (value < 0 || digits == 2 * kSize)
            return;
        // The first digit of a pair overwrites the whole byte, which is why the buffer needs no
        // initialising: "A7" stores 0xA0, then ORs in 7 for 0xA7.
        bytes[digits / 2] = digits % 2 == 0 ? uint8_t(value << 4) : uint8_t(bytes[digits / 2] | value);
        ++digits;
    }
    if (digits == 2 * kSize)
        std::memcpy(m_inline, bytes, kSize);
}

Guid::Guid(const uint8_t* bytes) noexcept : m_size(kSize)
{
    std::memcpy(m_inline, bytes, kSize);
}

void Guid::CopyHeapFrom(const Guid& other)
{
    // Size 0 counts as inline, so the unset pointer is not taken for a block; Allocate sets the
    // size once the block exists.
    m_size = 0;
    std::memcpy(Allocate(other.m_size), other.m_heap, other.m_size);
}

Guid& Guid::operator=(const Guid& other)
{
    // Without this test Release would wipe the very bytes about to be copied.
    if (this == &other)
        return *this;
    if (other.IsInline()) {
        Release();
        std::memcpy(m_inline, other.m_inline, kSize);
        m_size = other.m_size;
        return *this;
    }
    // The copy allocates before the old value is released, so a failed allocation leaves this Guid
    // unchanged.
    Guid copy(other);
    *this = std::move(copy);
    return *this;
}

Guid::Guid(Guid&& other) noexcept : m_size(other.m_size)
{
    std::memcpy(m_inline, other.m_inline, kSize); // also carries the heap pointer
    if (!other.IsInline()) {
        // The block now has a new owner; the inline size keeps the source's destructor from
        // deleting it too.
        other.m_size = kSize;
        std::memset(other.m_inline, 0, kSize);
    }
}

Guid& Guid::operator=(Guid&& other) noexcept
{
    if (this == &other)
        return *this;
    Release();
    m_size = other.m_size;
    std::memcpy(m_inline, other.m_inline, kSize);
    if (!other.IsInline()) {
        other.m_size = kSize;
        std::memset(other.m_inline, 0, kSize);
    }
    return *this;
}

uint8_t* Guid::Allocate(size_t size)
{
    // Only called on an empty or released Guid.
    if (size <= kSize) {
        std::memset(m_inline, 0, kSize);
        m_size = uint32_t(size);
        return m_inline;
    }
    m_heap = new uint8_t[size];
    // Set after new, so a throwing allocation does not leave a size without a block.
    m_size = uint32_t(size);
    return m_heap;
}

void Guid::Release() noexcept
{
    if (!IsInline())
        delete[] m_heap;
    // Leaves an empty Guid, which is not equal to the 16-byte null Guid; the assignments set the
    // size again afterwards.
    m_size = 0;
    std::memset(m_inline, 0, kSize);
}

namespace {

// The repeatable sequence's next state; 0 while Guids are random.
std::atomic<uint64_t> gSequence{0};

// SplitMix64: a full-period step with well-mixed output, enough for ids that must only differ.
uint64_t Mix(uint64_t value)
{
    // Each shift-and-multiply step can be undone, so different inputs always give different
    // outputs.
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

}

void Guid::UseRepeatableSequence(uint64_t seed)
{
    gSequence.store(seed);
}

Guid Guid::NewGuid()
{
    uuid_t bytes;
    if (gSequence.load(std::memory_order_relaxed) == 0) {
        uuid_generate_random(bytes);
        return Guid(static_cast<const uint8_t*>(bytes));
    }
    // fetch_add returns the state before the addition, so the seed itself is the first step and
    // concurrent callers draw from separate ones.
    const uint64_t step = gSequence.fetch_add(0x9E3779B97F4A7C15ull);
    const uint64_t halves[2] = {Mix(step), Mix(step ^ 0xD6E8FEB86659FD93ull)};
    std::memcpy(bytes, halves, sizeof bytes);
    // Version 4, variant 1, as a random UUID has.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
    // Only the top two bits are forced to 10: 0xFF becomes 0xBF, and the printed digit is 8, 9, A
    // or B.
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    return Guid(static_cast<const uint8_t*>(bytes));
}

std::string Guid::NewGuidString()
{
    return NewGuid().ToString();
}

std::string Guid::ToString() const
{
    std::string text;
    text.reserve(36);
    AppendTo(text);
    return text;
}

void Guid::AppendTo(std::string& text) const
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const uint8_t* bytes = Bytes();
    for (size_t i = 0; i < kSize; ++i) {
        // Dashes before these bytes split the 32 digits into 8-4-4-4-12.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.push_back('-');
        uint8_t byte = i < m_size ? bytes[i] : 0;
        text.push_back(kHex[byte >> 4]);
        text.push_back(kHex[byte & 0x0F]);
    }
}

bool Guid::IsNull() const noexcept
{
    const uint8_t* bytes = Bytes();
    for (size_t i = 0; i < m_size; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

std::strong_ordering Guid::CompareAnyLength(const Guid& a, const Guid& b) noexcept
{
    size_t common = a.m_size < b.m_size ? a.m_size : b.m_size;
    // Compares only the bytes both hold: 01 02 against 01 02 00 ties over two bytes, and the sizes
    // below then put the shorter first.
    int order = common ? std::memcmp(a.Bytes(), b.Bytes(), common) : 0;
    if (order != 0)
        return order <=> 0;
    return a.m_size <=> b.m_size;
}

std::ostream& operator<<(std::ostream& stream, const Guid& guid)
{
    return stream << guid.ToString();
}

}

size_t std::hash<FMLibrary::Guid>::operator()(const FMLibrary::Guid& guid) const noexcept
{
    // Hashes exactly the bytes that equality compares, so equal Guids always hash alike.
    return std::hash<std::string_view>()(
        std::string_view(reinterpret_cast<const char*>(guid.Bytes()), guid.Size()));
}
