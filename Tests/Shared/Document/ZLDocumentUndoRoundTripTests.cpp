// Random sequences of model operations, each in its own event group as a page call runs them,
// all undone again, must give back the saved "timeline.json" byte for byte: every operation
// undoes completely and in place, ordered lists included.
#include "DocumentFixture.h"

#include <functional>
#include <random>

#include "Library/FMUndoManager.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLAttachment.h"
#include "Model/ZLEvent.h"
#include "Model/ZLExternalLink.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLValue.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLTimeline.h"

namespace {

using ZellTest::DocumentTest;
using ZellTest::RecordingDocument;

class UndoRoundTripTest : public DocumentTest {
protected:
    std::string SavedJson(RecordingDocument& document)
    {
        ErrorReport error;
        EXPECT_EQ(document.WriteTimelineFile(PathFor("snapshot.zellzip"), error), 0) << error.message;
        bool ok = false;
        std::string text = gFileSystemDelegate->ReadFile(document.TimelineJsonPath(), ok);
        EXPECT_TRUE(ok);
        return text;
    }
};

// The operations a sequence draws from. Each picks its target with the generator and may
// find nothing to do.
class Operations {
public:
    Operations(RecordingDocument& document, std::mt19937& random) : document(document), random(random) {}

    void RunOne()
    {
        const std::vector<std::function<void()>> operations = {
            [this] { AddEvent(); },         [this] { AddEvent(); },         [this] { RetitleEvent(); },
            [this] { AddEventTag(); },      [this] { RemoveEventTag(); },   [this] { RemoveEvent(); },
            [this] { SetPriority(); },      [this] { AddTimelineTag(); },   [this] { RemoveTimelineTag(); },
            [this] { RenameTemplate(); },   [this] { RemoveColor(); },
            [this] { AttachFile(); },       [this] { SetImage(); },         [this] { AddLink(); },
        };
        auto group = document.OpenEventGroup();
        operations[Pick(operations.size())]();
    }

private:
    ZLTimeline& Timeline() { return *document.GetTimeline(); }
    ZLTemplate& Template() { return *document.GetMetaTemplate(); }

    size_t Pick(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random); }

    ZLEvent* AnyEvent()
    {
        const auto& events = Timeline().GetEvents();
        if (events.empty()) {
            return nullptr;
        }
        return std::next(events.begin(), Pick(events.size()))->second;
    }

    std::string AnyWord()
    {
        static const char* const words[] = {"war", "peace", "Peace", "act one", "", "caf\xC3\xA9", "a,b"};
        return words[Pick(std::size(words))];
    }

    void AddEvent()
    {
        ZellTest::AddEvent(document, "Event " + std::to_string(++made), std::int64_t(Pick(1000)) * 86400);
    }

    void RetitleEvent()
    {
        if (ZLEvent* event = AnyEvent()) {
            event->SetTitle(AnyWord());
        }
    }

    void AddEventTag()
    {
        if (ZLEvent* event = AnyEvent()) {
            event->ZLEvent_Auto::AddTag(AnyWord());
        }
    }

    void RemoveEventTag()
    {
        ZLEvent* event = AnyEvent();
        if (event && !event->GetTags().empty()) {
            event->ZLEvent_Auto::RemoveTag(event->GetTags()[Pick(event->GetTags().size())]);
        }
    }

    void RemoveEvent()
    {
        if (ZLEvent* event = AnyEvent()) {
            Timeline().RemoveEvent(event);
        }
    }

    void SetPriority()
    {
        if (ZLEvent* event = AnyEvent()) {
            event->SetPriority(1 + int(Pick(1000)));
        }
    }

    void AddTimelineTag() { Timeline().AddTag(AnyWord()); }

    void RemoveTimelineTag()
    {
        if (!Timeline().GetTags().empty()) {
            Timeline().RemoveTag(Timeline().GetTags()[Pick(Timeline().GetTags().size())]);
        }
    }

    void RenameTemplate() { Template().SetName(AnyWord()); }

    // A colour no event uses, so no event is left pointing at a removed one.
    void RemoveColor()
    {
        for (const auto& [id, color] : Template().GetColors()) {
            bool used = false;
            for (const auto& [eventId, event] : Timeline().GetEvents()) {
                used = used || event->GetColor() == color;
            }
            if (!used && Template().GetColors().size() > 1) {
                Template().RemoveColor(color);
                return;
            }
        }
    }

    // Links, attachments and images, each through the document as the page calls it.
    std::string SomeEventIds()
    {
        ZLEvent* event = AnyEvent();
        return event ? event->GetId().ToString() + "," + AnyEvent()->GetId().ToString() : std::string();
    }

    void AttachFile() { document.AddAttachment(SomeEventIds(), SourceFile(), AnyWord()); }
    void SetImage() { document.SetImage(SomeEventIds(), SourceFile(), AnyWord()); }
    void AddLink() { document.AddExternalLink(SomeEventIds(), "/elsewhere/" + AnyWord(), AnyWord()); }

    // One small file beside the document's working folder.
    std::string SourceFile()
    {
        const std::string path = gFileSystemDelegate->GetCacheDirectory() + "/round-trip-source.png";
        if (!gFileSystemDelegate->FileExists(path)) {
            gFileSystemDelegate->WriteFile(path, "picture");
        }
        return path;
    }

    RecordingDocument& document;
    std::mt19937& random;
    int made = 0;
};

TEST_F(UndoRoundTripTest, UndoingEverySequenceGivesTheSavedJsonBack)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        auto document = NewDocument();
        std::mt19937 random(seed);
        Operations operations(*document, random);
        // Some history before the saved state, so undo must stop where the file was saved.
        for (int i = 0; i < 10; ++i) {
            operations.RunOne();
        }
        const std::string saved = SavedJson(*document);
        const int undoSteps = document->GetUndoManager()->GetUndoCount();

        for (int i = 0; i < 40; ++i) {
            operations.RunOne();
        }
        while (document->GetUndoManager()->GetUndoCount() > undoSteps) {
            document->Undo();
        }
        ASSERT_EQ(SavedJson(*document), saved) << "seed " << seed;

        // And redoing it all lands where the sequence ended.
        while (document->CanRedo()) {
            document->Redo();
        }
        while (document->GetUndoManager()->GetUndoCount() > undoSteps) {
            document->Undo();
        }
        ASSERT_EQ(SavedJson(*document), saved) << "seed " << seed << " after redo and undo";
    }
}

}
