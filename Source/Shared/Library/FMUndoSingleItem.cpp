#include "Library/FMUndoSingleItem.h"

#include <cstdio>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FM_UNDO_ITEMS_UNPOOLED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define FM_UNDO_ITEMS_UNPOOLED 1
#endif

namespace FMLibrary {

namespace {

#ifndef FM_UNDO_ITEMS_UNPOOLED
// Blocks of freed items on this thread, bounded so that a huge step given up does not keep
// its memory for good. Plain data, so it stays usable while the thread's objects are torn
// down; the release below empties and closes it when the thread ends.
struct FreeItems {
    struct Block {
        Block* next;
    };
    static constexpr std::size_t kMaxBlocks = 16384;
    Block* head;
    std::size_t count;
    bool closed;
};

thread_local FreeItems freeItems;

struct FreeItemsRelease {
    ~FreeItemsRelease()
    {
        freeItems.closed = true;
        while (freeItems.head) {
            FreeItems::Block* next = freeItems.head->next;
            ::operator delete(freeItems.head);
            freeItems.head = next;
        }
        freeItems.count = 0;
    }
};

void* TakeFreeItem()
{
    FreeItems::Block* block = freeItems.head;
    if (!block) {
        return nullptr;
    }
    freeItems.head = block->next;
    --freeItems.count;
    return block;
}

bool KeepFreeItem(void* memory)
{
    if (freeItems.closed || freeItems.count == FreeItems::kMaxBlocks) {
        return false;
    }
    if (freeItems.count == 0) {
        // The first block kept on this thread arranges for the list's release.
        thread_local FreeItemsRelease release;
        (void)release;
    }
    freeItems.head = new (memory) FreeItems::Block{freeItems.head};
    ++freeItems.count;
    return true;
}
#endif

}

void* FMUndoSingleItem::operator new(std::size_t size)
{
#ifndef FM_UNDO_ITEMS_UNPOOLED
    if (size == sizeof(FMUndoSingleItem)) {
        if (void* block = TakeFreeItem()) {
            return block;
        }
    }
#endif
    return ::operator new(size);
}

void FMUndoSingleItem::operator delete(void* block, [[maybe_unused]] std::size_t size) noexcept
{
#ifndef FM_UNDO_ITEMS_UNPOOLED
    if (size == sizeof(FMUndoSingleItem) && KeepFreeItem(block)) {
        return;
    }
#endif
    ::operator delete(block);
}

void FMUndoSingleItem::Perform()
{
    if (action) {
        action();
    }
}

bool FMUndoSingleItem::RemoveContext(int removeContext, int& /*removed*/)
{
    return removeContext == context;
}

void FMUndoSingleItem::Print(int indent) const
{
    PrintIndent(indent);
    std::printf("Single Item: %s[context: %d]\n", GetName().c_str(), context);
}

}
