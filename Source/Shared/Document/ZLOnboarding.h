#pragma once

#include <string>
#include <vector>

// The onboarding steps a user has completed, across every document: the user preference
// "OnboardingStepsComplete" holds their ids joined by ",", in the order they were completed,
// each once. Ids compare byte for byte.

// The preference's text; empty when it holds no value.
std::string ReadOnboardingStepsComplete();
// The stored ids; empty pieces are dropped.
std::vector<std::string> CompletedOnboardingSteps();
// Appends the id unless it is already there, and stores the list joined by ",".
void MarkOnboardingStepComplete(const std::string& id);
bool IsOnboardingStepComplete(const std::string& id);
// True when every id of the list is complete; true for an empty list.
bool AreOnboardingStepsComplete(const std::vector<std::string>& ids);
// True when every text of a occurs in b; true when a is empty.
bool ContainsAllStrings(const std::vector<std::string>& a, const std::vector<std::string>& b);
// The steps that creating a timeline completes, in their fixed order.
std::vector<std::string> DesktopOnboardingSteps();
std::vector<std::string> TabletOnboardingSteps();
