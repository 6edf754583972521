#pragma once
// The sticker library's tabs: one page per sticker menu, one shown at a time. The open page is
// kept for the whole run, so the library (also when it reloads after a delete or an import) opens
// on the page the user last looked at.

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"

namespace gz {

template <class T>
class TypeInfo;

class StickerLibraryTabs : public Component {
public:
    std::vector<Ref<Node>> pages;
    std::vector<Ref<Node>> marks;  // one per page, shown while its page is open

    static int32_t openPage;

    static void describe(TypeInfo<StickerLibraryTabs>& t);

    void onStart() override { showPage(openPage); }
    void showPage(int32_t index);
};

}  // namespace gz
