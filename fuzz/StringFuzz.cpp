// Outside text into the string functions that take it: Base64 decoding, UTF-8 validation
// and repair, Guid text reading and the text diff. Each must hold its promise for any
// bytes, not only avoid crashing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "Library/FMStringUtilities.h"
#include "Library/FMTextDiff.h"
#include "Library/Guid.h"

using namespace FMLibrary;

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void FuzzBase64(const std::string& text)
{
    // Decoding never yields more than three bytes per four characters, and whatever it
    // yields encodes and decodes back to itself.
    if (text.size() >= 2) {
        std::string decoded = Base64Decode(text);
        Check(decoded.size() <= text.size() / 4 * 3 + 2);
        Check(decoded.empty() || Base64Decode(Base64Encode(decoded)) == decoded);
        uint32_t length = 0;
        auto buffer = Base64DecodeBuffer(reinterpret_cast<const uint8_t*>(text.data()),
                                         static_cast<uint32_t>(text.size()), length);
        Check(buffer && length == decoded.size() && std::memcmp(buffer.get(), decoded.data(), length) == 0);
    }
    std::string encoded = Base64Encode(text);
    Check(encoded.size() % 4 == 0);
    if (!text.empty())
        Check(Base64Decode(encoded) == text);
}

void FuzzUtf8(const std::string& text)
{
    bool valid = IsValidUtf8(text);
    std::string repaired = SanitizeUtf8(text);
    Check(IsValidUtf8(repaired));
    Check(repaired.find('\0') == std::string::npos);
    // Valid text without control bytes other than tab, LF and CR is left as it is.
    std::string_view beforeZero(text.data(), std::min(text.size(), text.find('\0')));
    bool plain = true;
    for (char c : beforeZero) {
        auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7F)
            plain = false;
    }
    if (valid && plain)
        Check(repaired == beforeZero);
    if (IsValidUtf8(std::string(beforeZero)) && beforeZero.size() == text.size())
        Check(WideToUtf8(Utf8ToWide(text)) == text);
}

void FuzzGuid(const std::string& text)
{
    Guid guid(text);
    std::string written = guid.ToString();
    Check(written.size() == 36);
    Guid reread(written);
    Check(reread.Size() == Guid::kSize);
    if (guid.Size() == Guid::kSize)
        Check(reread == guid);
    // A Guid of up to 16 bytes writes zero padding, so its text shows whether it is null.
    if (guid.Size() <= Guid::kSize)
        Check(guid.IsNull() == (written == Guid().ToString()));
}

// The first text runs up to the first zero byte, the second is the rest.
void FuzzDiff(const std::string& text)
{
    size_t split = text.find('\0');
    std::string_view first(text.data(), split == std::string::npos ? text.size() : split);
    std::string_view second = split == std::string::npos ? std::string_view() : std::string_view(text).substr(split + 1);

    DiffEditList edits = DiffEngine::Diff(first, second, true);
    auto rebuild = [&](DiffOperation skipped) {
        std::string result;
        for (const DiffEdit& edit : edits)
            if (edit.operation != skipped)
                result += edit.text;
        return result;
    };
    Check(rebuild(DiffOperation::Insert) == first && rebuild(DiffOperation::Delete) == second);
    DiffEngine::CleanupSemantic(edits);
    Check(rebuild(DiffOperation::Insert) == first && rebuild(DiffOperation::Delete) == second);

    std::string markup = DiffToMarkup(first, second);
    if (first == second)
        Check(markup == first);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    FuzzBase64(text);
    FuzzUtf8(text);
    FuzzGuid(text);
    FuzzDiff(text);
    return 0;
}
