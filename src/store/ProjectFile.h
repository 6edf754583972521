#pragma once
// The project file: the container the project store writes to the data folder, and the writer that
// puts it there off the main thread.
//
// Layout (little-endian): the 8 bytes "GZPROJ\r\n", the format version (u32), the section count
// (u32), then each section as name length (u32), name, data length (u64), data; last a CRC-32 of
// every byte before it. The first section, "project.json", is the document that names everything
// else; each picture is a PNG section of its own. A file cut short, with a wrong checksum or with
// another magic is damaged; the version says whether this build can read it.
//
// The writer takes snapshots made on the main thread (plain bytes, no engine objects), encodes the
// pictures it has no PNG for yet, and replaces the file atomically, so a crash at any moment leaves
// either the previous complete file or the new one. Only the newest waiting snapshot is written.

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/reflect/Data.h"
#include "platform/render/Picture.h"
#include "platform/services/Result.h"

namespace gz {

using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

struct ProjectPicture {
    std::string section;  // its section name in the file
    int width = 0, height = 0;
    PixelFormat format = PixelFormat::RGBA8;
    uint64_t version = 0;  // the picture's version when copied; 0: not to be cached
    Bytes png;             // already encoded, or
    Bytes pixels;          // a picture's pixel store shared (rows from the bottom), of which
    size_t offset = 0;     // these bytes are the ones to encode
    size_t length = 0;
    std::span<const uint8_t> rows() const { return pixels ? std::span(*pixels).subspan(offset, length) : std::span<const uint8_t>(); }
    std::string sameAs;    // set by build(): the section whose pixels are the same
};

struct ProjectSnapshot {
    std::string document;  // the document's text, or empty while it is
    Data documentData;     // still a tree (made on the main thread, written out by the writer)
    std::vector<ProjectPicture> pictures;
};

namespace ProjectFile {

// 1: each picture one PNG section; 2: pictures in strips of rows ("picture/N.K.png"), a strip that
// repeats another holding "=" and that one's name.
inline constexpr uint32_t kVersion = 2;
inline constexpr uint32_t kOldestRead = 1;
inline constexpr const char* kDocumentSection = "project.json";

struct Unpacked {
    uint32_t version = 0;
    std::map<std::string, std::vector<uint8_t>> sections;
};

uint32_t crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);
std::vector<uint8_t> pack(const std::vector<std::pair<std::string, std::span<const uint8_t>>>& sections);
// A file of another version unpacks when its container is whole; the caller decides about it.
Result<Unpacked> unpack(std::span<const uint8_t> file);
// Encodes what is not encoded yet and packs document and pictures into one file's bytes.
std::vector<uint8_t> build(ProjectSnapshot& snapshot);

}  // namespace ProjectFile

class ProjectWriter {
public:
    ProjectWriter() = default;
    ~ProjectWriter();
    ProjectWriter(const ProjectWriter&) = delete;
    ProjectWriter& operator=(const ProjectWriter&) = delete;

    // Queues the snapshot for `path`, replacing one still waiting. Without threads (a page without
    // shared memory) the file is written here and now.
    void submit(ProjectSnapshot snapshot, std::string path);
    // Returns once everything submitted is on disk (or failed).
    void flush();
    bool busy();

    // PNGs the writer encoded, by picture version, for the next snapshot to reuse.
    std::map<uint64_t, Bytes> takeEncoded();
    // The last write failure since asked, empty when none.
    std::string takeError();
    // Files completely written so far.
    uint64_t written();

private:
    void work();
    void write(ProjectSnapshot& snapshot, const std::string& path);

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::thread thread_;
    bool threadsRefused_ = false;
    bool stopping_ = false;
    bool writing_ = false;
    bool waiting_ = false;
    ProjectSnapshot next_;
    std::string nextPath_;
    std::map<uint64_t, Bytes> encoded_;
    std::string error_;
    uint64_t written_ = 0;
};

}  // namespace gz
