#include "Library/FMXmlNode.h"

#include "Document/FMColor.h"
#include "Library/FMData.h"
#include "Library/FMDataNumberText.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMXmlEscape.h"
#include "Library/Guid.h"

namespace FMLibrary {

void AppendXmlEscaped(std::string& buffer, std::string_view text)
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
        default: continue;
        }
        buffer.append(text.data() + start, i - start);
        buffer.append(entity);
        start = i + 1;
    }
    buffer.append(text.data() + start, text.size() - start);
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

constexpr size_t kGrain = 16;
constexpr size_t kClasses = 16;   // node sizes up to 256 bytes are pooled
constexpr size_t kChunkBytes = 64 * 1024;

struct FreeNode {
    FreeNode* next;
};

// Freed nodes of one size class, reused before new chunks are carved. Chunks are kept
// for the life of the thread; their nodes circulate.
struct NodePool {
    FreeNode* free[kClasses] = {};

    void* Allocate(size_t sizeClass)
    {
        FreeNode*& head = free[sizeClass];
        if (!head) {
            Refill(sizeClass);
        }
        FreeNode* node = head;
        head = node->next;
        return node;
    }
    void Release(void* pointer, size_t sizeClass)
    {
        auto* node = static_cast<FreeNode*>(pointer);
        node->next = free[sizeClass];
        free[sizeClass] = node;
    }
    void Refill(size_t sizeClass)
    {
        const size_t nodeBytes = (sizeClass + 1) * kGrain;
        char* chunk = static_cast<char*>(::operator new(kChunkBytes));
        for (size_t offset = 0; offset + nodeBytes <= kChunkBytes; offset += nodeBytes) {
            Release(chunk + offset, sizeClass);
        }
    }
};

thread_local NodePool t_pool;

size_t SizeClass(size_t size)
{
    return (size + kGrain - 1) / kGrain - 1;
}

}

void* FMXmlNode::operator new(size_t size)
{
    if (!kPooled || size == 0 || SizeClass(size) >= kClasses) {
        return ::operator new(size);
    }
    return t_pool.Allocate(SizeClass(size));
}

void FMXmlNode::operator delete(void* node, size_t size) noexcept
{
    if (!node) {
        return;
    }
    if (!kPooled || size == 0 || SizeClass(size) >= kClasses) {
        ::operator delete(node);
        return;
    }
    t_pool.Release(node, SizeClass(size));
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
    m_value = NumberText::FromDouble(value.red) + " " + NumberText::FromDouble(value.green) + " " +
              NumberText::FromDouble(value.blue) + " " + NumberText::FromDouble(value.alpha);
}

void FMXmlNode::SetValue(const FMData& value) { m_value = value.GetString(); }
void FMXmlNode::SetValue(const Guid& value) { m_value = value.ToString(); }

int FMXmlNode::GetInt() const { return NumberText::IntOr0(m_value); }
unsigned int FMXmlNode::GetUInt() const { return NumberText::UInt32Or0(m_value); }
long long FMXmlNode::GetInt64() const { return NumberText::Int64Or0(m_value); }
unsigned long long FMXmlNode::GetUInt64() const { return NumberText::UInt64Or0(m_value); }
float FMXmlNode::GetFloat() const { return NumberText::FloatOr0(m_value); }
double FMXmlNode::GetDouble() const { return NumberText::FloatOr0(m_value); }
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
    AppendXmlEscaped(buffer, m_value);
}

}
