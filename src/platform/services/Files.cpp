#include "platform/services/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdio.h>

namespace gz {
namespace {

std::string stripTrailingSlashes(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

IoError errnoError(const std::string& what, const std::string& path, int err) {
    return {what + " " + path + ": " + std::strerror(err), err};
}

std::string parentOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The names writeFileAtomically gives its temporary files: target + ".tmp-" + six characters.
bool isTemporaryName(const std::string& name) {
    constexpr size_t kSuffix = 5 + 6;
    return name.size() > kSuffix && name.compare(name.size() - kSuffix, 5, ".tmp-") == 0;
}

// Exactly the names mkstemp made for us: the six characters are letters and digits.
bool isOwnTemporaryName(const std::string& name) {
    if (!isTemporaryName(name)) return false;
    return std::all_of(name.end() - 6, name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// Writes everything, retrying short writes and interrupted calls.
bool writeFully(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

Status makeDirectories(const std::string& path) {
    if (path.empty()) return IoError{"cannot create a directory with an empty path"};
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) return IoError{"cannot create directory " + path + ": " + ec.message(), ec.value()};
    if (!std::filesystem::is_directory(path, ec)) return IoError{"not a directory: " + path};
    return {};
}

namespace {

// Writes the bytes into a new temporary file beside `path` and flushes it; gives the temporary's
// name. The caller publishes it by a rename or a link and removes it on failure.
Result<std::string> writeTemporary(const std::string& path, std::span<const uint8_t> bytes) {
    std::string tmp = path + ".tmp-XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) return errnoError("cannot create a temporary file for", path, errno);

    auto fail = [&](const char* what) -> IoError {
        int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        return errnoError(what, path, err);
    };
    // mkstemp makes the file 0600; the result should look like any file the user writes. The owner
    // keeps reading and writing it whatever the mask says: some systems (the browser's) report a
    // mask of 0777, which would leave every file the app writes unreadable to the app itself.
    mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd, (0666 & ~mask) | 0600) != 0) return fail("cannot set the mode of");
    if (!writeFully(fd, bytes.data(), bytes.size())) return fail("cannot write");
    if (::fsync(fd) != 0) return fail("cannot flush");
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return errnoError("cannot close", path, err);
    }
    return tmp;
}

// The rename is only durable once the directory entry is on disk too.
std::function<void()>& filesChangedHook() {
    static std::function<void()> hook;
    return hook;
}

void syncDirectory(const std::string& dir) {
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    if (filesChangedHook()) filesChangedHook()();
}

// Moves `tmp` to `path` unless something is there already; errno is EEXIST when it was taken.
// Filesystems without the no-replace rename get the same guarantee from a hard link. One without
// hard links either (the browser's, whose program is its only writer) is looked at before the
// rename; a real fault (no space, no access) fails the rename too and is reported by its errno.
bool publishWithoutReplacing(const std::string& tmp, const std::string& path) {
#if defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    if (::link(tmp.c_str(), path.c_str()) == 0) {
        ::unlink(tmp.c_str());
        return true;
    }
    if (errno == EEXIST) return false;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace

Status writeFileAtomically(const std::string& path, std::span<const uint8_t> bytes) {
    if (path.empty() || path.back() == '/') return IoError{"not a file path: \"" + path + "\""};
    auto tmp = writeTemporary(path, bytes);
    if (!tmp) return tmp.error();
    if (::rename(tmp->c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp->c_str());
        return errnoError("cannot replace", path, err);
    }
    syncDirectory(parentOf(path));
    return {};
}

Result<std::string> writeNewFileAtomically(const std::string& dir, const std::function<std::string(int)>& nameFor,
                                           std::span<const uint8_t> bytes, int maxTries) {
    const std::string first = joinPath(dir, nameFor(1));
    auto tmp = writeTemporary(first, bytes);
    if (!tmp) return tmp.error();
    for (int n = 1; n <= maxTries; ++n) {
        const std::string path = n == 1 ? first : joinPath(dir, nameFor(n));
        if (publishWithoutReplacing(*tmp, path)) {
            syncDirectory(dir);
            return path;
        }
        if (errno != EEXIST) {
            int err = errno;
            ::unlink(tmp->c_str());
            return errnoError("cannot write", path, err);
        }
    }
    ::unlink(tmp->c_str());
    return IoError{"no free name for " + first + " after " + std::to_string(maxTries) + " tries"};
}

Result<std::vector<uint8_t>> readWholeFile(const std::string& path, size_t maxBytes) {
    // Non-blocking, so that a FIFO (or a link to one) is opened at once and refused below instead of
    // waiting for a writer for ever; regular files read the same either way.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errnoError("cannot open", path, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        return errnoError("cannot stat", path, err);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return IoError{"not a regular file: " + path};
    }
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return IoError{"file too large (" + std::to_string(st.st_size) + " bytes): " + path};
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
    size_t got = 0;
    // The size can change under us; read until end of file, within the cap.
    for (;;) {
        if (got == bytes.size()) {
            if (bytes.size() >= maxBytes) break;
            bytes.resize(std::min(maxBytes, std::max<size_t>(bytes.size() * 2, 4096)));
        }
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return errnoError("cannot read", path, err);
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    return bytes;
}

void setFilesChangedHook(std::function<void()> hook) { filesChangedHook() = std::move(hook); }

Files::Files(std::string persistentDataPath, std::string appDataPath)
    : persistent_(stripTrailingSlashes(std::move(persistentDataPath))),
      app_(stripTrailingSlashes(std::move(appDataPath))) {}

bool Files::exists(const std::string& path) const {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Files::directoryExists(const std::string& path) const {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Status Files::create(const std::string& path) const { return writeFileAtomically(path, {}); }

Result<std::vector<uint8_t>> Files::readAllBytes(const std::string& path) const { return readWholeFile(path); }

Status Files::writeAllBytes(const std::string& path, std::span<const uint8_t> bytes) const {
    return writeFileAtomically(path, bytes);
}

Result<std::vector<std::string>> Files::list(const std::string& dir) const {
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec);
    if (ec) return IoError{"cannot list " + dir + ": " + ec.message()};
    std::vector<std::string> paths;
    for (const auto& entry : it) {
        std::error_code typeEc;
        if (!entry.is_regular_file(typeEc)) continue;
        std::string name = entry.path().filename().string();
        // Half-written files of an interrupted atomic write are not content.
        if (isTemporaryName(name)) continue;
        paths.push_back(joinPath(stripTrailingSlashes(dir), name));
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

Status Files::deleteFile(const std::string& path) const {
    if (::unlink(path.c_str()) != 0) return errnoError("cannot delete", path, errno);
    if (filesChangedHook()) filesChangedHook()();
    return {};
}

Status Files::createDirectory(const std::string& path) const { return makeDirectories(path); }

int removeStaleTemporaries(const std::string& dir, const std::string& targetSuffix, std::chrono::seconds minAge) {
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec);
    if (ec) return 0;
    int removed = 0;
    const time_t now = std::time(nullptr);
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        if (!isOwnTemporaryName(name)) continue;
        const std::string target = name.substr(0, name.size() - 11);
        if (!target.ends_with(targetSuffix)) continue;
        const std::string path = joinPath(stripTrailingSlashes(dir), name);
        struct stat st{};
        // A symlink or a folder by that name is not something this program wrote.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (now - st.st_mtime < minAge.count()) continue;  // a writer may still be at work
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    if (removed > 0 && filesChangedHook()) filesChangedHook()();
    return removed;
}

}  // namespace gz
