#include "app/Batch.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>

#include "app/Registration.h"
#include "cutout/AutoCutout.h"
#include "cutout/CropPolygon.h"
#include "cutout/ImageCrop.h"
#include "export/CatchImageFromScreenAndShare.h"
#include "framing/AdjustFrame.h"
#include "platform/core/Log.h"
#include "platform/core/Resource.h"
#include "platform/io/Assets.h"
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
#include "platform/vision/SubjectCutout.h"

namespace gz {

const char* const kBatchHelp = R"(Usage: gramzel render PHOTO... -o OUT.png [options]

Turns each photo into an ultrasound picture, as the app would save it: framed to the ratio
around its centre, cut out whole, its border softened with the eraser's brush, laid on the
template in the blend mode, with the texts below it.

  -o, --output OUT.png   where the picture goes; with several photos OUT-1.png, OUT-2.png, ...
  --template NAME        usg_warm (default), usg_classic, usg_wide, usg_night or usg_sepia
  --blend MODE           original, multiply, overlay or screen (default)
  --ratio W:H            16:9, 3:2, 4:3, 5:4, 1:1, 4:5, 3:4 (default), 2:3 or 9:16
  --opacity X            the photo's opacity, 0 to 1 (default 0.8)
  --text TEXT            a line of text on the picture; repeat for more lines
  --cutout MODE          none (default) or subject: lift the person out of the background
                         before the blend
  --threads N            render worker threads (default 2)
  --help                 this text

Photos that cannot be read are reported and skipped; the exit status is 1 when any photo
failed, 2 on a usage error, 0 otherwise.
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
        {"original", F::Original}, {"multiply", F::Multiply}, {"overlay", F::Overlay}, {"screen", F::Screen}};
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
                error = "--blend wants original, multiply, overlay or screen";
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
        } else if (a == "--cutout") {
            if (!value(v)) return false;
            if (v != "subject" && v != "none") {
                error = "--cutout wants subject or none";
                return false;
            }
            o.cutoutSubject = v == "subject";
        } else if (a == "--threads") {
            if (!value(v)) return false;
            float n = 0;
            if (!parseFloat(v, n) || n < 0 || n > 64 || n != std::floor(n)) {
                error = "--threads wants a number from 0 to 64";
                return false;
            }
            o.threads = static_cast<int>(n);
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

    registerAllTypes();
    if (Assets::find("templates/" + options.templateName + ".png").empty()) {
        std::cerr << "gramzel render: no template \"" << options.templateName << "\" (see gramzel render --help)\n";
        return 2;
    }
    Log::setQuiet(true);
    ScratchDir scratch;
    ServiceOptions so;
    so.dataDir = scratch.path().empty() ? "/tmp/gramzel-render" : scratch.path();
    so.picturesDir = so.dataDir + "/Pictures";
    Services::install(Services::makeDesktop(so));
    createAppObjects();

    int failed = 0;
    for (size_t i = 0; i < options.photos.size(); ++i) {
        const std::string& photo = options.photos[i];
        const std::string out = batchOutputPath(options.output, i, options.photos.size());
        Log::clear();
        std::vector<uint8_t> png;
        {
            BatchRun run(options);
            png = run.render(photo, error);
        }
        if (png.empty()) {
            std::cerr << "gramzel render: skipped " << photo << ": " << error << "\n";
            ++failed;
            continue;
        }
        if (Status written = writeFileAtomically(out, png); !written) {
            std::cerr << "gramzel render: cannot write " << out << ": " << written.reason() << "\n";
            ++failed;
            continue;
        }
        std::cout << photo << " -> " << out << "\n";
    }
    destroyAppObjects();
    Services::reset();
    Resources::destroyAll();
    return failed == 0 ? 0 : 1;
}

}  // namespace gz
