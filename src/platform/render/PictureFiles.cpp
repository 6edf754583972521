/*
 * Loads picture files, PNG or WebP, optionally decoding them ahead on a few worker threads.
 * prefetch() queues paths, workers decode them without holding the lock and store the results by
 * path, and load() takes a finished result, waits for a running one, or decodes the file itself.
 * One mutex guards the queue, the results and the counters. Decoding yields plain buffers; the
 * Picture itself is made in load(), on the caller's thread.
 */
#include "platform/render/PictureFiles.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include <webp/decode.h>

#include "platform/render/PngCodec.h"
#include "platform/services/Files.h"

namespace gz {
namespace {

// Bounds the file as read; the pixel limit below bounds what a small file may unpack to.
constexpr size_t kMaxAssetFileBytes = size_t(64) << 20;
constexpr uint64_t kMaxAssetPixels = 100'000'000;

// The workers and what they have made. Started on the first prefetch, ended at exit.
class Prefetcher {
public:
    ~Prefetcher() {
        {
            std::lock_guard lock(mutex_);
            // Set under the lock, so a worker cannot miss it between testing its condition and
            // going to sleep.
            stopping_ = true;
        }
        wake_.notify_all();
        // Joined with the lock released, as workers need it to leave. A decode under way is
        // finished, while queued ones are dropped.
        for (auto& t : workers_) t.join();
    }

    // Queues the paths not yet known and renews the batch number of the others. After {a, b}, a
    // call with {b, c} queues only c and drops a if it is finished; an a still queued or being
    // decoded stays.
    void prefetch(const std::vector<std::string>& paths) {
        std::unique_lock lock(mutex_);
        ++batch_;
        for (const std::string& path : paths) {
            auto [it, added] = entries_.try_emplace(path);
            it->second.batch = batch_;
            if (added) queue_.push_back(path);
        }
        // Finished decodes this batch no longer names are not coming back soon.
        for (auto it = entries_.begin(); it != entries_.end();)
            it = it->second.done && it->second.batch != batch_ ? entries_.erase(it) : std::next(it);
        if (workers_.empty() && !threadsRefused_) {
            // hardware_concurrency() may return 0 when unknown, which gives 1 worker; 4 gives 2,
            // and 16 gives 3.
            const unsigned n = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 3u);
            // If a later thread fails to start, those already running are kept and serve the
            // queue.
            try {
                for (unsigned i = 0; i < n; ++i) workers_.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                // A system without threads (a page without shared memory) decodes where asked.
                threadsRefused_ = workers_.empty();
            }
        }
        // With no worker to serve the queue nothing is kept, and load() decodes each file itself.
        if (workers_.empty()) {
            queue_.clear();
            entries_.clear();
            return;
        }
        lock.unlock();
        wake_.notify_all();
    }

    // The decode of `path` if one was queued (waiting for it to finish); false otherwise.
    bool take(const std::string& path, DecodedPicture& out) {
        std::unique_lock lock(mutex_);
        auto it = entries_.find(path);
        if (it == entries_.end()) return false;
        // Not started yet: decode it here rather than wait behind other files.
        if (auto queued = std::find(queue_.begin(), queue_.end(), path); queued != queue_.end()) {
            // Both go together: an entry left without its queue item would never be marked done,
            // and a later take() would wait for it forever.
            queue_.erase(queued);
            entries_.erase(it);
            return false;
        }
        // A newer prefetch may drop the entry meanwhile; look it up afresh each time.
        done_.wait(lock, [&] {
            auto e = entries_.find(path);
            return e == entries_.end() || e->second.done;
        });
        it = entries_.find(path);
        if (it == entries_.end()) return false;
        // Failed decodes are handed over too, with their error set. The entry is then erased, so a
        // result is given out once.
        out = std::move(it->second.result);
        entries_.erase(it);
        return true;
    }

    // Counts finished results nobody has taken yet, not files queued or being decoded.
    size_t waiting() {
        std::lock_guard lock(mutex_);
        return size_t(std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return e.second.done; }));
    }

    void clear() {
        std::unique_lock lock(mutex_);
        // Emptied before the wait, so workers find nothing new and busy_ can fall to 0; the wait
        // releases the lock for them to finish.
        queue_.clear();
        done_.wait(lock, [&] { return busy_ == 0; });
        entries_.clear();
    }

private:
    struct Entry {
        // The latest prefetch that named this path.
        uint64_t batch = 0;
        bool done = false;
        DecodedPicture result;
    };

    // Holds the lock except while decoding, so reading and unpacking files does not block
    // prefetch() or take().
    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            std::string path = std::move(queue_.front());
            queue_.pop_front();
            ++busy_;
            lock.unlock();
            DecodedPicture decoded = decodePictureFile(path);
            lock.lock();
            --busy_;
            // Looked up again by path because the map may have changed while the lock was
            // released.
            if (auto it = entries_.find(path); it != entries_.end()) {
                it->second.result = std::move(decoded);
                it->second.done = true;
            }
            // Wakes all waiters, since each take() may wait for a different path and clear() for
            // busy_.
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<std::string> queue_;
    std::map<std::string, Entry> entries_;
    std::vector<std::thread> workers_;
    uint64_t batch_ = 0;
    // Files being decoded at this moment.
    int busy_ = 0;
    bool stopping_ = false;
    bool threadsRefused_ = false;
};

