/*
 * Carries out requests for a camera shot or a picked file, and picture loads, and hands each
 * result to its callback inside pump(). request() stores the callbacks under an id and calls the
 * subclass's begin(), which reports through complete() or unavailable(); both queue an answer
 * under mutex_ for deliverAnswers() to match with its callbacks. Loads take a similar path through
 * loaded_, and deliverLoads() puts them back in request order. The desktop subclass runs a chooser
 * program or a V4L2 camera on a worker, while the scripted one replays prepared answers. Workers
 * leave pending_, loading_ and loaders_ alone, so those take no lock.
 */
#include "platform/services/CameraAndGalleryPlugin.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "platform/core/Log.h"
#include "platform/services/AppServices.h"
#include "platform/services/Files.h"
#include "platform/services/Gallery.h"
#include "platform/services/ImageImport.h"
#include "platform/services/Process.h"
#include "platform/services/Services.h"
#include "platform/services/V4l2Camera.h"

namespace gz {

const char* permissionName(Permission p) {
    switch (p) {
        case Permission::Denied: return "Denied";
        case Permission::Granted: return "Granted";
        case Permission::ShouldAsk: return "ShouldAsk";
    }
    // Reached only by a value outside the enum; with no default case, a compiler can still warn
    // about an enumerator the switch misses.
    return "Denied";
}

// ---- queue and delivery -------------------------------------------------------------------------

Permission CameraAndGalleryPlugin::takePicture(int maxSize, PathCallback callback, UnavailableCallback onUnavailable) {
    return request(Kind::Camera, maxSize, {}, {}, std::move(callback), std::move(onUnavailable));
}

Permission CameraAndGalleryPlugin::getImageFromGallery(const std::string& title, const std::string& mimeType,
                                                       PathCallback callback, UnavailableCallback onUnavailable) {
    return request(Kind::Gallery, 0, title, mimeType, std::move(callback), std::move(onUnavailable));
}

Permission CameraAndGalleryPlugin::request(Kind kind, int maxSize, const std::string& title,
                                           const std::string& mimeType, PathCallback callback,
                                           UnavailableCallback onUnavailable) {
    const Permission permission = permissionFor(kind);
    // A denied request stores nothing and takes no id, so neither of its callbacks ever runs.
    // ShouldAsk goes on like Granted.
    if (permission == Permission::Denied) return permission;
    const Request r{nextId_++, kind, maxSize, title, mimeType};
    // Stored before the request starts, because an answer whose id is not in pending_ is discarded
    // at delivery. The subclass may answer from inside begin().
    pending_.emplace(r.id, Waiting{std::move(callback), std::move(onUnavailable)});
    if (!droppedFiles_.empty()) {
        std::string path = std::move(droppedFiles_.front());
        droppedFiles_.pop_front();
        // A waiting dropped file takes the place of begin(), so no chooser or camera starts. The
        // callback still waits for pump() and never runs inside the request call.
        complete(r.id, std::move(path));
    } else {
        begin(r);
    }
    return permission;
}

// The first answer wins: answeredIds_ holds the id until deliverAnswers() removes it. An answer
// that comes even later is queued again, but finds no entry in pending_ and reaches no callback.
void CameraAndGalleryPlugin::complete(uint64_t id, std::optional<std::string> path, std::string logLine) {
    std::lock_guard lock(mutex_);
    if (std::find(answeredIds_.begin(), answeredIds_.end(), id) != answeredIds_.end()) return;
    answeredIds_.push_back(id);
    arrived_.push_back({id, std::move(path), std::move(logLine)});
}

void CameraAndGalleryPlugin::unavailable(uint64_t id, std::string reason) {
    std::lock_guard lock(mutex_);
    if (std::find(answeredIds_.begin(), answeredIds_.end(), id) != answeredIds_.end()) return;
    answeredIds_.push_back(id);
    // The reason travels as the log line; the flag tells deliverAnswers() to pass that same text
    // to the unavailable callback if there is one.
    arrived_.push_back({id, std::nullopt, std::move(reason), true});
}

void CameraAndGalleryPlugin::pushDroppedFile(const std::string& path) {
    std::optional<uint64_t> target;
    {
        std::lock_guard lock(mutex_);
        // Ids grow with each request and the map is sorted by id, so the first unanswered entry is
        // the oldest. With 3 and 4 pending and 3 already answered, the file goes to 4.
        for (const auto& [id, callback] : pending_) {
            if (std::find(answeredIds_.begin(), answeredIds_.end(), id) == answeredIds_.end()) {
                target = id;
                break;
            }
        }
    }
    if (!target) {
        droppedFiles_.push_back(path);
        return;
    }
    // Called after the lock above is released, since complete() takes the same non-recursive
    // mutex. It also comes before abandon(): the helper that abandon() ends will report a cancel,
    // which must find the request already answered.
    complete(*target, path);
    abandon(*target);
}

CameraAndGalleryPlugin::~CameraAndGalleryPlugin() {
    // Quitting does not wait for a large photo to finish decoding: nobody will see it.
    closing_ = true;
    // The loaders use this object's mutex and queues, so they must end before the members go. A
    // subclass has to join its own workers in its own destructor, which runs before this one.
    for (auto& [id, thread] : loaders_) thread.join();
    // What is left here was marked but never loaded. No lock is needed once the workers are
    // joined.
    for (const std::string& path : temporaries_) ::unlink(path.c_str());
}

void CameraAndGalleryPlugin::markTemporary(const std::string& path) {
    std::lock_guard lock(mutex_);
    temporaries_.push_back(path);
}

void CameraAndGalleryPlugin::loadPicture(const std::string& path, int maxSize, PictureCallback callback) {
    const uint64_t id = nextLoadId_++;
    loading_.emplace(id, std::move(callback));
    {
        std::lock_guard lock(mutex_);
        // Counted before the thread exists, so that a pump() with awaitLoads set cannot see zero
        // while this load has yet to start.
        ++loadsRunning_;
    }
    auto load = [this, id, path, maxSize] {
        Result<RgbaImage> image = readImageFile(path, maxSize, &closing_);
        std::lock_guard lock(mutex_);
        // The file has been read (or proved unreadable): a temporary one has served.
        if (auto t = std::find(temporaries_.begin(), temporaries_.end(), path); t != temporaries_.end()) {
            ::unlink(path.c_str());
            temporaries_.erase(t);
        }
        // A failed read is queued as well. Without an entry for its id, deliverLoads() would stop
        // at this load and hold back those after it.
        loaded_.push_back({id, path, std::move(image)});
        --loadsRunning_;
        loadFinished_.notify_all();
    };
    try {
        // The thread gets a copy of the lambda, so the original can still be called if the thread
        // cannot start. In that case loaders_ has no entry for this id.
        loaders_.emplace(id, std::thread(load));
    } catch (const std::system_error&) {
        // A system without threads (a page without shared memory) reads the file here and now.
        load();
    }
}

// Answers go first, so a path callback that calls loadPicture() has its load registered before
// deliverLoads() looks. Two statements fix that order; the operands of a single sum could be
// evaluated either way round.
size_t CameraAndGalleryPlugin::pump() {
    size_t delivered = deliverAnswers();
    return delivered + deliverLoads();
}

size_t CameraAndGalleryPlugin::deliverAnswers() {
    std::vector<Answer> answers;
    {
        std::lock_guard lock(mutex_);
        // Taking the whole queue lets the callbacks run without the mutex, which they need when
        // they start a request that is answered at once. Such new answers wait for the next
        // pump().
        answers.swap(arrived_);
    }
    size_t delivered = 0;
    for (auto& a : answers) {
        if (!a.logLine.empty()) Log::line(a.logLine);
        auto it = pending_.find(a.id);
        {
            std::lock_guard lock(mutex_);
            std::erase(answeredIds_, a.id);
        }
        // An answer that came after its request was delivered ends here: its line is logged, but
        // it is not counted.
        if (it == pending_.end()) continue;
        Waiting waiting = std::move(it->second);
        pending_.erase(it);
        ++delivered;
        // A callback may start the next request; nothing here refers to the queue any more.
        if (a.unavailable && waiting.unavailable) waiting.unavailable(a.logLine);
        else if (waiting.path) waiting.path(std::move(a.path));
    }
    return delivered;
}

size_t CameraAndGalleryPlugin::deliverLoads() {
    {
        std::unique_lock lock(mutex_);
        // The wait releases mutex_ while it sleeps, which the workers need to store their results
        // and lower the count.
        if (awaitLoads) loadFinished_.wait(lock, [this] { return loadsRunning_ == 0; });
        for (Loaded& l : loaded_) finished_.emplace(l.id, std::move(l));
        loaded_.clear();
    }
    // In the order they were asked for: a small file that finishes first waits for a large one
    // asked for before it.
    size_t delivered = 0;
    while (!loading_.empty()) {
        auto done = finished_.find(loading_.begin()->first);
        // If load 2 finishes before load 1, finished_ holds 2 while loading_ begins with 1, so
        // nothing is delivered. Once 1 is in, the same pass delivers 1 and then 2.
        if (done == finished_.end()) break;
        Loaded l = std::move(done->second);
        finished_.erase(done);
        if (auto t = loaders_.find(l.id); t != loaders_.end()) {
            // The result is queued in the worker's last block, so this join waits only for the
            // thread to wind up. A load that ran without a thread has nothing to join.
            t->second.join();
            loaders_.erase(t);
        }
        PictureCallback callback = std::move(loading_.begin()->second);
        loading_.erase(loading_.begin());
        Ref<Picture> picture;
        if (!l.image) Log::line("Cannot load image " + l.path + ": " + l.image.reason());
        else picture = pictureFromImage(std::move(*l.image));
        // A failed load counts too: its callback runs with an empty picture.
        ++delivered;
        // The callback may ask for the next load; the queue is consistent by now.
        if (callback) callback(picture);
    }
    return delivered;
}

// ---- desktop ------------------------------------------------------------------------------------

struct DesktopCameraAndGalleryPlugin::Job {
    uint64_t id = 0;
    std::thread thread;
    // Filled in on the worker through the pointer given to runAndCapture() and read by the thread
    // that sends the signal, hence atomic. Zero means there is no process to signal.
    std::atomic<pid_t> pid{0};
    // The worker's last write; reapFinished() joins only jobs that have it set, so it does not
    // block on an open chooser.
    std::atomic<bool> done{false};
};

namespace {

// Chooser output ends with a line break that is not part of the path: "a.png\r\n" becomes "a.png".
// Breaks inside the name stay.
std::string trimNewlines(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// An empty type counts as an image. The search is pinned to position 0, so "image/png" matches and
// "x-image/png" does not.
bool asksForImage(const std::string& mimeType) { return mimeType.empty() || mimeType.rfind("image/", 0) == 0; }

// Whatever image type the phone asks for, the desktop offers every kind the importer reads.
std::string patternsFor(const std::string& mimeType) {
    if (asksForImage(mimeType))
        return "*.png *.PNG *.jpg *.JPG *.jpeg *.JPEG *.webp *.WEBP *.heic *.HEIC *.heif *.HEIF *.avif *.AVIF";
    return "*";
}

std::string temporaryDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    // A relative, empty or unset TMPDIR falls back to /tmp, so the result is an absolute path.
    return tmp && *tmp == '/' ? tmp : "/tmp";
}

}  // namespace

std::string desktopChooserTitle(const std::string& requestedTitle, const std::string& mimeType, bool polish) {
    if (asksForImage(mimeType))
        return polish ? "Wybierz obraz: PNG, JPEG, WebP, HEIC lub AVIF" : "Select an image: PNG, JPEG, WebP, HEIC or AVIF";
    // The caller's title is used only for types that are not images: "text/plain" with the title
    // "Open" gives "Open", while "image/png" has already returned the fixed text.
    if (!requestedTitle.empty()) return requestedTitle;
    return polish ? "Wybierz plik" : "Select a file";
}

// Defined here, where Job is a complete type, as the vector of unique_ptr<Job> requires.
DesktopCameraAndGalleryPlugin::DesktopCameraAndGalleryPlugin() = default;

DesktopCameraAndGalleryPlugin::~DesktopCameraAndGalleryPlugin() {
    std::vector<std::unique_ptr<Job>> jobs;
    {
        std::lock_guard lock(jobsMutex_);
        jobs.swap(jobs_);
    }
    for (auto& job : jobs) {
        // Without the signal the join would last until the user closed the chooser. The test for a
        // positive pid matters, because kill() with 0 signals the whole process group.
        if (pid_t pid = job->pid.load(); pid > 0) ::kill(pid, SIGTERM);
        if (job->thread.joinable()) job->thread.join();
    }
}

void DesktopCameraAndGalleryPlugin::reapFinished() {
    std::lock_guard lock(jobsMutex_);
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        if ((*it)->done) {
            (*it)->thread.join();
            it = jobs_.erase(it);
        } else {
            ++it;
        }
    }
}

