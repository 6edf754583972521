// The main menu's project choices: Continue only with a project, New project asking only when
// there is something to lose, and a new project that keeps nothing of the old one.
#include "store/ProjectMenu.h"
#include "store/StoreFixture.h"

namespace gz::test {

// Builds the menu by hand instead of from a scene file. A test prepares the store before it calls
// open, because the state of Continue is decided as the menu starts.
class ProjectMenuTest : public StoreFixture {
protected:
    void open() {
        Node* n = makeNode("Menu");
        facade = n->add<SharedManager>();
        facade->manager = &store();
        continueButton = makeNode("Continue");
        // Hidden to begin with, so a test that finds it shown knows the menu did it.
        continueButton->setActive(false);
        menu = n->add<ProjectMenu>();
        menu->sharedManager = facade;
        menu->continueButton = continueButton;
        menu->newProjectScene = "PictureSource";
        // Stands in for the question on screen: counting the calls shows whether the menu asked.
        menu->askNewProject.listeners.push_back([this] { ++asked; });
        // Runs the first frame only after all the fields are wired, so the menu starts with them
        // in place.
        step();
    }

    SharedManager* facade = nullptr;
    Node* continueButton = nullptr;
    ProjectMenu* menu = nullptr;
    int asked = 0;
};

TEST_F(ProjectMenuTest, WithoutAProjectThereIsNoContinueAndANewOneStartsAtOnce) {
    open();
    EXPECT_FALSE(continueButton->activeSelf());
    menu->newProject();
    EXPECT_EQ(asked, 0);
    step();
    EXPECT_EQ(scene().name, "PictureSource");
}

TEST_F(ProjectMenuTest, OverAProjectNewAsksAndYesStartsCleanMaskTintAndHistoryIncluded) {
    Manager& m = store();
    m.setBasePixels(picture(8, 8));
    m.setShadowMaskPixels(picture(4, 4));
    m.getUsgItemData()->color = {1, 0, 0, 1};
    m.getUsgItemData()->currentColor = "color3";
    // Gives the history a step that could be undone, so the check after the restart has something
    // to find missing.
    m.recordStep([] { return true; }, [] { return true; });
    open();
    EXPECT_TRUE(continueButton->activeSelf());

    menu->newProject();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(m.getBasePixels()) << "asking threw the project away";

    // The answer yes. The earlier newProject call only asked and left the cut in place.
    menu->startNewProject();
    EXPECT_FALSE(m.getBasePixels());
    EXPECT_FALSE(m.getShadowMaskPixels()) << "the old mask would show in the new project's mask brush";
    // The record has to exist again with a white tint and no colour name, not merely be gone.
    ASSERT_TRUE(m.getUsgItemData());
    EXPECT_EQ(m.getUsgItemData()->color, Color::white());
    EXPECT_EQ(m.getUsgItemData()->currentColor, "");
    EXPECT_FALSE(m.history.canUndo());
    EXPECT_FALSE(m.hasProject());
}

}  // namespace gz::test
