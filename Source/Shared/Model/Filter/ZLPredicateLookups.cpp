/*
 * Resolves the Guids held by predicates into records of the timeline passed in. Template records
 * go through TemplateOf first, while entities are asked of the timeline itself. The null Guid is
 * answered here and never reaches a lookup call.
 */
#include "Model/Filter/ZLPredicateLookups.h"

#include "Model/Template/ZLTemplate.h"
#include "Model/ZLTimeline.h"

namespace ZLPredicateLookups {

ZLTemplate* TemplateOf(const ZLTimeline* timeline)
{
    return timeline ? timeline->GetMetaTemplate() : nullptr;
}

ZLProperty* FindProperty(const ZLTimeline* timeline, const FMLibrary::Guid& id)
{
    ZLTemplate* found = TemplateOf(timeline);
    // The template is tested first, so the call is made only when both it and the id are present.
    return found && !id.IsNull() ? found->GetProperty(id) : nullptr;
}

ZLRangeProperty* FindRangeProperty(const ZLTimeline* timeline, const FMLibrary::Guid& id)
{
    ZLTemplate* found = TemplateOf(timeline);
    return found && !id.IsNull() ? found->GetRangeProperty(id) : nullptr;
}

ZLRole* FindRole(const ZLTimeline* timeline, const FMLibrary::Guid& id)
{
    ZLTemplate* found = TemplateOf(timeline);
    return found && !id.IsNull() ? found->FindRoleById(id) : nullptr;
}

ZLEntityType* FindEntityType(const ZLTimeline* timeline, const FMLibrary::Guid& id)
{
    ZLTemplate* found = TemplateOf(timeline);
    return found && !id.IsNull() ? found->GetType(id) : nullptr;
}

ZLEntity* FindEntity(const ZLTimeline* timeline, const FMLibrary::Guid& id)
{
    return timeline && !id.IsNull() ? timeline->GetEntity(id) : nullptr;
}

}
