#include "platform/core/Log.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

namespace gz {
namespace {
struct LogState {
    std::vector<std::string> lines;
    std::unique_ptr<std::ofstream> file;
    bool quiet = false;
};
LogState& state() {
    static LogState s;
    return s;
}
void emit(std::string text) {
    auto& s = state();
    if (!s.quiet) std::cerr << text << '\n';
    if (s.file && *s.file) {
        *s.file << text << '\n';
        s.file->flush();
    }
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

void Log::setFile(const std::string& path) {
    auto& s = state();
    s.file.reset();
    if (!path.empty()) s.file = std::make_unique<std::ofstream>(path, std::ios::app);
}

void Log::setQuiet(bool quiet) { state().quiet = quiet; }
const std::vector<std::string>& Log::lines() { return state().lines; }
void Log::clear() { state().lines.clear(); }

bool Log::contains(std::string_view text) {
    for (auto& l : state().lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

size_t Log::count(std::string_view text) {
    size_t n = 0;
    for (auto& l : state().lines)
        if (l == text) ++n;
    return n;
}

}  // namespace gz
