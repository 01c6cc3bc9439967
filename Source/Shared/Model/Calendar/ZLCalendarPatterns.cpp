// The calendar's date patterns. Compiling a std::regex is costly, so the whole set is built
// once per calendar at the end of FinishInit and only searched afterwards; each distinct
// pattern text is compiled once per process and shared by every calendar that uses it.

#include "Model/Calendar/ZLCalendarPatterns.h"

#include "Library/FMStringUtilities.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLCalendarNames.h"
#include "Model/Calendar/ZLEra.h"
#include "Model/Calendar/ZLMonth.h"
#include "Model/Calendar/ZLWeekday.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <utility>

namespace {

// Optional text that ends in a run of blanks, commas, hyphens or slashes, and the same run
// followed by anything: a name matches only where it stands alone.
const char* const kLead = R"(^(.*[\s\,\-\/]+)?)";
const char* const kTail = R"(([\s\,\-\/]+.*)?$)";
const char* const kEraTail = R"()\s*$)";
// A group that can never match: the list of a calendar without such names.
const char* const kNoName = R"(([^\s\S]))";

enum class NameKind { Both, NameOnly, ShortOnly };

template <class Item>
std::string NameList(const std::vector<Item*>& items, NameKind kind)
{
    std::string list;
    auto append = [&list](const std::string& text) {
        if (text.empty()) {
            return;
        }
        if (!list.empty()) {
            list += '|';
        }
        list += '(';
        list += ZLCalendarPatternText::EscapeName(text);
        list += ')';
    };
    for (const Item* item : items) {
        if (kind != NameKind::ShortOnly) {
            append(item->GetName());
        }
        if (kind != NameKind::NameOnly) {
            append(item->GetShortName());
        }
    }
    return list.empty() ? std::string(kNoName) : list;
}

// The month words a date may hold: each name, each short name (with the dot people write after
// it where dotted: "Mar."), and the spellings people also write for one of the calendar's names
// ("Sept" for September), dotted or not. The text field steps a month by the pattern of short
// names, which so takes the spellings for short names too.
std::string MonthList(const ZLCalendar& calendar, NameKind kind, bool dotted)
{
    std::string list;
    auto append = [&list, dotted](const std::string& text) {
        if (text.empty()) {
            return;
        }
        if (!list.empty()) {
            list += '|';
        }
        list += '(' + ZLCalendarPatternText::EscapeName(text) + (dotted ? "\\.?)" : ")");
    };
    const auto& months = calendar.GetMonths();
    if (kind != NameKind::ShortOnly) {
        list = NameList(months, NameKind::NameOnly);
        if (list == kNoName) {
            list.clear();
        }
    }
    if (kind != NameKind::NameOnly) {
        for (const ZLMonth* month : months) {
            append(month->GetShortName());
        }
        for (const ZLCalendarNames::MonthSpelling& spelling : ZLCalendarNames::MonthSpellings()) {
            const bool named = std::any_of(months.begin(), months.end(), [&](const ZLMonth* month) {
                return FMLibrary::EqualsIgnoreCase(month->GetName(), spelling.name);
            });
            if (named) {
                append(spelling.spelling);
            }
        }
    }
    return list.empty() ? std::string(kNoName) : list;
}

// Counted for the date-parse benchmark, which checks that parsing compiles nothing.
std::atomic<std::size_t> gCompiledPatterns{0};

// Compiled patterns by their text and case rule. A copy of a std::regex shares its compiled
// automaton, which matching only reads, so calendars on any thread can share one.
class PatternCache {
public:
    std::regex Get(const std::string& text, bool ignoreCase)
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        auto found = mPatterns.find(Key(text, ignoreCase));
        if (found != mPatterns.end()) {
            return found->second;
        }
        // Calendars edited by hand bring new name lists; the cache stays small, and the
        // calendars that hold a pattern keep it.
        if (mPatterns.size() >= kMaximumPatterns) {
            mPatterns.clear();
        }
        return mPatterns.emplace(Key(text, ignoreCase), CompileNew(text, ignoreCase)).first->second;
    }

private:
    static constexpr std::size_t kMaximumPatterns = 512;

    using Key = std::pair<std::string, bool>;

    static std::regex CompileNew(const std::string& text, bool ignoreCase)
    {
        ++gCompiledPatterns;
        auto flags = std::regex::ECMAScript;
        if (ignoreCase) {
            flags |= std::regex::icase;
        }
        try {
            return std::regex(text, flags);
        } catch (const std::exception&) {
            // Escaped names cannot break a pattern; should one fail anyway it stays empty and
            // never matches, which leaves only that stage of the parser without a result.
            return std::regex();
        }
    }

    std::mutex mMutex;
    std::map<Key, std::regex> mPatterns;
};

void Compile(std::regex& target, const std::string& text, bool ignoreCase)
{
    // Made on first use and never destroyed: a calendar destroyed during exit may still ask.
    static PatternCache* const cache = new PatternCache();
    target = cache->Get(text, ignoreCase);
}

std::string NamePattern(const std::string& list)
{
    return std::string(kLead) + "(" + list + ")" + kTail;
}

