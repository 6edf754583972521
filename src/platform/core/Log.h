#pragma once
// The platform log: plain lines, optionally tagged. Lines go to stderr and, once a data directory is
// known, to "gramzel.log" there. Tests capture the lines instead.
//
// In the file each line starts with its local time ("2026-12-24 13:05:09.250 "), each start of the
// app writes a marker line ("--- start <time> pid <n> ---"), and a file that grows past its limit
// (1 MB) is moved to "<name>.1" (replacing an older one) and started afresh, so a device keeps at
// most two files of the log. A line is always one line: newlines and other control characters in
// it are written as escapes ("\n", "\x1b").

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

    // Appends lines to this file from now on, after a start marker (empty path: stop writing a file).
    static void setFile(const std::string& path, size_t maxBytes = 1 << 20);
    // Silences stderr (tests); lines are still captured and written to the file.
    static void setQuiet(bool quiet);

    // Every line since the last clear, without tag prefix; tagged ones as "[tag] text".
    static const std::vector<std::string>& lines();
    static void clear();
    static bool contains(std::string_view text);
    static size_t count(std::string_view text);
};

}  // namespace gz
