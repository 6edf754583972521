#pragma once
// The native camera and gallery plugin: take a picture with the camera, pick an image file.
//
// Requests return the permission state at once; the file path (or none, when cancelled) arrives
// later. Results are queued, from whatever thread produced them, and delivered on the main thread
// by pump(), which the shell calls once per frame between frames, so callbacks run where every
// other piece of behaviour runs.
//
// A file dropped on the window or given with --photo (pushDroppedFile) answers the oldest pending
// request, camera or gallery; with none pending it answers the next request instead of the chooser.
//
// The chosen file is loaded off the main thread too (loadPicture): reading, decoding and reducing a
// photo run on a worker, and only the finished picture is handed over at a pump(), so the frame that
// receives a 12-megapixel photo costs what making a picture of its reduced pixels costs.

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/render/Picture.h"
#include "platform/services/Result.h"
#include "platform/services/RgbaImage.h"

namespace gz {

enum class Permission { Denied, Granted, ShouldAsk };
const char* permissionName(Permission p);  // "Denied", "Granted", "ShouldAsk"

class CameraAndGalleryPlugin {
public:
    using PathCallback = std::function<void(std::optional<std::string>)>;
    using PictureCallback = std::function<void(Ref<Picture>)>;
    // The platform could not even offer the choice (no camera, no file chooser); the reason is the
    // line already logged. Without one, such an answer reaches the path callback as none, like a
    // cancel.
    using UnavailableCallback = std::function<void(const std::string& reason)>;

    virtual ~CameraAndGalleryPlugin();

    // `maxSize` is what the caller will load the photo at; the desktop camera saves the frame whole.
    Permission takePicture(int maxSize, PathCallback callback, UnavailableCallback unavailable = {});
    Permission getImageFromGallery(const std::string& title, const std::string& mimeType, PathCallback callback,
                                   UnavailableCallback unavailable = {});

    // Loads an image file at no more than `maxSize` pixels on its longer side (as loadImage does) on a
    // worker thread. The picture arrives at a later pump(); a file that cannot be loaded gives none,
    // with loadImage's log line. A camera shot's temporary file is deleted once it has been read.
    void loadPicture(const std::string& path, int maxSize, PictureCallback callback);
    // Set: pump() waits for the loads in flight before it delivers, so each picture arrives at the
    // pump that delivers the path it was asked for by (headless runs and tests count on frames).
    bool awaitLoads = false;

    // Runs the callbacks of every result that has arrived (paths, then pictures); returns how many ran.
    size_t pump();
    void pushDroppedFile(const std::string& path);
    // Requests started and not yet delivered.
    size_t pendingCount() const { return pending_.size(); }

protected:
    enum class Kind { Camera, Gallery };
    struct Request {
        uint64_t id;
        Kind kind;
        int maxSize;
        std::string title;
        std::string mimeType;
    };

    virtual Permission permissionFor(Kind kind) const = 0;
    // Starts the platform's side of a request; its answer comes back through complete().
    virtual void begin(const Request& request) = 0;
    // The request was answered otherwise (a dropped file); the platform side may give up on it.
    virtual void abandon(uint64_t id) { (void)id; }

    // Thread-safe: queues the answer of request `id` for the next pump(), with a line for the log
    // (written by pump(), on the main thread, as the log is not shared with workers). Later answers
    // to the same request are ignored.
    void complete(uint64_t id, std::optional<std::string> path, std::string logLine = {});
    // Thread-safe: a file made for one answer (the camera's shot), deleted once loaded, or at the end.
    void markTemporary(const std::string& path);
    // Thread-safe: request `id` cannot be served on this machine; `reason` goes to the log.
    void unavailable(uint64_t id, std::string reason);

private:
    struct Loaded {
        uint64_t id;
        std::string path;
        Result<RgbaImage> image;
    };
    size_t deliverAnswers();
    size_t deliverLoads();

    Permission request(Kind kind, int maxSize, const std::string& title, const std::string& mimeType,
                       PathCallback callback, UnavailableCallback onUnavailable);

    struct Waiting {
        PathCallback path;
        UnavailableCallback unavailable;
    };
    uint64_t nextId_ = 1;
    std::map<uint64_t, Waiting> pending_;  // main thread only, in request order
    std::deque<std::string> droppedFiles_;       // main thread only
    struct Answer {
        uint64_t id;
        std::optional<std::string> path;
        std::string logLine;
        bool unavailable = false;
    };
    std::mutex mutex_;
    std::vector<Answer> arrived_;         // guarded by mutex_
    std::vector<uint64_t> answeredIds_;   // guarded by mutex_: answered, not yet delivered

    uint64_t nextLoadId_ = 1;
    std::map<uint64_t, PictureCallback> loading_;  // main thread only
    std::map<uint64_t, std::thread> loaders_;      // main thread only
    std::atomic<bool> closing_{false};             // set on the way out: decodes in flight stop
    std::condition_variable loadFinished_;
    int loadsRunning_ = 0;                  // guarded by mutex_
    std::vector<Loaded> loaded_;            // guarded by mutex_
    std::map<uint64_t, Loaded> finished_;   // main thread only: loaded, waiting for earlier ones
    std::vector<std::string> temporaries_;  // guarded by mutex_
};

// The desktop chooser's title: it offers every image kind the importer reads, whatever the type
// asked for, and says so ("Select an image: PNG, JPEG, WebP, HEIC or AVIF"), in the app's language.
std::string desktopChooserTitle(const std::string& requestedTitle, const std::string& mimeType, bool polish = false);

// The desktop: the file chooser (zenity or kdialog) for the gallery, one frame from the default V4L2
// camera for the camera. Both run on worker threads; the destructor ends the helpers it started.
class DesktopCameraAndGalleryPlugin : public CameraAndGalleryPlugin {
public:
    DesktopCameraAndGalleryPlugin();
    ~DesktopCameraAndGalleryPlugin() override;

protected:
    Permission permissionFor(Kind) const override { return Permission::Granted; }
    void begin(const Request& request) override;
    void abandon(uint64_t id) override;

private:
    struct Job;
    void reapFinished();
    void runGallery(Job& job, const Request& request, bool polish);
    void runCamera(Job& job);

    std::mutex jobsMutex_;
    std::vector<std::unique_ptr<Job>> jobs_;
};

// Test double: answers come from a script; permission states are set by the test.
class ScriptedCameraAndGalleryPlugin : public CameraAndGalleryPlugin {
public:
    // Tests count frames: a picture arrives at the pump that delivers its path.
    ScriptedCameraAndGalleryPlugin() { awaitLoads = true; }

    struct Call {
        bool camera;
        int maxSize;
        std::string title;
        std::string mimeType;
    };

    Permission cameraPermission = Permission::Granted;
    Permission galleryPermission = Permission::Granted;
    // No camera, or no file chooser, on this machine: such requests are answered as unavailable.
    bool cameraMissing = false;
    bool chooserMissing = false;
    // Each request takes the front answer; with the script empty it stays pending until answerNext().
    std::deque<std::optional<std::string>> answers;
    std::vector<Call> calls;

    // Answers the oldest pending request (delivered at the next pump()).
    void answerNext(std::optional<std::string> path);

protected:
    // A denied request is never answered, as on a phone whose user refused the permission.
    Permission permissionFor(Kind kind) const override {
        return kind == Kind::Camera ? cameraPermission : galleryPermission;
    }
    void begin(const Request& request) override;
    void abandon(uint64_t id) override;

private:
    std::deque<uint64_t> waiting_;
};

}  // namespace gz
