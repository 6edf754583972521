/*
 * Checks the file layer against a real temporary folder, so the operating system's own limits,
 * masks and timestamps decide the outcome. The Files tests write through the class under test and
 * mostly look at the result by a second route, with plain streams and std::filesystem, so that a
 * fault shared by writing and reading cannot hide. Exact entry counts catch temporary files left
 * beside the target. The Gallery tests do the same for album folders, then cover name numbering
 * and the search for the pictures folder. Process-wide state changed by a test (size limit, signal
 * handler, umask, change hook) is put back before the test ends.
 */
#include "platform/services/Files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "platform/services/Gallery.h"

namespace gz {
namespace {

std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// Goes round Files on purpose. A file that cannot be opened reads as an empty string, so comparing
// with non-empty text also proves that the file exists.
std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts files and folders alike, one level deep. The iterator throws when the folder is missing,
// so callers need it to exist.
size_t entriesIn(const std::string& dir) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

class FilesTest : public ::testing::Test {
protected:
    // Must stay declared before files, whose initializer calls dir.path(): members are built in
    // declaration order and destroyed in reverse.
    test::TempDir dir;
    // The trailing slash is deliberate: persistentDataPath() has to come back without it.
    Files files{dir.path() + "/data/", dir.path() + "/data/app"};
};

TEST_F(FilesTest, WritesReadsListsAndDeletes) {
    EXPECT_EQ(files.persistentDataPath(), dir.path() + "/data");
    const std::string stickers = files.persistentDataPath() + "/Naklejki/";
    ASSERT_TRUE(files.createDirectory(stickers));
    ASSERT_TRUE(files.createDirectory(stickers));  // existing is fine

    // Written b before a, so the expected listing below cannot come from creation order.
    ASSERT_TRUE(files.writeAllBytes(stickers + "b_00_0.png", bytesOf("second")));
    ASSERT_TRUE(files.writeAllBytes(stickers + "a_00_0.png", bytesOf("first")));
    ASSERT_TRUE(files.writeAllBytes(stickers + "a_00_0.png", bytesOf("first, again")));
    ASSERT_TRUE(files.createDirectory(stickers + "sub"));

    auto listed = files.list(stickers);
    ASSERT_TRUE(listed) << listed.reason();
    // The listing is sorted, holds full paths, leaves out the folder "sub", and does not double
    // the slash that stickers already ends with.
    EXPECT_EQ(*listed, (std::vector<std::string>{stickers + "a_00_0.png", stickers + "b_00_0.png"}));

    auto read = files.readAllBytes(stickers + "a_00_0.png");
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, bytesOf("first, again"));

    ASSERT_TRUE(files.deleteFile(stickers + "a_00_0.png"));
    EXPECT_FALSE(files.exists(stickers + "a_00_0.png"));
    EXPECT_TRUE(files.exists(stickers + "b_00_0.png"));
    EXPECT_FALSE(files.exists(stickers + "sub"));  // a directory is not a file
}

TEST_F(FilesTest, FailuresAreValuesWithAReason) {
    const std::string missing = files.persistentDataPath() + "/none";
    auto read = files.readAllBytes(missing);
    ASSERT_FALSE(read);
    EXPECT_NE(read.reason().find(missing), std::string::npos);
    // Deleting something that is not there counts as a failure, not as a silent success.
    EXPECT_FALSE(files.deleteFile(missing));
    EXPECT_FALSE(files.list(missing));
    // Writing into a folder that does not exist fails; it does not create the folder on its own.
    Status written = files.writeAllBytes(missing + "/file", bytesOf("x"));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().code, ENOENT) << "the system's reason goes with the message";
    // A file in the way of a directory.
    ASSERT_TRUE(files.createDirectory(files.persistentDataPath()));
    ASSERT_TRUE(files.create(files.persistentDataPath() + "/plain"));
    EXPECT_FALSE(files.createDirectory(files.persistentDataPath() + "/plain/sub"));
}

