#include "Library/FMXmlNode.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Library/FMColor.h"
#include "Library/FMData.h"
#include "Library/FMDataNumberText.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMXmlEscape.h"
#include "Library/Guid.h"

namespace FMLibrary {

namespace {

// What a writer turns into character references beside the markup characters: nothing, the
// carriage return (which the reader would turn into a line feed), or every character that an
// attribute value cannot hold as it is.
enum class Breaks { Plain, CarriageReturn, AllAsReferences };

template <Breaks Mode>
void AppendEscaped(std::string& buffer, std::string_view text)
{
    // Runs without special characters, the usual case, go in with one append each.
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char* entity = nullptr;
        switch (text[i]) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = "&quot;"; break;
        case '\r':
            if (Mode == Breaks::Plain) {
                continue;
            }
            entity = "&#13;";
            break;
        case '\n':
            if (Mode != Breaks::AllAsReferences) {
                continue;
            }
            entity = "&#10;";
            break;
        case '\t':
            if (Mode != Breaks::AllAsReferences) {
                continue;
            }
            entity = "&#9;";
            break;
        default: continue;
        }
        buffer.append(text.data() + start, i - start);
        buffer.append(entity);
        start = i + 1;
    }
    buffer.append(text.data() + start, text.size() - start);
}

bool IsBlanksOnly(std::string_view text)
{
    return !text.empty() && text.find_first_not_of(" \t\n\r") == std::string_view::npos;
}

}

void AppendXmlEscaped(std::string& buffer, std::string_view text)
{
    AppendEscaped<Breaks::Plain>(buffer, text);
}

void AppendXmlTextEscaped(std::string& buffer, std::string_view text)
{
    // The reader drops a text of blanks alone beside other markup; with its first blank as a
    // character reference the text is no longer blank where the reader looks, and comes back whole.
    if (IsBlanksOnly(text) && text[0] != '\r') {
        buffer += text[0] == ' ' ? "&#32;" : text[0] == '\t' ? "&#9;" : "&#10;";
        text.remove_prefix(1);
    }
    AppendEscaped<Breaks::CarriageReturn>(buffer, text);
}

void AppendXmlContentEscaped(std::string& buffer, std::string_view text)
{
    AppendEscaped<Breaks::CarriageReturn>(buffer, text);
}

void AppendXmlAttributeEscaped(std::string& buffer, std::string_view text)
{
    AppendEscaped<Breaks::AllAsReferences>(buffer, text);
}

bool XmlTextNeedsRepair(std::string_view text)
{
    // One pass finds control characters and whether any byte needs the UTF-8 check at all
    // (from 0x7F up: plain ASCII below it is always valid), sixteen bytes at a step where the
    // processor allows: a whole document passes here on every read.
    const char* at = text.data();
    const char* const end = at + text.size();
    bool control = false;
    bool beyondAscii = false;
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i deleteCharacter = _mm_set1_epi8(0x7F);
    __m128i controls = _mm_setzero_si128();
    __m128i beyond = _mm_setzero_si128();
    for (; end - at >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        // Compared as signed: bytes from 0x80 up fall below the space too, and are told apart
        // by their sign bit, the only bit the masks are read by.
        const __m128i below = _mm_cmplt_epi8(bytes, space);
        const __m128i allowed = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, tab), _mm_cmpeq_epi8(bytes, lineFeed)),
                                             _mm_cmpeq_epi8(bytes, carriageReturn));
        controls = _mm_or_si128(controls, _mm_andnot_si128(_mm_or_si128(allowed, bytes), below));
        beyond = _mm_or_si128(beyond, _mm_or_si128(bytes, _mm_cmpeq_epi8(bytes, deleteCharacter)));
    }
    control = _mm_movemask_epi8(controls) != 0;
    beyondAscii = _mm_movemask_epi8(beyond) != 0;
#endif
    for (; at != end; ++at) {
        const auto byte = static_cast<unsigned char>(*at);
        control |= byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
        beyondAscii |= byte >= 0x7F;
    }
    return control || (beyondAscii && !IsValidUtf8(text));
}

