#pragma once

#include "Model/Template/ZLTemplate_Auto.h"
#include "Model/ZLSaveableJsonModel.h"

#include <string>
#include <vector>

// The timeline's meta template: entity types, named colours, properties and range properties.
class ZLTemplate : public ZLTemplate_Auto, public ZLSaveableJsonModel {
public:
    ZLTemplate() = default;

    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    // Names of the onboarding steps a timeline made from this template walks through.
    const std::vector<std::string>& GetOnboardingSteps() const { return onboardingSteps; }
    void SetOnboardingSteps(const std::vector<std::string>& steps) { onboardingSteps = steps; }

private:
    std::vector<std::string> onboardingSteps;
};