TEST_F(FilesTest, FailedWriteLeavesTheOldFileIntact) {
    ASSERT_TRUE(files.createDirectory(files.persistentDataPath()));
    // The longest name a directory entry can have: the temporary name beside it cannot be made.
    const std::string longName = files.persistentDataPath() + "/" + std::string(255, 'n');
    // Made with a plain stream because writeAllBytes could not create this name. The unnamed
    // stream closes at the end of the statement, so the text is on disk before the next line reads
    // it.
    std::ofstream(longName) << "old";
    ASSERT_EQ(contentOf(longName), "old");
    auto failed = files.writeAllBytes(longName, bytesOf("new content"));
    EXPECT_FALSE(failed);
    EXPECT_EQ(contentOf(longName), "old");

    // A write that fails half way: the file size limit cuts it after 1000 bytes.
    const std::string target = files.persistentDataPath() + "/GramzelPopUp.dat";
    ASSERT_TRUE(files.writeAllBytes(target, bytesOf("previous flags")));
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write call returns an error instead, and that is the path being tested.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit goes down. The hard limit keeps its value, so an unprivileged process
    // may raise the soft one again afterwards.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    auto halfWay = files.writeAllBytes(target, std::vector<uint8_t>(5000, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Limit and handler belong to the whole process, so both are restored before the checks: a
    // failing ASSERT returns at once and would leave later tests with a 1000-byte limit.
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_FALSE(halfWay);
    EXPECT_NE(halfWay.reason().find("cannot write"), std::string::npos) << halfWay.reason();
    EXPECT_EQ(contentOf(target), "previous flags");
    // The two entries are the long-named file and the target; a leftover temporary would be a
    // third.
    EXPECT_EQ(entriesIn(files.persistentDataPath()), 2u) << "a temporary file was left behind";
}

// A system whose mask takes every permission away (the browser reports 0777) must still leave the
// app able to read back what it wrote: the hint flags are read on the next visit.
TEST_F(FilesTest, WrittenFilesStayReadableWhateverTheMask) {
    const std::string path = files.persistentDataPath() + "/flags";
    ASSERT_TRUE(files.createDirectory(files.persistentDataPath()));
    // The folder is made before this line, since one created under this mask would have no
    // permissions and could not be entered. The mask is per process and is restored before the
    // first ASSERT that could return.
    mode_t old = ::umask(0777);
    auto written = files.writeAllBytes(path, bytesOf("hint seen"));
    ::umask(old);
    ASSERT_TRUE(written) << written.reason();
    auto read = files.readAllBytes(path);
    ASSERT_TRUE(read) << read.reason();
    EXPECT_EQ(*read, bytesOf("hint seen"));
    // Checks the mode itself, because a test run as root could read the file even with no
    // permission bits. Masking with owner_all demands exactly read and write for the owner,
    // without execute, and leaves group and others open.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::owner_all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(FilesTest, TheChangeHookRunsAfterEveryWriteAndDelete) {
    int changes = 0;
    setFilesChangedHook([&] { ++changes; });
    const std::string path = files.persistentDataPath() + "/a.txt";
    ASSERT_TRUE(files.createDirectory(files.persistentDataPath()));
    // Taken after createDirectory, so it does not matter whether making a folder runs the hook.
    // The checks ask for an increase, not for exactly one call.
    int before = changes;
    ASSERT_TRUE(files.writeAllBytes(path, bytesOf("a")));
    EXPECT_GT(changes, before);
    before = changes;
    ASSERT_TRUE(files.deleteFile(path));
    EXPECT_GT(changes, before);
    before = changes;
    EXPECT_FALSE(files.deleteFile(path));
    EXPECT_EQ(changes, before) << "a failed delete changed nothing";
    // The hook refers to the local counter, so it is taken off before that variable goes out of
    // scope.
    setFilesChangedHook(nullptr);
}

