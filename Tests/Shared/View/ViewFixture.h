#pragma once

#include <gtest/gtest.h>
#include <json/value.h>

#include <memory>
#include <string>

#include "Library/FMData.h"
#include "Library/FMStringUtilities.h"
#include "Library/Guid.h"
#include "Support/ConditionTimeline.h"
#include "Support/JsonFixtures.h"
#include "View/ZLViewManager.h"

namespace ZellTest {

// The condition timeline, and a view manager over it on the Date axis made on demand (so a
// test can prepare the UI state first), with helpers that read the page's messages.
struct ViewFixture : ::testing::Test {
    ConditionTimeline model;
    std::unique_ptr<ZLViewManager> view;

    ZLTimeline* Timeline() const { return model.timeline.get(); }

    ZLViewManager& MakeView()
    {
        view = std::make_unique<ZLViewManager>(Timeline());
        view->SetRangeProperty(model.dates);
        return *view;
    }

    // Makes the view and takes its first (full) message, so later messages show changes only.
    ZLViewManager& MakeQuietView()
    {
        MakeView();
        Message();
        return *view;
    }

    // The next incremental message, decoded.
    Json::Value Message() { return ParseJson(FMLibrary::Base64Decode(view->BuildUpdatesJson())); }

    ZLEvent* AddDatedEvent(const std::string& title, std::int64_t year, ZLEvent* parent = nullptr)
    {
        ZLEvent* event = model.AddEvent(title, "Blue", parent);
        model.SetDates(event, model.Timestamp(year), model.Timestamp(year, 2));
        return event;
    }

    static const Json::Value* FindRecord(const Json::Value& records, const FMLibrary::Guid& id)
    {
        for (const Json::Value& record : records) {
            if (record["id"].asString() == id.ToString()) {
                return &record;
            }
        }
        return nullptr;
    }

    static std::vector<std::string> Keys(const Json::Value& object)
    {
        std::vector<std::string> keys = object.getMemberNames();
        return keys;
    }
};

}
