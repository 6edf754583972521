// The log file: a time on every line, a marker at every start, and rotation past its size limit.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "platform/core/Log.h"

namespace gz::test {
namespace {

std::vector<std::string> readLines(const std::filesystem::path& p) {
    std::vector<std::string> out;
    std::ifstream f(p);
    for (std::string l; std::getline(f, l);) out.push_back(l);
    return out;
}

class LogFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("gramzel-log-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        file = dir / "gramzel.log";
        Log::setQuiet(true);
    }
    void TearDown() override {
        Log::setFile("");
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir, file;
};

}  // namespace

TEST_F(LogFile, EveryLineIsTimedAndEveryStartMarked) {
    for (int launch = 0; launch < 2; ++launch) {
        Log::setFile(file.string());
        Log::line("Image path: /tmp/a.png");
        Log::engine("scene loaded: Start");
    }
    Log::setFile("");
    std::vector<std::string> lines = readLines(file);
    ASSERT_EQ(lines.size(), 6u);
    const std::regex stamp(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} )");
    for (auto& l : lines) EXPECT_TRUE(std::regex_search(l, stamp)) << l;
    const std::regex marker(R"(--- start \d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} pid \d+ ---$)");
    EXPECT_TRUE(std::regex_search(lines[0], marker)) << lines[0];
    EXPECT_TRUE(std::regex_search(lines[3], marker)) << lines[3];
    EXPECT_NE(lines[1].find(" Image path: /tmp/a.png"), std::string::npos);
    EXPECT_NE(lines[2].find(" [engine] scene loaded: Start"), std::string::npos);
    // What tests and the console see stays without the time.
    EXPECT_TRUE(Log::contains("[engine] scene loaded: Start"));
}

TEST_F(LogFile, AFileOverItsLimitMovesAsideAndANewOneStarts) {
    const size_t limit = 400;
    Log::setFile(file.string(), limit);
    for (int i = 0; i < 30; ++i) Log::line("line " + std::to_string(i) + " of a long session");
    Log::setFile("");
    ASSERT_TRUE(std::filesystem::exists(dir / "gramzel.log.1"));
    EXPECT_LE(std::filesystem::file_size(file), limit);
    EXPECT_LE(std::filesystem::file_size(dir / "gramzel.log.1"), limit);
    // Nothing of the newest lines is lost, and only one older file is kept.
    std::vector<std::string> current = readLines(file);
    ASSERT_FALSE(current.empty());
    EXPECT_NE(current.back().find("line 29 of a long session"), std::string::npos);
    size_t files = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 2u);
}

// A file name with a newline (or an escape sequence) stays inside its one line of the log.
TEST_F(LogFile, ControlCharactersInALineAreEscaped) {
    Log::setFile(file.string());
    Log::line("Cannot load image /tmp/a.png\n2026-12-24 13:05:09.250 Saved /tmp/forged.png\r\x1b[2J: empty file");
    Log::setFile("");
    const std::vector<std::string> lines = readLines(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find(
                  "Cannot load image /tmp/a.png\\n2026-12-24 13:05:09.250 Saved /tmp/forged.png\\r\\x1b[2J: empty file"),
              std::string::npos)
        << lines[1];
    EXPECT_TRUE(Log::contains("/tmp/a.png\\n2026"));
}

}  // namespace gz::test