// What a killed atomic write leaves goes, and nothing else: not a file a writer may still be
// filling, not names that only look alike, not other kinds of files, not what lies in subfolders.
TEST_F(FilesTest, StaleTemporariesOfOurOwnPatternAreRemoved) {
    const std::string album = dir / "album";
    std::filesystem::create_directories(album + "/sub");
    struct Case {
        std::string name;
        bool old;
        bool removed;
    };
    const Case cases[] = {
        {"2026-12-26_10-00-00.png.tmp-a1B2c3", true, true},
        {"2026-12-26_10-00-01.png.tmp-Zz9Yy8", false, false},  // a minute has not passed
        {"photo.jpg.tmp-a1B2c3", true, false},                 // not what is saved here
        {"2026-12-26_10-00-02.png.tmp-a1B2c", true, false},    // five characters
        {"2026-12-26_10-00-03.png.tmp-a1-2c3", true, false},   // not mkstemp's letters
        {"2026-12-26_10-00-04.png", true, false},
        {"sub/2026-12-26_10-00-05.png.tmp-a1B2c3", true, false},
    };
    // Five minutes is well past the one-minute age below which a temporary may still belong to a
    // running write.
    const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5);
    for (const Case& c : cases) {
        std::ofstream(album + "/" + c.name) << "half";
        if (c.old) std::filesystem::last_write_time(album + "/" + c.name, longAgo);
    }
    std::filesystem::create_directory(album + "/folder.png.tmp-q1w2e3");
    // Old and correctly named, so only its being a directory can save it.
    std::filesystem::last_write_time(album + "/folder.png.tmp-q1w2e3", longAgo);
    std::ofstream(dir / "outside.png") << "keep";
    std::filesystem::create_symlink(dir / "outside.png", album + "/link.png.tmp-r1t2y3");

    // The result is the number of files removed: of everything set up above, only the first case
    // qualifies.
    EXPECT_EQ(removeStaleTemporaries(album, ".png"), 1);
    for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(album + "/" + c.name), !c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::is_directory(album + "/folder.png.tmp-q1w2e3"));
    EXPECT_EQ(contentOf(dir / "outside.png"), "keep");

    // Without a suffix, any target's temporary in the app's own folder.
    const std::string data = files.persistentDataPath();
    ASSERT_TRUE(files.createDirectory(data));
    std::ofstream(data + "/GramzelPopUp.dat.tmp-Ab3dE5") << "half";
    std::filesystem::last_write_time(data + "/GramzelPopUp.dat.tmp-Ab3dE5", longAgo);
    EXPECT_EQ(removeStaleTemporaries(data), 1);
    // A missing folder yields zero, not an error.
    EXPECT_EQ(removeStaleTemporaries(dir / "no-such-folder"), 0);
}

TEST(Gallery, SavesIntoTheAlbumFolderAndRefusesPathsInNames) {
    test::TempDir dir;
    Gallery gallery(dir.path() + "/Pictures");
    auto saved = gallery.saveToGallery("Gramzel", "20240131235959.png", bytesOf("png bytes"));
    ASSERT_TRUE(saved) << saved.reason();
    EXPECT_EQ(*saved, dir.path() + "/Pictures/Gramzel/20240131235959.png");
    EXPECT_EQ(contentOf(*saved), "png bytes");
    // Two saves in one second: both pictures stay, the second beside the first.
    auto again = gallery.saveToGallery("Gramzel", "20240131235959.png", bytesOf("second save"));
    auto third = gallery.saveToGallery("Gramzel", "20240131235959.png", bytesOf("third save"));
    ASSERT_TRUE(again && third);
    EXPECT_EQ(contentOf(*saved), "png bytes");
    EXPECT_EQ(*again, dir.path() + "/Pictures/Gramzel/20240131235959 (2).png");
    EXPECT_EQ(contentOf(*again), "second save");
    EXPECT_EQ(*third, dir.path() + "/Pictures/Gramzel/20240131235959 (3).png");
    // One entry for each of the three saves.
    EXPECT_EQ(entriesIn(dir.path() + "/Pictures/Gramzel"), 3u) << "a temporary file was left behind";

    // The first element spells out std::pair so that the loop has a type; the braced ones after it
    // convert to that type.
    for (auto [album, name] : {std::pair{"..", "x.png"}, {"a/b", "x.png"}, {"Gramzel", "../x.png"}, {"", "x.png"},
                               {"Gramzel", ""}, {"Gramzel", "a\nb.png"}}) {
        EXPECT_FALSE(gallery.saveToGallery(album, name, bytesOf("x"))) << album << " / " << name;
    }
    // Only the Gramzel folder may be here. Had "a/b" been accepted, a folder "a" would appear;
    // "../x.png" or an empty album name would have put x.png directly into Pictures.
    EXPECT_EQ(entriesIn(dir.path() + "/Pictures"), 1u);
}

