// Files of the first version, upgraded onto the built-in template: the file's calendar, its
// labels as the named colours, its entities and arcs as entities, and its events on the
// "Date" axis. The template is fitted to the file on the way (unused entity types and
// palette colours go, the unit scales follow the span of the events).

#include "Model/ZLTimeline.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "Library/ErrorReport.h"
#include "Library/FMColor.h"
#include "Library/FMData.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMXmlAttribute.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLDatePrecision.h"
#include "Model/Calendar/ZLTimeSpan.h"
#include "Model/Ranges/ZLDateRangePosition.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLDateRangeSpan.h"
#include "Model/Ranges/ZLDateRangeValue.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/Timeline/ZLTimelineFileSteps.h"
#include "Model/ZLAttachment.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEntityEventDependency.h"
#include "Model/ZLEvent.h"
#include "Model/ZLExternalLink.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLValue.h"
#include "Model/SyncRecords/ZLSyncData.h"

using FMLibrary::FMColor;
using FMLibrary::FMXmlElement;
using FMLibrary::Guid;

namespace {

// Each failure that this reader reports itself carries this code; the message tells the cases
// apart.
constexpr int kCode = 4;

// The information panel's columns of every upgraded file.
constexpr const char* kDefaultLayout =
    "<DefaultLayout><LeftColumn><Array>"
    "<ArrayItem type=\"string\">Notes</ArrayItem>"
    "<ArrayItem type=\"string\">Participant</ArrayItem>"
    "<ArrayItem type=\"string\">Arc</ArrayItem>"
    "</Array></LeftColumn><RightColumn><Array>"
    "<ArrayItem type=\"string\">Image</ArrayItem>"
    "</Array></RightColumn></DefaultLayout>";

// The text of the child, else of the attribute, of that name; null when neither exists.
const std::string* NameOf(const FMXmlElement& element)
{
    // The child wins when both are given. The result points into the element, so it is valid only
    // as long as the parsed file is.
    if (const FMXmlElement* child = element.GetChild("Name"))
        return &child->GetValue();
    if (const FMLibrary::FMXmlAttribute* attribute = element.GetAttribute("Name"))
        return &attribute->GetValue();
    return nullptr;
}

const FMXmlElement* ColorElement(const FMXmlElement& element)
{
    // Both spellings are accepted, and "Color" wins when both are present. Null leaves the
    // fallback to the caller, which differs between labels and entities.
    const FMXmlElement* color = element.GetChild("Color");
    return color != nullptr ? color : element.GetChild("Colour");
}

std::string ChildText(const FMXmlElement& element, const char* name)
{
    // A missing child and an empty one give the same text, so this suits optional parts only;
    // required ones are tested with GetChild.
    const FMXmlElement* child = element.GetChild(name);
    return child != nullptr ? child->GetValue() : std::string();
}

// Integers given in the file as text: a leading number that fits, the rest ignored.
template <class Integer>
bool ReadLeadingInteger(std::string_view text, Integer& value)
{
    // from_chars skips no blanks and takes no plus sign: "12abc" gives 12, while " 12", "+12" and
    // an empty text fail. A number too large for the type fails too, and on failure the value
    // stays as it was.
    return std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc();
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The pieces are views into the given text, which must outlive them.
std::vector<std::string_view> SplitAtBlanks(std::string_view text)
{
    std::vector<std::string_view> pieces;
    size_t at = 0;
    while (at < text.size()) {
        // Runs of blanks count as one separator, so "0  1066 10 " gives "0", "1066" and "10". The
        // test before push_back keeps blanks at the end from adding an empty piece.
        while (at < text.size() && IsBlank(text[at]))
            ++at;
        const size_t start = at;
        while (at < text.size() && !IsBlank(text[at]))
            ++at;
        if (at > start)
            pieces.push_back(text.substr(start, at - start));
    }
    return pieces;
}

// Sets the part of the span named by the unit; false for any other unit.
bool SetSpanPart(ZLTimeSpan& span, const std::string& unit, std::int64_t count, bool ignoreCase)
{
    // Ages in the file name their units in the plural and in any case, such as "Years" or "years",
    // while durations use the exact singular, such as "Year". The one flag picks both the words
    // and the way they are compared.
    const auto is = [&](const char* name) {
        return ignoreCase ? FMLibrary::EqualsIgnoreCase(unit, name) : unit == name;
    };
    if (is(ignoreCase ? "years" : "Year"))
        span.years = count;
    else if (is(ignoreCase ? "months" : "Month"))
        span.months = count;
    else if (is(ignoreCase ? "weeks" : "Week"))
        span.weeks = count;
    else if (is(ignoreCase ? "days" : "Day"))
        span.days = count;
    else if (is(ignoreCase ? "hours" : "Hour"))
        span.hours = count;
    else if (is(ignoreCase ? "minutes" : "Minute"))
        span.minutes = count;
    else if (is(ignoreCase ? "seconds" : "Second"))
        span.seconds = count;
    else
        return false;
    return true;
}

// Unit names for the date axis. The pointers refer to string literals, so the struct can be copied
// freely and owns nothing.
struct UnitScales {
    const char* minimum;
    const char* preferred;
    const char* maximum;
};

// The tests run from the largest unit down and the first that fits decides. A span of 25 years
// fails the tests for 100 and above and gives week, decade and century; one of 3 months and 2
// weeks gives second, month and year. A span shorter than a day falls through to the last line.
UnitScales UnitScalesFor(const ZLTimeSpan& span)
{
    if (span.years >= 1000000)
        return {"century", "million", "billion"};
    if (span.years >= 1000)
        return {"decade", "thousand", "million"};
    if (span.years >= 100)
        return {"month", "century", "thousand"};
    if (span.years >= 10)
        return {"week", "decade", "century"};
    if (span.years > 0)
        return {"hour", "year", "century"};
    if (span.months > 0)
        return {"second", "month", "year"};
    if (span.weeks > 0)
        return {"second", "week", "month"};
    if (span.days > 0)
        return {"second", "day", "month"};
    return {"second", "hour", "day"};
}

// One reading of a version-1 file into a timeline on the built-in template.
class Version1Reader {
public:
    // The timeline must already have its template, which is dereferenced here. The reader keeps
    // references to all its arguments, so they must outlive it.
    Version1Reader(ZLTimeline& timeline, const std::string& filePath, ErrorReport& error)
        : timeline(timeline), metaTemplate(*timeline.GetMetaTemplate()), filePath(filePath), error(error)
    {
    }

    // The first step that fails ends the reading, and the order matters. Arcs take their colours
    // from the palette that the labels leave and their names must avoid those of the entities;
    // events look up labels, entities and arcs; ages need all the events to find the first one.
    bool Read(const FMXmlElement& root)
    {
        return ReadCalendar(root) && ReadLabels(root) && ReadEntities(root) && ReadArcs(root) &&
               ReadEvents(root) && TieAges();
    }

    // Null until ReadEvents has looked up the axis, and still null afterwards if the template has
    // no date axis named "Date".
    ZLDateRangeProperty* GetDateProperty() const { return dates; }
    // The events' numbers in the file, for the narratives.
    const std::map<int, Guid>& GetVersion1Ids() const { return version1Ids; }

private:
    // Returns false so that a step can report and leave in one statement.
    bool Fail(const char* message)
    {
        error.code = kCode;
        error.message = message;
        return false;
    }

    bool ReadCalendar(const FMXmlElement& root)
    {
        const FMXmlElement* element = root.GetChild("Calendar");
        if (element == nullptr)
            return Fail("Old timeline format missing Calendar element");
        auto read = ZLCalendar::FromVersion1Xml(*element, error);
        // The calendar's own reader reports through the same error object, so its message is kept
        // here. This also means that the caller must pass in an error whose code is still 0.
        if (error.code != 0)
            return false;
        // The calendar goes onto the template's first range property, which has to be a date axis
        // to take it.
        auto* axis = dynamic_cast<ZLDateRangeProperty*>(metaTemplate.GetFirstRangeProperty());
        if (!read || axis == nullptr)
            return Fail("Old timeline format missing Calendar element");
        // The axis takes over the calendar, so the pointer that later serves to read start dates
        // is fetched back from it.
        axis->SetCalendar(std::move(read));
        calendar = axis->GetCalendar();
        // Without this element the precision stays at seconds, the field's initial value, and so
        // limits nothing.
        if (const FMXmlElement* precision = element->GetChild("MaximumPrecision"))
            maximumPrecision = precision->GetInt();
        return true;
    }

    // Fits the palette to the file's labels: each label renames the palette colour closest to its
    // own or, when none is matched, becomes a new colour. Palette colours that no label took are
    // removed at the end. Events later find their colour by these names.
    bool ReadLabels(const FMXmlElement& root)
    {
        const FMXmlElement* labels = root.GetChild("Labels");
        if (labels == nullptr)
            return Fail("Old timeline format missing labels element");
        // The palette colours not yet taken by a label. The list shrinks with each match, and what
        // is left after the last label is removed from the template.
        std::vector<ZLNamedColor*> candidates;
        for (const auto& [id, color] : metaTemplate.GetColors())
            candidates.push_back(color);
        for (const FMXmlElement* label : labels->GetChildren("Label")) {
            const std::string* nameText = NameOf(*label);
            const std::string name = nameText != nullptr ? *nameText : std::string();
            const FMXmlElement* colorElement = ColorElement(*label);
            const FMColor color = colorElement != nullptr ? colorElement->GetColor() : FMColor(0.5f, 0.5f, 0.5f, 1.0f);

            // The palette colour nearest in hue takes the label's name; a grey has no hue and
            // takes none.
            const float hue = FMLibrary::ColorHue(color);
            // Above the largest possible distance of 180, so the first palette colour with a
            // comparable hue is accepted. Later ones must be strictly nearer, so on a tie the
            // earlier one stays.
            float best = 1000;
            auto winner = candidates.end();
            for (auto candidate = candidates.begin(); candidate != candidates.end(); ++candidate) {
                const FMColor candidateColor = FMColor::TryParse((*candidate)->GetColor()).value_or(FMColor());
                float distance = std::fabs(hue - FMLibrary::ColorHue(candidateColor));
                // Hues lie on a circle of 360 degrees, so the shorter way round counts: 350 and 10
                // differ by 340 directly, which becomes 20.
                if (distance > 180)
                    distance = 360 - distance;
                if (distance < best) {
                    best = distance;
                    winner = candidate;
                }
            }
            if (winner != candidates.end()) {
                (*winner)->SetName(name);
                // A palette colour stands for one label at most; left in the list, it could be
                // renamed by a later label and would be removed below.
                candidates.erase(winner);
                continue;
            }
            std::string unique = name;
            for (int number = 2; metaTemplate.FindColorByName(unique) != nullptr; ++number)
                unique += " " + std::to_string(number);
            // Reached by labels that matched nothing, for instance once all the palette colours
            // are taken. The label's own colour is stored as the nearest named one.
            metaTemplate.AddColor(ZLNamedColor_Auto::Create(static_cast<int>(metaTemplate.GetColors().size()),
                                                            Guid::NewGuid(), unique,
                                                            FMLibrary::NearestColorName(color)));
        }
        // A file without labels keeps the palette's default colour, so that every event has one.
        if (candidates.size() == metaTemplate.GetColors().size()) {
            auto kept = std::find(candidates.begin(), candidates.end(), metaTemplate.GetDefaultColor());
            if (kept != candidates.end())
                candidates.erase(kept);
        }
        // With ten palette colours of which three were matched, the other seven go. Colours added
        // for labels were never in this list and stay.
        for (ZLNamedColor* unused : candidates)
            metaTemplate.RemoveColor(unused);
        return true;
    }

    // Reads the entities into the reader's own list and notes their names and types; ReadArcs
    // hands them to the timeline later. The template then loses the entity types that were not
    // needed.
    bool ReadEntities(const FMXmlElement& root)
    {
        const FMXmlElement* list = root.GetChild("Entities");
        if (list == nullptr)
            return Fail("Old timeline format missing entities element");
        // Arcs become entities of this type only in the next step, so the type is marked as used
        // beforehand.
        if (const ZLEntityType* arcType = metaTemplate.FindEntityTypeByName("Arc"))
            typesInUse.insert(arcType->GetId());
        for (const FMXmlElement* element : list->GetChildren("Entity")) {
            std::string name;
            if (const FMXmlElement* nameElement = element->GetChild("Name")) {
                name = nameElement->GetValue();
                // When an entity has both a child and an attribute for its name, the child gives
                // the name. Relationships may still use the attribute's text, so it is kept as an
                // alias.
                if (const FMLibrary::FMXmlAttribute* attribute = element->GetAttribute("Name"))
                    entityAliases[attribute->GetValue()] = name;
            } else if (const FMLibrary::FMXmlAttribute* attribute = element->GetAttribute("Name")) {
                name = attribute->GetValue();
            } else {
                return Fail("Old timeline format entity does not have a name");
            }
            const FMXmlElement* typeElement = element->GetChild("EntityType");
            if (typeElement == nullptr)
                return Fail("Old timeline format entity does not have a type");
            // A type is never created from the file; it has to exist in the built-in template
            // under that name.
            ZLEntityType* type = metaTemplate.FindEntityTypeByName(typeElement->GetValue());
            if (type == nullptr)
                return Fail("Old timeline format entity has an invalid type");
            typesInUse.insert(type->GetId());

            const FMXmlElement* colorElement = ColorElement(*element);
            const std::string color =
                colorElement != nullptr ? FMLibrary::NearestColorName(colorElement->GetColor()) : "mono";
            auto entity = ZLEntity_Auto::Create(type, 1, Guid::NewGuid(), name, ChildText(*element, "Notes"),
                                                type->GetIcon(), color, nullptr, nullptr, nullptr, nullptr, {});
            entityNames.insert(name);
            // The entity is not in the timeline yet, so the age is filed under its new Guid until
            // TieAges can look it up there.
            if (const FMXmlElement* age = element->GetChild("AgeAtFirstEvent"))
                ReadAge(*age, entity->GetId());
            entities.push_back(std::move(entity));
        }

        // Entity types no entity uses go, except the two every upgraded timeline shows.
        std::vector<ZLEntityType*> unused;
        // Gathered first and removed afterwards, because RemoveType changes the collection that is
        // being walked.
        for (const auto& [id, type] : metaTemplate.GetTypes()) {
            if (!typesInUse.count(id) && type->GetName() != "Arc" && type->GetName() != "Person")
                unused.push_back(type);
        }
        for (ZLEntityType* type : unused)
            metaTemplate.RemoveType(type);
        return true;
    }

    // Notes the entity's age as a negative span. An age of 30 with the units "Years" is stored as
    // -30 years, which puts the creation 30 years before the first event. An age that is missing
    // its units, unreadable or negative is ignored, and the file is still read.
    void ReadAge(const FMXmlElement& age, const Guid& entityId)
    {
        std::int64_t count = 0;
        const FMLibrary::FMXmlAttribute* units = age.GetAttribute("Units");
        if (units == nullptr || !ReadLeadingInteger(age.GetValue(), count) || count < 0)
            return;
        ZLTimeSpan span;
        if (SetSpanPart(span, units->GetValue(), -count, true))
            ages[entityId] = span;
    }

    // Turns the arcs into entities of the type "Arc", then puts all entities into the timeline and
    // indexes them by name. This has to be done before the events are read, as they can only be
    // related to entities found in that index.
    bool ReadArcs(const FMXmlElement& root)
    {
        const FMXmlElement* list = root.GetChild("Arcs");
        if (list == nullptr)
            return Fail("Old timeline format missing arcs element");
        // Read after the labels have been matched, so arcs take only colours that are still in the
        // palette.
        std::vector<std::string> arcColors;
        for (const auto& [id, color] : metaTemplate.GetColors())
            arcColors.push_back(color->GetColor());
        ZLEntityType* arcType = metaTemplate.FindEntityTypeByName("Arc");
        // Counts the arcs made so far to cycle through the colours: with eight colours, the ninth
        // arc has count 8 and takes the first colour again.
        size_t count = 0;
        for (const FMXmlElement* element : list->GetChildren("Arc")) {
            const std::string* nameText = NameOf(*element);
            if (nameText == nullptr)
                return Fail("Old timeline format entity does not have a name");
            if (arcType == nullptr)
                return Fail("Old timeline format entity has an invalid type");
            // An arc named like an entity is renamed, and events find it through its old name.
            std::string name = *nameText;
            // If "Rome" is taken by an entity, the arc is tried as "Rome Arc", then "Rome Arc 2",
            // then "Rome Arc 3", until no entity has the name. A free name passes unchanged.
            for (int attempt = 1; entityNames.count(name); ++attempt)
                name = *nameText + " Arc" + (attempt > 1 ? " " + std::to_string(attempt) : std::string());
            // Entered for arcs that kept their name too, so an event's arc can be looked up in
            // this one map.
            arcAliases[*nameText] = name;
            // Without labels the template may have no colour left to cycle through.
            const std::string color = arcColors.empty() ? "mono" : arcColors[count % arcColors.size()];
            entities.push_back(ZLEntity_Auto::Create(arcType, 1, Guid::NewGuid(), name,
                                                     ChildText(*element, "Description"), arcType->GetIcon(), color,
                                                     nullptr, nullptr, nullptr, nullptr, {}));
            ++count;
        }
        // Ownership passes to the timeline here, for the entities read earlier and the arcs alike;
        // until then a failing step leaves the timeline without any of them.
        for (auto& entity : entities)
            timeline.AddEntity(std::move(entity));
        entities.clear();
        // The first entity of each name in Guid order, as FindEntityByName answers, once.
        for (const auto& [id, entity] : timeline.GetEntities())
            entitiesByName.emplace(entity->GetName(), entity);
        return true;
    }

    ZLEntity* FindEntity(const std::string& name) const
    {
        // The name must match exactly, including case. The result is null for an unknown name and
        // may be an arc as well as any other entity.
        auto found = entitiesByName.find(name);
        return found != entitiesByName.end() ? found->second : nullptr;
    }

    // Reads the start as seven numbers divided by blanks, in the order era, year, month, day,
    // hour, minute, second. The text "0 1066 10 14 9 0 0" is day 14 of month 10 in the year 1066
    // of the first era, at nine o'clock. The era counts from 0 and the month from 1.
    bool ReadStart(const FMXmlElement& event, ZLDate& start)
    {
        const FMXmlElement* element = event.GetChild("StartDate");
        if (element == nullptr)
            return Fail("Old timeline format event does not have a start date");
        const std::vector<std::string_view> pieces = SplitAtBlanks(element->GetValue());
        if (pieces.size() != 7)
            return Fail("Old timeline format event has an invalid start date");
        int era = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        std::int64_t year = 0;
        // Filled by the calendar's check below and not used further; only whether the conversion
        // succeeds matters. The range tests stand before that call so that it never gets an era or
        // month outside the calendar's lists.
        std::int64_t timestamp = 0;
        // The calendar's lists are indexed by era and month: a file naming one it lacks is refused.
        if (!ReadLeadingInteger(pieces[0], era) || !ReadLeadingInteger(pieces[1], year) ||
            !ReadLeadingInteger(pieces[2], month) || !ReadLeadingInteger(pieces[3], day) ||
            !ReadLeadingInteger(pieces[4], hour) || !ReadLeadingInteger(pieces[5], minute) ||
            !ReadLeadingInteger(pieces[6], second) || era < 0 || era >= calendar->GetEraCount() || month < 1 ||
            month > calendar->GetMonthCount() ||
            !calendar->TryTimestampFromComponents(era, year, month, day, hour, minute, second, timestamp))
            return Fail("Old timeline format event has invalid date component that cannot be read");

        // The precision starts at the file's maximum and is made coarser by the flags below. Each
        // step takes the smaller of the maximum and its own level, so a flag cannot make a date
        // finer than the file allows.
        int precision = std::min(maximumPrecision, static_cast<int>(ZLDatePrecisionSecond));
        // A flag that is missing counts as shown; only a value of 0 hides the part.
        const auto shown = [&event](const char* name) {
            const FMXmlElement* flag = event.GetChild(name);
            return flag == nullptr || flag->GetInt() != 0;
        };
        if (event.GetChild("ShowTime") != nullptr && !shown("ShowTime"))
            precision = std::min(maximumPrecision, static_cast<int>(ZLDatePrecisionDay));
        // The steps run from fine to coarse and each overwrites the one before. With both the day
        // and the month hidden, the month's step comes last and leaves the year.
        if (!shown("ShowDay"))
            precision = std::min(maximumPrecision, static_cast<int>(ZLDatePrecisionMonth));
        if (!shown("ShowMonth"))
            precision = std::min(maximumPrecision, static_cast<int>(ZLDatePrecisionYear));
        start = calendar->DateFromComponents(era, year, month, day, hour, minute, second, precision);
        return true;
    }

    // A duration of 3 with the unit "Week" sets the weeks to 3. If the element, its unit or its
    // number is missing or unreadable, the span stays as constructed and the event is still read.
    static ZLTimeSpan ReadDuration(const FMXmlElement& event)
    {
        ZLTimeSpan span;
        const FMXmlElement* duration = event.GetChild("Duration");
        const FMLibrary::FMXmlAttribute* unit = duration != nullptr ? duration->GetAttribute("Unit") : nullptr;
        std::int64_t count = 0;
        if (unit != nullptr && ReadLeadingInteger(duration->GetValue(), count))
            SetSpanPart(span, unit->GetValue(), count, false);
        return span;
    }

    // Links are optional, and one that lacks either of its two paths is left out without failing
    // the file.
    std::vector<std::unique_ptr<ZLExternalLink>> ReadLinks(const FMXmlElement& event) const
    {
        std::vector<std::unique_ptr<ZLExternalLink>> links;
        const FMXmlElement* list = event.GetChild("ExternalLinks");
        if (list == nullptr)
            return links;
        for (const FMXmlElement* element : list->GetChildren("ExternalLink")) {
            const FMXmlElement* absolute = element->GetChild("AbsolutePath");
            const FMXmlElement* relative = element->GetChild("RelativePath");
            if (absolute == nullptr || relative == nullptr)
                continue;
            const FMXmlElement* description = element->GetChild("Description");
            // A link without a description is given its absolute path as the text to show.
            auto link = ZLExternalLink_Auto::Create(Guid::NewGuid(), absolute->GetValue(), relative->GetValue(),
                                                    description != nullptr ? description->GetValue()
                                                                           : absolute->GetValue(),
                                                    "");
            // The link is given the path of the timeline's file before it is handed to the event.
            link->SetPath(filePath, false);
            links.push_back(std::move(link));
        }
        return links;
    }

    bool ReadEvents(const FMXmlElement& root)
    {
        const FMXmlElement* list = root.GetChild("Events");
        if (list == nullptr)
            return Fail("Old timeline format missing events element");
        // The axis and the two properties are looked up once for all events. A missing axis fails
        // the reading only when an event comes to need it, and a missing property just drops its
        // values.
        dates = dynamic_cast<ZLDateRangeProperty*>(metaTemplate.FindRangePropertyByName("Date"));
        ZLProperty* notes = metaTemplate.FindPropertyByName("Notes");
        ZLProperty* complete = metaTemplate.FindPropertyByName("Complete");
        for (const FMXmlElement* element : list->GetChildren("Event")) {
            if (!ReadEvent(*element, notes, complete))
                return false;
        }
        return true;
    }

    // Builds one event with all its parts, adds it to the timeline and then relates it to its arc
    // and its entities. The relationships come last because they need the stored event.
    bool ReadEvent(const FMXmlElement& element, ZLProperty* notes, ZLProperty* complete)
    {
        const Guid id = Guid::NewGuid();
        // The file's number leads to the new Guid, for the narratives. If a number occurs twice,
        // the later event takes the entry; an event without a number gets none.
        if (const FMLibrary::FMXmlAttribute* number = element.GetAttribute("ID"))
            version1Ids[number->GetInt()] = id;
        const FMXmlElement* title = element.GetChild("EventTitle");
        if (title == nullptr)
            return Fail("Old timeline format event does not have a title");

        std::vector<std::unique_ptr<ZLValue>> values;
        if (const FMXmlElement* description = element.GetChild("Description"); description && notes)
            values.push_back(ZLValue_Auto::Create(notes, FMLibrary::FMData(description->GetValue())));
        // Any number other than 0 counts as completed. An event without the element gets no value,
        // rather than one that says false.
        if (const FMXmlElement* completed = element.GetChild("Completed"); completed && complete)
            values.push_back(ZLValue_Auto::Create(complete, FMLibrary::FMData(completed->GetInt() != 0)));

        ZLDate start;
        if (!ReadStart(element, start))
            return false;
        if (dates == nullptr)
            return Fail("Old timeline format event has an invalid start date");
        std::vector<std::unique_ptr<ZLRangeValue>> rangeValues;
        // The event's place is stored as a start and a duration on the "Date" axis; no end is
        // passed from the file.
        rangeValues.push_back(dates->CreateValue(ZLDateRangePosition_Auto::Create(dates, start),
                                                 ZLDateRangeSpan_Auto::Create(ReadDuration(element)), -1.0));

        const FMXmlElement* label = element.GetChild("Label");
        // The label is found by the name that ReadLabels gave to a colour. If that fails, a colour
        // named "Red" is tried, and then the template's default.
        ZLNamedColor* color = label != nullptr ? metaTemplate.FindColorByName(label->GetValue()) : nullptr;
        if (color == nullptr)
            color = metaTemplate.FindColorByName("Red");
        if (color == nullptr)
            color = metaTemplate.GetDefaultColor();

        std::vector<std::string> tags;
        if (const FMXmlElement* tagList = element.GetChild("Tags")) {
            for (const FMXmlElement* tag : tagList->GetChildren("Tag")) {
                // Tags that differ only in case are one tag, and the first spelling stays: "War"
                // followed by "war" gives "War" alone.
                const bool known = std::any_of(tags.begin(), tags.end(), [tag](const std::string& taken) {
                    return FMLibrary::EqualsIgnoreCase(taken, tag->GetValue());
                });
                if (!known)
                    tags.push_back(tag->GetValue());
            }
        }

        timeline.AddEvent(ZLEvent_Auto::Create(color, false, nullptr, false, 500, id, title->GetValue(), "", nullptr,
                                               {}, std::move(values), std::move(rangeValues), {}, tags,
                                               ReadLinks(element), {}));
        // The timeline has taken over the new event, so it is fetched back by its Guid for the
        // relationships.
        ZLEvent* event = timeline.GetEvent(id);

        const FMXmlElement* arc = element.GetChild("Arc");
        if (arc == nullptr)
            return Fail("Old timeline format event does not have an arc");
        // The arc goes through its alias because it may have been renamed; a direct search for the
        // old name would find the entity that shares it.
        auto alias = arcAliases.find(arc->GetValue());
        ZLEntity* arcEntity = FindEntity(alias != arcAliases.end() ? alias->second : std::string());
        if (arcEntity == nullptr)
            return Fail("Old timeline format event has invalid arc");
        Relate(event, arcEntity, arcEntity->GetEntityType()->FindRoleByName("Arc"));

        if (const FMXmlElement* relationships = element.GetChild("Relationships")) {
            for (const FMXmlElement* relationship : relationships->GetChildren("Relationship")) {
                if (!ReadRelationship(*relationship, event))
                    return false;
            }
        }
        return true;
    }

    // Relates the event to one entity and, at two of the participation levels, also ties the
    // entity's creation or destruction to the event. An entity that cannot be found fails the
    // whole reading.
    bool ReadRelationship(const FMXmlElement& element, ZLEvent* event)
    {
        const FMXmlElement* name = element.GetChild("Entity");
        if (name == nullptr)
            return Fail("Old timeline format relationship does not have an entity");
        // The name as given is tried first, and the alias from the entity's attribute only when no
        // entity has it.
        ZLEntity* entity = FindEntity(name->GetValue());
        if (entity == nullptr) {
            auto alias = entityAliases.find(name->GetValue());
            if (alias != entityAliases.end())
                entity = FindEntity(alias->second);
        }
        if (entity == nullptr)
            return Fail("Old timeline format event relationship has invalid entity");
        const FMXmlElement* levelElement = element.GetChild("ParticipationLevel");
        // A relationship without a level is read as level 2, which gives the role "Participant"
        // and no tie.
        const int level = levelElement != nullptr ? levelElement->GetInt() : 2;
        ZLEntityType* type = entity->GetEntityType();
        ZLRole* role = nullptr;
        // A type with a single role leaves no choice, whatever the level says. Otherwise level 1
        // makes an observer, and every other level, including 3 and 4, a participant.
        if (type->GetRoles().size() == 1)
            role = type->GetRoles().begin()->second;
        else
            role = type->FindRoleByName(level == 1 ? "Observer" : "Participant");
        Relate(event, entity, role);
        // Level 4 ties the creation of the entity to this event and level 3 its destruction, both
        // with "0" as the offset. The relationship made above exists in either case.
        if (level == 4)
            timeline.SetEntityCreateEvent(entity->GetId(), event->GetId(), "0", true);
        else if (level == 3)
            timeline.SetEntityDestroyEvent(entity->GetId(), event->GetId(), "0", true);
        return true;
    }

    // A type without the named role gives its first: every relationship names a role.
    static void Relate(ZLEvent* event, ZLEntity* entity, ZLRole* role)
    {
        const auto& roles = entity->GetEntityType()->GetRoles();
        // If the type has no roles at all, the role stays null and no relationship is made.
        if (role == nullptr && !roles.empty())
            role = roles.begin()->second;
        if (role != nullptr)
            ZLTimeline::AttachRelationship(ZLRelationship_Auto::Create(event, entity, role, 1.0f));
    }

    // Gives entities with a known age their creation date, counted back from their first event. It
    // runs after all events are in the timeline, since an event read later may still be the
    // earliest.
    bool TieAges()
    {
        for (const auto& [entityId, span] : ages) {
            ZLEntity* entity = timeline.GetEntity(entityId);
            ZLEvent* first = ZLTimeline::FindFirstEventOfEntity(entity, dates);
            // An entity that takes part in no event has nothing to count back from, so its age is
            // dropped without an error.
            if (entity == nullptr || first == nullptr)
                continue;
            auto offset = ZLDateRangeSpan_Auto::Create(span);
            // The offset is passed as text, so the span is first written out by the date axis, in
            // that axis's own form.
            timeline.SetEntityCreateEvent(entityId, first->GetId(), dates->FormatSpan(offset.get()), true);
        }
        return true;
    }

    ZLTimeline& timeline;
    ZLTemplate& metaTemplate;
    const std::string& filePath;
    ErrorReport& error;
    // Borrowed from the axis that owns it. It is set by ReadCalendar, and ReadStart relies on it
    // without a test.
    ZLCalendar* calendar = nullptr;
    ZLDateRangeProperty* dates = nullptr;
    int maximumPrecision = ZLDatePrecisionSecond;
    // The types that ReadEntities must not remove from the template.
    std::set<Guid> typesInUse;
    // Names of the file's entities without the arcs; ReadArcs checks new arc names against them.
    std::set<std::string> entityNames;
    // Leads from an entity's attribute name to the name it got from its child element.
    std::map<std::string, std::string> entityAliases;
    // Leads from an arc's name in the file to the name it has in the timeline.
    std::map<std::string, std::string> arcAliases;
    std::map<Guid, ZLTimeSpan> ages;
    // Owns the entities and arcs between reading and the end of ReadArcs, and is empty afterwards.
    std::vector<std::unique_ptr<ZLEntity>> entities;
    std::map<std::string, ZLEntity*> entitiesByName;
    std::map<int, Guid> version1Ids;
};

// The unit scales of the date axis fitted to the span from the first to the last start.
void FitUnitScales(ZLTimeline& timeline, ZLDateRangeProperty* dates)
{
    if (dates == nullptr)
        return;
    // Only starts are considered: the first and the last event in this order give the span, and
    // the length of the last event does not count.
    const std::vector<ZLEvent*> sorted = timeline.GetEventsSortedByStart();
    if (sorted.empty())
        return;
    const ZLRangeValue* firstValue = sorted.front()->GetRangeValue(dates->GetId());
    const ZLRangeValue* lastValue = sorted.back()->GetRangeValue(dates->GetId());
    // An end of the list without a value on this axis gives no span, and the axis then keeps the
    // scales of the template.
    if (firstValue == nullptr || lastValue == nullptr)
        return;
    auto spanned = dates->SpanBetween(firstValue->GetPosition(), lastValue->GetPosition());
    const auto* span = dynamic_cast<const ZLDateRangeSpan*>(spanned.get());
    const auto* first = dynamic_cast<const ZLDateRangePosition*>(firstValue->GetPosition());
    const auto* last = dynamic_cast<const ZLDateRangePosition*>(lastValue->GetPosition());
    if (span == nullptr || first == nullptr || last == nullptr)
        return;
    const UnitScales scales = UnitScalesFor(span->GetValue());
    dates->SetMaxUnitScale(scales.maximum);
    dates->SetMinUnitScale(scales.minimum);
    dates->SetDefaultUnitScale(scales.preferred);
    // The same two starts are measured again in seconds for the scale itself. The division below
    // is done in whole numbers before the cast, so a span of one day, 86400 seconds, gives 86.
    const std::int64_t seconds = dates->GetCalendar()->SecondsBetween(first->ZLDateRangePosition_Auto::GetValue(), last->ZLDateRangePosition_Auto::GetValue());
    dates->SetUnitScale(static_cast<double>(seconds / 1000));
}

}

std::unique_ptr<ZLTimeline> ZLTimeline::FromVersion1XmlDocument(const FMLibrary::FMXmlDocument& document,
                                                                const std::string& filePath, ErrorReport& error)
{
    // A document without a root is reported like one without a calendar, so the caller always gets
    // an error along with the null.
    if (document.GetRoot() == nullptr) {
        error.code = kCode;
        error.message = "Old timeline format missing Calendar element";
        return nullptr;
    }
    return FromVersion1Xml(*document.GetRoot(), filePath, error);
}

// Builds a fresh timeline on the default template, lets the reader fill it, and then adds what
// depends on all the events: event numbers, fading, tags, unit scales and narratives.
std::unique_ptr<ZLTimeline> ZLTimeline::FromVersion1Xml(const FMXmlElement& root, const std::string& filePath,
                                                        ErrorReport& error)
{
    auto timeline = FileSteps::StartReading();
    // Has to come before the reader is made, since its constructor dereferences the template.
    timeline->SetMetaTemplate(ZLTemplate::CreateDefault());
    // The state of the page comes first: the reader renames and removes nothing it names.
    std::string markup = kDefaultLayout;
    // An error object of its own, so that parsing the built-in layout cannot touch the caller's
    // error, whose code the reader tests.
    ErrorReport layoutError;
    auto layout = FMXmlElement::Parse(markup, layoutError);
    FileSteps::SetStartingUiState(*timeline, layout.get());
    timeline->SetUIStateValue("InspectorOpen", FMLibrary::FMData(true));
    const ZLEntityType* arcType = timeline->GetMetaTemplate()->FindEntityTypeByName("Arc");
    timeline->SetUIStateValue("GroupByTypeGUID", (arcType != nullptr ? arcType->GetId() : Guid()).ToString());

    Version1Reader reader(*timeline, filePath, error);
    // The reader has already filled in the error. The half-read timeline is discarded here, so the
    // caller never sees a partial result.
    if (!reader.Read(root))
        return nullptr;
    // The event numbers are stored before the narratives are read below, because narratives refer
    // to events by them.
    for (const auto& [number, id] : reader.GetVersion1Ids())
        FileSteps::SetVersion1EventId(*timeline, number, id);
    timeline->ApplyFadingProperty();
    timeline->PrepareEntities();
    timeline->CollectEventTags();
    // Fitted only now, because the span follows from the starts of all the events.
    FitUnitScales(*timeline, reader.GetDateProperty());
    if (const FMXmlElement* narratives = root.GetChild("Narratives")) {
        for (const FMXmlElement* element : narratives->GetChildren("Narrative")) {
            // A narrative that yields no record is left out, and the rest of the file is kept.
            if (auto record = ZLSyncData::FromVersion1Xml(*element, timeline.get()))
                FileSteps::KeepSyncData(*timeline, std::move(record));
        }
    }
    return FileSteps::FinishReading(std::move(timeline));
}
