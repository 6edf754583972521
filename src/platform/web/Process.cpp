// The browser runs no helper programs: every attempt fails as a value, so the services that would
// use one (file chooser, opener, clipboard) fall back to their own way or report it.
#include "platform/services/Process.h"

namespace gz {

std::optional<std::string> findExecutable(const std::string&) { return std::nullopt; }

Status spawnDetached(const std::vector<std::string>& argv, const std::string&) {
    return IoError{"cannot start " + (argv.empty() ? std::string("a program") : argv[0]) + ": no programs in the browser"};
}

Result<ProcessOutput> runAndCapture(const std::vector<std::string>& argv, std::atomic<pid_t>* runningPid) {
    if (runningPid) *runningPid = 0;
    return IoError{"cannot run " + (argv.empty() ? std::string("a program") : argv[0]) + ": no programs in the browser"};
}

}  // namespace gz
