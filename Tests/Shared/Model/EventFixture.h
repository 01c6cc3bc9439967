#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Library/FMUndoManager.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLDatePrecision.h"
#include "Model/Ranges/ZLDateRangePosition.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLDateRangeSpan.h"
#include "Model/Ranges/ZLDateRangeValue.h"
#include "Model/Ranges/ZLIntegerRangePosition.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Ranges/ZLIntegerRangeSpan.h"
#include "Model/Ranges/ZLIntegerRangeValue.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLAttachment.h"
#include "Model/ZLBookmark.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEntityEventDependency.h"
#include "Model/ZLEvent.h"
#include "Model/ZLEventDependency.h"
#include "Model/ZLExternalLink.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLTimeline.h"
#include "Model/ZLValue.h"
#include "Model/Filter/ZLFilter.h"

namespace ZellTest {

// A timeline whose template has an integer axis "Pages" (first in Guid order) and a date axis
// "Date" on the default calendar, with an enabled undo manager. Events are added on both axes
// (integer numbers on "Pages", whole years on "Date" unless given in seconds).
struct EventTimeline {
    static inline const FMLibrary::Guid kPagesId{"10000000-0000-4000-8000-000000000001"};
    static inline const FMLibrary::Guid kDateId{"20000000-0000-4000-8000-000000000002"};

    // The manager is declared first, so it outlives the timeline as the document's does.
    FMLibrary::FMUndoManager manager;
    std::unique_ptr<ZLTimeline> timeline;
    ZLIntegerRangeProperty* pages = nullptr;
    ZLDateRangeProperty* dates = nullptr;

    explicit EventTimeline(std::vector<std::unique_ptr<ZLProperty>> properties = {})
    {
        std::vector<std::unique_ptr<ZLRangeProperty>> axes;
        axes.push_back(ZLIntegerRangeProperty_Auto::Create(true, 0, kPagesId, "Pages", 0.025, 2500000.0, 2.5));
        axes.push_back(ZLDateRangeProperty_Auto::Create(true, 1, kDateId, "Date", "second", "billion", "year",
                                                        ZLCalendar::CreateDefault()));
        timeline = std::make_unique<ZLTimeline>();
        timeline->SetMetaTemplate(ZLTemplate_Auto::Create("Test", "", {}, {}, std::move(properties), std::move(axes)));
        pages = dynamic_cast<ZLIntegerRangeProperty*>(timeline->GetMetaTemplate()->GetRangeProperty(kPagesId));
        dates = dynamic_cast<ZLDateRangeProperty*>(timeline->GetMetaTemplate()->GetRangeProperty(kDateId));
        timeline->SetRecordUndo(true);
        timeline->SetUndoManager(&manager);
        manager.Enable();
    }

    // The first second of 1 January of the year (AD).
    std::int64_t YearStart(std::int64_t year) const
    {
        return dates->GetCalendar()->TimestampFromComponents(1, year, 1, 1, 0, 0, 0);
    }

    // An event from start to start + length on "Pages", and over the same years on "Date".
    ZLEvent* AddEvent(const std::string& title, std::int64_t start, std::int64_t length, ZLEvent* parent = nullptr)
    {
        std::vector<std::unique_ptr<ZLRangeValue>> rangeValues;
        rangeValues.push_back(pages->CreateValueFromTimestamp(start, length));
        rangeValues.push_back(dates->CreateValue(YearPosition(start), YearsSpan(length), -1.0));
        auto created = ZLEvent_Auto::Create(nullptr, false, nullptr, false, 500, FMLibrary::Guid::NewGuid(), title, "",
                                            nullptr, {}, {}, std::move(rangeValues), {}, {}, {}, {});
        ZLEvent* event = created.get();
        timeline->AddEvent(std::move(created));
        if (parent) {
            event->SetParent(parent);
            parent->AddChild(event);
        }
        return event;
    }

    std::unique_ptr<ZLRangePosition> YearPosition(std::int64_t year) const
    {
        return dates->CreatePositionFromTimestamp(YearStart(year), ZLDatePrecisionYear);
    }

    std::unique_ptr<ZLRangeSpan> YearsSpan(std::int64_t years) const
    {
        ZLTimeSpan span;
        span.years = years;
        return ZLDateRangeSpan_Auto::Create(span);
    }

    std::unique_ptr<ZLRangePosition> Page(std::int64_t number) const { return pages->CreatePositionFromTimestamp(number, 0); }
    std::unique_ptr<ZLRangeSpan> Pages(std::int64_t count) const { return pages->CreateSpanFromSeconds(count); }

    // A dependency of successor on predecessor on the axis, registered with both events and
    // owned by the timeline, as the timeline's own operation does it.
    ZLEventDependency* Depend(ZLEvent* predecessor, ZLEvent* successor, std::unique_ptr<ZLRangeSpan> offset,
                              bool addToEnd, ZLRangeProperty* axis = nullptr)
    {
        axis = axis ? axis : pages;
        auto created = ZLEventDependency_Auto::Create(predecessor, successor, axis, addToEnd, std::move(offset));
        ZLEventDependency* dependency = created.get();
        successor->AddPredecessorDependency(dependency);
        predecessor->AddSuccessorDependency(dependency);
        timeline->AddEventDependency(std::move(created));
        return dependency;
    }

    // Takes the dependency out of both events and the timeline; undo puts it back.
    void Undepend(ZLEventDependency* dependency)
    {
        dependency->GetPredecessor()->RemoveSuccessorDependency(dependency);
        dependency->GetSuccessor()->RemovePredecessorDependency(dependency);
        timeline->RemoveEventDependency(dependency);
    }

    // Start and end on "Pages".
    static std::int64_t Start(const ZLEvent* event, const FMLibrary::Guid& axis = kPagesId)
    {
        return event->GetRangeValue(axis)->GetPosition()->GetValue();
    }
    static std::int64_t End(const ZLEvent* event, const FMLibrary::Guid& axis = kPagesId)
    {
        return event->GetRangeValue(axis)->GetEndPosition()->GetValue();
    }

    // Runs the action as one undo step, as a document operation does.
    template <class Action>
    void Step(Action&& action)
    {
        manager.BeginGroup("Group");
        action();
        manager.EndGroup();
    }
};

}
