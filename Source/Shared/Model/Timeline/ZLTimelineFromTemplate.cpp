// New timelines: from a template file, or on the built-in template.

#include "Model/ZLTimeline.h"

#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/Timeline/ZLTimelineFileSteps.h"

std::unique_ptr<ZLTimeline> ZLTimeline::CreateNew()
{
    // Undo recording stays off until FinishReading, so the steps that build the timeline leave
    // nothing to undo.
    auto timeline = FileSteps::StartReading();
    timeline->SetMetaTemplate(ZLTemplate::CreateDefault());
    timeline->ApplyFadingProperty();
    timeline->PrepareEntities();
    return FileSteps::FinishReading(std::move(timeline));
}

std::unique_ptr<ZLTimeline> ZLTimeline::FromTemplateXmlDocument(const FMLibrary::FMXmlDocument& document,
                                                                const std::string&, ErrorReport& error)
{
    // A document without a root gives null with nothing added to error; the string parameter is
    // not used.
    if (document.GetRoot() == nullptr)
        return nullptr;
    return FromTemplateXml(*document.GetRoot(), error);
}

std::unique_ptr<ZLTimeline> ZLTimeline::FromTemplateXml(const FMLibrary::FMXmlElement& root, ErrorReport& error)
{
    auto timeline = FileSteps::StartReading();
    // Every later step needs the template: a file whose template does not read makes nothing.
    auto metaTemplate = ZLTemplate::FromXml(root, timeline.get(), 0, error);
    // The unfinished timeline is destroyed on this return, and the caller gets null instead of a
    // timeline without a template.
    if (!metaTemplate)
        return nullptr;
    timeline->SetMetaTemplate(std::move(metaTemplate));
    // Without a DefaultLayout element this passes null, and the call is still made for the display
    // preferences.
    FileSteps::SetStartingUiState(*timeline, root.GetChild("DefaultLayout"));
    timeline->ApplyFadingProperty();
    timeline->PrepareEntities();
    timeline->ObserveEntityLifespanEvents();
    return FileSteps::FinishReading(std::move(timeline));
}
