/*
 * Gives bridge tests a ready document bridge, a window that records what it is told, and short
 * helpers to place events and entities and read them back. OpenBridge has to run first, because it
 * sets the bridge and the document pointer that the other helpers use. Setup helpers drop the
 * messages they cause, so a test counts only what its own calls send.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Bridge/ZLBRGDocument.h"
#include "Bridge/ZLBRGDocumentBridge.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMUndoManager.h"
#include "Mac/Bridge/RecordingWindow.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/ZLEntity.h"
#include "Platform/PlatformError.h"
#include "Shared/Document/DocumentFixture.h"
#include "View/ZLViewManager.h"

// The bridge's document, for tests that check what a method did to the timeline.
struct ZLBRGDocumentBridgeTestAccess {
    // Hands out the bridge's own document by reference, not a copy, so a test sees each change the
    // bridge makes to it.
    static ZLBRGDocument& Document(ZLBRGDocumentBridge& bridge) { return *bridge.wrappedDoc; }
};

namespace ZellTest {

// A bridge over a new timeline, as the window makes one from a template, with a recording
// window; events are placed by start and length in the axis's own units.
class BridgeTest : public DocumentTest {
protected:
    static constexpr std::int64_t kDay = 86400;

    // Shared with the bridge, so the test can read the messages while the bridge is still sending
    // to the same window.
    std::shared_ptr<RecordingWindow> window = std::make_shared<RecordingWindow>();
    std::shared_ptr<ZLBRGDocumentBridge> bridge;
    ZLBRGDocument* document = nullptr;

    // From the built-in template (axis "Date"), or with an integer axis "Pages" only.
    void OpenBridge(bool integerAxis = false)
    {
        const std::string path = integerAxis ? WriteIntegerTemplate() : WriteTemplateFile("start.zelltemplate");
        PlatformError error;
        bridge = ZLBRGDocumentBridge::initWithDocument_templatePath_error(window, path, &error);
        // A failed assertion leaves only this function; the test body goes on with document still
        // unset.
        ASSERT_TRUE(bridge) << error.userInfo[kLocalizedFailureReasonKey];
        // The pointer is borrowed from the bridge, so both are set together here and must be
        // replaced together.
        document = &ZLBRGDocumentBridgeTestAccess::Document(*bridge);
        // Opening may already have sent messages; dropping them lets each test count from zero.
        window->TakeMessages();
    }

    std::string WriteIntegerTemplate()
    {
        auto metaTemplate = ZLTemplate::CreateDefault();
        // The properties are collected first so that the removal loop does not walk the map it is
        // changing.
        std::vector<ZLRangeProperty*> dates;
        for (const auto& [id, rangeProperty] : metaTemplate->GetRangeProperties())
            dates.push_back(rangeProperty);
        for (ZLRangeProperty* rangeProperty : dates)
            metaTemplate->RemoveRangeProperty(rangeProperty);
        metaTemplate->AddRangeProperty(ZLIntegerRangeProperty_Auto::Create(
            true, 0, FMLibrary::Guid("10000000-0000-4000-8000-000000000001"), "Pages", 0.025, 2500000.0, 2.5));
        const std::string path = PathFor("integer.zelltemplate");
        ErrorReport error;
        // EXPECT is used because the fatal ASSERT form needs a function that returns void, and
        // this one returns the path.
        EXPECT_TRUE(FMLibrary::FMXmlDocument::Create(metaTemplate->ToXml())->SaveFile(path, error)) << error.message;
        return path;
    }

    ZLRangeProperty* Axis() const { return document->GetViewManager()->GetRangeProperty(); }

    // One event on every range property, as one undo step of its own; messages are dropped.
    ZLEvent* Place(const std::string& title, std::int64_t start, std::int64_t length = kDay)
    {
        ZLTemplate* metaTemplate = document->GetMetaTemplate();
        std::vector<std::unique_ptr<ZLRangeValue>> rangeValues;
        // Every range property gets the same start and length, so the event has a value on
        // whichever axis the view shows. With the default length, a start of 0 passes 0 and 86400.
        for (const auto& [id, rangeProperty] : metaTemplate->GetRangeProperties())
            rangeValues.push_back(rangeProperty->CreateValueFromTimestamp(start, length));
        ZLEvent* event = nullptr;
        {
            // The inner block closes the group before the messages are taken, so anything sent on
            // closing is dropped as well.
            auto group = document->OpenEventGroup();
            auto created = ZLEvent_Auto::Create(metaTemplate->GetColors().begin()->second, false, nullptr, false,
                                                500, FMLibrary::Guid::NewGuid(), title, "", nullptr, {}, {},
                                                std::move(rangeValues), {}, {}, {}, {});
            // The raw pointer must be read before the move, which leaves the unique_ptr empty; the
            // timeline owns the event from then on.
            event = created.get();
            document->GetTimeline()->AddEvent(std::move(created));
        }
        window->TakeMessages();
        return event;
    }

    ZLEntity* MakeEntity(const std::string& name, const std::string& typeName)
    {
        ZLEntity* entity = nullptr;
        {
            auto group = document->OpenEventGroup();
            // The type name has to exist in the template, since the result of TypeNamed is
            // dereferenced without a check.
            entity = document->GetTimeline()->CreateEntity(name, TypeNamed(typeName)->GetId());
        }
        window->TakeMessages();
        return entity;
    }

    ZLEntityType* TypeNamed(const std::string& name) const
    {
        ZLEntityType* type = document->GetMetaTemplate()->FindEntityTypeByName(name);
        EXPECT_NE(type, nullptr) << "no entity type " << name;
        return type;
    }

    // The type must have at least one role, because the first entry is dereferenced directly.
    static ZLRole* FirstRole(const ZLEntityType* type) { return type->GetRoles().begin()->second; }

    static std::string Id(const ZLEvent* event) { return event->GetId().ToString(); }

    static std::string Ids(const std::vector<const ZLEvent*>& events)
    {
        std::vector<FMLibrary::Guid> ids;
        for (const ZLEvent* event : events)
            ids.push_back(event->GetId());
        return FMLibrary::GuidsToString(ids);
    }

    std::int64_t Start(const ZLEvent* event) const
    {
        // Reads the value on the axis currently shown, so the event needs one there; events from
        // Place have a value on every property.
        return event->GetRangeValue(Axis()->GetId())->GetPosition()->GetValue();
    }

    std::int64_t End(const ZLEvent* event) const
    {
        return event->GetRangeValue(Axis()->GetId())->GetEndPosition()->GetValue();
    }

    int UndoCount() const { return document->GetUndoManager()->GetUndoCount(); }

    // How often the window was sent the message since messages were last taken.
    int CountOf(const std::string& message) const
    {
        int count = 0;
        // The whole text is compared, so a message with an argument has to be given with it:
        // "updateChangeCount 0" is counted, "updateChangeCount" alone is not.
        for (const std::string& sent : window->messages)
            count += sent == message ? 1 : 0;
        return count;
    }
};

}
