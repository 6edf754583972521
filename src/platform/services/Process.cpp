/*
 * Starts other programs directly, without a shell, so arguments arrive exactly as given. prepare
 * resolves the program and builds its argument array, then the caller forks and the child ends in
 * execChild. spawnDetached hands over a small input and leaves the program running on its own,
 * while runAndCapture blocks, collects standard output and reaps the child.
 */
#include "platform/services/Process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace gz {
namespace {

// Everything exec needs is prepared before fork: after fork only async-signal-safe calls happen.
constexpr size_t kMaxStdin = 4096;

// argv points into the strings of storage, which must not change once argv is filled. Moving the
// vector keeps those strings in place; a copy's argv would still point at the source.
struct ExecArgs {
    std::string path;
    std::vector<std::string> storage;
    std::vector<char*> argv;
};

Result<ExecArgs> prepare(const std::vector<std::string>& argv) {
    if (argv.empty()) return IoError{"no program given"};
    auto path = findExecutable(argv[0]);
    if (!path) return IoError{argv[0] + " is not installed"};
    ExecArgs a;
    a.path = *path;
    a.storage = argv;
    for (auto& s : a.storage) a.argv.push_back(s.data());
    // execve finds the end of the arguments by this null.
    a.argv.push_back(nullptr);
    return a;
}

void closePipe(int p[2]) {
    if (p[0] >= 0) ::close(p[0]);
    if (p[1] >= 0) ::close(p[1]);
}

// In the child: stdin from `in` (or /dev/null), stdout to `out` (or /dev/null), stderr to /dev/null.
[[noreturn]] void execChild(const ExecArgs& a, int in, int out) {
    // dup2 leaves close-on-exec unset on 0 to 2, so these survive the exec while close_range drops
    // every other descriptor. Exit code 127 tells runAndCapture that execve failed.
    int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    ::dup2(in >= 0 ? in : devnull, 0);
    ::dup2(out >= 0 ? out : devnull, 1);
    ::dup2(devnull, 2);
    ::close_range(3, ~0U, 0);
    ::execve(a.path.c_str(), a.argv.data(), environ);
    ::_exit(127);
}

}  // namespace

std::optional<std::string> findExecutable(const std::string& name) {
    if (name.empty()) return std::nullopt;
    // Directories can pass the X_OK test too, hence the check for a regular file.
    auto runnable = [](const std::string& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
    };
    if (name.find('/') != std::string::npos) return runnable(name) ? std::optional(name) : std::nullopt;
    const char* pathEnv = std::getenv("PATH");
    std::string path = pathEnv && *pathEnv ? pathEnv : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // For "/a:/b" the starts are 0, 3 and 6, and 6 > 5 ends the loop. Empty entries are skipped,
    // not read as the current directory.
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        std::string dir = path.substr(start, end - start);
        if (!dir.empty()) {
            std::string candidate = dir + "/" + name;
            if (runnable(candidate)) return candidate;
        }
        start = end + 1;
    }
    return std::nullopt;
}

// Success means the second fork worked; a failing execve in the grandchild is not reported.
Status spawnDetached(const std::vector<std::string>& argv, const std::string& stdinData) {
    auto args = prepare(argv);
    if (!args) return args.error();
    int input[2] = {-1, -1};
    if (!stdinData.empty()) {
        // Filled before the child exists, while we still hold the read end: the write cannot block
        // (the payload fits the pipe buffer) and cannot raise SIGPIPE.
        if (stdinData.size() > kMaxStdin) return IoError{"input for " + argv[0] + " is too large"};
        if (::pipe2(input, O_CLOEXEC) != 0) return IoError{std::string("cannot make a pipe: ") + std::strerror(errno)};
        ssize_t n;
        do n = ::write(input[1], stdinData.data(), stdinData.size());
        while (n < 0 && errno == EINTR);
        ::close(input[1]);
        // Keeps closePipe from closing the same number twice. With the write end gone before the
        // fork, the program sees end of input after the data.
        input[1] = -1;
        if (n != static_cast<ssize_t>(stdinData.size())) {
            closePipe(input);
            return IoError{"cannot pass input to " + argv[0]};
        }
    }

    pid_t child = ::fork();
    if (child < 0) {
        // Saved because close may overwrite errno.
        int err = errno;
        closePipe(input);
        return IoError{std::string("cannot fork: ") + std::strerror(err)};
    }
    if (child == 0) {
        // The intermediate child forks the real one and leaves at once, so init adopts it.
        pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::setsid();
            execChild(*args, input[0], -1);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    closePipe(input);
    int status = 0;
    // Waits only for the intermediate child, which exits at once, and reaps it so that no zombie
    // stays.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return IoError{"cannot start " + argv[0]};
    return {};
}

Result<ProcessOutput> runAndCapture(const std::vector<std::string>& argv, std::atomic<pid_t>* runningPid) {
    auto args = prepare(argv);
    if (!args) return args.error();
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) return IoError{std::string("cannot make a pipe: ") + std::strerror(errno)};

    pid_t child = ::fork();
    if (child < 0) {
        int err = errno;
        closePipe(output);
        return IoError{std::string("cannot fork: ") + std::strerror(err)};
    }
    if (child == 0) execChild(*args, -1, output[1]);
    // The parent's write end is closed next; while it stayed open, the read loop would never see
    // end of file.
    if (runningPid) runningPid->store(child);
    ::close(output[1]);

    ProcessOutput result;
    // Tested before each append, so the result can exceed it by up to 4095 bytes. Later output is
    // still read and dropped, or the program would block on a full pipe.
    constexpr size_t kMaxOutput = size_t(1) << 20;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(output[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (result.standardOutput.size() < kMaxOutput)
            result.standardOutput.append(buffer, static_cast<size_t>(n));
    }
    ::close(output[0]);
    // Waiting comes after draining: a child stuck on a full pipe would never exit.
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (runningPid) runningPid->store(0);
    if (WIFEXITED(status)) {
        // A program that itself exits with 127 is reported the same way. After death by a signal,
        // exitCode keeps its initial value.
        if (WEXITSTATUS(status) == 127) return IoError{"cannot run " + argv[0]};
        result.exitCode = WEXITSTATUS(status);
    }
    return result;
}

}  // namespace gz
