/*
 * Keeps the list of finished onboarding steps in a single user preference and answers questions
 * about it. Nothing is cached: every query and every mark reads the preference through
 * gUserPreferenceDelegate and splits it again, so the delegate must be set before the first call.
 */
#include "Document/ZLOnboarding.h"

#include <algorithm>

#include "Library/FMData.h"
#include "Library/FMStringUtilities.h"
#include "Library/ZLUserPreferenceDelegate.h"

namespace {
const char* const kStepsKey = "OnboardingStepsComplete";
}

std::string ReadOnboardingStepsComplete()
{
    FMLibrary::FMData value = gUserPreferenceDelegate->GetValue(kStepsKey);
    return value.HasValue() ? value.GetString() : std::string();
}

std::vector<std::string> CompletedOnboardingSteps()
{
    return FMLibrary::SplitString(ReadOnboardingStepsComplete(), ",");
}

// Reads, extends and rewrites the whole list. With "a,b" stored, marking "c" stores "a,b,c", while
// marking "b" writes nothing. An id must hold no comma, or the next read would split it in two.
void MarkOnboardingStepComplete(const std::string& id)
{
    std::vector<std::string> steps = CompletedOnboardingSteps();
    if (std::find(steps.begin(), steps.end(), id) != steps.end()) {
        return;
    }
    steps.push_back(id);
    gUserPreferenceDelegate->SetValue(kStepsKey, FMLibrary::FMData(FMLibrary::JoinStrings(steps, ",")));
}

bool IsOnboardingStepComplete(const std::string& id)
{
    std::vector<std::string> steps = CompletedOnboardingSteps();
    return std::find(steps.begin(), steps.end(), id) != steps.end();
}

bool AreOnboardingStepsComplete(const std::vector<std::string>& ids)
{
    // An empty list is answered without touching the preference; otherwise one read serves all the
    // ids.
    return ids.empty() || ContainsAllStrings(ids, CompletedOnboardingSteps());
}

bool ContainsAllStrings(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    return std::all_of(a.begin(), a.end(),
                       [&b](const std::string& text) { return std::find(b.begin(), b.end(), text) != b.end(); });
}

std::vector<std::string> DesktopOnboardingSteps()
{
    return {"pm_create_timeline", "fiction_create_timeline", "screenplay_create_timeline", "generic_create_timeline"};
}

std::vector<std::string> TabletOnboardingSteps()
{
    return {"ios_group_person", "ios_edit_entity", "ios_drag_event", "ios_bulk_edit", "ios_relationship_columns"};
}
