/*
 * Sends each logged line through emit, which escapes control characters, prints to stderr unless
 * quiet, appends to the file and finally keeps the line in memory. A single LogState holds the
 * captured lines, the open file and its byte count. writeToFile adds the time stamp and rotates
 * the file before a write that would pass the limit. The start marker from setFile goes straight
 * to writeToFile, so it is not among the captured lines.
 */
#include "platform/core/Log.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

namespace gz {
namespace {
struct LogState {
    std::vector<std::string> lines;
    std::unique_ptr<std::ofstream> file;
    std::string path;
    size_t maxBytes = 0;
    size_t bytes = 0;  // in the current file
    bool quiet = false;
};
// The state is built on first use, so logging already works while other static objects are being
// constructed.
LogState& state() {
    static LogState s;
    return s;
}
std::string timestamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&t, &local);
    char buf[40];
    size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(buf + n, sizeof buf - n, ".%03d", static_cast<int>(ms));
    return buf;
}

void openFile(LogState& s) {
    s.file = std::make_unique<std::ofstream>(s.path, std::ios::app);
    std::error_code ec;
    // Appending continues an existing file, so its present size counts towards the limit; an
    // unreadable size counts as 0.
    auto size = std::filesystem::file_size(s.path, ec);
    s.bytes = ec ? 0 : static_cast<size_t>(size);
}

// The current file becomes "<name>.1" and a new one starts.
void rotate(LogState& s) {
    // Closed before the rename, so that the following lines go to a newly opened file and not to
    // the renamed one. If the rename fails, openFile simply goes on appending to the old file.
    s.file.reset();
    std::error_code ec;
    std::filesystem::rename(s.path, s.path + ".1", ec);
    openFile(s);
}

void writeToFile(LogState& s, const std::string& text) {
    if (!s.file || !*s.file) return;
    std::string stamped = timestamp() + " " + text + "\n";
    // With a limit of 100, 90 bytes written and a line of 20, the file rotates first. An empty
    // file is never rotated, so a line longer than the limit still gets written.
    if (s.bytes > 0 && s.bytes + stamped.size() > s.maxBytes) rotate(s);
    if (!s.file || !*s.file) return;
    *s.file << stamped;
    s.file->flush();
    s.bytes += stamped.size();
}

// A line stays one line: a newline or another control character in what it quotes (a file name,
// say) is written as an escape, so no name can start a forged line of its own.
std::string oneLine(std::string text) {
    // The unsigned type keeps bytes from 0x80 up, as in UTF-8 text, from looking negative and
    // being escaped. Tabs pass unchanged.
    auto control = [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; };
    if (std::none_of(text.begin(), text.end(), control)) return text;
    std::string out;
    out.reserve(text.size() + 8);
    for (unsigned char c : text) {
        if (!control(c)) out += static_cast<char>(c);
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else {
            // Four characters such as \x1b plus the terminating zero.
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        }
    }
    return out;
}

void emit(std::string raw) {
    std::string text = oneLine(std::move(raw));
    auto& s = state();
    if (!s.quiet) std::cerr << text << '\n';
    writeToFile(s, text);
    // Bound the capture so a long windowed run does not grow without end.
    if (s.lines.size() > 100000) s.lines.erase(s.lines.begin(), s.lines.begin() + 50000);
    s.lines.push_back(std::move(text));
}
}  // namespace

void Log::line(std::string_view text) { emit(std::string(text)); }

void Log::tagged(std::string_view tag, std::string_view text) {
    if (tag.empty()) return line(text);
    std::string s;
    s.reserve(tag.size() + text.size() + 3);
    s += '[';
    s += tag;
    s += "] ";
    s += text;
    emit(std::move(s));
}

void Log::setFile(const std::string& path, size_t maxBytes) {
    auto& s = state();
    s.file.reset();
    s.path = path;
    s.maxBytes = maxBytes;
    if (path.empty()) return;
    openFile(s);
    writeToFile(s, "--- start " + timestamp() + " pid " + std::to_string(::getpid()) + " ---");
}

void Log::setQuiet(bool quiet) { state().quiet = quiet; }
const std::vector<std::string>& Log::lines() { return state().lines; }
void Log::clear() { state().lines.clear(); }

bool Log::contains(std::string_view text) {
    for (auto& l : state().lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

// Counts whole lines, where contains accepts a part of one: a tagged line matches here only with
// its "[tag] " prefix included.
size_t Log::count(std::string_view text) {
    size_t n = 0;
    for (auto& l : state().lines)
        if (l == text) ++n;
    return n;
}

}  // namespace gz
