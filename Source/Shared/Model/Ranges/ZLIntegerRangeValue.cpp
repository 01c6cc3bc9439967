#include "Model/Ranges/ZLIntegerRangeValue.h"

#include <json/value.h>

#include "Library/FMXmlElement.h"
#include "Model/Ranges/ZLRangeKinds.h"

ZLIntegerRangeValue::ZLIntegerRangeValue() = default;

ZLIntegerRangeValue::~ZLIntegerRangeValue()
{
    if (observedValue) {
        observedValue->RemoveObserver(this);
    }
}

void ZLIntegerRangeValue::FinishInit()
{
    AddObserver(this, ZLIntegerRangeValueKeys::Position);
    AddObserver(this, ZLIntegerRangeValueKeys::Span);
    observedValue = this;
    UpdateEndPosition();
}

void ZLIntegerRangeValue::ObservableChanged(ZLIntegerRangeValue*, ZLIntegerRangeValueKeys)
{
    UpdateEndPosition();
}

void ZLIntegerRangeValue::ObservableDestroyed(ZLIntegerRangeValue*)
{
    observedValue = nullptr;
}

void ZLIntegerRangeValue::UpdateEndPosition()
{
    ZLIntegerRangeProperty* property = GetRangeProperty();
    if (!property || !GetPosition() || !GetSpan()) {
        endPosition.reset();
        return;
    }
    std::unique_ptr<ZLRangePosition> end = property->AddSpan(GetPosition(), GetSpan());
    endPosition = ZLRangeKinds::Take<ZLIntegerRangePosition>(end);
}

void ZLIntegerRangeValue::SetPosition(std::unique_ptr<ZLRangePosition> position)
{
    auto start = ZLRangeKinds::Take<ZLIntegerRangePosition>(position);
    if (!start) {
        return;
    }
    // The value's own observer moves the end.
    ZLIntegerRangeValue_Auto::SetPosition(std::move(start));
}

void ZLIntegerRangeValue::SetSpan(std::unique_ptr<ZLRangeSpan> span)
{
    auto length = ZLRangeKinds::Take<ZLIntegerRangeSpan>(span);
    if (!length) {
        return;
    }
    ZLIntegerRangeValue_Auto::SetSpan(std::move(length));
}

void ZLIntegerRangeValue::SetEndPosition(std::unique_ptr<ZLRangePosition> position)
{
    ZLIntegerRangeProperty* property = GetRangeProperty();
    if (!property || !position) {
        return;
    }
    SetSpan(property->SpanBetween(GetPosition(), position.get()));
}

// The file forms are written by this axis kind's reader and writer code; until then the record
// writes its bare element and the object it was read from.
std::unique_ptr<FMLibrary::FMXmlElement> ZLIntegerRangeValue::ToXml(const std::string&)
{
    return FMLibrary::FMXmlElement::Create("IntegerRangeValue");
}

Json::Value ZLIntegerRangeValue::ToJson(const std::string&)
{
    return GetKeptJson();
}
