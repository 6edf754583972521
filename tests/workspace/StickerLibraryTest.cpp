// The sticker library: which files of the user's sticker folder become entries, what a tap does in
// and out of the delete mode, and the menus' scroll offsets kept in the store.

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "store/Manager.h"
#include "store/SharedManager.h"
#include "store/StoreFixture.h"
#include "toolkit/VelDragg.h"
#include "toolkit/VelMenuItem.h"
#include "workspace/DeleteOrAddStickers.h"
#include "workspace/LoadStickersToMenu.h"
#include "workspace/SendMenuStateToManager.h"

namespace gz::test {
namespace {

namespace fs = std::filesystem;

// Gives each test a data folder with a sticker folder in it, and a facade node linked to the
// store. The helpers write files and build the loader, the delete-or-add chooser and single
// entries, so a test can tap an entry without loading a menu first.
class StickerLibrary : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        folder = dataDir / "Naklejki";
        fs::create_directories(folder);
        facade = makeNode("Store")->add<SharedManager>();
        facade->manager = &store();
    }

    void writePng(const std::string& name, int w = 3, int h = 2) {
        Ref<Picture> p = Picture::create(w, h);
        std::vector<uint8_t> bytes = p->encodePng();
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before a loader looks for it. No pixels are painted; tests tell the files apart by name
        // and size.
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void writeText(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

    // The library's loader over a menu that starts hidden, run through its first frame.
    Node* loadMenu() {
        Node* menu = makeNode("Menu");
        Node* container = menu->createChild("Container");
        menu->setActive(false);
        auto* loader = makeNode("Library")->add<LoadStickersToMenu>();
        loader->menu = menu;
        loader->menuContainer = container;
        step();
        // Loading can take several frames. The limit of 100 turns a loader that never finishes
        // into a failed expectation instead of an endless loop.
        for (int frames = 0; loader->loading() && frames < 100; ++frames) step();
        EXPECT_FALSE(loader->loading());
        return container;
    }

    struct Tap {
        DeleteOrAddStickers* chooser;
        Node* deleteMode;
        int added = 0;
        int deleted = 0;
    };
    // Listeners that count into the returned Tap are added by the tests, after the return, since a
    // reference to the local t taken here could dangle.
    Tap makeChooser() {
        Tap t{makeNode("Chooser")->add<DeleteOrAddStickers>(), makeNode("ActiveDelete")};
        t.chooser->ActiveDelete = t.deleteMode;
        t.deleteMode->setActive(false);
        return t;
    }
    VelMenuItem* entry(const std::string& name, const std::string& path) {
        auto* item = makeNode(name)->add<VelMenuItem>();
        item->path = path;
        return item;
    }

    std::string folderPath() const { return (dataDir / "Naklejki").string(); }

    fs::path folder;
    SharedManager* facade = nullptr;
};

TEST_F(StickerLibrary, OnlyPngFilesWithThreePartsBecomeSelectedEntriesNamedByTheirFirstThreeParts) {
    // Two of these pass. The name must split into at least three parts, which drops photo and
    // two_parts, and the ending must be lower-case .png, which drops STICKER_A_B.PNG and the text
    // file. a_b_c_d has a fourth part, which is cut from both the entry's name and its path.
    writePng("20240101120000_00_0.png");
    writePng("a_b_c_d.png");
    writePng("photo.png");
    writePng("STICKER_A_B.PNG");
    writePng("two_parts.png");
    writeText(folder / "readme.txt", "not a sticker");
    Node* container = loadMenu();

    struct Expected {
        std::string name, path;
    };
    const std::vector<Expected> expected = {
        {"20240101120000_00_0", folderPath() + "/20240101120000_00_0.png"},
        // The entry stands for a_b_c.png, which is not the file that was listed.
        {"a_b_c", folderPath() + "/a_b_c.png"},
    };
    ASSERT_EQ(container->childCount(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        Node* n = container->child(i);
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(n->name, expected[i].name);
        auto* item = n->get<VelMenuItem>();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->path, expected[i].path);
        EXPECT_TRUE(item->selected);
        auto* r = n->get<SpriteRenderer>();
        ASSERT_TRUE(r && r->sprite);
        EXPECT_EQ(r->sprite->picture()->width(), 3);
        EXPECT_FALSE(r->sprite->picture()->premultiplied().empty());  // applied, so it shows
    }
    EXPECT_TRUE(scene().find("Menu")->activeSelf());
}

TEST_F(StickerLibrary, AnUnreadablePngIsSkippedWithItsLogLineAndAMissingFolderLoadsNothing) {
    // The name passes the three-part rule, so this file is turned down only when its bytes are
    // decoded.
    writeText(folder / "20240101120000_00_0.png", "not png bytes");
    writePng("20240202120000_00_0.png");
    Node* container = loadMenu();
    ASSERT_EQ(container->childCount(), 1u);
    EXPECT_EQ(container->child(0)->name, "20240202120000_00_0");
    EXPECT_TRUE(Log::contains("Nie mozna wczytać pliku z naklejka: " + folderPath() + "/20240101120000_00_0.png"));

    fs::remove_all(folder);
    Node* menu = makeNode("Other");
    menu->setActive(false);
    auto* loader = makeNode("Library2")->add<LoadStickersToMenu>();
    loader->menu = menu;
    step();
    EXPECT_FALSE(menu->activeSelf());  // left as the scene has it
}

// A sticker file larger than any sticker is shown comes in reduced on its longer side, aspect kept,
// so a folder of huge files never needs their full size in memory.
TEST_F(StickerLibrary, AnOversizedStickerIsDecodedToTheBoundedSize) {
    writePng("20240101120000_00_0.png", 3000, 1500);
    writePng("20240101120000_00_1.png", 600, 2048);
    Node* container = loadMenu();
    ASSERT_EQ(container->childCount(), 2u);
    // The longer side is brought to 1024 and the other follows: 3000 x 1500 gives 1024 x 512, and
    // 600 x 2048 is halved to 300 x 1024.
    const std::pair<int, int> sizes[] = {{1024, 512}, {300, 1024}};
    for (size_t i = 0; i < 2; ++i) {
        Ref<Picture> p = container->child(i)->get<SpriteRenderer>()->sprite->picture();
        EXPECT_EQ(p->width(), sizes[i].first);
        EXPECT_EQ(p->height(), sizes[i].second);
    }
}

// A large folder loads over several frames without holding one up: the page shows from the first
// frame, and what exists at any frame is the start of the menu's own order, the part shown first.
TEST_F(StickerLibrary, ALargeFolderLoadsInTheMenusOrderOverFrames) {
    const int count = 120;
    // Written from the last name to the first, so the order of creation cannot pass for the order
    // of names. Adding 1000 keeps the number at four digits, from 1000 to 1119, so that sorting as
    // text equals sorting as numbers.
    for (int i = count - 1; i >= 0; --i) writePng("2024010112" + std::to_string(1000 + i) + "_00_0.png", 300, 300);
    Node* menu = makeNode("Menu");
    Node* container = menu->createChild("Container");
    menu->setActive(false);
    auto* loader = makeNode("Library")->add<LoadStickersToMenu>();
    loader->menu = menu;
    loader->menuContainer = container;
    step();
    EXPECT_TRUE(menu->activeSelf()) << "the page shows with its first entries";
    int frames = 1;
    for (; loader->loading() && frames < 1000; ++frames) {
        // The names present are sorted and compared with the start of the full list: with three
        // entries they must be numbers 1000, 1001 and 1002. An entry loaded ahead of its turn
        // leaves a gap and fails at once.
        std::vector<std::string> names;
        for (size_t i = 0; i < container->childCount(); ++i) names.push_back(container->child(i)->name);
        std::sort(names.begin(), names.end());
        for (size_t i = 0; i < names.size(); ++i)
            ASSERT_EQ(names[i], "2024010112" + std::to_string(1000 + i) + "_00_0") << "frame " << frames;
        step();
    }
    EXPECT_EQ(container->childCount(), size_t(count));
}

TEST_F(StickerLibrary, ATapAddsOutsideTheDeleteModeAndDeletesInsideIt) {
    writePng("20240101120000_00_0.png");
    Tap t = makeChooser();
    t.chooser->addStickerEvent.listeners.push_back([&](VelMenuItem*) { ++t.added; });
    t.chooser->deleteStickerEvent.listeners.push_back([&](VelMenuItem*) { ++t.deleted; });
    VelMenuItem* mine = entry("20240101120000_00_0", folderPath() + "/20240101120000_00_0.png");

    // Outside the mode a tap raises the add event and leaves the file. Inside it the same entry
    // raises the delete event and the file goes, while the add count stays at 1.
    t.chooser->activateItemSticker(mine);
    EXPECT_EQ(t.added, 1);
    EXPECT_EQ(t.deleted, 0);
    EXPECT_TRUE(fs::exists(folder / "20240101120000_00_0.png"));

    t.deleteMode->setActive(true);
    t.chooser->activateItemSticker(mine);
    EXPECT_EQ(t.added, 1);
    EXPECT_EQ(t.deleted, 1);
    EXPECT_FALSE(fs::exists(folder / "20240101120000_00_0.png"));
    EXPECT_EQ(Log::count("activate"), 2u);
}

TEST_F(StickerLibrary, DeleteModeNeverReachesOutsideTheStickerFolder) {
    // A file beside the folder and a file in a sub-folder are not the folder's own stickers; a
    // symbolic link in the folder pointing at the file beside it is, and deleting it removes the
    // link, never its target.
    writeText(dataDir / "keep_00_0.png", "precious");
    fs::create_symlink(dataDir / "keep_00_0.png", folder / "link_00_0.png");
    fs::create_directories(folder / "sub");
    writeText(folder / "sub" / "deep_00_0.png", "deep");
    writePng("a_b_c_d.png");

    struct Case {
        std::string path;
        bool refused;  // logged as outside the folder
    };
    // The first three paths are refused: one climbs out with "..", one names the neighbour
    // directly, one lies a level deeper. The last contains a "." step but still resolves into the
    // folder, so it is not refused even though a_b_c.png does not exist.
    const std::vector<Case> cases = {
        {folderPath() + "/../keep_00_0.png", true},  {(dataDir / "keep_00_0.png").string(), true},
        {folderPath() + "/sub/deep_00_0.png", true}, {folderPath() + "/link_00_0.png", false},
        {folderPath() + "/./a_b_c.png", false},  // inside, but no such file: nothing to delete
    };
    Tap t = makeChooser();
    t.deleteMode->setActive(true);
    t.chooser->deleteStickerEvent.listeners.push_back([&](VelMenuItem*) { ++t.deleted; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Log::clear();
        t.deleted = 0;
        t.chooser->activateItemSticker(entry("E", c.path));
        // The delete event is raised once whether or not a file was removed, so listeners cannot
        // take it as proof of a deletion.
        EXPECT_EQ(t.deleted, 1);
        EXPECT_EQ(Log::contains("Not deleting a sticker outside the sticker folder: " + c.path), c.refused);
    }
    EXPECT_TRUE(fs::exists(dataDir / "keep_00_0.png"));
    // is_symlink looks at the link itself; exists would follow it and report on the target.
    EXPECT_FALSE(fs::is_symlink(folder / "link_00_0.png")) << "the link itself is gone";
    EXPECT_TRUE(fs::exists(folder / "sub" / "deep_00_0.png"));
    EXPECT_TRUE(fs::exists(folder / "a_b_c_d.png"));
}

TEST_F(StickerLibrary, DeleteModeDeletesFromTheFolderTheLoaderWasGiven) {
    const fs::path mine = dataDir / "Moje";
    fs::create_directories(mine);
    writeText(mine / "20240101120000_00_0.png", "mine");
    // Both folders hold the same file name, so only the directory can decide which tap is refused.
    writeText(folder / "20240101120000_00_0.png", "default folder");
    Node* menu = makeNode("Menu");
    auto* loader = makeNode("Library")->add<LoadStickersToMenu>();
    loader->folderName = "Moje";
    loader->menu = menu;
    loader->menuContainer = menu->createChild("Container");
    Tap t = makeChooser();
    t.deleteMode->setActive(true);
    // One frame runs the loader with its folder set before the first tap; the chooser is given no
    // folder by hand here.
    step();

    t.chooser->activateItemSticker(entry("Mine", (mine / "20240101120000_00_0.png").string()));
    EXPECT_FALSE(fs::exists(mine / "20240101120000_00_0.png"));
    t.chooser->activateItemSticker(entry("Default", (folder / "20240101120000_00_0.png").string()));
    EXPECT_TRUE(fs::exists(folder / "20240101120000_00_0.png")) << "not the configured folder";
    EXPECT_TRUE(Log::contains("Not deleting a sticker outside the sticker folder: " +
                              (folder / "20240101120000_00_0.png").string()));
}

TEST_F(StickerLibrary, ABuiltInEntryWithoutAPathIsNeitherDeletedNorReported) {
    Tap t = makeChooser();
    t.deleteMode->setActive(true);
    t.chooser->addStickerEvent.listeners.push_back([&](VelMenuItem*) { ++t.added; });
    t.chooser->deleteStickerEvent.listeners.push_back([&](VelMenuItem*) { ++t.deleted; });
    // Even in delete mode an entry with an empty path raises no event, unlike the refused paths in
    // the test above, which still raise the delete event.
    t.chooser->activateItemSticker(entry("heart_00_1", ""));
    EXPECT_EQ(t.added + t.deleted, 0);
}

TEST_F(StickerLibrary, AMenuOpensAtItsSavedScrollOffsetUntilTheOffsetIsReset) {
    // Each call makes a new node with the same menuId, so an offset can pass from one menu to the
    // next through the store. The manager and id are set before the step, so they are in place
    // when that frame applies the saved offset.
    auto openMenu = [&](const std::string& name) {
        Node* container = makeNode(name);
        container->add<VelDragg>();
        auto* state = container->add<SendMenuStateToManager>();
        state->sharedManager = facade;
        state->menuId = "emoji";
        step();
        return state;
    };
    SendMenuStateToManager* first = openMenu("First");
    EXPECT_EQ(first->node()->transform.localPosition().x, 0);
    first->node()->get<VelDragg>()->setCurrentPositionPlusSwitch({-3, 0, 0});
    // The offset is saved by this call, which must come after the move to pick up the -3.
    first->sendStateToManager();
    EXPECT_EQ(store().getStickerMenuState("emoji"), Vec3(-3, 0, 0));

    SendMenuStateToManager* second = openMenu("Second");
    EXPECT_EQ(second->node()->transform.localPosition().xy(), Vec2(-3, 0));
    // An id with nothing saved reads as zero, so menus with different ids do not share an offset.
    EXPECT_EQ(store().getStickerMenuState("other"), Vec3(0, 0, 0));

    second->resetStateInManager();
    SendMenuStateToManager* third = openMenu("Third");
    EXPECT_EQ(third->node()->transform.localPosition().xy(), Vec2(0, 0));
}

}  // namespace
}  // namespace gz::test
