#include "platform/vision/SubjectCutout.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#if GRAMZEL_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>
#endif

namespace gz {

const char* const kCutoutUnavailable = "the automatic cut-out is not available here";

PixelRect subjectRectangle(int width, int height, const std::optional<PixelRect>& face, bool bottomUp,
                           float share) {
    const PixelRect whole{0, 0, width, height};
    if (!face || face->empty()) {
        const int w = std::max(1, static_cast<int>(std::lround(width * share)));
        const int h = std::max(1, static_cast<int>(std::lround(height * share)));
        return PixelRect{(width - w) / 2, (height - h) / 2, w, h}.intersected(whole);
    }
    // Rows from the top here: the head with some air above it, the shoulders three faces wide, the
    // body down to the bottom edge.
    PixelRect f = *face;
    if (bottomUp) f.y = height - face->yMax();
    const int cx = f.x + f.width / 2;
    const int halfWidth = f.width * 3 / 2;
    const int top = f.y - f.height / 2;
    PixelRect r = PixelRect{cx - halfWidth, top, 2 * halfWidth, height - top}.intersected(whole);
    if (bottomUp) r.y = height - r.yMax();
    return r;
}

#if GRAMZEL_HAVE_OPENCV

namespace {

// Reads from a view without copying it; the Mat never writes.
cv::Mat matOf(const ImageView& image) {
    return cv::Mat(image.height, image.width, CV_8UC4, const_cast<uint8_t*>(image.rgba), image.stride);
}

cv::Size workingSizeOf(int width, int height, int longSide) {
    const double s = std::min(1.0, static_cast<double>(longSide) / std::max(width, height));
    return {std::max(1, static_cast<int>(std::lround(width * s))), std::max(1, static_cast<int>(std::lround(height * s)))};
}

std::string cascadePath() {
    std::vector<std::string> dirs;
    if (const char* env = std::getenv("GRAMZEL_CASCADE_DIR"); env && *env) dirs.emplace_back(env);
    dirs.insert(dirs.end(), {"/usr/share/opencv4/haarcascades", "/usr/local/share/opencv4/haarcascades",
                             "/usr/share/opencv/haarcascades"});
    for (const auto& d : dirs) {
        std::string p = d + "/haarcascade_frontalface_alt2.xml";
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return {};
}

// The cascade is loaded once per run of the program; a classifier is not safe for two callers at
// once, so searches take turns.
struct FaceCascade {
    std::mutex mutex;
    bool tried = false;
    cv::CascadeClassifier classifier;
};
FaceCascade& faceCascade() {
    static FaceCascade c;
    return c;
}

// The largest face in a grey picture with rows from the top.
std::optional<cv::Rect> largestFace(const cv::Mat& grey) {
    FaceCascade& c = faceCascade();
    std::lock_guard lock(c.mutex);
    if (!c.tried) {
        c.tried = true;
        const std::string path = cascadePath();
        if (!path.empty()) c.classifier.load(path);
    }
    if (c.classifier.empty()) return std::nullopt;
    cv::Mat eq;
    cv::equalizeHist(grey, eq);
    std::vector<cv::Rect> faces;
    // A face much smaller than an eighth of the picture is not the subject of a portrait (and at
    // the working size most such finds are a mouth or a pattern).
    const int minSide = std::max(20, std::max(grey.cols, grey.rows) / 8);
    c.classifier.detectMultiScale(eq, faces, 1.1, 3, 0, cv::Size(minSide, minSide));
    if (faces.empty()) return std::nullopt;
    return *std::max_element(faces.begin(), faces.end(), [](const cv::Rect& a, const cv::Rect& b) {
        return a.area() < b.area();
    });
}

// Face search on the working-size colour picture; the rectangle in that picture's rows.
std::optional<cv::Rect> faceIn(const cv::Mat& rgb, bool bottomUp) {
    cv::Mat grey;
    cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
    if (bottomUp) cv::flip(grey, grey, 0);
    std::optional<cv::Rect> f = largestFace(grey);
    if (f && bottomUp) f->y = grey.rows - f->y - f->height;
    return f;
}

// 8 levels per channel: coarse enough that a textured region fills its bins.
int colourBin(const cv::Vec3b& c) { return (c[0] >> 5) << 6 | (c[1] >> 5) << 3 | (c[2] >> 5); }

// The segmentation's clean-up at working size. `fg` is 255 on the subject; `sure` marks the face.
void cleanUp(cv::Mat& fg, const cv::Mat& rgb, const cv::Rect& rect, const cv::Mat& sure) {
    const cv::Mat k3 = cv::getStructuringElement(cv::MORPH_ELLIPSE, {3, 3});
    cv::morphologyEx(fg, fg, cv::MORPH_OPEN, k3);

    // Keep the largest region, what touches it (a sweater behind a dark collar is a gap of a few
    // pixels away) and whatever holds sure subject; islands elsewhere are background the colour
    // model mistook.
    const int reach = std::max(2, std::max(fg.cols, fg.rows) / 100);
    const cv::Mat near = cv::getStructuringElement(cv::MORPH_ELLIPSE, {2 * reach + 1, 2 * reach + 1});
    auto keepMain = [&]() {
        cv::Mat labels, stats, centroids;
        const int n = cv::connectedComponentsWithStats(fg, labels, stats, centroids, 8, CV_32S);
        if (n <= 2) return;
        int largest = 1;
        for (int i = 2; i < n; ++i)
            if (stats.at<int>(i, cv::CC_STAT_AREA) > stats.at<int>(largest, cv::CC_STAT_AREA)) largest = i;
        cv::Mat around;
        cv::dilate(labels == largest, around, near);
        std::vector<uint8_t> keep(static_cast<size_t>(n), 0);
        for (int y = 0; y < fg.rows; ++y) {
            const int* l = labels.ptr<int>(y);
            const uint8_t* s = sure.ptr<uint8_t>(y);
            const uint8_t* a = around.ptr<uint8_t>(y);
            for (int x = 0; x < fg.cols; ++x)
                if ((s[x] || a[x]) && l[x] > 0) keep[static_cast<size_t>(l[x])] = 1;
        }
        for (int y = 0; y < fg.rows; ++y) {
            const int* l = labels.ptr<int>(y);
            uint8_t* f = fg.ptr<uint8_t>(y);
            for (int x = 0; x < fg.cols; ++x)
                if (!keep[static_cast<size_t>(l[x])]) f[x] = 0;
        }
    };
    keepMain();

    // Regions of the kept subject whose colours are those of the rectangle's outside, and hardly
    // those of the subject's core, are background the segmentation let in. Background it lets in
    // reaches in from the rectangle's sides, so the core is what lies deeper inside, away from the
    // sides that have picture beyond them.
    const int depth = std::max(2, std::min(rect.width, rect.height) / 6);
    const int left = rect.x > 0 ? rect.x + depth : INT_MIN, top = rect.y > 0 ? rect.y + depth : INT_MIN;
    const int right = rect.br().x < rgb.cols ? rect.br().x - depth : INT_MAX;
    const int bottom = rect.br().y < rgb.rows ? rect.br().y - depth : INT_MAX;
    std::vector<float> bgHist(512, 0.f), fgHist(512, 0.f);
    float bgCount = 0, fgCount = 0, fgArea = 0;
    for (int y = 0; y < rgb.rows; ++y) {
        const cv::Vec3b* c = rgb.ptr<cv::Vec3b>(y);
        const uint8_t* f = fg.ptr<uint8_t>(y);
        for (int x = 0; x < rgb.cols; ++x) {
            if (!rect.contains({x, y})) {
                bgHist[static_cast<size_t>(colourBin(c[x]))] += 1, bgCount += 1;
            } else if (f[x]) {
                fgArea += 1;
                if (x >= left && x < right && y >= top && y < bottom)
                    fgHist[static_cast<size_t>(colourBin(c[x]))] += 1, fgCount += 1;
            }
        }
    }
    if (bgCount > 0 && fgCount > 0) {
        cv::Mat bgLike(fg.size(), CV_8U, cv::Scalar(0));
        for (int y = 0; y < rgb.rows; ++y) {
            const cv::Vec3b* c = rgb.ptr<cv::Vec3b>(y);
            const uint8_t* f = fg.ptr<uint8_t>(y);
            const uint8_t* s = sure.ptr<uint8_t>(y);
            uint8_t* b = bgLike.ptr<uint8_t>(y);
            for (int x = 0; x < rgb.cols; ++x) {
                if (!f[x] || s[x]) continue;
                const size_t bin = static_cast<size_t>(colourBin(c[x]));
                const float pb = bgHist[bin] / bgCount, pf = fgHist[bin] / fgCount;
                b[x] = pb > 1.5f * pf ? 255 : 0;
            }
        }
        // Only sizeable, solid regions go: single pixels of a shared colour stay.
        cv::morphologyEx(bgLike, bgLike, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_ELLIPSE, {5, 5}));
        cv::Mat labels, stats, centroids;
        const int n = cv::connectedComponentsWithStats(bgLike, labels, stats, centroids, 8, CV_32S);
        const double minArea = std::max(16.0, fgArea * 0.01);
        for (int i = 1; i < n; ++i) {
            if (stats.at<int>(i, cv::CC_STAT_AREA) < minArea) continue;
            fg.setTo(0, labels == i);
        }
        keepMain();
    }

    // Small holes inside the subject are the subject's own (an eye, a button).
    cv::Mat holes;
    cv::bitwise_not(fg, holes);
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(holes, labels, stats, centroids, 4, CV_32S);
    const int maxHole = std::max(4, fg.rows * fg.cols / 500);
    for (int i = 1; i < n; ++i) {
        const int x = stats.at<int>(i, cv::CC_STAT_LEFT), y = stats.at<int>(i, cv::CC_STAT_TOP);
        const int w = stats.at<int>(i, cv::CC_STAT_WIDTH), h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        const bool touchesBorder = x == 0 || y == 0 || x + w == fg.cols || y + h == fg.rows;
        if (!touchesBorder && stats.at<int>(i, cv::CC_STAT_AREA) <= maxHole) fg.setTo(255, labels == i);
    }
}

// A soft background (a plain wall, a backdrop out of focus, a vignette) changes its colour slowly
// across the picture, so the part of it beside the head can be unlike anything the outside of the
// rectangle shows, and the colour models keep it as subject. It joins the known background without
// an edge, where the subject's outline is one: what the background reaches from outside in small
// smooth steps is background too, unless the way leads to the face or what it reaches has the
// colours of the subject's core.
void dropSmoothBackground(cv::Mat& fg, const cv::Mat& rgb, const cv::Mat& calm, const cv::Rect& rect, const cv::Mat& sure) {
    constexpr int kStep = 3;     // the most a channel may change from one pixel to the next
    constexpr int kSmooth = 24;  // the most brightness may vary in a 3x3 neighbourhood
    cv::Mat grey, lo, hi, spread;
    cv::cvtColor(calm, grey, cv::COLOR_RGB2GRAY);
    cv::erode(grey, lo, cv::Mat());
    cv::dilate(grey, hi, cv::Mat());
    cv::subtract(hi, lo, spread);
    const int w = fg.cols, h = fg.rows;
    cv::Mat reached(fg.size(), CV_8U, cv::Scalar(0));
    std::vector<cv::Point> queue;
    for (int y = 0; y < h; ++y) {
        const uint8_t* f = fg.ptr<uint8_t>(y);
        for (int x = 0; x < w; ++x)
            if (!f[x]) queue.emplace_back(x, y);
    }
    auto close = [](const cv::Vec3b& a, const cv::Vec3b& b) {
        return std::abs(a[0] - b[0]) <= kStep && std::abs(a[1] - b[1]) <= kStep && std::abs(a[2] - b[2]) <= kStep;
    };
    for (size_t i = 0; i < queue.size(); ++i) {
        const cv::Point p = queue[i];
        const cv::Vec3b& c = calm.at<cv::Vec3b>(p);
        const cv::Point next[4] = {{p.x - 1, p.y}, {p.x + 1, p.y}, {p.x, p.y - 1}, {p.x, p.y + 1}};
        for (const cv::Point& q : next) {
            if (q.x < 0 || q.y < 0 || q.x >= w || q.y >= h) continue;
            if (!fg.at<uint8_t>(q) || reached.at<uint8_t>(q) || spread.at<uint8_t>(q) > kSmooth) continue;
            if (!close(c, calm.at<cv::Vec3b>(q))) continue;
            reached.at<uint8_t>(q) = 255;
            queue.push_back(q);
        }
    }
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(reached, labels, stats, centroids, 8, CV_32S);
    // The colours of the subject's core, deeper inside the rectangle than its sides with picture
    // beyond them: in a close-up the "outside" holds hair or clothes, which are smooth as well and
    // join the subject without an edge, and they look like the core where a backdrop does not.
    const int depth = std::max(2, std::min(rect.width, rect.height) / 6);
    const int left = rect.x > 0 ? rect.x + depth : INT_MIN, top = rect.y > 0 ? rect.y + depth : INT_MIN;
    const int right = rect.br().x < w ? rect.br().x - depth : INT_MAX;
    const int bottom = rect.br().y < h ? rect.br().y - depth : INT_MAX;
    std::vector<float> core(512, 0.f), away(512, 0.f);
    float coreCount = 0, awayCount = 0;
    for (int y = 0; y < h; ++y) {
        const cv::Vec3b* c = rgb.ptr<cv::Vec3b>(y);
        const uint8_t* r = reached.ptr<uint8_t>(y);
        for (int x = 0; x < w; ++x)
            if (r[x]) away[static_cast<size_t>(colourBin(c[x]))] += 1, awayCount += 1;
    }
    for (int y = std::max(0, top); y < std::min(h, bottom); ++y) {
        const cv::Vec3b* c = rgb.ptr<cv::Vec3b>(y);
        const uint8_t* f = fg.ptr<uint8_t>(y);
        const uint8_t* r = reached.ptr<uint8_t>(y);
        for (int x = std::max(0, left); x < std::min(w, right); ++x)
            if (f[x] && !r[x]) core[static_cast<size_t>(colourBin(c[x]))] += 1, coreCount += 1;
    }
    std::vector<uint8_t> keep(static_cast<size_t>(n), 0);
    std::vector<float> like(static_cast<size_t>(n), 0.f);
    for (int y = 0; y < h; ++y) {
        const int* l = labels.ptr<int>(y);
        const uint8_t* s = sure.ptr<uint8_t>(y);
        const cv::Vec3b* c = rgb.ptr<cv::Vec3b>(y);
        for (int x = 0; x < w; ++x) {
            if (l[x] <= 0) continue;
            if (s[x]) keep[static_cast<size_t>(l[x])] = 1;
            const size_t bin = static_cast<size_t>(colourBin(c[x]));
            if (coreCount > 0 && core[bin] / coreCount > 0.25f * away[bin] / awayCount)
                like[static_cast<size_t>(l[x])] += 1;
        }
    }
    for (int i = 1; i < n; ++i)
        if (like[static_cast<size_t>(i)] > 0.5f * stats.at<int>(i, cv::CC_STAT_AREA)) keep[static_cast<size_t>(i)] = 1;
    for (int y = 0; y < h; ++y) {
        const int* l = labels.ptr<int>(y);
        uint8_t* f = fg.ptr<uint8_t>(y);
        for (int x = 0; x < w; ++x)
            if (l[x] > 0 && !keep[static_cast<size_t>(l[x])]) f[x] = 0;
    }
}

float luma(const uint8_t* p) { return (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]) * (1.f / 255.f); }

// Back to full size: a guided filter computed at a middle size with the photo's brightness as the
// guide, its coefficients stretched to full size and applied to the full photo, so the edge
// follows the photo's own edges; then steepened to a soft edge of a few pixels.
AlphaMask refine(const ImageView& image, const cv::Mat& fgSmall) {
    const cv::Size mid = workingSizeOf(image.width, image.height, 1024);
    cv::Mat midRgba, guide;
    cv::resize(matOf(image), midRgba, mid, 0, 0, cv::INTER_AREA);
    cv::cvtColor(midRgba, guide, cv::COLOR_RGBA2GRAY);
    guide.convertTo(guide, CV_32F, 1.0 / 255);
    cv::Mat p;
    fgSmall.convertTo(p, CV_32F, 1.0 / 255);
    cv::resize(p, p, mid, 0, 0, cv::INTER_LINEAR);

    const int r = std::max(2, std::max(mid.width, mid.height) / 200);
    const cv::Size box(2 * r + 1, 2 * r + 1);
    constexpr double eps = 1e-3;
    cv::Mat meanI, meanP, corrIp, corrII;
    cv::boxFilter(guide, meanI, CV_32F, box);
    cv::boxFilter(p, meanP, CV_32F, box);
    cv::boxFilter(guide.mul(p), corrIp, CV_32F, box);
    cv::boxFilter(guide.mul(guide), corrII, CV_32F, box);
    cv::Mat a = (corrIp - meanI.mul(meanP)) / (corrII - meanI.mul(meanI) + eps);
    cv::Mat b = meanP - a.mul(meanI);
    cv::boxFilter(a, a, CV_32F, box);
    cv::boxFilter(b, b, CV_32F, box);

    AlphaMask out;
    out.width = image.width;
    out.height = image.height;
    out.alpha.resize(static_cast<size_t>(image.width) * image.height);
    // Pixel centres of the full picture in the middle one, for the bilinear stretch.
    std::vector<int> x0(static_cast<size_t>(image.width));
    std::vector<float> wx(static_cast<size_t>(image.width));
    const float sx = static_cast<float>(mid.width) / image.width, sy = static_cast<float>(mid.height) / image.height;
    for (int x = 0; x < image.width; ++x) {
        const float fx = std::clamp((x + 0.5f) * sx - 0.5f, 0.f, static_cast<float>(mid.width - 1));
        x0[static_cast<size_t>(x)] = std::min(static_cast<int>(fx), mid.width - 2 < 0 ? 0 : mid.width - 2);
        wx[static_cast<size_t>(x)] = mid.width > 1 ? fx - x0[static_cast<size_t>(x)] : 0.f;
    }
    constexpr float kGain = 2.5f;
    cv::parallel_for_(cv::Range(0, image.height), [&](const cv::Range& rows) {
        std::vector<float> ra(static_cast<size_t>(mid.width)), rb(static_cast<size_t>(mid.width));
        for (int y = rows.start; y < rows.end; ++y) {
            const float fy = std::clamp((y + 0.5f) * sy - 0.5f, 0.f, static_cast<float>(mid.height - 1));
            const int y0 = std::min(static_cast<int>(fy), std::max(0, mid.height - 2));
            const int y1 = std::min(y0 + 1, mid.height - 1);
            const float wy = fy - y0;
            const float *a0 = a.ptr<float>(y0), *a1 = a.ptr<float>(y1), *b0 = b.ptr<float>(y0), *b1 = b.ptr<float>(y1);
            for (int i = 0; i < mid.width; ++i) {
                ra[static_cast<size_t>(i)] = a0[i] + (a1[i] - a0[i]) * wy;
                rb[static_cast<size_t>(i)] = b0[i] + (b1[i] - b0[i]) * wy;
            }
            const uint8_t* src = image.rgba + static_cast<size_t>(y) * image.stride;
            uint8_t* dst = out.alpha.data() + static_cast<size_t>(y) * image.width;
            for (int x = 0; x < image.width; ++x) {
                const int i0 = x0[static_cast<size_t>(x)], i1 = std::min(i0 + 1, mid.width - 1);
                const float w = wx[static_cast<size_t>(x)];
                const float ca = ra[static_cast<size_t>(i0)] + (ra[static_cast<size_t>(i1)] - ra[static_cast<size_t>(i0)]) * w;
                const float cb = rb[static_cast<size_t>(i0)] + (rb[static_cast<size_t>(i1)] - rb[static_cast<size_t>(i0)]) * w;
                const float q = ca * luma(src + 4 * static_cast<size_t>(x)) + cb;
                const float v = std::clamp((q - 0.5f) * kGain + 0.5f, 0.f, 1.f);
                dst[x] = static_cast<uint8_t>(v * 255.f + 0.5f);
            }
        }
    });
    return out;
}

}  // namespace

