#pragma once
// Running helper programs (xdg-open, the file chooser, clipboard tools) without a shell: the argv
// array is handed to execve as it is, so no argument is ever parsed as shell syntax.

#include <sys/types.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/Result.h"

namespace gz {

// The full path of a program found on PATH, or none.
std::optional<std::string> findExecutable(const std::string& name);

// Starts the program and does not wait for it; it is reparented to init so it leaves no zombie.
// `stdinData` is fed to its standard input (small payloads only: it must fit the pipe buffer).
Status spawnDetached(const std::vector<std::string>& argv, const std::string& stdinData = {});

struct ProcessOutput {
    int exitCode = -1;  // -1 when the program died of a signal
    std::string standardOutput;
};

// Runs the program to its end and collects its standard output (capped at 1 MiB). While it runs its
// pid is stored in `runningPid` (0 otherwise), so the owner can end it by id.
Result<ProcessOutput> runAndCapture(const std::vector<std::string>& argv, std::atomic<pid_t>* runningPid = nullptr);

}  // namespace gz
