#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ZLCalendar;

namespace Json {
class Value;
}

// The template editor's view of a timeline's template: plain copies of texts, numbers and
// flags, no pointers into the model. Each record writes itself into a JSON object under the
// member names the editor reads and sends back, so those names are fixed.

struct EraDisplay {
    EraDisplay() = default;
    EraDisplay(int index, std::string name, std::string shortName, std::int64_t duration, bool isBackwards,
               bool hasLeap);
    void ToJson(Json::Value& object) const;

    int index = 0;
    std::string name;
    std::string shortName;
    // Years.
    std::int64_t duration = 0;
    bool isBackwards = false;
    bool hasLeap = false;
};

struct MonthDisplay {
    MonthDisplay() = default;
    MonthDisplay(int index, std::string name, std::string shortName, int normalDuration, int leapDuration);
    void ToJson(Json::Value& object) const;

    int index = 0;
    std::string name;
    std::string shortName;
    // Days in a normal and in a leap year.
    int normalDuration = 0;
    int leapDuration = 0;
};

struct WeekdayDisplay {
    WeekdayDisplay() = default;
    WeekdayDisplay(int index, std::string name, std::string shortName);
    void ToJson(Json::Value& object) const;

    int index = 0;
    std::string name;
    std::string shortName;
};

// A default-made calendar is the empty one of a range property that has no calendar.
struct CalendarDisplay {
    CalendarDisplay() = default;
    CalendarDisplay(std::string name, std::vector<EraDisplay> eras, std::vector<MonthDisplay> months,
                    std::vector<WeekdayDisplay> weekdays, int hoursInDay, int weekdayIndexAtZero, int calendarType,
                    std::int64_t zeroDateTS, std::string dateFormat, std::string timeFormat, std::string monthFormat,
                    std::string dayNameFormat, int dateFormatEnum, int timeFormatEnum, bool dateFormatIncludeDayName);
    // The calendar as the editor shows it: the host's short date pattern and the three fixed
    // patterns, whatever the calendar's own settings.
    static CalendarDisplay Of(const ZLCalendar& calendar);
    void ToJson(Json::Value& object) const;

    std::string name;
    std::vector<EraDisplay> eras;
    std::vector<MonthDisplay> months;
    std::vector<WeekdayDisplay> weekdays;
    int hoursInDay = 0;
    int weekdayIndexAtZero = -1;
    int calendarType = 0;
    std::int64_t zeroDateTS = 0;
    std::string dateFormat;
    std::string timeFormat;
    std::string monthFormat;
    std::string dayNameFormat;
    int dateFormatEnum = 0;
    int timeFormatEnum = 0;
    bool dateFormatIncludeDayName = false;
};

// The levels of a hierarchical range; no range kind of this system has any.
struct HierarchyDisplay {
    HierarchyDisplay() = default;
    explicit HierarchyDisplay(std::vector<std::string> levels);
    void ToJson(Json::Value& object) const;

    std::vector<std::string> levels;
};

struct RangePropertyDisplay {
    RangePropertyDisplay() = default;
    RangePropertyDisplay(std::string rangePropertyId, std::string name, std::string type, std::string minUnitScale,
                         std::string maxUnitScale, int sortOrder, CalendarDisplay calendar, HierarchyDisplay hierarchy);
    void ToJson(Json::Value& object) const;

    std::string rangePropertyId;
    std::string name;
    // "date" or "integer".
    std::string type;
    // Unit words on a date range property, scales with six decimals on an integer one.
    std::string minUnitScale;
    std::string maxUnitScale;
    int sortOrder = 0;
    CalendarDisplay calendar;
    HierarchyDisplay hierarchy;
};

struct PropertyDisplay {
    PropertyDisplay() = default;
    PropertyDisplay(std::string propertyId, std::string name, std::string type, std::string icon, int sortOrder,
                    bool calcFromChildren, std::string calculationMode, bool useForFadingEvents,
                    std::vector<std::pair<std::string, std::string>> options);
    void ToJson(Json::Value& object) const;

    std::string propertyId;
    std::string name;
    // The key of the property's kind, such as "number".
    std::string type;
    std::string icon;
    int sortOrder = 0;
    bool calcFromChildren = false;
    std::string calculationMode;
    bool useForFadingEvents = false;
    // Pairs of option identifier ("uuid") and label ("name"), in stored order.
    std::vector<std::pair<std::string, std::string>> options;
};

struct RoleDisplay {
    RoleDisplay() = default;
    RoleDisplay(std::string roleId, std::string name, std::string icon, bool multiplePerEvent, bool percentAllocated,
                int sortOrder);
    void ToJson(Json::Value& object) const;

    std::string roleId;
    std::string name;
    std::string icon;
    bool multiplePerEvent = false;
    bool percentAllocated = false;
    int sortOrder = 0;
};

struct EntityTypeDisplay {
    EntityTypeDisplay() = default;
    EntityTypeDisplay(std::string typeId, std::string name, std::string icon, std::string color, bool persistent,
                      std::vector<RoleDisplay> roles, int sortOrder);
    void ToJson(Json::Value& object) const;

    std::string typeId;
    std::string name;
    std::string icon;
    std::string color;
    bool persistent = false;
    std::vector<RoleDisplay> roles;
    int sortOrder = 0;
};

struct NamedColorDisplay {
    NamedColorDisplay() = default;
    NamedColorDisplay(std::string colorId, std::string name, std::string color, int sortOrder);
    void ToJson(Json::Value& object) const;

    std::string colorId;
    std::string name;
    std::string color;
    int sortOrder = 0;
};

// A kind a property or a new range property may take: the key the editor sends back and the
// label it shows.
struct TypeOptionDisplay {
    TypeOptionDisplay() = default;
    TypeOptionDisplay(std::string shortName, std::string displayName);
    void ToJson(Json::Value& object) const;

    std::string shortName;
    std::string displayName;
};

struct TemplateDisplay {
    TemplateDisplay() = default;
    TemplateDisplay(std::vector<RangePropertyDisplay> rangeProperties, std::vector<PropertyDisplay> properties,
                    std::vector<EntityTypeDisplay> types, std::vector<NamedColorDisplay> colors,
                    std::vector<TypeOptionDisplay> validPropertyTypes,
                    std::vector<TypeOptionDisplay> validRangeTypes);
    // Fills the object with the six arrays, in list order.
    void ToJson(Json::Value& object) const;

    std::vector<RangePropertyDisplay> rangeProperties;
    std::vector<PropertyDisplay> properties;
    std::vector<EntityTypeDisplay> types;
    std::vector<NamedColorDisplay> colors;
    std::vector<TypeOptionDisplay> validPropertyTypes;
    std::vector<TypeOptionDisplay> validRangeTypes;
};
