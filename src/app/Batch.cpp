#include "app/Batch.h"

#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <thread>

#include "app/App.h"
#include "app/Registration.h"
#include "cutout/AutoCutout.h"
#include "cutout/CropPolygon.h"
#include "cutout/ImageCrop.h"
#include "export/CatchImageFromScreenAndShare.h"
#include "framing/AdjustFrame.h"
#include "platform/core/Log.h"
#include "platform/core/Resource.h"
#include "platform/io/Assets.h"
#include "platform/io/SceneLoader.h"
#include "platform/render/Camera.h"
#include "platform/render/Font.h"
#include "platform/render/LayoutRect.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/TextLabel.h"
#include "platform/scene/Engine.h"
#include "platform/services/Files.h"
#include "platform/services/ImageImport.h"
#include "platform/services/Services.h"
#include "platform/shell/HeadlessShell.h"
#include "store/LanguageManager.h"
#include "platform/vision/SubjectCutout.h"

namespace gz {

const char* const kBatchHelp = R"(Usage: gramzel render PHOTO... -o OUT.png [options]

Turns each photo into an ultrasound picture, as the app would save it: framed to the ratio
around its centre, cut out whole, its border softened with the eraser's brush, laid on the
template in the blend mode, with the texts below it.

  -o, --output OUT.png   where the picture goes; with several photos OUT-1.png, OUT-2.png, ...
  --template NAME        usg_warm (default), usg_classic, usg_wide, usg_night or usg_sepia
  --blend MODE           scan (default: the template's own look), original, multiply, overlay
                         or screen
  --ratio W:H            16:9, 3:2, 4:3, 5:4, 1:1, 4:5, 3:4 (default), 2:3 or 9:16
  --opacity X            the photo's opacity, 0 to 1 (default 0.8)
  --text TEXT            a line of text on the picture; repeat for more lines
  --cutout MODE          none (default) or subject: lift the person out of the background
                         before the blend
  --threads N            render worker threads for each photo (default 2)
  --jobs N               photos rendered at the same time, each in a worker process of its
                         own (default: the number of cores)
  --overwrite            replace outputs that already exist (a photo itself is never replaced)
  --help                 this text

Photos that cannot be read are reported and skipped; the exit status is 1 when any photo
failed, 2 on a usage error or an output that may not be written (then nothing is done), 0
otherwise. Lines come in the order of the photos.
)";

namespace {

// The app's screen for the composition: a 1080 x 1920 phone, so the frame renders at 1620 x 2880.
constexpr int kScreenWidth = 1080, kScreenHeight = 1920;
// The photo's largest share of the template, and where its centre sits above the template's.
constexpr float kPhotoWidthShare = 0.62f, kPhotoHeightShare = 0.46f, kPhotoRise = 0.07f;
// The eraser's brush along the border: its diameter as a share of the cut's shorter side, its
// centres outside the edge by this share of the diameter, one dab every quarter diameter.
constexpr float kBrushShare = 0.2f, kBrushOutside = 0.2f;

bool parseBlend(const std::string& name, SpecialFilters::FilterType& out) {
    using F = SpecialFilters::FilterType;
    const std::pair<const char*, F> modes[] = {
        {"original", F::Original}, {"multiply", F::Multiply}, {"overlay", F::Overlay}, {"screen", F::Screen},
        {"scan", F::Scan}};
    for (auto& [n, f] : modes)
        if (name == n) {
            out = f;
            return true;
        }
    return false;
}

bool parseFloat(const std::string& s, float& out) {
    try {
        size_t used = 0;
        out = std::stof(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

// A whole number from `lo` to `hi` (written as a number, so "2.0" counts).
bool parseWhole(const std::string& s, int lo, int hi, int& out) {
    float n = 0;
    if (!parseFloat(s, n) || n < static_cast<float>(lo) || n > static_cast<float>(hi) || n != std::floor(n)) return false;
    out = static_cast<int>(n);
    return true;
}

// One photo through the components, in a headless engine of its own.
class BatchRun {
public:
    BatchRun(const BatchOptions& options) : options_(options), renderer_(options.threads) {
        EngineOptions eo;
        eo.screenWidth = kScreenWidth;
        eo.screenHeight = kScreenHeight;
        engine_ = std::make_unique<Engine>(eo);
        // No frame is shown: the export renders its own offscreen frame through the renderer, so
        // the frames that only run the components skip drawing the screen.
        engine_->renderStage = nullptr;
        shell_ = std::make_unique<HeadlessShell>(*engine_);
        if (options.captureThreads > 0) renderer_.compositor().setCaptureThreads(options.captureThreads);
    }
    ~BatchRun() {
        shell_.reset();
        engine_->renderStage = nullptr;
        engine_.reset();
    }

    // The PNG bytes, or none with the reason in `error`.
    std::vector<uint8_t> render(const std::string& photoPath, std::string& error) {
        Ref<Picture> photo = loadImage(photoPath, 1024);
        if (!photo) {
            error = lastLogLine("the file is not a picture this program reads");
            return {};
        }
        Ref<Picture> framed = frame(photo);
        photo->destroy();
        if (!framed) {
            error = "the framing gave no picture";
            return {};
        }
        Ref<Picture> cut = CropPolygon::cut(*framed, 1, 1, 0, 0);
        framed->destroy();
        if (options_.cutoutSubject && !cutOutSubjectOf(cut, error)) {
            cut->destroy();
            return {};
        }
        soften(cut);
        std::vector<uint8_t> png = compose(cut, error);
        cut->destroy();
        Resources::sweep();
        return png;
    }

private:
    static std::string lastLogLine(const std::string& fallback) {
        const auto& lines = Log::lines();
        return lines.empty() ? fallback : lines.back();
    }

    Camera* addCamera(float orthographicSize) {
        Node* n = engine_->scene().createNode("Main Camera");
        n->transform.setLocalPosition({0, 0, -10});
        auto* camera = n->add<Camera>();
        camera->setOrthographicSize(orthographicSize);
        camera->setBackground({0, 0, 0, 1});
        return camera;
    }

    void clearScene() {
        std::vector<Ref<Node>> nodes;
        for (auto& n : engine_->scene().roots()) nodes.emplace_back(n.get());
        for (auto& n : nodes)
            if (n) n->destroy();
        shell_->step();
    }

    // The framing screen: the frame of the ratio at the centre, the photo pinched down as far as
    // the frame lets it, then the frame's crop.
    Ref<Picture> frame(const Ref<Picture>& photo) {
        addCamera(5);
        Node* photoNode = engine_->scene().createNode("Photo");
        photoNode->transform.setLocalScale({0.0001f, 0.0001f, 1});
        auto* renderer = photoNode->add<SpriteRenderer>();
        renderer->setSprite(Sprite::whole(photo));
        auto* adjust = engine_->scene().createNode("Frame")->add<AdjustFrame>();
        adjust->adjustImage = renderer;
        adjust->setSelectedById(options_.ratio);
        Ref<Picture> crop;
        adjust->cropCompleteEvent.listeners.push_back([&](Ref<Picture> p) { crop = p; });
        shell_->step();
        adjust->cropAndSetToDestination();
        renderer->sprite->destroy();
        clearScene();
        return crop;
    }

    // "Remove background" on the whole cut: the box from the face found, or its middle 90 %.
    bool cutOutSubjectOf(Ref<Picture>& cut, std::string& error) {
        CutoutOptions co;
        co.workers = std::max(1, options_.threads);
        Result<AlphaMask> mask = cutOutSubject(viewOf(*cut), std::nullopt, co);
        if (!mask) {
            error = "no cut-out: " + mask.reason();
            return false;
        }
        Ref<Picture> subject = AutoCutout::withAlpha(*cut, *mask);
        cut->destroy();
        cut = subject;
        return true;
    }

    // The eraser's brush run once around the border, so the photo fades into the template.
    void soften(const Ref<Picture>& cut) {
        if (cut->width() <= 0 || cut->height() <= 0) return;
        Node* n = engine_->scene().createNode("Cut");
        n->add<SpriteRenderer>()->setSprite(Sprite::whole(cut));
        auto* eraser = n->add<ImageCrop>();
        const int w = cut->width(), h = cut->height();
        eraser->diameter = std::max(8, static_cast<int>(static_cast<float>(std::min(w, h)) * kBrushShare));
        eraser->opacity = 0;
        eraser->getDataFromSprite();
        const int d = eraser->diameter, out = static_cast<int>(static_cast<float>(d) * kBrushOutside);
        const int stepPx = std::max(1, d / 4);
        for (int x = -out; x <= w + out; x += stepPx) {
            eraser->dab(x, -out);
            eraser->dab(x, h - 1 + out);
        }
        for (int y = -out; y <= h + out; y += stepPx) {
            eraser->dab(-out, y);
            eraser->dab(w - 1 + out, y);
        }
        n->get<SpriteRenderer>()->sprite->destroy();
        clearScene();
    }

    // The workspace: the template, the photo blended into it, the texts; then the app's export.
    std::vector<uint8_t> compose(const Ref<Picture>& cut, std::string& error) {
        Camera* camera = addCamera(5);
        std::string why;
        auto* templateSprite = dynamic_cast<Sprite*>(
            Assets::load("templates/" + options_.templateName + ".png", typeid(Sprite), why));
        if (!templateSprite) {
            error = "no template \"" + options_.templateName + "\": " + why;
            return {};
        }
        Node* templ = engine_->scene().createNode("Template");
        templ->transform.setLocalPosition({0, 0, 5});
        auto* background = templ->add<SpriteRenderer>();
        background->setSprite(Ref<Sprite>(templateSprite));
        // Today's date on the template, as the app prints it, in the system's language.
        LanguageManager::globalPolish = Services::current().app->isPolish();
        SceneLoader().instantiatePrefab(AppOptions::defaultScenesDir() + "/prefabs/template_date.json",
                                        engine_->scene(), templ);
        const Vec3 size = background->bounds().size;
        // The template fills the view's width, as the workspace shows it.
        camera->setOrthographicSize(size.x * static_cast<float>(kScreenHeight) / static_cast<float>(kScreenWidth) *
                                    0.5f);

        Node* item = engine_->scene().createNode("Photo");
        auto* photo = item->add<SpriteRenderer>();
        photo->setSprite(Sprite::whole(cut));
        const Vec3 own = photo->bounds().size;
        const float scale = std::min(size.x * kPhotoWidthShare / own.x, size.y * kPhotoHeightShare / own.y);
        item->transform.setLocalPosition({0, size.y * kPhotoRise, 4});
        item->transform.setLocalScale({scale, scale, 1});
        photo->setAlpha(std::clamp(options_.opacity, 0.0f, 1.0f));
        auto* filters = item->add<SpecialFilters>();
        filters->image = photo;
        switch (options_.blend) {
            case SpecialFilters::FilterType::Original: filters->makeOriginal(); break;
            case SpecialFilters::FilterType::Multiply: filters->makeMultiply(); break;
            case SpecialFilters::FilterType::Overlay: filters->makeOverlay(); break;
            case SpecialFilters::FilterType::Screen: filters->makeScreen(); break;
            case SpecialFilters::FilterType::Scan: filters->makeScan(); break;
        }
        addTexts(size, item->transform.localPosition().y - own.y * scale * 0.5f);

        auto* exporter = engine_->scene().createNode("Export")->add<CatchImageFromScreenAndShare>();
        exporter->backgroundImage = background;
        shell_->step();
        std::vector<uint8_t> png = exporter->renderPng();
        if (png.empty()) error = lastLogLine("the export gave no picture");
        photo->sprite->destroy();
        clearScene();
        return png;
    }

    // One line under another, below the photo, across the template's width.
    void addTexts(const Vec3& templateSize, float below) {
        std::string why;
        auto* font = dynamic_cast<Font*>(Assets::load("fonts/DejaVuSans-Bold.ttf", typeid(Font), why));
        const float lineHeight = templateSize.y * 0.05f;
        float y = below - lineHeight;
        for (const std::string& text : options_.texts) {
            Node* n = engine_->scene().createNode("Text");
            n->transform.setLocalPosition({0, y, 3});
            n->transform.setLocalScale({0.01f, 0.01f, 1});
            auto* rect = n->add<LayoutRect>();
            rect->setSize({templateSize.x * 0.9f * 100, lineHeight * 100});
            auto* label = n->add<TextLabel>();
            label->setText(text);
            if (font) label->setFont(Ref<Font>(font));
            label->setFontSize(lineHeight * 100 * 0.7f);
            label->setAlignment(TextLabel::HAlign::Center, TextLabel::VAlign::Middle);
            label->setWrap(false);
            y -= lineHeight;
        }
    }

    const BatchOptions& options_;
    Renderer renderer_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<HeadlessShell> shell_;
};

// A scratch data directory, so a batch run never touches the user's app data.
class ScratchDir {
public:
    ScratchDir() {
        const char* tmp = std::getenv("TMPDIR");
        path_ = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/gramzel-render-XXXXXX";
        if (!::mkdtemp(path_.data())) path_.clear();
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

bool BatchOptions::parse(const std::vector<std::string>& args, BatchOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "-o" || a == "--output") {
            if (!value(o.output)) return false;
        } else if (a == "--template") {
            if (!value(o.templateName)) return false;
            if (o.templateName.empty() || o.templateName.find_first_of("/\\") != std::string::npos ||
                o.templateName.find("..") != std::string::npos) {
                error = "--template wants a template's name, e.g. usg_warm";
                return false;
            }
        } else if (a == "--blend") {
            if (!value(v)) return false;
            if (!parseBlend(v, o.blend)) {
                error = "--blend wants scan, original, multiply, overlay or screen";
                return false;
            }
        } else if (a == "--ratio") {
            if (!value(o.ratio)) return false;
            bool known = false;
            for (const AdjustRatio& r : adjustRatios()) known |= o.ratio == r.id;
            if (!known) {
                error = "--ratio wants one of 16:9, 3:2, 4:3, 5:4, 1:1, 4:5, 3:4, 2:3, 9:16";
                return false;
            }
        } else if (a == "--opacity") {
            if (!value(v)) return false;
            if (!parseFloat(v, o.opacity) || o.opacity < 0 || o.opacity > 1) {
                error = "--opacity wants a number from 0 to 1";
                return false;
            }
        } else if (a == "--text") {
            if (!value(v)) return false;
            o.texts.push_back(v);
        } else if (a == "--overwrite") {
            o.overwrite = true;
        } else if (a == "--cutout") {
            if (!value(v)) return false;
            if (v != "subject" && v != "none") {
                error = "--cutout wants subject or none";
                return false;
            }
            o.cutoutSubject = v == "subject";
        } else if (a == "--threads") {
            if (!value(v)) return false;
            if (!parseWhole(v, 0, 64, o.threads)) {
                error = "--threads wants a number from 0 to 64";
                return false;
            }
        } else if (a == "--jobs") {
            if (!value(v)) return false;
            if (!parseWhole(v, 1, 256, o.jobs)) {
                error = "--jobs wants a number from 1 to 256";
                return false;
            }
        } else if (a.size() > 1 && a[0] == '-') {
            error = "unknown option " + a + " (see gramzel render --help)";
            return false;
        } else {
            o.photos.push_back(a);
        }
    }
    if (o.help) return true;
    if (o.photos.empty()) {
        error = "no photo given (see gramzel render --help)";
        return false;
    }
    if (o.output.empty()) {
        error = "no output given: -o OUT.png";
        return false;
    }
    return true;
}

std::string batchOutputPath(const std::string& output, size_t index, size_t count) {
    if (count <= 1) return output;
    const size_t slash = output.find_last_of('/');
    const size_t dot = output.find_last_of('.');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // A leading dot starts a hidden name, not an extension.
    const bool hasExtension = dot != std::string::npos && dot > nameStart;
    const std::string stem = hasExtension ? output.substr(0, dot) : output;
    const std::string extension = hasExtension ? output.substr(dot) : ".png";
    return stem + "-" + std::to_string(index + 1) + extension;
}

std::string checkBatchOutputs(const BatchOptions& options) {
    // Identity, not name: "./me.jpg", a symlink or a hard link to a photo are the photo.
    struct Identity {
        dev_t device;
        ino_t inode;
    };
    std::vector<std::pair<std::string, Identity>> photos;
    for (const std::string& photo : options.photos) {
        struct stat st{};
        if (::stat(photo.c_str(), &st) == 0) photos.push_back({photo, {st.st_dev, st.st_ino}});
    }
    for (size_t i = 0; i < options.photos.size(); ++i) {
        const std::string out = batchOutputPath(options.output, i, options.photos.size());
        struct stat st{};
        if (::stat(out.c_str(), &st) != 0) continue;
        for (const auto& [photo, id] : photos)
            if (id.device == st.st_dev && id.inode == st.st_ino)
                return out + " is the photo " + photo + "; choose another output";
        if (!options.overwrite) return out + " exists; --overwrite replaces it";
    }
    return {};
}

namespace {

// What became of one photo: the line to print, on standard output when it was written, else on
// standard error.
struct PhotoResult {
    bool written = false;
    std::string line;
};

// One photo from its file to its written picture, in the services of the calling process.
PhotoResult renderPhoto(const BatchOptions& options, size_t index) {
    const std::string& photo = options.photos[index];
    const std::string out = batchOutputPath(options.output, index, options.photos.size());
    Log::clear();
    std::string error;
    std::vector<uint8_t> png;
    {
        BatchRun run(options);
        png = run.render(photo, error);
    }
    if (png.empty()) return {false, "gramzel render: skipped " + photo + ": " + error};
    if (Status written = writeFileAtomically(out, png); !written)
        return {false, "gramzel render: cannot write " + out + ": " + written.reason()};
    return {true, photo + " -> " + out};
}

// The app objects and services a run of photos needs, in a data directory of its own.
class BatchServices {
public:
    explicit BatchServices(const std::string& dataDir) {
        ServiceOptions so;
        so.dataDir = dataDir;
        so.picturesDir = so.dataDir + "/Pictures";
        Services::install(Services::makeDesktop(so));
        createAppObjects();
    }
    ~BatchServices() {
        destroyAppObjects();
        Services::reset();
        Resources::destroyAll();
    }
};

void report(const PhotoResult& r) {
    (r.written ? std::cout : std::cerr) << r.line << std::endl;
}

// The cores this process may run on (the page has no processes to spare: one).
int cores() {
#if defined(__EMSCRIPTEN__)
    return 1;
#else
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
#endif
}

// The photos shared out among worker processes. Each worker takes the next photo from a counter in
// shared memory and leaves its result in the photo's slot; this process prints the results in the
// photos' order as they arrive. Workers share nothing else, so a photo that brings its worker down
// fails alone: the photo is reported and a new worker carries on with the rest.
class WorkerBatch {
public:
    WorkerBatch(const BatchOptions& options, const std::string& dataDir)
        : options_(options), dataDir_(dataDir), count_(options.photos.size()) {
        bytes_ = sizeof(Board) + count_ * sizeof(Slot);
        void* p = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) board_ = new (p) Board;
        if (board_)
            for (size_t i = 0; i < count_; ++i) new (&board_->slots()[i]) Slot;
    }
    ~WorkerBatch() {
        if (board_) ::munmap(board_, bytes_);
    }
    bool ready() const { return board_ != nullptr; }

    // The number of photos that failed; -1 when no worker could be started (nothing was printed).
    int run(int jobs) {
        std::vector<pid_t> workers;
        int started = 0;
        // Every worker that dies early costs at most one photo, so this many starts always suffice.
        const int maxStarts = jobs + static_cast<int>(count_);
        auto start = [&] {
            const pid_t pid = ::fork();
            if (pid == 0) work(started);
            ++started;
            if (pid > 0) workers.push_back(pid);
            return pid > 0;
        };
        for (int k = 0; k < jobs; ++k)
            if (!start()) break;
        if (workers.empty()) return -1;
        size_t printed = 0;
        int failed = 0;
        auto printReady = [&] {
            for (; printed < count_ && board_->slots()[printed].state.load() == kDone; ++printed) {
                const Slot& slot = board_->slots()[printed];
                report({slot.written != 0, slot.line});
                failed += slot.written ? 0 : 1;
            }
        };
        while (!workers.empty()) {
            for (auto it = workers.begin(); it != workers.end();) {
                int status = 0;
                const pid_t done = ::waitpid(*it, &status, WNOHANG);
                if (done == 0) {
                    ++it;
                    continue;
                }
                const pid_t pid = *it;
                it = workers.erase(it);
                if (done < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) continue;
                markLost(pid, status);
                if (board_->next.load() < count_ && started < maxStarts) {
                    const size_t at = static_cast<size_t>(it - workers.begin());
                    start();
                    it = workers.begin() + static_cast<std::ptrdiff_t>(at);
                }
            }
            printReady();
            if (!workers.empty()) ::usleep(5000);
        }
        // Photos no worker finished (none could be started, or one died before it said which).
        for (size_t i = printed; i < count_; ++i) {
            Slot& slot = board_->slots()[i];
            if (slot.state.load() != kDone)
                finish(slot, {false, "gramzel render: skipped " + options_.photos[i] + ": no worker rendered it"});
        }
        printReady();
        return failed;
    }

private:
    static constexpr int kPending = 0, kClaimed = 1, kDone = 2;
    struct Slot {
        std::atomic<int> state{kPending};
        pid_t worker = 0;
        int written = 0;
        char line[1024] = {};
    };
    struct Board {
        std::atomic<size_t> next{0};
        Slot* slots() { return reinterpret_cast<Slot*>(this + 1); }
    };
    static_assert(alignof(Slot) <= alignof(Board));

    static void finish(Slot& slot, const PhotoResult& r) {
        slot.written = r.written ? 1 : 0;
        const size_t n = std::min(r.line.size(), sizeof slot.line - 1);
        std::memcpy(slot.line, r.line.data(), n);
        slot.line[n] = 0;
        slot.state.store(kDone);
    }

    // The photo a dead worker held fails with the way it died.
    void markLost(pid_t pid, int status) {
        for (size_t i = 0; i < count_; ++i) {
            Slot& slot = board_->slots()[i];
            if (slot.state.load() != kClaimed || slot.worker != pid) continue;
            const std::string how = WIFSIGNALED(status) ? std::string("the render crashed (") +
                                                              ::strsignal(WTERMSIG(status)) + ")"
                                                        : "the render stopped";
            finish(slot, {false, "gramzel render: skipped " + options_.photos[i] + ": " + how});
        }
    }

    // A worker's whole life: photos until none is left, then out without running this process's
    // exit handlers (they belong to the parent).
    [[noreturn]] void work(int number) {
        {
            BatchServices services(dataDir_ + "/worker-" + std::to_string(number));
            for (;;) {
                const size_t i = board_->next.fetch_add(1);
                if (i >= count_) break;
                Slot& slot = board_->slots()[i];
                slot.worker = ::getpid();
                slot.state.store(kClaimed);
                finish(slot, renderPhoto(options_, i));
            }
        }
        ::_exit(0);
    }

    const BatchOptions& options_;
    std::string dataDir_;
    size_t count_;
    size_t bytes_ = 0;
    Board* board_ = nullptr;
};

}  // namespace

int runBatch(const std::vector<std::string>& args) {
    BatchOptions options;
    std::string error;
    if (!BatchOptions::parse(args, options, error)) {
        std::cerr << "gramzel render: " << error << "\n";
        return 2;
    }
    if (options.help) {
        std::cout << kBatchHelp;
        return 0;
    }

    if (std::string refused = checkBatchOutputs(options); !refused.empty()) {
        std::cerr << "gramzel render: " << refused << "\n";
        return 2;
    }

    registerAllTypes();
    if (Assets::find("templates/" + options.templateName + ".png").empty()) {
        std::cerr << "gramzel render: no template \"" << options.templateName << "\" (see gramzel render --help)\n";
        return 2;
    }
    Log::setQuiet(true);
    ScratchDir scratch;
    const std::string dataDir = scratch.path().empty() ? "/tmp/gramzel-render" : scratch.path();
    const int jobs = static_cast<int>(
        std::min<size_t>(options.photos.size(), static_cast<size_t>(options.jobs > 0 ? options.jobs : cores())));

    int failed = 0;
    if (jobs > 1) {
        // The workers share the cores: each export keeps to its own threads.
        options.captureThreads = options.threads;
        std::cout.flush();
        std::cerr.flush();
        WorkerBatch batch(options, dataDir);
        if (batch.ready())
            if (const int lost = batch.run(jobs); lost >= 0) return lost == 0 ? 0 : 1;
    }
    BatchServices services(dataDir);
    for (size_t i = 0; i < options.photos.size(); ++i) {
        const PhotoResult r = renderPhoto(options, i);
        report(r);
        failed += r.written ? 0 : 1;
    }
    return failed == 0 ? 0 : 1;
}

}  // namespace gz