void DesktopCameraAndGalleryPlugin::begin(const Request& request) {
    reapFinished();
    // Known at once, so the answer arrives at the next frame rather than whenever a worker runs.
    if (request.kind == Kind::Gallery && !findExecutable("zenity") && !findExecutable("kdialog")) {
        unavailable(request.id, "No file chooser found (install zenity or kdialog, or drop a file on the window)");
        return;
    }
    auto job = std::make_unique<Job>();
    job->id = request.id;
    // The reference stays good when jobs_ grows or shrinks around it, since the vector moves the
    // pointers and not the Job objects.
    Job& j = *job;
    {
        std::lock_guard lock(jobsMutex_);
        jobs_.push_back(std::move(job));
    }
    // Read here, on the main thread, where the app's services live.
    const AppServices* app = Services::current().app.get();
    const bool polish = app && app->isPolish();
    j.thread = std::thread([this, &j, request, polish] {
        if (request.kind == Kind::Gallery) runGallery(j, request, polish);
        else runCamera(j);
        j.done = true;
    });
}

void DesktopCameraAndGalleryPlugin::abandon(uint64_t id) {
    std::lock_guard lock(jobsMutex_);
    for (auto& job : jobs_)
        if (job->id == id)
            if (pid_t pid = job->pid.load(); pid > 0) ::kill(pid, SIGTERM);
}

