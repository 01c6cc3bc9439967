/*
 * Builds a complete timeline in memory and offers short helpers to fill its events and try
 * condition texts on them. The constructor assembles the parts of the template first, hands them
 * over in one call, and only then looks up the range properties and adds entities. A test then
 * adds events, gives them dates, pages, values or relationships through the helpers, and asks
 * Selects for the outcome. Objects are handed over as unique_ptr, and the plain pointers kept here
 * or returned by the helpers own nothing.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Library/FMData.h"
#include "Library/Guid.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLDatePrecision.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLAttachment.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEntityEventDependency.h"
#include "Model/ZLEvent.h"
#include "Model/ZLExternalLink.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Model/ZLPropertyType.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLTimeline.h"
#include "Model/ZLValue.h"
#include "Model/Filter/ZLConditionParser.h"
#include "Model/Filter/ZLPredicate.h"

namespace ZellTest {

// A small timeline for conditions to resolve and test against, header-only so the condition
// fuzz target builds the same one. Its template has the entity types Person (roles
// Participant and Observer) and Place (role Location), the colours Red, Blue and Green, one
// property of every kind (Cost number, Weight decimal, Share percentage, Price currency, Done
// yes/no, Summary multitext, Body richtext, Notes text, Stage list of Draft and Final), and
// the range properties Date (default calendar, first in Guid order) and Pages (integers).
// The entities are Anna and Bob (people) and Paris (a place).
struct ConditionTimeline {
    // Fixed ids are the same on each run, unlike the NewGuid ids given to colours, properties,
    // roles and entities. Their rising first digit is what puts Date before Pages in Guid order.
    static inline const FMLibrary::Guid kDateId{"10000000-0000-4000-8000-000000000001"};
    static inline const FMLibrary::Guid kPagesId{"20000000-0000-4000-8000-000000000002"};
    static inline const FMLibrary::Guid kPersonId{"30000000-0000-4000-8000-000000000003"};
    static inline const FMLibrary::Guid kPlaceId{"40000000-0000-4000-8000-000000000004"};

    std::unique_ptr<ZLTimeline> timeline = std::make_unique<ZLTimeline>();
    // Borrowed pointers into the timeline and its template, filled in by the constructor; do not
    // delete them or use them after the timeline is gone.
    ZLDateRangeProperty* dates = nullptr;
    ZLIntegerRangeProperty* pages = nullptr;
    ZLEntityType* person = nullptr;
    ZLEntityType* place = nullptr;
    ZLRole* participant = nullptr;
    ZLRole* observer = nullptr;
    ZLRole* location = nullptr;
    ZLEntity* anna = nullptr;
    ZLEntity* bob = nullptr;
    ZLEntity* paris = nullptr;

    ConditionTimeline()
    {
        std::vector<std::unique_ptr<ZLRangeProperty>> axes;
        axes.push_back(ZLDateRangeProperty_Auto::Create(true, 0, kDateId, "Date", "second", "billion", "year",
                                                        ZLCalendar::CreateDefault()));
        axes.push_back(ZLIntegerRangeProperty_Auto::Create(true, 1, kPagesId, "Pages", 0.025, 2500000.0, 2.5));
        std::vector<std::unique_ptr<ZLNamedColor>> colors;
        // Numbers the colours in the order listed: Red 0, Blue 1, Green 2.
        int order = 0;
        for (const char* name : {"Red", "Blue", "Green"})
            colors.push_back(ZLNamedColor_Auto::Create(order++, FMLibrary::Guid::NewGuid(), name, "#000000"));
        std::vector<std::unique_ptr<ZLProperty>> properties;
        // Counting starts again for the properties, from Cost at 0 to Stage at 8.
        order = 0;
        for (const auto& [name, kind] : std::vector<std::pair<const char*, const char*>>{
                 {"Cost", "number"}, {"Weight", "decimal"}, {"Share", "percentage"}, {"Price", "currency"},
                 {"Done", "boolean"}, {"Summary", "multitext"}, {"Body", "richtext"}, {"Notes", "text"},
                 {"Stage", "list"}}) {
            ZLPropertyOptionList options;
            // The kind is a plain character pointer, so it is wrapped in a string to compare the
            // text and not the address. Kinds other than the list keep an empty option list.
            if (std::string(kind) == "list")
                options = {{"s1", "Draft"}, {"s2", "Final"}};
            properties.push_back(ZLProperty_Auto::Create(false, false, false, order++, FMLibrary::Guid::NewGuid(), name,
                                                         ZLPropertyTypes.at(kind), "", "", options));
        }
        std::vector<std::unique_ptr<ZLEntityType>> types;
        types.push_back(ZLEntityType_Auto::Create(false, 0, kPersonId, "Person", "", "iconRed", {}));
        types.push_back(ZLEntityType_Auto::Create(false, 1, kPlaceId, "Place", "", "iconGreen", {}));
        // Taken while the vector still holds the types. Moving the vector later hands over the
        // unique_ptrs but leaves the types at the same addresses, so these pointers and the roles
        // added through them stay good.
        person = types[0].get();
        place = types[1].get();
        participant = AddRole(person, "Participant");
        observer = AddRole(person, "Observer");
        location = AddRole(place, "Location");
        timeline->SetMetaTemplate(ZLTemplate_Auto::Create("Conditions", "", std::move(types), std::move(colors),
                                                          std::move(properties), std::move(axes)));
        // The axes were moved into the template, so they are fetched back by id. The cast gives
        // the concrete type that SetDates and SetPages need to create values, and would give null
        // for a property of another type.
        dates = dynamic_cast<ZLDateRangeProperty*>(Template()->GetRangeProperty(kDateId));
        pages = dynamic_cast<ZLIntegerRangeProperty*>(Template()->GetRangeProperty(kPagesId));
        // Entities refer to the types held by the template, so they come after it is in place.
        anna = AddEntity("Anna", person);
        bob = AddEntity("Bob", person);
        paris = AddEntity("Paris", place);
    }

    ZLTemplate* Template() const { return timeline->GetMetaTemplate(); }
    ZLProperty* Property(const std::string& name) const { return Template()->FindPropertyByName(name); }

    ZLRole* AddRole(ZLEntityType* type, const std::string& name)
    {
        // The pointer is read before the move, which leaves the local unique_ptr empty. AddEntity
        // and AddEvent follow the same pattern.
        auto role = ZLRole_Auto::Create(type, false, false, true, true, false, 0, FMLibrary::Guid::NewGuid(), name, "");
        ZLRole* added = role.get();
        type->AddRole(std::move(role));
        return added;
    }

    ZLEntity* AddEntity(const std::string& name, ZLEntityType* type)
    {
        auto entity = ZLEntity_Auto::Create(type, 0, FMLibrary::Guid::NewGuid(), name, "", "", "", nullptr, nullptr,
                                            nullptr, nullptr, {});
        ZLEntity* added = entity.get();
        timeline->AddEntity(std::move(entity));
        return added;
    }

    // An event coloured by name (none for an unknown name), placed under the parent if any.
    ZLEvent* AddEvent(const std::string& title, const std::string& color = "Blue", ZLEvent* parent = nullptr)
    {
        // The colour is looked up in the template by its name, so an event can only be made once
        // the template is set.
        auto created = ZLEvent_Auto::Create(Template()->FindColorByName(color), false, nullptr, false, 500,
                                            FMLibrary::Guid::NewGuid(), title, "", nullptr, {}, {}, {}, {}, {}, {}, {});
        ZLEvent* event = created.get();
        timeline->AddEvent(std::move(created));
        if (parent) {
            // The link is made from both ends: the event learns its parent, and the parent lists
            // the event among its children.
            event->SetParent(parent);
            parent->AddChild(event);
        }
        return event;
    }

    // Whether the condition text, compiled against this timeline, selects the event.
    bool Selects(const std::string& text, const ZLEvent* event) const
    {
        // The text is compiled anew on each call, so it is resolved against the timeline as it
        // stands then, including whatever a test has added since the last call.
        return CompileConditions(text, timeline.get())->Matches(*event, timeline.get());
    }

    // Seconds on the default calendar at the start of a day, since hour, minute and second are
    // passed as 0. Month and day default to 1, so Timestamp(2012) is the same as Timestamp(2012,
    // 1, 1).
    std::int64_t Timestamp(std::int64_t year, int month = 1, int day = 1) const
    {
        return dates->GetCalendar()->TimestampFromComponents(1, year, month, day, 0, 0, 0);
    }

    // The event's extent on Date, from start up to end (seconds), at day precision.
    void SetDates(ZLEvent* event, std::int64_t start, std::int64_t end) const
    {
        // Both ends are instants: from Timestamp(2012, 1, 1) to Timestamp(2012, 1, 3) is two days,
        // so a single day needs the start of the next day as its end.
        event->AddRangeValue(dates->CreateValueFromStartEnd(dates->CreatePositionFromTimestamp(start, ZLDatePrecisionDay),
                                                            dates->CreatePositionFromTimestamp(end, ZLDatePrecisionDay),
                                                            -1.0));
    }

    // The integer counterpart of SetDates: page numbers go in where that one passes seconds, so
    // SetPages(event, 10, 20) runs from position 10 to position 20.
    void SetPages(ZLEvent* event, std::int64_t first, std::int64_t end) const
    {
        event->AddRangeValue(pages->CreateValueFromStartEnd(pages->CreatePositionFromTimestamp(first, 0),
                                                            pages->CreatePositionFromTimestamp(end, 0), -1.0));
    }

    // The value is handed over as text whatever the property's kind, so a Cost of twelve is given
    // as "12". The name must be one of the template's properties, as the lookup result is used
    // unchecked.
    void SetValue(ZLEvent* event, const std::string& property, const std::string& text) const
    {
        event->AddValue(ZLValue_Auto::Create(Property(property), FMLibrary::FMData(text)));
    }

    // Nothing here checks that the role belongs to the entity's type: Anna and Bob go with
    // participant or observer, Paris with location.
    void Relate(ZLEvent* event, ZLEntity* entity, ZLRole* role) const
    {
        event->AddRelationship(ZLRelationship_Auto::Create(event, entity, role, 1.0f));
    }
};

}
