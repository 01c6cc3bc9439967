#pragma once

#include <json/forwards.h>

#include <cstdint>
#include <string>
#include <vector>

// One entry of a "more information" column: a property, a role or a built-in extra.
struct ZLMoreInfoColumnOption {
    // The Guid text of the property or role; empty for the built-in entries.
    std::string id;
    std::string name;
    bool show = true;
    // A property type key, "role", or one of "image", "links", "attachments", "tags".
    std::string type;

    // From the page's keys "optionId", "name", "show" and "type"; a member of another type
    // reads as missing.
    static ZLMoreInfoColumnOption FromJson(const Json::Value& object);
};

// How the page draws event cards. The texts are the page's business and stored unchecked.
struct ZLDisplaySettings {
    bool showEventId = true;
    bool showEventDate = true;
    bool showDependencies = true;
    bool showTodayLine = false;
    bool showDurationInTitle = false;
    bool permanentExpandEvents = false;
    std::string skin = "dark";
    std::string scrollingBehaviour = "bounce";
    std::string layout = "cascade";
    std::int32_t size = 100;
    std::vector<ZLMoreInfoColumnOption> moreInfoLeftColumn;
    std::vector<ZLMoreInfoColumnOption> moreInfoRightColumn;
};
