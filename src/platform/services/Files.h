#pragma once
// Files in the persistent data directory and the application's data directory.
//
// Components build paths as `persistentDataPath() + "/GramzelPopUp.dat"`. Writes are atomic: the
// bytes go to a temporary file in the same directory, are flushed to disk and then renamed over the
// target, so a crash or a full disk never leaves a torn file and the old content survives a failure.
// The desktop roots are $XDG_DATA_HOME/gramzel and $XDG_DATA_HOME/gramzel/app; tests root both in
// a temporary directory.

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/services/Result.h"

namespace gz {

class Files {
public:
    // Both directories are created on first write, not here.
    Files(std::string persistentDataPath, std::string appDataPath);

    // Without a trailing slash.
    const std::string& persistentDataPath() const { return persistent_; }
    const std::string& appDataPath() const { return app_; }

    bool exists(const std::string& path) const;
    bool directoryExists(const std::string& path) const;
    // Creates an empty file, or empties an existing one.
    Status create(const std::string& path) const;
    Result<std::vector<uint8_t>> readAllBytes(const std::string& path) const;
    Status writeAllBytes(const std::string& path, std::span<const uint8_t> bytes) const;
    // Full paths of the regular files directly inside `dir`, sorted by name.
    Result<std::vector<std::string>> list(const std::string& dir) const;
    Status deleteFile(const std::string& path) const;
    // Creates every missing directory along the path; an existing directory is success.
    Status createDirectory(const std::string& path) const;

private:
    std::string persistent_;
    std::string app_;
};

// Shared by the services that write user-visible files (gallery, camera shots).
// Writes to a temporary file beside `path`, fsyncs it, renames it over `path`, fsyncs the directory.
Status writeFileAtomically(const std::string& path, std::span<const uint8_t> bytes);
// The same, but never replacing a file: the bytes land in `dir` under the first free name of
// nameFor(1), nameFor(2), ... (at most `maxTries`). Two writers racing for one name both keep
// their file. Gives the path written.
Result<std::string> writeNewFileAtomically(const std::string& dir, const std::function<std::string(int)>& nameFor,
                                           std::span<const uint8_t> bytes, int maxTries = 1000);
// Reads a whole regular file; files larger than `maxBytes` are refused.
Result<std::vector<uint8_t>> readWholeFile(const std::string& path, size_t maxBytes = size_t(1) << 30);
Status makeDirectories(const std::string& path);
// Runs after every write and delete made here has reached the disk (the web build then copies its
// in-memory files to the browser's storage); none by default.
void setFilesChangedHook(std::function<void()> hook);
// Removes what writeFileAtomically leaves behind when the process is killed mid-write: regular files
// directly in `dir` named like its temporaries (target + ".tmp-" + six letters or digits) whose
// target ends with `targetSuffix`, untouched for `minAge` (a running writer's file is younger).
// Gives how many went.
int removeStaleTemporaries(const std::string& dir, const std::string& targetSuffix = "",
                           std::chrono::seconds minAge = std::chrono::seconds(60));
// `dir` + "/" + `name`, without doubling a slash.
std::string joinPath(const std::string& dir, const std::string& name);

}  // namespace gz
