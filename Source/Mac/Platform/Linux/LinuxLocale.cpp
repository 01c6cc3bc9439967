/*
 * Turns the locale's strftime-style date format into a pattern of letters such as dd, MM and y.
 * The constructor does all the work: the short format goes through PatternFromConversions, and
 * FieldOrder then reads the finished short pattern to pick one of three fixed long patterns. Both
 * results are stored as strings, so the locale handle is not needed afterwards.
 */
#include "Platform/Linux/LinuxLocale.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>

namespace {

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// One conversion's pattern letters; empty for those a date pattern has no use for.
std::string LettersFor(char conversion, bool unpadded)
{
    switch (conversion) {
    case 'd':
        return unpadded ? "d" : "dd";
    case 'e':
        return "d";
    case 'm':
        return unpadded ? "M" : "MM";
    case 'y':
        return "yy";
    case 'Y':
    case 'G':
        return "y";
    case 'b':
    case 'h':
        return "MMM";
    case 'B':
        return "MMMM";
    case 'a':
        return "EEE";
    case 'A':
        return "EEEE";
    case 'D':
        return "MM/dd/yy";
    case 'F':
        return "y-MM-dd";
    default:
        return {};
    }
}

// Which of day, month and year comes first, second and third in a pattern: "dmy", "ymd" or "mdy".
std::string FieldOrder(const std::string& pattern)
{
    std::string order;
    for (char c : pattern) {
        const char field = c == 'd' ? 'd' : c == 'M' ? 'm' : c == 'y' ? 'y' : '\0';
        // Only the first letter of each field counts, so "MM/dd/yy" gives "mdy".
        if (field != '\0' && order.find(field) == std::string::npos)
            order += field;
    }
    return order;
}

}

std::string LinuxLocale::PatternFromConversions(const std::string& format)
{
    std::string pattern;
    std::string literal;
    // Literal text is gathered and written in one piece, so a run that holds a letter or
    // apostrophe gets a single pair of quotes: "%d de %B" becomes "dd' de 'MMMM". An apostrophe
    // inside the quotes is doubled.
    const auto flushLiteral = [&] {
        if (literal.empty())
            return;
        bool needsQuotes = false;
        for (char c : literal)
            needsQuotes = needsQuotes || IsAsciiLetter(c) || c == '\'';
        if (!needsQuotes) {
            pattern += literal;
        } else {
            pattern += '\'';
            for (char c : literal)
                pattern += c == '\'' ? std::string("''") : std::string(1, c);
            pattern += '\'';
        }
        literal.clear();
    };

    for (std::size_t i = 0; i < format.size(); ++i) {
        // A percent sign at the very end has no conversion after it and is kept as text.
        if (format[i] != '%' || i + 1 == format.size()) {
            literal += format[i];
            continue;
        }
        ++i;
        // Flags, a width and the E or O modifier change nothing a pattern shows but padding.
        bool unpadded = false;
        while (i < format.size() && std::string_view("-_0^#").find(format[i]) != std::string_view::npos) {
            unpadded = unpadded || format[i] == '-';
            ++i;
        }
        while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
            ++i;
        if (i < format.size() && (format[i] == 'E' || format[i] == 'O'))
            ++i;
        // A format that ends inside a conversion, such as "%-", adds nothing for it; the break
        // still reaches the last flush.
        if (i == format.size())
            break;
        if (format[i] == '%') {
            literal += '%';
            continue;
        }
        // The text before a conversion must go out first to keep its place.
        flushLiteral();
        pattern += LettersFor(format[i], unpadded);
    }
    flushLiteral();
    return pattern;
}

LinuxLocale::LinuxLocale(const std::string& name)
{
    locale_t locale = ::newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0))
        locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const char* format = locale != static_cast<locale_t>(0) ? ::nl_langinfo_l(D_FMT, locale) : nullptr;
    // The format string belongs to the locale object, so it is converted into a string of our own
    // before freelocale.
    m_short = PatternFromConversions(format != nullptr && *format != '\0' ? format : "%m/%d/%y");
    if (locale != static_cast<locale_t>(0))
        ::freelocale(locale);

    const std::string order = FieldOrder(m_short);
    if (order == "dmy")
        m_long = "d MMMM y";
    else if (order == "ymd")
        m_long = "y MMMM d";
    else
        m_long = "MMMM d, y";
}