std::string EraPattern(const std::string& prefix, const std::string& list)
{
    return std::string(kLead) + prefix + "(" + list + kEraTail;
}

// The era names, and where the eras are the Gregorian ones the usual words for them too.
std::string EraList(const ZLCalendar& calendar)
{
    std::string list = NameList(calendar.GetEras(), NameKind::Both);
    if (!calendar.HasGregorianEras()) {
        return list;
    }
    for (const std::string& word : ZLCalendarNames::GregorianEraSpellings()) {
        list += "|(" + ZLCalendarPatternText::EscapeName(word) + ")";
    }
    return list;
}

}

namespace ZLCalendarPatternText {

std::string EscapeName(const std::string& name)
{
    static const char* const kSpecial = R"(\^$.|?*+()[]{})";
    std::string escaped;
    escaped.reserve(name.size());
    for (char c : name) {
        if (c != '\0' && std::strchr(kSpecial, c) != nullptr) {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

std::size_t CompiledPatternCount()
{
    return gCompiledPatterns;
}

}

void ZLCalendar::BuildParseRegexes()
{
    auto patterns = std::make_unique<ZLCalendarParsePatterns>();
    ZLCalendarParsePatterns& p = *patterns;

    Compile(p.monthAnyName, NamePattern(MonthList(*this, NameKind::Both, true)), true);
    Compile(p.monthName, NamePattern(NameList(GetMonths(), NameKind::NameOnly)), true);
    Compile(p.monthShortName, NamePattern(MonthList(*this, NameKind::ShortOnly, false)), true);

    const std::string eraBoth = NameList(GetEras(), NameKind::Both);
    const std::string eraWords = EraList(*this);
    Compile(p.eraAtEnd, EraPattern("", eraBoth), true);
    Compile(p.eraAfterDigits, EraPattern(R"(\d*)", eraWords), true);
    Compile(p.eraName, EraPattern("", NameList(GetEras(), NameKind::NameOnly)), true);
    Compile(p.eraShortName, EraPattern("", NameList(GetEras(), NameKind::ShortOnly)), true);

    Compile(p.trailingWord, R"(\b([a-zA-Z]+)$)", false);
    Compile(p.leadingWord, R"(^([a-zA-Z]+))", false);
    Compile(p.wholeNumber, R"(\b(\d+)\b)", false);
    // A decimal comma is matched too, so that the whole readings can name it ("1,5 million").
    Compile(p.bigYear, R"(\b((\d+)([.,]\d+)?)\s?(billion|million)\b)", true);
    // Blanks of any count before the marker: a no-break space ("1:45\u202fPM") is read as three.
    Compile(p.timeAmPm, R"(\b(\d{1,2})(:(\d{1,2})(:(\d{1,2}))?)?\s*([ap]\.?m\b\.?))", true);
    // The zone after the time is read by the time stage, as after any other time.
    Compile(p.isoTime,
            R"((\d{4,}-\d{1,2}-\d{1,2})([Tt]|\s)(\d{1,2}):(\d{2})(:(\d{2})([.,]\d+)?)?(?=$|[\s,+\-Zz])(?!\s*[aApP]\.?[mM]\b))",
            false);
    Compile(p.timeColon, R"(\b(\d{1,2}):(\d{2})(:(\d{2}))?)", false);
    Compile(p.timeHours, R"(\b(\d{1,2})(\d{2})\s?hr?s?\b)", false);
    Compile(p.threeNumbers, R"(\b(\d+)[/.-](\d+)[/.-](\d+)\b)", false);
    // A dot may end the day, as German writes it: "2. Jan. 2024".
    Compile(p.numberPair, R"(\b(\d+)(st|nd|rd|th|ST|ND|RD|TH)?(\.?[\s,/-]+(\d+))?\b)", false);
    Compile(p.writtenTimeRange, R"((^|[^\d:])(\d{1,2}:\d{2}(:\d{2})?)(\s*-\s*)(\d{1,2}:\d{2}(:\d{2})?)(?=$|[\s,]))",
            false);
    Compile(p.writtenDayRange, R"(\b(\d{1,2}(st|nd|rd|th))(\s*-\s*)(\d{1,2}(st|nd|rd|th))\b)", true);
    Compile(p.yearMonth, R"(\b(?:(\d{4,})[-/](\d{1,2})|(\d{1,2})[-/](\d{4,}))\b)", false);
    Compile(p.zeroHourOffset, R"(^\s*([-+])?\s*(\d+)((:(\d{2}))(:(\d{2}))?)?(.\d+)?\s*$)", false);
    Compile(p.dayNumber, R"((\b(d(ay)?)\s*)(-?\d+)\b)", true);
    Compile(p.weekNumber, R"((\b(w(eek|k)?)\s*)(-?\d+))", true);

    Compile(p.weekdayAnyName, NamePattern(NameList(GetWeekdays(), NameKind::Both)), true);
    Compile(p.weekdayShortName, NamePattern(NameList(GetWeekdays(), NameKind::ShortOnly)), true);
    Compile(p.weekdayName, NamePattern(NameList(GetWeekdays(), NameKind::NameOnly)), true);
    Compile(p.nonBlankRun, R"((\S)+)", false);

    mPatterns = std::move(patterns);
}
