#include "Model/Calendar/ZLCalendarNames.h"

#include "Library/FMStringUtilities.h"

namespace ZLCalendarNames {

std::string Clean(const std::string& name)
{
    return FMLibrary::TrimString(FMLibrary::StripRegexSpecialCharacters(name), " ");
}

std::string FirstCharacters(const std::string& text, std::size_t count)
{
    std::size_t characters = 0;
    for (std::size_t index = 0; index < text.size(); ++index) {
        const bool continuation = (static_cast<unsigned char>(text[index]) & 0xC0) == 0x80;
        if (continuation)
            continue;
        if (characters == count)
            return text.substr(0, index);
        ++characters;
    }
    return text;
}

}
