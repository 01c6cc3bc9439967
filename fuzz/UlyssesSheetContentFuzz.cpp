// A sheet's notes and keywords as Ulysses might send them: the input's lines, split at a
// zero byte into notes and keywords. Every key found is the trimmed start of a note's first
// line before a colon, its value is the trimmed rest of that note, reading the same content
// twice changes nothing, and without taking values the properties stay as they were.
#include "FuzzInput.h"

#include "Library/FMStringUtilities.h"
#include "Sync/Ulysses/ZLUlyssesDocument.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

std::vector<std::string> Pieces(const std::string& text)
{
    // "\x1e" separates notes, so a note may hold line breaks.
    return FMLibrary::SplitString(text, "\x1e", false);
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::vector<std::string> notes = Pieces(input.substr(0, split));
    const std::vector<std::string> keywords = split == std::string::npos ? std::vector<std::string>()
                                                                          : Pieces(input.substr(split + 1));

    const auto sheet = ZLUlyssesDocument::Create("S", "document", {{"Title", "T"}}, false, false);
    sheet->SetSheetContent(notes, keywords, true);
    const auto properties = sheet->GetProperties();
    for (const auto& [key, value] : properties) {
        if (key == "Title" || key == "Keywords")
            continue;
        const int index = sheet->GetNoteIndex(key);
        Check(index >= 0 && static_cast<std::size_t>(index) < notes.size());
        const std::string& note = notes[index];
        const std::size_t colon = note.find(':', 1);
        Check(colon != std::string::npos && note.find_first_of("\r\n") >= colon);
        Check(FMLibrary::TrimString(note.substr(0, colon), " \t\r\n") == key);
        Check(FMLibrary::TrimString(note.substr(colon + 1), " \t\r\n") == value);
    }
    Check(sheet->GetKeywords() == keywords);

    sheet->SetSheetContent(notes, keywords, true);
    Check(sheet->GetProperties() == properties);
    sheet->SetSheetContent({"Other: x"}, {}, false);
    Check(sheet->GetProperties() == properties);
    return 0;
}
