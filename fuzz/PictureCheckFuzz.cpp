// Arbitrary bytes judged as a file offered for an event's picture. The first bytes of a file
// never decide otherwise than the whole (the document reads a long text whole only when they
// leave it open), the whole is always decided, and the script risk agrees with it. The bytes
// gzip-compressed are judged as the bytes themselves, and compressed but cut short are refused
// as unreadable. A text taken as a picture stays one when a comment is put before it (after its
// XML declaration, which comes first), is refused when its root element gains an event
// attribute, and is refused when a byte XML forbids or one that is no UTF-8 is put into that
// comment.
#include "Library/FMPictureCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include <zlib.h>

namespace {

using FMLibrary::FMPictureVerdict;
using namespace std::string_view_literals;

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Where the root element's name ends in a text taken as an SVG: after the last "<" of the
// prolog that opens an element, found by the same reading a person would do. npos when the
// text is no such simple case (a bare root "<svg" followed by a blank, "/" or ">").
std::size_t SimpleRootNameEnd(std::string_view text)
{
    const std::size_t at = text.find("<svg");
    if (at == std::string_view::npos || at + 4 >= text.size())
        return std::string_view::npos;
    const char next = text[at + 4];
    if (next != ' ' && next != '/' && next != '>')
        return std::string_view::npos;
    // Only when nothing before it could hold a "<svg" of its own (no comment, no doctype).
    if (text.substr(0, at).find('<') != std::string_view::npos)
        return std::string_view::npos;
    return at + 4;
}

std::string Gzip(std::string_view bytes)
{
    z_stream stream {};
    Check(deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK);
    std::string out(deflateBound(&stream, bytes.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    Check(deflate(&stream, Z_FINISH) == Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

FMLibrary::FMScriptRisk ScriptRisk(std::string_view bytes)
{
    std::istringstream stream{std::string(bytes)};
    return FMLibrary::JudgeScriptRiskStream(stream);
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const FMPictureVerdict whole = FMLibrary::JudgePicture(bytes);
    Check(whole != FMPictureVerdict::Undecided);

    // Every cut at a markup character, and a few more.
    std::size_t cuts = 0;
    for (std::size_t length = 0; length <= size && cuts < 64; ++length) {
        if (length != 0 && length != size && length != size / 2 && bytes[length - 1] != '<' &&
            bytes[length - 1] != '>' && bytes[length - 1] != '-' && bytes[length - 1] != '[')
            continue;
        ++cuts;
        const FMPictureVerdict start = FMLibrary::JudgePictureStart(bytes.substr(0, length));
        Check(start == FMPictureVerdict::Undecided || start == whole);
    }
    Check(FMLibrary::JudgePictureStart(bytes.substr(0, std::min(size, FMLibrary::kPictureStartBytes))) ==
              FMPictureVerdict::Undecided ||
          FMLibrary::JudgePictureStart(bytes.substr(0, std::min(size, FMLibrary::kPictureStartBytes))) == whole);

    // The script risk agrees with the picture check on every SVG it judges.
    const FMLibrary::FMScriptRisk risk = ScriptRisk(bytes);
    Check(whole != FMPictureVerdict::Picture || risk == FMLibrary::FMScriptRisk::None);
    Check(whole != FMPictureVerdict::RunsScript || risk == FMLibrary::FMScriptRisk::Script);
    Check(whole != FMPictureVerdict::DeclaresOwnMarkup || risk == FMLibrary::FMScriptRisk::OwnMarkup);
    Check(whole != FMPictureVerdict::NoPicture || risk == FMLibrary::FMScriptRisk::None ||
          risk == FMLibrary::FMScriptRisk::OtherMarkup);
    Check((whole == FMPictureVerdict::UnreadableCompressed) == (risk == FMLibrary::FMScriptRisk::UnreadableCompressed));

    // Compressed, the bytes are what is judged (one layer, as a browser decompresses them).
    const bool compressed = bytes.substr(0, 2) == "\x1F\x8B"sv;
    if (!compressed) {
        const std::string gzipped = Gzip(bytes);
        Check(FMLibrary::JudgePicture(gzipped) == whole);
        Check(ScriptRisk(gzipped) == risk);
        Check(FMLibrary::JudgePicture(std::string_view(gzipped).substr(0, gzipped.size() - 1)) ==
              FMPictureVerdict::UnreadableCompressed);
    }

    const bool signature = FMLibrary::JudgePictureStart(bytes.substr(0, std::min<std::size_t>(size, 16))) ==
                           FMPictureVerdict::Picture;
    // The edits below are made to a text, not to its compressed form.
    if (whole != FMPictureVerdict::Picture || signature || compressed)
        return 0;
    std::size_t prolog = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    if (bytes.substr(prolog, 5) == "<?xml" && bytes.size() > prolog + 5 &&
        std::string_view(" \t\r\n?").find(bytes[prolog + 5]) != std::string_view::npos) {
        const std::size_t end = bytes.find("?>", prolog);
        Check(end != std::string_view::npos);
        prolog = end + 2;
    }
    const auto commentedWith = [&](std::string_view comment) {
        std::string commented(bytes.substr(0, prolog));
        commented += "<!-- ";
        commented += comment;
        commented += " -->";
        commented += bytes.substr(prolog);
        return FMLibrary::JudgePicture(commented);
    };
    Check(commentedWith("c") == FMPictureVerdict::Picture);
    for (std::string_view unreadable : {"\x1B(B"sv, "\x01"sv, "\xE9"sv, "\xC0\xBC"sv, "\xEF\xBF\xBF"sv})
        Check(commentedWith(unreadable) == FMPictureVerdict::NoPicture);

    const std::size_t nameEnd = SimpleRootNameEnd(bytes);
    if (nameEnd != std::string_view::npos) {
        std::string scripted(bytes);
        scripted.insert(nameEnd, " onload=\"x()\"");
        // An attribute of that name already there makes the text no well-formed XML instead.
        const FMPictureVerdict verdict = FMLibrary::JudgePicture(scripted);
        Check(verdict == FMPictureVerdict::RunsScript || verdict == FMPictureVerdict::NoPicture);
    }
    return 0;
}
