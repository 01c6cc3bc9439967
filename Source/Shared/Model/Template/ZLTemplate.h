#pragma once

#include "Model/Template/ZLTemplate_Auto.h"
#include "Model/ZLSaveableJsonModel.h"

#include <string>
#include <vector>

class ZLRole;

// The timeline's meta template: entity types (with their roles), named colours, properties
// and range properties, against which every entity, value and range value is defined. Every
// "first" below is first in Guid order, the order of every collection here.
class ZLTemplate : public ZLTemplate_Auto, public ZLSaveableJsonModel {
public:
    ZLTemplate() = default;

    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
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
