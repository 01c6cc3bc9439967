#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace FMLibrary {

// The identifier of every record, document, request and generated file name.
// Always 16 bytes when made here (the storage could hold other lengths; equality and order
// compare whatever bytes are held). Up to 16 bytes live inline, so copying a Guid never
// allocates.
class Guid {
public:
    static constexpr size_t kSize = 16;

    // The null Guid: 16 zero bytes.
    Guid() noexcept;
    // Reads 32 hex digits; "-" anywhere is skipped. Any other text (another number of
    // digits, a character that is no digit, braces) gives the null Guid: readers that need
    // an id treat IsNull as missing.
    explicit Guid(std::string_view text);
    // Copies exactly 16 bytes.
    explicit Guid(const uint8_t* bytes) noexcept;

    // The 16-byte case is a plain copy, kept inline: Guids are copied everywhere.
    Guid(const Guid& other) : m_size(other.m_size)
    {
        if (other.IsInline())
            std::memcpy(m_inline, other.m_inline, kSize);
        else
            CopyHeapFrom(other);
    }
    Guid& operator=(const Guid& other);
    Guid(Guid&& other) noexcept;
    Guid& operator=(Guid&& other) noexcept;
    ~Guid()
    {
        if (!IsInline())
            Release();
    }

    // A new random (version 4) UUID, different on every call.
    static Guid NewGuid();
    // From now on NewGuid gives the same sequence of version-4 UUIDs on every run of the
    // process: for fuzzing, whose runs must repeat exactly. Seed 0 goes back to random ones.
    static void UseRepeatableSequence(uint64_t seed);
    static std::string NewGuidString();

    // Upper-case 8-4-4-4-12 form: always 36 characters. Only the first 16 bytes are
    // written; a shorter Guid is padded with zero bytes.
    std::string ToString() const;
    // Appends the ToString form, for writers that would otherwise make a text per Guid.
    void AppendTo(std::string& text) const;

    // True when every held byte is zero, and also when no byte is held.
    bool IsNull() const noexcept;

    size_t Size() const noexcept { return m_size; }
    const uint8_t* Bytes() const noexcept { return IsInline() ? m_inline : m_heap; }

    friend bool operator==(const Guid& a, const Guid& b) noexcept
    {
        if (a.m_size == kSize && b.m_size == kSize)
            return std::memcmp(a.m_inline, b.m_inline, kSize) == 0;
        return a.m_size == b.m_size && std::memcmp(a.Bytes(), b.Bytes(), a.m_size) == 0;
    }
    // Unsigned byte order; a prefix orders before the longer Guid. Every Guid-keyed map
    // iterates in this order. Inline for the usual 16 bytes: maps of events compare Guids
    // all the time.
    friend std::strong_ordering operator<=>(const Guid& a, const Guid& b) noexcept
    {
        if (a.m_size != kSize || b.m_size != kSize)
            return CompareAnyLength(a, b);
        const std::uint64_t aHigh = HighHalf(a);
        const std::uint64_t bHigh = HighHalf(b);
        if (aHigh != bHigh)
            return aHigh <=> bHigh;
        return LowHalf(a) <=> LowHalf(b);
    }

private:
    // The first and last eight bytes as numbers in the bytes' order.
    static std::uint64_t HighHalf(const Guid& guid) noexcept
    {
        std::uint64_t half;
        std::memcpy(&half, guid.m_inline, sizeof half);
        return __builtin_bswap64(half);
    }
    static std::uint64_t LowHalf(const Guid& guid) noexcept
    {
        std::uint64_t half;
        std::memcpy(&half, guid.m_inline + 8, sizeof half);
        return __builtin_bswap64(half);
    }
    static std::strong_ordering CompareAnyLength(const Guid& a, const Guid& b) noexcept;

    bool IsInline() const noexcept { return m_size <= kSize; }
    uint8_t* Allocate(size_t size);
    void CopyHeapFrom(const Guid& other);
    void Release() noexcept;

    union {
        uint8_t m_inline[kSize];
        uint8_t* m_heap;
    };
    uint32_t m_size;
};

std::ostream& operator<<(std::ostream& stream, const Guid& guid);

}

template <>
struct std::hash<FMLibrary::Guid> {
    size_t operator()(const FMLibrary::Guid& guid) const noexcept;
};