namespace {

constexpr uint32_t kBeyondUnicode = 0x110000;

// The character reference at the start of the text ("#65;", "#x41;"): its code point, capped
// at kBeyondUnicode, and its length up to the semicolon; a length of 0 when it is none.
size_t CharacterReference(std::string_view text, uint32_t& code)
{
    size_t at = 1;
    const bool hex = text.size() > at && text[at] == 'x';
    at += hex ? 1 : 0;
    const size_t digits = at;
    code = 0;
    for (; at < text.size(); ++at) {
        const int digit = hex ? HexDigitValue(text[at]) : (text[at] >= '0' && text[at] <= '9' ? text[at] - '0' : -1);
        if (digit < 0) {
            break;
        }
        code = std::min<uint32_t>(code * (hex ? 16 : 10) + static_cast<uint32_t>(digit), kBeyondUnicode);
    }
    return at > digits && at < text.size() && text[at] == ';' ? at + 1 : 0;
}

// The length of the entity reference at the start of the text after its "&" ("co;" of "&co;"):
// a name and a semicolon; 0 when it is none. Bytes from 0x80 up count as name characters.
size_t EntityReference(std::string_view text)
{
    const auto nameCharacter = [](unsigned char c, bool first) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        return letter || c == '_' || c == ':' || c >= 0x80 || (!first && ((c >= '0' && c <= '9') || c == '-' || c == '.'));
    };
    size_t at = 0;
    while (at < text.size() && nameCharacter(static_cast<unsigned char>(text[at]), at == 0)) {
        ++at;
    }
    return at > 0 && at < text.size() && text[at] == ';' ? at + 1 : 0;
}

}

std::string ResolveXmlReferences(std::string_view text, bool& repaired, std::string& unknownEntity)
{
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"quot;", '"'}, {"apos;", '\''}};
    std::string resolved;
    resolved.reserve(text.size());
    size_t start = 0;
    for (size_t ampersand = text.find('&'); ampersand != std::string_view::npos;
         ampersand = text.find('&', start)) {
        resolved.append(text.substr(start, ampersand - start));
        const std::string_view rest = text.substr(ampersand + 1);
        start = ampersand + 1;
        uint32_t code = 0;
        if (const size_t length = rest.empty() || rest[0] != '#' ? 0 : CharacterReference(rest, code)) {
            std::string character;
            if (code != 0 && code < kBeyondUnicode && (code < 0xD800 || code > 0xDFFF)) {
                AppendUtf8(character, code);
            }
            if (character.empty() || XmlTextNeedsRepair(character)) {
                character = "\xEF\xBF\xBD";
                repaired = true;
            }
            resolved += character;
            start += length;
            continue;
        }
        bool named = false;
        for (const auto& [name, character] : kEntities) {
            if (rest.substr(0, name.size()) == name) {
                resolved += character;
                start += name.size();
                named = true;
                break;
            }
        }
        if (!named) {
            resolved += '&';
            if (unknownEntity.empty()) {
                if (const size_t length = EntityReference(rest)) {
                    unknownEntity = "&" + std::string(rest.substr(0, length));
                }
            }
        }
    }
    resolved.append(text.substr(start));
    return resolved;
}

