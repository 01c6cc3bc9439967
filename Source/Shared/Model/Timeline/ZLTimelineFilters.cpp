#include "Model/ZLTimeline.h"

#include "Model/ZLBookmark.h"

using FMLibrary::Guid;

void ZLTimeline::CreateBookmark(const std::string& name, std::int64_t timestamp, double unitScale)
{
    AddBookmark(ZLBookmark_Auto::Create(timestamp, unitScale, Guid::NewGuid(), name));
}

void ZLTimeline::DeleteBookmark(const Guid& bookmarkId)
{
    if (ZLBookmark* bookmark = GetBookmark(bookmarkId))
        RemoveBookmark(bookmark);
}

void ZLTimeline::RenameBookmark(const Guid& bookmarkId, const std::string& name)
{
    if (ZLBookmark* bookmark = GetBookmark(bookmarkId))
        bookmark->SetName(name);
}
