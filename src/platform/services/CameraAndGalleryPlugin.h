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

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace gz {

enum class Permission { Denied, Granted, ShouldAsk };
const char* permissionName(Permission p);  // "Denied", "Granted", "ShouldAsk"

class CameraAndGalleryPlugin {
public:
    using PathCallback = std::function<void(std::optional<std::string>)>;
    // The platform could not even offer the choice (no camera, no file chooser); the reason is the
    // line already logged. Without one, such an answer reaches the path callback as none, like a
    // cancel.
    using UnavailableCallback = std::function<void(const std::string& reason)>;

    virtual ~CameraAndGalleryPlugin() = default;

    // `maxSize` is what the caller will load the photo at; the desktop camera saves the frame whole.
    Permission takePicture(int maxSize, PathCallback callback, UnavailableCallback unavailable = {});
    Permission getImageFromGallery(const std::string& title, const std::string& mimeType, PathCallback callback,
                                   UnavailableCallback unavailable = {});

    // Runs the callbacks of every result that has arrived; returns how many ran.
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
    // Thread-safe: request `id` cannot be served on this machine; `reason` goes to the log.
    void unavailable(uint64_t id, std::string reason);

private:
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
};

// The desktop chooser's title: it offers every image kind the importer reads, whatever the type
// asked for, and says so ("Select an image: PNG, JPEG or WebP").
std::string desktopChooserTitle(const std::string& requestedTitle, const std::string& mimeType);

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
    void runGallery(Job& job, const Request& request);
    void runCamera(Job& job);

    std::mutex jobsMutex_;
    std::vector<std::unique_ptr<Job>> jobs_;
};

// Test double: answers come from a script; permission states are set by the test.
class ScriptedCameraAndGalleryPlugin : public CameraAndGalleryPlugin {
public:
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