void DesktopCameraAndGalleryPlugin::runGallery(Job& job, const Request& request, bool polish) {
    const std::string title = desktopChooserTitle(request.title, request.mimeType, polish);
    const std::string patterns = patternsFor(request.mimeType);
    std::vector<std::string> argv;
    if (findExecutable("zenity")) {
        // The two programs take the filter in opposite order: zenity wants the label before the
        // patterns, kdialog the patterns before the label.
        argv = {"zenity", "--file-selection", "--title=" + title, "--file-filter=Images | " + patterns,
                "--file-filter=All files | *"};
    } else if (findExecutable("kdialog")) {
        argv = {"kdialog", "--title", title, "--getopenfilename", homeDirectory(), patterns + "|Images"};
    } else {
        unavailable(job.id, "No file chooser found (install zenity or kdialog, or drop a file on the window)");
        return;
    }
    auto result = runAndCapture(argv, &job.pid);
    if (!result) {
        unavailable(job.id, "File chooser failed: " + result.reason());
        return;
    }
    std::string path = trimNewlines(result->standardOutput);
    // Cancelling the chooser exits non-zero with nothing chosen.
    if (result->exitCode != 0 || path.empty()) complete(job.id, std::nullopt);
    else complete(job.id, path);
}

void DesktopCameraAndGalleryPlugin::runCamera(Job& job) {
    auto devices = listV4l2Devices();
    if (devices.empty()) {
        unavailable(job.id, "No camera found; nothing was taken");
        return;
    }
    V4l2Stream stream;
    if (auto opened = stream.open(devices.front().path); !opened) {
        unavailable(job.id, "Cannot start the camera: " + opened.reason());
        return;
    }
    RgbaImage frame;
    std::string error;
    // Webcams adjust exposure over their first frames; the fifth looks like what the user sees.
    bool got = false;
    for (int i = 0; i < 5; ++i) {
        // A failure before the first frame ends the loop at once; after one success, a failed wait
        // only uses up one of the five tries.
        if (stream.waitFrame(frame, 2000, error)) got = true;
        else if (!got) break;
    }
    stream.close();
    if (!got) {
        unavailable(job.id, "The camera gave no picture: " + error);
        return;
    }
    auto jpeg = encodeJpeg(frame, 92);
    if (!jpeg) {
        // The camera worked, so a failure from here on is logged and answered with no path; the
        // unavailable callback is kept for a missing or unusable camera.
        complete(job.id, std::nullopt, "Cannot save the camera picture: " + jpeg.reason());
        return;
    }
    std::string path = joinPath(temporaryDirectory(), "gramzel-camera-XXXXXX.jpg");
    // Creates the file under a unique name, replacing the X's in place. The 4 is the length of
    // ".jpg", which has to stay at the end.
    int fd = ::mkstemps(path.data(), 4);
    if (fd < 0) {
        complete(job.id, std::nullopt, "Cannot save the camera picture in " + temporaryDirectory());
        return;
    }
    ::close(fd);
    if (auto written = writeFileAtomically(path, *jpeg); !written) {
        ::unlink(path.c_str());
        complete(job.id, std::nullopt, "Cannot save the camera picture: " + written.reason());
        return;
    }
    // Marked before the answer is queued: the path may be loaded right after that, and the loader
    // deletes only files it finds in temporaries_.
    markTemporary(path);
    complete(job.id, path);
}

