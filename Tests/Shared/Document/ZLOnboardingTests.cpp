/*
 * Checks the record of finished onboarding steps, kept as one comma-separated text under the
 * preference OnboardingStepsComplete. Tests mark steps through the functions, then look at the
 * result from both sides: through the query functions and in the raw stored text. The fixture
 * resets the services around each test, so that steps marked in one cannot count in the next.
 */
#include <gtest/gtest.h>

#include "Document/ZLOnboarding.h"
#include "Library/FMData.h"
#include "Library/ZLMemoryUserPreferenceDelegate.h"
#include "Support/TestServices.h"

namespace {

class OnboardingTest : public ::testing::Test {
protected:
    void SetUp() override { ZellTest::ResetTestServices(); }
    void TearDown() override { ZellTest::ResetTestServices(); }

    std::string Stored() { return ZellTest::TestPreferences().GetValue("OnboardingStepsComplete").GetString(); }
};

TEST_F(OnboardingTest, NothingStoredMeansNothingCompleteButTheEmptyList)
{
    EXPECT_TRUE(CompletedOnboardingSteps().empty());
    // An empty list asks for nothing, so it counts as complete even with nothing stored.
    EXPECT_TRUE(AreOnboardingStepsComplete({}));
    EXPECT_FALSE(AreOnboardingStepsComplete({"pm_add_employee"}));
    EXPECT_FALSE(IsOnboardingStepComplete("pm_add_employee"));
}

TEST_F(OnboardingTest, MarkingStoresEachStepOnceInOrder)
{
    MarkOnboardingStepComplete("pm_create_timeline");
    // The repeat must not add a second entry to the stored text.
    MarkOnboardingStepComplete("pm_create_timeline");
    MarkOnboardingStepComplete("generic_add_person");
    EXPECT_EQ(Stored(), "pm_create_timeline,generic_add_person");
    EXPECT_TRUE(AreOnboardingStepsComplete({"generic_add_person", "pm_create_timeline"}));
    EXPECT_FALSE(AreOnboardingStepsComplete({"generic_add_person", "fiction_character_age"}));
}

TEST_F(OnboardingTest, StrayCommasAreDroppedAndTheListIsRewrittenClean)
{
    // Splitting at the commas gives five pieces, three of them empty; a and b alone are steps, and
    // the next marking writes the list back without the gaps.
    ZellTest::TestPreferences().SetValue("OnboardingStepsComplete", FMLibrary::FMData(",a,,b,"));
    EXPECT_EQ(CompletedOnboardingSteps(), (std::vector<std::string>{"a", "b"}));
    MarkOnboardingStepComplete("c");
    EXPECT_EQ(Stored(), "a,b,c");
}

TEST_F(OnboardingTest, StepsDifferingInCaseAreDifferentSteps)
{
    MarkOnboardingStepComplete("Step");
    EXPECT_FALSE(IsOnboardingStepComplete("step"));
    EXPECT_FALSE(ContainsAllStrings({"step"}, {"Step"}));
    EXPECT_TRUE(ContainsAllStrings({}, {}));
}

TEST_F(OnboardingTest, FixedStepLists)
{
    EXPECT_EQ(DesktopOnboardingSteps(), (std::vector<std::string>{"pm_create_timeline", "fiction_create_timeline",
                                                                   "screenplay_create_timeline",
                                                                   "generic_create_timeline"}));
    EXPECT_EQ(TabletOnboardingSteps().size(), 5u);
}

}