TEST(Gallery, HandsOnEverySavedPictureByItsFinalName) {
    test::TempDir dir;
    Gallery gallery(dir.path() + "/Pictures");
    std::vector<std::string> saved;
    // The callback gets the path actually written, so the second save of a.png reports "a
    // (2).png", and the refused third save reports nothing.
    gallery.onSaved = [&](const std::string& path) { saved.push_back(path); };
    ASSERT_TRUE(gallery.saveToGallery("Gramzel", "a.png", bytesOf("1")));
    ASSERT_TRUE(gallery.saveToGallery("Gramzel", "a.png", bytesOf("2")));
    EXPECT_FALSE(gallery.saveToGallery("..", "a.png", bytesOf("3")));
    EXPECT_EQ(saved, (std::vector<std::string>{dir.path() + "/Pictures/Gramzel/a.png",
                                               dir.path() + "/Pictures/Gramzel/a (2).png"}));
}

TEST(Gallery, AFreeNameKeepsTheExtensionLast) {
    // The number goes before the last dot, so "a.b.png" becomes "a.b (2).png". A dot in first
    // place starts a hidden name, not an extension, and the number then goes at the end, as it
    // does with no dot at all.
    const std::pair<const char*, const char*> cases[] = {
        {"20240131235959.png", "20240131235959 (2).png"}, {"a.b.png", "a.b (2).png"},
        {".hidden", ".hidden (2)"}, {"plain", "plain (2)"}};
    for (auto [name, second] : cases) {
        // Number 1 stands for the wanted name itself, unchanged.
        EXPECT_EQ(Gallery::numberedName(name, 1), name);
        EXPECT_EQ(Gallery::numberedName(name, 2), second);
    }
}

TEST(Gallery, FindsThePicturesFolderLikeTheDesktopDoes) {
    test::TempDir home;
    test::ScopedEnv homeEnv("HOME", home.path());
    // Without this variable the configuration is looked for in .config under the temporary home,
    // out of reach of the real user's settings.
    test::ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    {
        test::ScopedEnv pictures("XDG_PICTURES_DIR", "/srv/photos/");
        // The environment variable comes first, and its trailing slash is dropped.
        EXPECT_EQ(Gallery::desktopPicturesDir(), "/srv/photos");
    }
    test::ScopedEnv pictures("XDG_PICTURES_DIR", std::nullopt);
    EXPECT_EQ(Gallery::desktopPicturesDir(), home.path() + "/Pictures");

    std::filesystem::create_directories(home.path() + "/.config");
    // The comment and the desktop entry have to be skipped and $HOME expanded. A folder name other
    // than Pictures shows that the answer came from this file and not from the fallback.
    std::ofstream(home.path() + "/.config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                              "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                              "XDG_PICTURES_DIR=\"$HOME/Obrazy\"\n";
    EXPECT_EQ(Gallery::desktopPicturesDir(), home.path() + "/Obrazy");

    // Opening the stream again truncates the file, so the Obrazy entry is gone. An entry that
    // names the home folder itself means the directory is switched off in xdg-user-dirs, and the
    // answer falls back to Pictures instead of the bare home folder.
    std::ofstream(home.path() + "/.config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/\"\n";
    EXPECT_EQ(Gallery::desktopPicturesDir(), home.path() + "/Pictures");
}

}  // namespace
}  // namespace gz
