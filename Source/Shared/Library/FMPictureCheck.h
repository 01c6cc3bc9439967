#pragma once

#include <cstddef>
#include <iosfwd>
#include <string_view>

#include "Library/FMFileLimits.h"

namespace FMLibrary {

// What a file offered as an event's picture turned out to be. Pictures are shown by the page
// and copied into web exports, where an SVG is a document that can run script in the site's
// own origin; so an SVG is a picture only when it can do nothing but draw. A gzip-compressed
// file (an ".svgz") is served and read by browsers as the text it holds, so it is judged on
// that text, decompressed within the bound every text a timeline reads keeps
// (FMTextLimits::maxFileBytes).
enum class FMPictureVerdict {
    Picture,
    NoPicture,
    // An SVG with a script element, an event attribute ("on..."), a "javascript:" address, an
    // element that holds a document of its own ("foreignObject", "iframe", "frame", "object",
    // "embed") or a style sheet instruction.
    RunsScript,
    // An SVG whose DOCTYPE has an internal subset: entities or markup declared by the file.
    DeclaresOwnMarkup,
    // A gzip-compressed file that does not decompress whole within the bound: damaged, or
    // holding more than any text a timeline reads. What it holds cannot be judged.
    UnreadableCompressed,
    // Only from JudgePictureStart: the start looks like an SVG or is compressed; the whole
    // decides.
    Undecided,
};

// How much of a file JudgePictureStart wants: enough for any picture's signature and for the
// prolog of the SVG files people write.
constexpr std::size_t kPictureStartBytes = 64 * 1024;

// A file's first bytes: Picture for PNG, JPEG, GIF, BMP and TIFF by their signatures; a verdict
// when the text cannot open an SVG; Undecided otherwise (a compressed file among them).
FMPictureVerdict JudgePictureStart(std::string_view start);

// A file's whole contents. Text is an SVG picture when, after an optional byte-order mark,
// XML declaration, comments, processing instructions and a DOCTYPE without an internal
// subset, its one root element is "svg" (with any namespace prefix), and the whole is
// well-formed XML that holds no script. It is read as a browser reads it only when it is
// UTF-8 throughout: a declaration naming another encoding, bytes that are no UTF-8 and
// characters XML forbids make it no picture. A gzip-compressed file is judged as the text it
// holds (one layer, as a browser decodes it), decompressed to at most limits.maxFileBytes.
FMPictureVerdict JudgePicture(std::string_view contents, const FMTextLimits& limits = {});

// A file read from the stream: its first bytes decide a signature or rule out an SVG, so
// only a text that may be an SVG, or a compressed one, is read whole. Every way a picture
// enters a timeline or a web export judges it here.
FMPictureVerdict JudgePictureStream(std::istream& stream, const FMTextLimits& limits = {});

// What in a file could run script where a browser reads it as a document, by its content
// whatever its name says, a compressed file by the text it holds. Only markup can: an event's
// picture may be any other file.
enum class FMScriptRisk {
    // A picture as JudgePicture takes it, or a file that opens with no markup: any other
    // picture (WebP, AVIF, ICO), text, data.
    None,
    // An SVG that JudgePicture finds running script (RunsScript).
    Script,
    // An SVG whose DOCTYPE declares its own markup (DeclaresOwnMarkup): its entities may
    // expand to script.
    OwnMarkup,
    // Any other text that opens, after a byte-order mark and blanks, with "<" in UTF-8 or
    // UTF-16: markup this check does not read as a browser does, so it cannot clear it.
    OtherMarkup,
    // A gzip-compressed file that JudgePicture cannot decompress (UnreadableCompressed): it
    // may hold anything.
    UnreadableCompressed,
};

// A file read from the stream as JudgePictureStream reads it; a text longer than
// kPictureStartBytes whose start holds blanks alone counts as markup.
FMScriptRisk JudgeScriptRiskStream(std::istream& stream, const FMTextLimits& limits = {});

}
