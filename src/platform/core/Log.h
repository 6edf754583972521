#pragma once
// The platform log: plain lines, optionally tagged. Lines go to stderr and, once a data directory is
// known, to "gramzel.log" there. Tests capture the lines instead.

#include <string>
#include <string_view>
#include <vector>

namespace gz {

class Log {
public:
    // A line of the system (what the behaviour quotes) or of the engine (tag "engine").
    static void line(std::string_view text);
    static void tagged(std::string_view tag, std::string_view text);
    static void engine(std::string_view text) { tagged("engine", text); }

    // Appends lines to this file from now on (empty path: stop writing a file).
    static void setFile(const std::string& path);
    // Silences stderr (tests); lines are still captured and written to the file.
    static void setQuiet(bool quiet);

    // Every line since the last clear, without tag prefix; tagged ones as "[tag] text".
    static const std::vector<std::string>& lines();
    static void clear();
    static bool contains(std::string_view text);
    static size_t count(std::string_view text);
};

}  // namespace gz
