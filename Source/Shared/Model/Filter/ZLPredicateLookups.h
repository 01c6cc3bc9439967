#pragma once

#include "Library/Guid.h"

class ZLEntity;
class ZLEntityType;
class ZLProperty;
class ZLRangeProperty;
class ZLRole;
class ZLTemplate;
class ZLTimeline;

// The records a predicate names by Guid, looked up in the timeline it is asked with. Each
// answers null for a missing timeline or template, the null Guid, or a record that is gone.
namespace ZLPredicateLookups {

ZLTemplate* TemplateOf(const ZLTimeline* timeline);
ZLProperty* FindProperty(const ZLTimeline* timeline, const FMLibrary::Guid& id);
ZLRangeProperty* FindRangeProperty(const ZLTimeline* timeline, const FMLibrary::Guid& id);
// In any entity type of the template.
ZLRole* FindRole(const ZLTimeline* timeline, const FMLibrary::Guid& id);
ZLEntityType* FindEntityType(const ZLTimeline* timeline, const FMLibrary::Guid& id);
ZLEntity* FindEntity(const ZLTimeline* timeline, const FMLibrary::Guid& id);

}
