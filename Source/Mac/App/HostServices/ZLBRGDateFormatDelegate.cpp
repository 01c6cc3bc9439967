/*
 * Turns the locale's date patterns into %-conversions by running an ordered table of regular
 * expressions over the text, each step working on the result of the one before. Both getters share
 * this conversion and keep what it gives them.
 */
#include "App/HostServices/ZLBRGDateFormatDelegate.h"

#include <exception>
#include <regex>
#include <vector>

#include "Platform/Locale.h"

namespace {

struct Replacement {
    const char* pattern;
    const char* replacement;
};

// In this order: the longer runs first, then a single letter not already behind a "%".
const Replacement kReplacements[] = {
    {"dddd", "%A"}, {"ddd", "%a"},      {"dd", "%d"},      {"([^%])d", "$1%d"}, {"^d", "%d"},
    {"MMMM", "%B"}, {"MMM", "%b"},      {"MM", "%m"},      {"M", "%m"},         {"yyyyy", "%Y"},
    {"yyyy", "%Y"}, {"yy", "%Y"},       {"([^%])y", "$1%Y"}, {"^y", "%Y"},
};

}

ZLBRGDateFormatDelegate::ZLBRGDateFormatDelegate(Locale& locale)
    : m_locale(locale)
{
}

std::string ZLBRGDateFormatDelegate::ConvertDatePattern(const std::string& pattern)
{
    // Compiled once, in the table's order, so an index means the same step in both lists.
    static const std::vector<std::regex> expressions = [] {
        std::vector<std::regex> made;
        for (const Replacement& step : kReplacements)
            made.emplace_back(step.pattern, std::regex::ECMAScript);
        return made;
    }();
    std::string converted = pattern;
    try {
        // "d/M/yy" goes to "%d/M/yy", "%d/%m/yy" and then "%d/%m/%Y". With "dd" the result "%d"
        // holds a "d" again, which the later single-letter steps pass over because of the "%".
        for (std::size_t i = 0; i < expressions.size(); ++i)
            converted = std::regex_replace(converted, expressions[i], kReplacements[i].replacement);
    } catch (const std::exception&) {
        return {};
    }
    return converted;
}

std::string ZLBRGDateFormatDelegate::GetShortDateFormat()
{
    if (m_shortFormat.empty())
        m_shortFormat = ConvertDatePattern(m_locale.shortDatePattern());
    return m_shortFormat;
}

std::string ZLBRGDateFormatDelegate::GetLongDateFormat()
{
    if (m_longFormat.empty())
        m_longFormat = ConvertDatePattern(m_locale.longDatePattern());
    return m_longFormat;
}