// ---- test double --------------------------------------------------------------------------------

void ScriptedCameraAndGalleryPlugin::begin(const Request& request) {
    // Recorded before any outcome is chosen, so unavailable requests are listed too. Denied
    // requests and those served by a dropped file never get here.
    calls.push_back({request.kind == Kind::Camera, request.maxSize, request.title, request.mimeType});
    if (request.kind == Kind::Camera && cameraMissing) {
        unavailable(request.id, "No camera found; nothing was taken");
        return;
    }
    if (request.kind == Kind::Gallery && chooserMissing) {
        unavailable(request.id, "No file chooser found (install zenity or kdialog, or drop a file on the window)");
        return;
    }
    if (answers.empty()) {
        waiting_.push_back(request.id);
        return;
    }
    auto answer = std::move(answers.front());
    answers.pop_front();
    complete(request.id, std::move(answer));
}

// Keeps answerNext() from spending its path on a request that a dropped file has already answered.
void ScriptedCameraAndGalleryPlugin::abandon(uint64_t id) { std::erase(waiting_, id); }

void ScriptedCameraAndGalleryPlugin::answerNext(std::optional<std::string> path) {
    if (waiting_.empty()) {
        // With nobody waiting, the path joins the end of the script, and a later request that
        // reaches the script takes it in turn.
        answers.push_back(std::move(path));
        return;
    }
    uint64_t id = waiting_.front();
    waiting_.pop_front();
    complete(id, std::move(path));
}

}  // namespace gz
