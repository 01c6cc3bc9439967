/*
 * Cleans and cuts calendar names and recognises Gregorian era words; the era lookup passes its
 * word through the same cleaning, so its tables need no dotted spellings.
 */
#include "Model/Calendar/ZLCalendarNames.h"

#include "Library/FMStringUtilities.h"

namespace ZLCalendarNames {

std::string Clean(const std::string& name)
{
    // Trimming comes last because stripping can expose blanks: "( AD )" first becomes " AD ", then
    // "AD".
    return FMLibrary::TrimString(FMLibrary::StripRegexSpecialCharacters(name), " ");
}

std::string FirstCharacters(const std::string& text, std::size_t count)
{
    std::size_t characters = 0;
    for (std::size_t index = 0; index < text.size(); ++index) {
        const bool continuation = (static_cast<unsigned char>(text[index]) & 0xC0) == 0x80;
        if (continuation)
            continue;
        // Tested at a character's first byte, before it is counted, so the cut never splits one:
        // two characters of "Май" end at byte 4.
        if (characters == count)
            return text.substr(0, index);
        ++characters;
    }
    return text;
}

int GregorianEra(const std::string& word)
{
    static const char* const kBefore[] = {"BC", "BCE", "Before Christ", "Before Common Era",
                                          "Before the Common Era"};
    static const char* const kAfter[] = {"AD", "CE", "Anno Domini", "Common Era"};
    // "b.c.e." is cleaned to "bce" and matches "BCE"; the whole word must match, so "BC 44" gives
    // -1.
    const std::string cleaned = Clean(word);
    for (const char* name : kBefore)
        if (FMLibrary::EqualsIgnoreCase(cleaned, name))
            return 0;
    for (const char* name : kAfter)
        if (FMLibrary::EqualsIgnoreCase(cleaned, name))
            return 1;
    return -1;
}

const std::vector<std::string>& GregorianEraSpellings()
{
    static const std::vector<std::string> spellings = {"B.C.E.", "B.C.E", "BCE", "B.C.", "B.C", "BC",
                                                       "A.D.",   "A.D",   "AD",  "C.E.", "C.E", "CE"};
    return spellings;
}

}
