#pragma once

#include "Model/Template/ZLTemplate_Auto.h"
#include "Model/ZLSaveableJsonModel.h"

#include <json/forwards.h>

#include <memory>
#include <string>
#include <vector>

struct ErrorReport;
class ZLRole;
class ZLTimeline;

// The timeline's meta template: entity types (with their roles), named colours, properties
// and range properties, against which every entity, value and range value is defined. Every
// "first" below is first in Guid order, the order of every collection here.
class ZLTemplate : public ZLTemplate_Auto, public ZLSaveableJsonModel {
public:
    ZLTemplate() = default;

    // The built-in template, mirroring the fixed content of a version-1 timeline; its
    // well-known items keep fixed Guids, the others get new ones on every call.
    static std::unique_ptr<ZLTemplate> CreateDefault();

    // Readers hand the timeline and the file version on to every item reader. JSON skips items
    // that do not read but fails (code 3) without any colour or range property; XML fails
    // (code 4) on a missing container or any item that does not read.
    static std::unique_ptr<ZLTemplate> FromJson(const Json::Value& json, ZLTimeline* timeline, int fileVersion,
                                                ErrorReport& error);
    static std::unique_ptr<ZLTemplate> FromXml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline,
                                               int fileVersion, ErrorReport& error);

    // The element "Template" with the name and the four item lists; notes and onboarding
    // steps are not written.
    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    // Its members, then the ones a reader kept because it does not read them.
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    // Numbers every item whose sort order is -1 (none yet) after the largest number of its kind,
    // in Guid order; roles are numbered per entity type. Numbers already set never change.
    void RenumberSortOrders();

    // The first item whose name equals the text byte for byte (case-sensitive), or null.
    ZLEntityType* FindEntityTypeByName(const std::string& name) const;
    ZLNamedColor* FindColorByName(const std::string& name) const;
    ZLProperty* FindPropertyByName(const std::string& name) const;
    ZLRangeProperty* FindRangePropertyByName(const std::string& name) const;
    // The role of whichever entity type holds it, asking the entity types in Guid order.
    ZLRole* FindRoleById(const FMLibrary::Guid& id) const;
    ZLRole* FindRoleByName(const std::string& name) const;

    // The timeline's main range property, used wherever an operation needs one and is given none.
    ZLRangeProperty* GetFirstRangeProperty() const;
    // The colour with the lowest sort order (the first of equals), given to new events and
    // entities; null without colours.
    ZLNamedColor* GetDefaultColor() const;

    // Names of the onboarding steps a timeline made from this template walks through.
    std::vector<std::string> GetOnboardingSteps() const { return onboardingSteps; }
    void SetOnboardingSteps(const std::vector<std::string>& steps) { onboardingSteps = steps; }

private:
    std::vector<std::string> onboardingSteps;
};