bool subjectCutoutAvailable() { return true; }

std::optional<PixelRect> findFace(const ImageView& image, int workers) {
    if (!image.rgba || image.width <= 0 || image.height <= 0) return std::nullopt;
    try {
        cv::setNumThreads(std::max(1, workers));
        // The working size first; a face the cascade misses there often shows one size up.
        cv::Mat small, rgb;
        std::optional<cv::Rect> f;
        for (int longSide : {CutoutOptions{}.workingSize, CutoutOptions{}.workingSize * 3 / 2}) {
            cv::resize(matOf(image), small, workingSizeOf(image.width, image.height, longSide), 0, 0, cv::INTER_AREA);
            cv::cvtColor(small, rgb, cv::COLOR_RGBA2RGB);
            f = faceIn(rgb, image.bottomUp);
            if (f) break;
        }
        if (!f) return std::nullopt;
        const double s = static_cast<double>(image.width) / rgb.cols;
        const PixelRect r{static_cast<int>(f->x * s), static_cast<int>(f->y * s), static_cast<int>(f->width * s),
                          static_cast<int>(f->height * s)};
        return r.intersected({0, 0, image.width, image.height});
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
}

Result<AlphaMask> cutOutSubject(const ImageView& image, std::optional<PixelRect> rectIn, const CutoutOptions& options,
                                const std::atomic<bool>* cancel) {
    auto cancelled = [&] { return cancel && cancel->load(std::memory_order_relaxed); };
    if (!image.rgba || image.width <= 0 || image.height <= 0) return IoError{"the picture is empty"};
    try {
        cv::setNumThreads(std::max(1, options.workers));
        const cv::Size work = workingSizeOf(image.width, image.height, options.workingSize);
        cv::Mat small, rgb;
        cv::resize(matOf(image), small, work, 0, 0, cv::INTER_AREA);
        cv::cvtColor(small, rgb, cv::COLOR_RGBA2RGB);
        // Fine texture (knit, fur, grass) makes the graph's cut slow and ragged; the colour models
        // need only the broad colours.
        cv::Mat calm;
        cv::GaussianBlur(rgb, calm, cv::Size(0, 0), 1.0);
        const double s = static_cast<double>(work.width) / image.width;
        cv::Rect face;  // empty when none was found
        if (options.findFace) face = faceIn(rgb, image.bottomUp).value_or(cv::Rect());
        const bool guessedBox = !rectIn;
        if (!rectIn) {
            std::optional<PixelRect> full;
            if (!face.empty())
                full = PixelRect{static_cast<int>(face.x / s), static_cast<int>(face.y / s),
                                 static_cast<int>(face.width / s), static_cast<int>(face.height / s)};
            // Never closer to the edges than the centred box: a close-up's face box would leave no
            // background to learn from.
            // The body under a face runs out of the bottom edge, though: a strip of it below the box
            // would teach the background model the clothes' colours, and the shoulders would go.
            rectIn = subjectRectangle(image.width, image.height, full, image.bottomUp)
                         .intersected(subjectRectangle(image.width, image.height, std::nullopt));
            if (full) {
                if (image.bottomUp) rectIn->height += rectIn->y, rectIn->y = 0;
                else rectIn->height = image.height - rectIn->y;
            }
        }
        const PixelRect rect = rectIn->intersected({0, 0, image.width, image.height});
        if (rect.empty()) return IoError{"the rectangle lies outside the picture"};
        cv::Rect r(static_cast<int>(std::floor(rect.x * s)), static_cast<int>(std::floor(rect.y * s)),
                   static_cast<int>(std::ceil(rect.width * s)), static_cast<int>(std::ceil(rect.height * s)));
        r &= cv::Rect(0, 0, work.width, work.height);
        if (r.width < 2 || r.height < 2) return IoError{"the rectangle is too small"};

        cv::Mat mask(work, CV_8U, cv::Scalar(cv::GC_BGD));
        mask(r).setTo(cv::GC_PR_FGD);
        // A guessed box: a person's body usually runs out of the bottom edge, so the strip below
        // the box is only probably background.
        if (guessedBox) {
            const cv::Rect below = image.bottomUp ? cv::Rect(0, 0, work.width, r.y)
                                                  : cv::Rect(0, r.br().y, work.width, work.height - r.br().y);
            if (!below.empty()) mask(below).setTo(cv::GC_PR_BGD);
        }
        cv::Mat sure(work, CV_8U, cv::Scalar(0));
        if (!face.empty()) {
            // The middle of the face only: the box's corners are hair and background.
            cv::Rect inner(face.x + face.width / 4, face.y + face.height / 6, face.width / 2, face.height * 2 / 3);
            inner &= r;
            mask(inner).setTo(cv::GC_FGD);
            sure(inner).setTo(255);
        }
        if (cancelled()) return IoError{"cancelled"};
        // A rectangle over the whole picture leaves no background to learn from: the outer ring
        // stands in for it.
        if (cv::countNonZero(mask == cv::GC_BGD) == 0) {
            const int ring = std::max(1, std::min(work.width, work.height) / 50);
            cv::Mat inner = mask(cv::Rect(ring, ring, std::max(0, work.width - 2 * ring), std::max(0, work.height - 2 * ring))).clone();
            mask.setTo(cv::GC_PR_BGD);
            inner.copyTo(mask(cv::Rect(ring, ring, inner.cols, inner.rows)));
        }
        // The colour models start from a k-means with random seeds: the same photo gives the same
        // mask on every run and every thread.
        cv::theRNG().state = 0x12345678;
        cv::Mat bgModel, fgModel;
        // Rounds one at a time, so a cancel waits for one round at most.
        cv::grabCut(calm, mask, cv::Rect(), bgModel, fgModel, 1, cv::GC_INIT_WITH_MASK);
        for (int i = 1; i < options.iterations; ++i) {
            if (cancelled()) return IoError{"cancelled"};
            cv::grabCut(calm, mask, cv::Rect(), bgModel, fgModel, 1, cv::GC_EVAL);
        }
        if (cancelled()) return IoError{"cancelled"};
        cv::Mat fg = (mask == cv::GC_FGD) | (mask == cv::GC_PR_FGD);
        dropSmoothBackground(fg, rgb, calm, r, sure);
        cleanUp(fg, rgb, r, sure);
        if (cancelled()) return IoError{"cancelled"};
        if (cv::countNonZero(fg) == 0) return IoError{"no subject found in the box"};
        return refine(image, fg);
    } catch (const cv::Exception& e) {
        return IoError{std::string("the cut-out failed: ") + e.what()};
    }
}

#else  // no vision library in this build

#if !defined(__EMSCRIPTEN__)
// The page answers this itself: its cut-out runs in a worker program of its own.
bool subjectCutoutAvailable() { return false; }
#endif
std::optional<PixelRect> findFace(const ImageView&, int) { return std::nullopt; }
Result<AlphaMask> cutOutSubject(const ImageView&, std::optional<PixelRect>, const CutoutOptions&,
                                const std::atomic<bool>*) {
    return IoError{kCutoutUnavailable};
}

#endif

}  // namespace gz
