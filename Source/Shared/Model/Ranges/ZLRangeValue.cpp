/*
 * Writes a range value's start, span and end into the caller's JSON object in the page form, each
 * part filling its own piece before the three are set together.
 */
#include "Model/Ranges/ZLRangeValue.h"

#include <json/value.h>

#include "Model/Ranges/ZLRangeKinds.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeSpan.h"

void ZLRangeValue::ToUiJson(Json::Value& object)
{
    if (!ZLRangeKinds::CanSetMembersOn(object)) {
        return;
    }
    // A part the value lacks still goes out as an empty object or array, so the three members are
    // present whenever anything is written.
    Json::Value position(Json::objectValue);
    if (ZLRangePosition* start = GetPosition()) {
        start->ToUiJson(position);
    }
    Json::Value span(Json::arrayValue);
    if (ZLRangeSpan* length = GetSpan()) {
        length->ToUiJson(span);
    }
    Json::Value endPosition(Json::objectValue);
    if (ZLRangePosition* end = GetEndPosition()) {
        end->ToUiJson(endPosition);
    }
    object["position"] = position;
    object["span"] = span;
    object["endPosition"] = endPosition;
}
