// What the app clears at start: the half-written files a run killed while saving left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/App.h"
#include "platform/services/Files.h"
#include "platform/services/Gallery.h"
#include "platform/services/Services.h"
#include "platform/services/TestSupport.h"

namespace gz::test {
namespace {

namespace fs = std::filesystem;

// Plants files of the same age in a throwaway data folder and two albums, runs the start-up
// clearing once, and checks both its count and what is left on disk. The services must be
// installed before the paths are asked for, since the folders come from them, and are reset at the
// end so later tests do not inherit them.
TEST(Leftovers, AStartRemovesOldTemporariesFromTheDataFolderAndTheAlbums) {
    TempDir dir;
    Services::install(Services::makeTest(dir.path()));
    const Services& services = Services::current();
    const std::string data = services.files->persistentDataPath();
    const std::string album = services.gallery->albumPath("Gramzel");
    const std::string stickers = services.gallery->albumPath("GramzelStickers");
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::minutes(2);
    const std::vector<std::string> stale = {data + "/GramzelPopUp.dat.tmp-x1Y2z3",
                                            data + "/Naklejki/20240101120000_00_0.png.tmp-a1b2c3",
                                            album + "/2026-12-26_10-00-00.png.tmp-Q9w8E7",
                                            stickers + "/2026-12-26_10-00-00.png.tmp-Q9w8E7"};
    // As old as the stale ones, so age alone must not condemn a file: finished files stay, and so
    // does a temporary in the album whose base name is not a PNG.
    const std::vector<std::string> kept = {data + "/GramzelPopUp.dat", album + "/2026-12-26_10-00-00.png",
                                           album + "/notes.txt.tmp-a1b2c3"};
    for (const auto& lists : {stale, kept})
        for (const std::string& path : lists) {
            fs::create_directories(fs::path(path).parent_path());
            std::ofstream(path) << "x";
            // Set after the stream has closed, because writing would bring the time back to now.
            fs::last_write_time(path, longAgo);
        }

    // One for each stale path, including the one in a subfolder of the data folder.
    EXPECT_EQ(removeLeftoverTemporaries(), 4);
    for (const std::string& path : stale) EXPECT_FALSE(fs::exists(path)) << path;
    for (const std::string& path : kept) EXPECT_TRUE(fs::exists(path)) << path;
    Services::reset();
}

}  // namespace
}  // namespace gz::test