bool NeedsXmlBase64(std::string_view text)
{
    bool blanksOnly = !text.empty();
    for (unsigned char byte : text) {
        if (byte == 0x7F) {
            return true;
        }
        blanksOnly = blanksOnly && (byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r');
    }
    return blanksOnly || XmlTextNeedsRepair(text);
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;   // the sanitizer must see every freed node
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

constexpr size_t kChunkBytes = 64 * 1024;   // a power of two: a node finds its chunk by masking
constexpr size_t kGrain = 16;
constexpr size_t kLargestPooled = 256;

// Nodes are carved one after another from aligned chunks and never reused one by one. A
// chunk counts the nodes alive in it, plus, while it is its thread's current chunk, one
// and a reservation for every node it has room for still: carving then needs no atomic
// step, and retiring gives back what was not carved. It goes back to the allocator when
// the count reaches zero: a document's memory returns when the document goes, whichever
// thread frees it, and a thread that ends keeps nothing.
constexpr size_t kMostNodes = kChunkBytes / kGrain;

struct Chunk {
    std::atomic<size_t> holds{1 + kMostNodes};
};
constexpr size_t kHeaderBytes = (sizeof(Chunk) + kGrain - 1) / kGrain * kGrain;

void Drop(Chunk* chunk, size_t count = 1)
{
    if (chunk->holds.fetch_sub(count, std::memory_order_acq_rel) == count) {
        chunk->~Chunk();
        ::operator delete(chunk, std::align_val_t{kChunkBytes});
    }
}

Chunk* ChunkOf(void* node)
{
    return reinterpret_cast<Chunk*>(reinterpret_cast<uintptr_t>(node) & ~static_cast<uintptr_t>(kChunkBytes - 1));
}

struct Carver {
    Chunk* chunk = nullptr;
    size_t used = kChunkBytes;
    size_t reserved = 0;

    Carver() = default;
    Carver(const Carver&) = delete;
    Carver& operator=(const Carver&) = delete;
    ~Carver() { Retire(); }

    void Retire()
    {
        if (chunk) {
            Drop(chunk, 1 + reserved);
        }
        chunk = nullptr;
        used = kChunkBytes;
        reserved = 0;
    }

    void* Carve(size_t size)
    {
        size = (size + kGrain - 1) / kGrain * kGrain;
        if (kChunkBytes - used < size) {
            Retire();
            chunk = new (::operator new(kChunkBytes, std::align_val_t{kChunkBytes})) Chunk;
            used = kHeaderBytes;
            reserved = kMostNodes;
        }
        // The thread's own hold keeps the count above zero, so no other thread can
        // free the chunk meanwhile; the node takes one of the reservations.
        --reserved;
        void* node = reinterpret_cast<char*>(chunk) + used;
        used += size;
        return node;
    }
};

thread_local Carver t_carver;

bool IsPooled(size_t size)
{
    return kPooled && size != 0 && size <= kLargestPooled;
}

}

void* FMXmlNode::operator new(size_t size)
{
    if (!IsPooled(size)) {
        return ::operator new(size);
    }
    return t_carver.Carve(size);
}

void FMXmlNode::operator delete(void* node, size_t size) noexcept
{
    if (!node) {
        return;
    }
    if (!IsPooled(size)) {
        ::operator delete(node);
        return;
    }
    Drop(ChunkOf(node));
}

FMXmlNode::FMXmlNode(std::string name) : m_name(std::move(name)) {}

FMXmlNode::~FMXmlNode() = default;

void FMXmlNode::SetValue(const char* value) { m_value = value ? value : ""; }
void FMXmlNode::SetValue(int value) { m_value = NumberText::FromInt64(value); }
void FMXmlNode::SetValue(unsigned int value) { m_value = NumberText::FromUInt64(value); }
void FMXmlNode::SetValue(long value) { m_value = NumberText::FromInt64(value); }
void FMXmlNode::SetValue(unsigned long value) { m_value = NumberText::FromUInt64(value); }
void FMXmlNode::SetValue(long long value) { m_value = NumberText::FromInt64(value); }
void FMXmlNode::SetValue(unsigned long long value) { m_value = NumberText::FromUInt64(value); }
void FMXmlNode::SetValue(float value) { m_value = NumberText::FromDouble(value); }
void FMXmlNode::SetValue(double value) { m_value = NumberText::FromDouble(value); }
void FMXmlNode::SetValue(bool value) { m_value = value ? "1" : "0"; }

void FMXmlNode::SetValue(const FMColor& value)
{
    m_value = NumberText::FromDoubles({value.red, value.green, value.blue, value.alpha});
}

void FMXmlNode::SetValue(const FMData& value) { m_value = value.GetString(); }
void FMXmlNode::SetValue(const Guid& value) { m_value = value.ToString(); }

int FMXmlNode::GetInt() const { return NumberText::IntOr0(m_value); }
unsigned int FMXmlNode::GetUInt() const { return NumberText::UInt32Or0(m_value); }
long long FMXmlNode::GetInt64() const { return NumberText::Int64Or0(m_value); }
unsigned long long FMXmlNode::GetUInt64() const { return NumberText::UInt64Or0(m_value); }
float FMXmlNode::GetFloat() const { return NumberText::FloatOr0(m_value); }
double FMXmlNode::GetDouble() const { return NumberText::DoubleOr0(m_value); }
bool FMXmlNode::GetBool() const { return GetInt() != 0; }

FMColor FMXmlNode::GetColor() const
{
    // Exactly four numbers, or opaque black: a colour is never read half.
    const auto pieces = SplitString(m_value, " ");
    float components[4] = {0, 0, 0, 0};
    if (pieces.size() != 4) {
        return FMColor();
    }
    for (size_t i = 0; i < 4; ++i) {
        if (!NumberText::ToFloat(pieces[i], components[i])) {
            return FMColor();
        }
    }
    return FMColor{components[0], components[1], components[2], components[3]};
}

FMData FMXmlNode::GetData() const { return FMData(m_value); }

Guid FMXmlNode::GetGuid() const { return Guid(m_value); }

std::string FMXmlNode::GetEscapedValue() const
{
    std::string buffer;
    AppendEscapedValue(buffer);
    return buffer;
}

void FMXmlNode::AppendEscapedValue(std::string& buffer) const
{
    if (m_raw) {
        buffer += m_value;
        return;
    }
    AppendXmlTextEscaped(buffer, m_value);
}

}
