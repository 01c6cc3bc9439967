/*
 * Gives tests of event operations a document, events and entities to work on, and reads back what
 * an operation did to them. A test opens a document with NewDocument or IntegerDocument, fills it
 * with Place and MakeEntity, runs an operation, then looks at positions, the undo count and the
 * notices. Place, Select and MakeEntity end by emptying the document's notice list, so what a test
 * finds there afterwards comes from its own operation. Start and End read the view manager's
 * current axis; Place gives its event a value on every axis, so that axis has one to read.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Library/FMStringUtilities.h"
#include "Library/FMUndoManager.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeSpan.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEvent.h"
#include "Model/ZLEventDependency.h"
#include "Model/ZLTimeline.h"
#include "Shared/Document/DocumentFixture.h"
#include "View/ZLViewManager.h"

namespace ZellTest {

// Documents for the page's event operations: events placed by start and length in the axis's
// own units (seconds on the date axis "Date", plain numbers on an integer axis), id lists as
// the page sends them, and the state a test reads after an operation.
class EventOperationsTest : public DocumentTest {
protected:
    static constexpr std::int64_t kDay = 86400;

    // A document whose only axis is an integer range property "Pages".
    std::unique_ptr<RecordingDocument> IntegerDocument()
    {
        auto metaTemplate = ZLTemplate::CreateDefault();
        // The properties are gathered first, because removing one while the loop walks the
        // template's map could invalidate the loop's iterator.
        std::vector<ZLRangeProperty*> dates;
        for (const auto& [id, rangeProperty] : metaTemplate->GetRangeProperties()) {
            dates.push_back(rangeProperty);
        }
        for (ZLRangeProperty* rangeProperty : dates) {
            metaTemplate->RemoveRangeProperty(rangeProperty);
        }
        // The id is fixed rather than generated, so the axis has the same one in every run.
        metaTemplate->AddRangeProperty(ZLIntegerRangeProperty_Auto::Create(
            true, 0, FMLibrary::Guid("10000000-0000-4000-8000-000000000001"), "Pages", 0.025, 2500000.0, 2.5));
        std::string path = PathFor("integer.zelltemplate");
        ErrorReport error;
        // The changed template goes through a file, so the document reads it by the same loading
        // path as any other template.
        EXPECT_TRUE(FMLibrary::FMXmlDocument::Create(metaTemplate->ToXml())->SaveFile(path, error)) << error.message;
        auto document = Open(path, true, error);
        EXPECT_EQ(error.code, 0) << error.message;
        // Start and End depend on the view manager having picked the new axis, so this is checked
        // before a test relies on it.
        EXPECT_EQ(Axis(*document)->GetTypeName(), "integer");
        return document;
    }

    static ZLRangeProperty* Axis(const ZLDocument& document) { return document.GetViewManager()->GetRangeProperty(); }

    // One event on every range property, as one undo step of its own; notices are dropped.
    static ZLEvent* Place(RecordingDocument& document, const std::string& title, std::int64_t start,
                          std::int64_t length)
    {
        // Unlike AddEvent, this passes the caller's length on and opens its own event group. The
        // template needs at least one colour, since the first is taken unchecked.
        ZLTemplate* metaTemplate = document.GetMetaTemplate();
        std::vector<std::unique_ptr<ZLRangeValue>> rangeValues;
        for (const auto& [id, rangeProperty] : metaTemplate->GetRangeProperties()) {
            rangeValues.push_back(rangeProperty->CreateValueFromTimestamp(start, length));
        }
        ZLEvent* event = nullptr;
        {
            // The inner block closes the group before TakeNotices below, so notices sent on
            // closing are dropped as well.
            auto group = document.OpenEventGroup();
            auto created = ZLEvent_Auto::Create(metaTemplate->GetColors().begin()->second, false, nullptr, false,
                                                500, FMLibrary::Guid::NewGuid(), title, "", nullptr, {}, {},
                                                std::move(rangeValues), {}, {}, {}, {});
            // The plain pointer is taken before the move, which leaves the unique_ptr null; the
            // timeline owns the event from then on.
            event = created.get();
            document.GetTimeline()->AddEvent(std::move(created));
        }
        document.TakeNotices();
        return event;
    }

    static std::string Ids(const std::vector<const ZLEvent*>& events)
    {
        std::vector<FMLibrary::Guid> ids;
        for (const ZLEvent* event : events) {
            ids.push_back(event->GetId());
        }
        return FMLibrary::GuidsToString(ids);
    }

    static std::string Id(const ZLEvent* event) { return event->GetId().ToString(); }

    // The page's selection, committed as the page's call would commit it.
    static void Select(RecordingDocument& document, const std::vector<const ZLEvent*>& events)
    {
        document.SelectionChanged(Ids(events));
        document.TakeNotices();
    }

    // The event must have a value on the current axis, because the lookup's result is used without
    // a check.
    static std::int64_t Start(const ZLDocument& document, const ZLEvent* event)
    {
        return event->GetRangeValue(Axis(document)->GetId())->GetPosition()->GetValue();
    }

    static std::int64_t End(const ZLDocument& document, const ZLEvent* event)
    {
        return event->GetRangeValue(Axis(document)->GetId())->GetEndPosition()->GetValue();
    }

    static int UndoCount(const ZLDocument& document) { return document.GetUndoManager()->GetUndoCount(); }

    // Whole entries are compared: a notice recorded with an argument, such as "SyncItemEdit " and
    // an item id, counts only when the id is given too.
    static int CountOf(const std::vector<std::string>& notices, const std::string& notice)
    {
        return static_cast<int>(std::count(notices.begin(), notices.end(), notice));
    }

    static ZLEntityType* TypeNamed(const ZLDocument& document, const std::string& name)
    {
        // An unknown name fails the test but still returns null, as GoogleTest's ASSERT macros
        // cannot be used in a function that returns a value. Callers that use the result must name
        // a type the template has.
        ZLEntityType* type = document.GetMetaTemplate()->FindEntityTypeByName(name);
        EXPECT_NE(type, nullptr) << "no entity type " << name;
        return type;
    }

    // First in the order of the map's keys, not by name; the type must have at least one role.
    static ZLRole* FirstRole(const ZLEntityType* type) { return type->GetRoles().begin()->second; }

    static ZLEntity* MakeEntity(RecordingDocument& document, const std::string& name, const std::string& typeName)
    {
        ZLEntity* entity = nullptr;
        {
            auto group = document.OpenEventGroup();
            entity = document.GetTimeline()->CreateEntity(name, TypeNamed(document, typeName)->GetId());
        }
        document.TakeNotices();
        return entity;
    }
};

}
