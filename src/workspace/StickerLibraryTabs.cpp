/*
 * Opens one page of the library and closes the others, together with their marks. The index is
 * kept in a static, so a new instance's onStart reopens that page.
 */
#include "workspace/StickerLibraryTabs.h"

#include "platform/reflect/TypeRegistry.h"

namespace gz {

int32_t StickerLibraryTabs::openPage = 0;

void StickerLibraryTabs::describe(TypeInfo<StickerLibraryTabs>& t) {
    t.field("pages", &StickerLibraryTabs::pages)
        .field("marks", &StickerLibraryTabs::marks)
        .method("showPage", &StickerLibraryTabs::showPage);
}

void StickerLibraryTabs::showPage(int32_t index) {
    // With two pages, a remembered index of 3 opens page 0, and 0 is then what is remembered.
    if (index < 0 || static_cast<size_t>(index) >= pages.size()) index = 0;
    openPage = index;
    for (size_t i = 0; i < pages.size(); ++i) {
        const bool open = static_cast<int32_t>(i) == index;
        if (pages[i]) pages[i]->setActive(open);
        if (i < marks.size() && marks[i]) marks[i]->setActive(open);
    }
}

}  // namespace gz
