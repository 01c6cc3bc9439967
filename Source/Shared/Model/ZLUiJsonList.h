#pragma once

#include <json/value.h>

#include <vector>

// The page form of each item (what its ToUiJson writes into an empty object), in list order.
template <class Item>
Json::Value ToUiJsonList(const std::vector<Item*>& items)
{
    Json::Value list(Json::arrayValue);
    for (Item* item : items) {
        Json::Value object(Json::objectValue);
        item->ToUiJson(object);
        list.append(object);
    }
    return list;
}
