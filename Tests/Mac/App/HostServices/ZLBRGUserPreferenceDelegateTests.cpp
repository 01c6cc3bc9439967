/*
 * Checks a preference store that hands out text whatever kind of value lies in the defaults, and
 * writes text back. Observers register per key and are told of every SetValue on it, even with an
 * unchanged value. One observer removes itself while being notified, which must not cost the
 * others their call.
 */
#include <gtest/gtest.h>

#include <vector>

#include "App/HostServices/ZLBRGUserPreferenceDelegate.h"
#include "Library/FMData.h"
#include "Library/FMObserver.h"
#include "Platform/Headless/MemoryUserDefaults.h"

namespace {

// Records what it hears in a list shared between observers. The store and the list are held by
// reference and must outlive it.
class PreferenceObserver : public FMLibrary::FMObserver<ZLUserPreferenceDelegate, std::string> {
public:
    PreferenceObserver(ZLUserPreferenceDelegate& store, std::vector<std::string>& heard, std::string name,
                       bool leaves = false)
        : m_store(store), m_heard(heard), m_name(std::move(name)), m_leaves(leaves)
    {
    }
    void ObservableChanged(ZLUserPreferenceDelegate*, std::string key) override
    {
        m_heard.push_back(m_name + ":" + key);
        // Changes the store's observers while the store is still notifying them.
        if (m_leaves)
            m_store.RemoveObserver(this);
    }
    void ObservableDestroyed(ZLUserPreferenceDelegate*) override {}

private:
    ZLUserPreferenceDelegate& m_store;
    std::vector<std::string>& m_heard;
    std::string m_name;
    bool m_leaves;
};

TEST(ZLBRGUserPreferenceDelegateTest, ReadsEveryStoredKindAsText)
{
    MemoryUserDefaults defaults;
    // Registered defaults are enough for a value to be found; nothing has been set here. The
    // dictionary has no text form, so it reads as empty text yet still counts as present, unlike
    // the unknown key at the end.
    defaults.registerDefaults({{"DefaultFontSize", std::int64_t(100)},
                               {"PasteIncludesDependencies", true},
                               {"DefaultSkin", std::string("Dark")},
                               {"Zoom", 1.25},
                               {"CompletedOnboardingWindows", DefaultsDictionary{{"welcome", true}}}});
    ZLBRGUserPreferenceDelegate preferences(defaults);

    const std::pair<const char*, const char*> cases[] = {
        {"DefaultFontSize", "100"},
        {"PasteIncludesDependencies", "1"},
        {"DefaultSkin", "Dark"},
        {"Zoom", "1.25"},
        {"CompletedOnboardingWindows", ""},
    };
    for (const auto& [key, text] : cases) {
        const FMLibrary::FMData value = preferences.GetValue(key);
        EXPECT_TRUE(value.HasValue()) << key;
        EXPECT_EQ(value.GetType(), "string") << key;
        EXPECT_EQ(value.GetString(), text) << key;
    }
    EXPECT_FALSE(preferences.GetValue("BackupDirectory").HasValue());
}

TEST(ZLBRGUserPreferenceDelegateTest, StoresTheTextAndNotifiesEveryObserverEvenWhenUnchanged)
{
    MemoryUserDefaults defaults;
    ZLBRGUserPreferenceDelegate preferences(defaults);
    std::vector<std::string> heard;
    PreferenceObserver leaving(preferences, heard, "leaving", true);
    PreferenceObserver staying(preferences, heard, "staying");
    preferences.AddObserver(&leaving, "PreferredDateOrder");
    preferences.AddObserver(&staying, "PreferredDateOrder");

    // The number goes in as an integer and is stored as the string "2"; GetInt parses it back.
    preferences.SetValue("PreferredDateOrder", FMLibrary::FMData(2));
    EXPECT_EQ(defaults.objectForKey("PreferredDateOrder"), DefaultsValue(std::string("2")));
    const FMLibrary::FMData read = preferences.GetValue("PreferredDateOrder");
    EXPECT_EQ(read.GetType(), "string");
    EXPECT_EQ(read.GetInt(), 2);
    // Sorted because the order of notification is not part of what is tested.
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"leaving:PreferredDateOrder", "staying:PreferredDateOrder"}));

    heard.clear();
    // The same value again: the remaining observer hears it, while the one that left during the
    // first round stays silent.
    preferences.SetValue("PreferredDateOrder", FMLibrary::FMData(2));
    EXPECT_EQ(heard, (std::vector<std::string>{"staying:PreferredDateOrder"}));

    heard.clear();
    // Nobody observes this key, so the value is stored without a notification.
    preferences.SetValue("OnboardingStepsComplete", FMLibrary::FMData("a,b"));
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(defaults.stringForKey("OnboardingStepsComplete"), "a,b");
    // Taken out before it is destroyed, so the store keeps no pointer to it; the other observer
    // has already removed itself.
    preferences.RemoveObserver(&staying);
}

}
