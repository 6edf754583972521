// What the workspace's components take from the store or their menus in a plain frame, with no
// input that frame, reaches the screen in that frame.

#include <gtest/gtest.h>

#include "workspace/WorkspaceFixture.h"

namespace gz::test {
namespace {

class WorkspaceRedraw : public WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        store().setUsgImageTexture(solid(400, 300));
        enterWorkspace();
        if (Node* hint = node("AddObjectHint")) hint->setActive(false);
        step();
    }
    // Runs frames without input and checks each one shown is current.
    void plainFrames(int n, const std::string& after) {
        for (int i = 0; i < n; ++i) {
            step();
            ASSERT_TRUE(matchesFreshFrame()) << after << ", plain frame " << i;
        }
    }
};

TEST_F(WorkspaceRedraw, TheFilterPreviewsShowACutOutThatArrivesWhileTheyAreOpen) {
    node("SubMenu")->setActive(true);
    node("SubMenu/Filter")->setActive(true);
    Ref<Picture> next = solid(400, 300, {20, 60, 230, 255});
    step(3);
    ASSERT_TRUE(matchesFreshFrame());

    store().setUsgImageTexture(next);
    plainFrames(3, "a new cut-out in the store");
}

}  // namespace
}  // namespace gz::test
