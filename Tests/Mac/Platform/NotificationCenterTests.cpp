/*
 * Checks that NotificationCenter calls the observers of a posted name in the order they were
 * added, and that the list may change while a notice runs. Each observer appends to a list, which
 * is compared after every post.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/NotificationCenter.h"

namespace {

TEST(NotificationCenterTest, ObserversOfTheNameHearItInOrderWithItsSender)
{
    NotificationCenter center;
    std::vector<std::string> heard;
    // Only its address matters: observers get the sender as a bare pointer.
    const int sender = 0;
    center.addObserver("ZLDateFormatChangeNotification", [&](const std::string& name, const void* from) {
        heard.push_back("first " + name + (from == &sender ? " from sender" : ""));
    });
    center.addObserver("Other", [&](const std::string&, const void*) { heard.push_back("other"); });
    center.addObserver("ZLDateFormatChangeNotification", [&](const std::string&, const void*) { heard.push_back("second"); });

    center.post("ZLDateFormatChangeNotification", &sender);
    EXPECT_EQ(heard, (std::vector<std::string>{"first ZLDateFormatChangeNotification from sender", "second"}));
}

TEST(NotificationCenterTest, ObserversMayComeAndGoWhileANoticeRuns)
{
    NotificationCenter center;
    std::vector<std::string> heard;
    // The tokens exist before the observers because the first one uses them by reference, and they
    // are filled in before the post.
    NotificationCenter::Token self = 0;
    NotificationCenter::Token removed = 0;
    self = center.addObserver("N", [&](const std::string&, const void*) {
        heard.push_back("leaves");
        center.removeObserver(self);
        center.removeObserver(removed);
        center.addObserver("N", [&](const std::string&, const void*) { heard.push_back("late"); });
    });
    removed = center.addObserver("N", [&](const std::string&, const void*) { heard.push_back("removed"); });
    center.addObserver("N", [&](const std::string&, const void*) { heard.push_back("stays"); });

    center.post("N");
    // A removal counts at once, even for an observer whose turn has not come, while one added
    // during the notice first hears the next.
    EXPECT_EQ(heard, (std::vector<std::string>{"leaves", "stays"}));
    heard.clear();
    center.post("N");
    EXPECT_EQ(heard, (std::vector<std::string>{"stays", "late"}));
    // A token that no observer has is ignored.
    center.removeObserver(12345);
}

}
