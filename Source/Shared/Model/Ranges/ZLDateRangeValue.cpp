#include "Model/Ranges/ZLDateRangeValue.h"

#include <json/value.h>

#include "Library/FMXmlElement.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Ranges/ZLDateRangePosition.h"
#include "Model/Ranges/ZLDateRangeSpan.h"

ZLDateRangeValue::ZLDateRangeValue() = default;

ZLDateRangeValue::~ZLDateRangeValue()
{
    RemoveObserver(this);
}

void ZLDateRangeValue::FinishInit()
{
    AddObserver(this, ZLDateRangeValueKeys::Position);
    AddObserver(this, ZLDateRangeValueKeys::Span);
    UpdateEndPosition();
}

void ZLDateRangeValue::ObservableChanged(ZLDateRangeValue*, ZLDateRangeValueKeys key)
{
    if (key == ZLDateRangeValueKeys::Position || key == ZLDateRangeValueKeys::Span)
        UpdateEndPosition();
}

void ZLDateRangeValue::UpdateEndPosition()
{
    ZLDateRangeProperty* property = GetRangeProperty();
    if (!property || !property->GetCalendar() || !GetPosition() || !GetSpan()) {
        endPosition.reset();
        return;
    }
    ZLDate end = property->GetCalendar()->AddSpan(GetPosition()->GetValue(), GetSpan()->GetValue());
    endPosition = ZLDateRangePosition_Auto::Create(property, end);
}

// The file forms are written by this axis kind's reader and writer code; until then the record
// writes its bare element and the object it was read from.
std::unique_ptr<FMLibrary::FMXmlElement> ZLDateRangeValue::ToXml(const std::string&)
{
    return FMLibrary::FMXmlElement::Create("DateRangeValue");
}

Json::Value ZLDateRangeValue::ToJson(const std::string&)
{
    return GetKeptJson();
}
