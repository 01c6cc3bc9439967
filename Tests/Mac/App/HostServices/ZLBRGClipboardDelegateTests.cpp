/*
 * Checks that event text survives the trip over a pasteboard under the delegate's own type, and
 * that foreign, absent or undecodable data reads as empty text.
 */
#include <gtest/gtest.h>

#include "App/HostServices/ZLBRGClipboardDelegate.h"
#include "Platform/Headless/MemoryPasteboard.h"

namespace {

TEST(ZLBRGClipboardDelegateTest, EventDataRoundTripsUnderItsOwnType)
{
    MemoryPasteboard pasteboard;
    ZLBRGClipboardDelegate clipboard(pasteboard);
    EXPECT_FALSE(clipboard.HasEventData());
    EXPECT_EQ(clipboard.GetEventData(), "");

    // Characters of two, three and four UTF-8 bytes must come back byte for byte.
    const std::string text = "[{\"title\": \"Grüße, 東京 🚢\"}]";
    clipboard.SetEventData(text);
    EXPECT_TRUE(clipboard.HasEventData());
    EXPECT_EQ(clipboard.GetEventData(), text);
    EXPECT_EQ(pasteboard.dataForType(ZLBRGClipboardDelegate::kEventDataType), text);
}

TEST(ZLBRGClipboardDelegateTest, AnotherCopyOrBrokenDataReadsAsNoEvents)
{
    MemoryPasteboard pasteboard;
    ZLBRGClipboardDelegate clipboard(pasteboard);
    clipboard.SetEventData("[]");
    // Declaring new types drops the earlier contents, as another program's copy would.
    pasteboard.declareTypes({"public.utf8-plain-text"});
    pasteboard.setData_forType("plain", "public.utf8-plain-text");
    EXPECT_FALSE(clipboard.HasEventData());
    EXPECT_EQ(clipboard.GetEventData(), "");

    // Declared but without data: HasEventData looks at the type alone.
    pasteboard.declareTypes({ZLBRGClipboardDelegate::kEventDataType});
    EXPECT_TRUE(clipboard.HasEventData());
    EXPECT_EQ(clipboard.GetEventData(), "");
    // These bytes are not valid UTF-8.
    pasteboard.setData_forType("\xff\xfe", ZLBRGClipboardDelegate::kEventDataType);
    EXPECT_EQ(clipboard.GetEventData(), "");
}

}
