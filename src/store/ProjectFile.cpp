/*
 * Turns a project snapshot into one checksummed block of bytes, reads such a block back, and runs
 * the background thread that writes it to disk. A submitted snapshot waits in a single slot until
 * the worker moves it out, builds the bytes without holding the lock, writes them, and then
 * publishes the PNGs and the outcome under the lock. One mutex guards the slot, the state flags
 * and the results; the two condition variables wake the worker and those waiting for it to finish.
 */
#include "store/ProjectFile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

#include "platform/io/SceneWriter.h"
#include "platform/render/PngCodec.h"
#include "platform/render/WorkerPool.h"
#include "platform/services/Checksum.h"
#include "platform/services/Files.h"

namespace gz {

namespace {

constexpr std::array<uint8_t, 8> kMagic{'G', 'Z', 'P', 'R', 'O', 'J', '\r', '\n'};
// Fast: the file is rewritten after every change, and photo pixels hardly shrink at higher levels.
constexpr int kPngLevel = 1;
// Sized for a phone's cores, leaving the main thread one.
constexpr int kEncodeThreads = 3;

// Little-endian cursor. get() checks no bounds, so has() must come first unless the size is
// already known. Since at never passes the end, has() compares against the bytes left, which
// cannot wrap even for a huge 64-bit length, as at + n could.
struct Reader {
    std::span<const uint8_t> bytes;
    size_t at = 0;
    bool has(size_t n) const { return n <= bytes.size() - at; }
    uint64_t get(int n) {
        uint64_t v = 0;
        for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(bytes[at + i]) << (8 * i);
        at += static_cast<size_t>(n);
        return v;
    }
};

}  // namespace

namespace ProjectFile {

uint32_t crc32(std::span<const uint8_t> bytes, uint32_t crc) { return gz::crc32(bytes, crc); }

std::vector<uint8_t> pack(const std::vector<std::pair<std::string, std::span<const uint8_t>>>& sections) {
    // The 12 is version, section count and checksum, four bytes each; a section's own 12 is its
    // name length (4) and data length (8). One section "project.json" with 100 data bytes gives 20
    // + 12 + 12 + 100 = 144.
    size_t total = kMagic.size() + 12;
    for (const auto& [name, data] : sections) total += 12 + name.size() + data.size();
    std::vector<uint8_t> out(total);
    size_t at = 0;
    auto bytes = [&](const void* from, size_t n) {
        if (n) std::memcpy(out.data() + at, from, n);
        at += n;
    };
    auto number = [&](uint64_t v, int n) {
        for (int i = 0; i < n; ++i) out[at++] = static_cast<uint8_t>(v >> (8 * i));
    };
    bytes(kMagic.data(), kMagic.size());
    number(kVersion, 4);
    number(sections.size(), 4);
    for (const auto& [name, data] : sections) {
        number(name.size(), 4);
        bytes(name.data(), name.size());
        number(data.size(), 8);
        bytes(data.data(), data.size());
    }
    // The checksum is computed before number() moves on, so it covers everything written so far
    // and not its own four bytes.
    number(crc32(std::span<const uint8_t>(out.data(), at)), 4);
    return out;
}

Result<Unpacked> unpack(std::span<const uint8_t> file) {
    if (file.size() < kMagic.size() + 12 || std::memcmp(file.data(), kMagic.data(), kMagic.size()) != 0)
        return IoError{"not a project file"};
    const size_t body = file.size() - 4;
    Reader tail{file, body};
    if (static_cast<uint32_t>(tail.get(4)) != crc32(file.first(body)))
        return IoError{"the file is damaged (checksum mismatch)"};
    // Bounded to the body, so a wrong length cannot reach into the checksum. The body is a prefix
    // of the file, so r.at is a valid offset in both.
    Reader r{file.first(body), kMagic.size()};
    Unpacked out;
    out.version = static_cast<uint32_t>(r.get(4));
    const uint64_t count = r.get(4);
    for (uint64_t i = 0; i < count; ++i) {
        if (!r.has(4)) return IoError{"the file is damaged (section table)"};
        const uint64_t nameLength = r.get(4);
        if (!r.has(nameLength)) return IoError{"the file is damaged (section name)"};
        std::string name(reinterpret_cast<const char*>(file.data() + r.at), nameLength);
        r.at += nameLength;
        if (!r.has(8)) return IoError{"the file is damaged (section length)"};
        const uint64_t length = r.get(8);
        if (!r.has(length)) return IoError{"the file is damaged (section " + name + ")"};
        // A repeated name overwrites the earlier section. Data starting with "=" is handed out as
        // it stands; following it to the named section is up to the caller.
        out.sections[name].assign(file.begin() + static_cast<std::ptrdiff_t>(r.at),
                                  file.begin() + static_cast<std::ptrdiff_t>(r.at + length));
        r.at += length;
    }
    if (r.at != body) return IoError{"the file is damaged (trailing bytes)"};
    return out;
}

std::vector<uint8_t> build(ProjectSnapshot& snapshot) {
    if (snapshot.document.empty()) snapshot.document = SceneWriter::toText(snapshot.documentData);
    std::vector<ProjectPicture*> toEncode;
    for (ProjectPicture& p : snapshot.pictures) {
        if (p.png || !p.pixels) continue;
        // The photo item's picture starts as a copy of the cut: the same pixels are encoded once.
        ProjectPicture* same = nullptr;
        for (ProjectPicture* q : toEncode) {
            // Candidates come from toEncode, which holds just the first picture of each set of
            // equal pixels, so sameAs never leads to another duplicate. Size and format are
            // compared first to spare the byte comparison.
            if (same || q->width != p.width || q->height != p.height || q->format != p.format) continue;
            // The page's standard library has no ranges algorithms yet.
            const std::span<const uint8_t> a = q->rows(), b = p.rows();
            if (std::equal(a.begin(), a.end(), b.begin(), b.end())) same = q;
        }
        if (same) {
            p.pixels.reset();
            p.sameAs = same->section;
            continue;
        }
        toEncode.push_back(&p);
    }
    // The pictures are encoded side by side: the file is ready when the largest one is.
    WorkerPool pool(std::min<int>(static_cast<int>(toEncode.size()), kEncodeThreads));
    // Each task touches a different picture, so no lock is needed. The pointers stay valid because
    // snapshot.pictures is not resized.
    pool.run(static_cast<int>(toEncode.size()), [&toEncode](int i) {
        ProjectPicture& p = *toEncode[static_cast<size_t>(i)];
        p.png = std::make_shared<const std::vector<uint8_t>>(
            encodePng(p.rows(), p.width, p.height, p.format, true, kPngLevel));
        // Drops this share of the pixel store as soon as its PNG exists, rather than holding it
        // until the file is written.
        p.pixels.reset();
    });
    // Has to follow the encoding, when the first picture's PNG exists. Copying the pointer gives
    // both the same address, which the lookup below goes by.
    for (ProjectPicture& p : snapshot.pictures)
        if (!p.sameAs.empty())
            for (const ProjectPicture& q : snapshot.pictures)
                if (q.section == p.sameAs) p.png = q.png;
    // Strips sharing one PNG (found above, or both taken from the last file) are stored once; the
    // others name it.
    std::map<const std::vector<uint8_t>*, std::string> firstWith;
    // Owns the bytes the alias spans view, so it must live until pack() has copied them.
    std::vector<std::vector<uint8_t>> aliases;
    aliases.reserve(snapshot.pictures.size());
    std::vector<std::pair<std::string, std::span<const uint8_t>>> pictureSections;
    for (const ProjectPicture& p : snapshot.pictures) {
        if (!p.png || p.png->empty()) continue;
        auto [it, first] = firstWith.try_emplace(p.png.get(), p.section);
        if (first) {
            pictureSections.emplace_back(p.section, *p.png);
            continue;
        }
        // If "picture/0.3.png" shares the PNG of "picture/0.1.png", its section holds the 16 bytes
        // "=picture/0.1.png".
        const std::string alias = "=" + it->second;
        aliases.emplace_back(alias.begin(), alias.end());
        pictureSections.emplace_back(p.section, aliases.back());
    }
    std::vector<std::pair<std::string, std::span<const uint8_t>>> sections;
    sections.reserve(snapshot.pictures.size() + 1);
    sections.emplace_back(kDocumentSection, std::span<const uint8_t>(
                                                reinterpret_cast<const uint8_t*>(snapshot.document.data()),
                                                snapshot.document.size()));
    sections.insert(sections.end(), pictureSections.begin(), pictureSections.end());
    return pack(sections);
}

}  // namespace ProjectFile

// --- writer ---

ProjectWriter::~ProjectWriter() {
    {
        // Set under the lock so the worker cannot miss it between testing its condition and going
        // to sleep. The join then lasts until a waiting snapshot is written.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void ProjectWriter::submit(ProjectSnapshot snapshot, std::string path) {
    std::unique_lock lock(mutex_);
    // The thread starts with the first submission and waits for the mutex held here. A refusal is
    // remembered, so later calls go straight to the direct write.
    if (!thread_.joinable() && !threadsRefused_) {
        try {
            thread_ = std::thread([this] { work(); });
        } catch (const std::system_error&) {
            threadsRefused_ = true;
        }
    }
    if (threadsRefused_) {
        // write() locks the same non-recursive mutex to store its results, so it must be free by
        // then.
        lock.unlock();
        write(snapshot, path);
        return;
    }
    next_ = std::move(snapshot);
    nextPath_ = std::move(path);
    waiting_ = true;
    lock.unlock();
    wake_.notify_all();
}

void ProjectWriter::flush() {
    std::unique_lock lock(mutex_);
    // Both flags count: a snapshot being written is no longer waiting. After direct writes both
    // are false, and this returns at once.
    idle_.wait(lock, [this] { return !waiting_ && !writing_; });
}

bool ProjectWriter::busy() {
    std::lock_guard lock(mutex_);
    return waiting_ || writing_;
}

std::map<uint64_t, Bytes> ProjectWriter::takeEncoded() {
    std::lock_guard lock(mutex_);
    return std::exchange(encoded_, {});
}

std::string ProjectWriter::takeError() {
    std::lock_guard lock(mutex_);
    return std::exchange(error_, {});
}

uint64_t ProjectWriter::written() {
    std::lock_guard lock(mutex_);
    return written_;
}

void ProjectWriter::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || waiting_; });
        // A waiting snapshot is written even when stopping: it is the newest state of the work.
        if (!waiting_) return;
        ProjectSnapshot snapshot = std::move(next_);
        std::string path = std::move(nextPath_);
        // Both flags change under one lock, so flush() and busy() never see a moment between them
        // that looks idle.
        waiting_ = false;
        writing_ = true;
        // Released for the slow part, so submit() can queue a newer snapshot meanwhile; the loop
        // then finds it waiting.
        lock.unlock();
        write(snapshot, path);
        lock.lock();
        writing_ = false;
        idle_.notify_all();
    }
}

void ProjectWriter::write(ProjectSnapshot& snapshot, const std::string& path) {
    std::vector<uint8_t> bytes = ProjectFile::build(snapshot);
    // The data folder does not exist before the app's first write on a fresh installation.
    Status status = makeDirectories(std::filesystem::path(path).parent_path().string());
    if (status) status = writeFileAtomically(path, bytes);
    std::lock_guard lock(mutex_);
    // PNGs are kept even when the write failed, so the next snapshot need not encode them again.
    for (const ProjectPicture& p : snapshot.pictures)
        if (p.version != 0 && p.png) encoded_[p.version] = p.png;
    // A later success does not clear an earlier error; it stays until takeError() collects it or a
    // newer failure replaces it.
    if (status) ++written_;
    else error_ = status.reason();
}

}  // namespace gz