Prefetcher& prefetcher() {
    // Built on first use and destroyed at exit, which joins the workers.
    static Prefetcher p;
    return p;
}

bool isWebP(const std::vector<uint8_t>& b) {
    // The length is tested first, so short files are not read past their end. Bytes 4 to 7 hold
    // the RIFF size and are not compared.
    return b.size() >= 12 && std::equal(b.begin(), b.begin() + 4, "RIFF") && std::equal(b.begin() + 8, b.begin() + 12, "WEBP");
}

// The page's package keeps its pictures as WebP where that is smaller than PNG.
DecodedPicture decodeWebPFile(const std::vector<uint8_t>& bytes) {
    DecodedPicture d;
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK) {
        d.error = "not a readable WebP image";
        return d;
    }
    if (uint64_t(features.width) * uint64_t(features.height) > kMaxAssetPixels) {
        d.error = "image too large: " + std::to_string(features.width) + " x " + std::to_string(features.height);
        return d;
    }
    d.width = features.width;
    d.height = features.height;
    d.format = features.has_alpha ? PixelFormat::RGBA8 : PixelFormat::RGB8;
    const int rowBytes = d.width * int(bytesPerPixel(d.format));
    d.pixels.resize(size_t(rowBytes) * d.height);
    // Decoded flipped, into rows from the bottom.
    WebPDecoderConfig config;
    // Must come before the options are set, since it resets the whole config; if it fails, the
    // decode below is skipped.
    bool decoded = WebPInitDecoderConfig(&config) != 0;
    config.options.flip = 1;
    config.output.colorspace = features.has_alpha ? MODE_RGBA : MODE_RGB;
    // libwebp writes straight into d.pixels, so the vector must have its full size by now and not
    // be resized until decoding ends.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = d.pixels.data();
    config.output.u.RGBA.stride = rowBytes;
    config.output.u.RGBA.size = d.pixels.size();
    decoded = decoded && WebPDecode(bytes.data(), bytes.size(), &config) == VP8_STATUS_OK;
    WebPFreeDecBuffer(&config.output);
    if (!decoded) {
        // Drops the size and the partly filled pixels, so a failed result carries only its error.
        d = {};
        d.error = "broken WebP image";
    }
    return d;
}

}  // namespace

// Reports failure through d.error, which stays empty on success. It touches no shared state, as
// workers and load() may run it at the same time.
DecodedPicture decodePictureFile(const std::string& path) {
    DecodedPicture d;
    auto bytes = readWholeFile(path, kMaxAssetFileBytes);
    if (!bytes) {
        d.error = bytes.reason();
        return d;
    }
    if (isWebP(*bytes)) return decodeWebPFile(*bytes);
    PngReader reader(*bytes);
    if (uint64_t(reader.width()) * reader.height() > kMaxAssetPixels) {
        d.error = "image too large: " + std::to_string(reader.width()) + " x " + std::to_string(reader.height());
        return d;
    }
    if (!reader.ok()) {
        d.error = reader.error();
        return d;
    }
    d.width = int(reader.width());
    d.height = int(reader.height());
    d.format = reader.hasAlpha() ? PixelFormat::RGBA8 : PixelFormat::RGB8;
    const size_t rowBytes = size_t(d.width) * bytesPerPixel(d.format);
    d.pixels.resize(rowBytes * d.height);
    // PNG rows arrive from the top, so the first one goes to the end of the bottom-up buffer.
    for (int y = d.height - 1; y >= 0; --y) {
        if (!reader.readRow(d.pixels.data() + size_t(y) * rowBytes, d.format)) {
            d = {};
            d.error = reader.error();
            return d;
        }
    }
    return d;
}

void PictureFiles::prefetch(const std::vector<std::string>& paths) { prefetcher().prefetch(paths); }

// Returns null and sets error on failure, whether the decode ran here or on a worker; on success
// error is left alone.
Ref<Picture> PictureFiles::load(const std::string& path, std::string& error) {
    DecodedPicture d;
    if (!prefetcher().take(path, d)) d = decodePictureFile(path);
    if (!d.error.empty()) {
        error = "cannot decode " + path + ": " + d.error;
        return nullptr;
    }
    Ref<Picture> p = Picture::adopt(d.width, d.height, d.format, std::move(d.pixels));
    if (!p) {
        error = "cannot decode " + path;
        return nullptr;
    }
    // The file name without folder and extension: "ui/icon.png" gives "icon".
    p->name = std::filesystem::path(path).stem().string();
    // Fills the premultiplied copy, so the picture can be drawn without a further call.
    p->apply();
    return p;
}

size_t PictureFiles::waitingCount() { return prefetcher().waiting(); }

void PictureFiles::clear() { prefetcher().clear(); }

}  // namespace gz
