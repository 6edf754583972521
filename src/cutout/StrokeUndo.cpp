/*
 * Records a brush stroke as saved tile bytes and turns them into an undo step. A stroke runs from
 * begin(), through touch() ahead of each pixel change, to one of three ends: end() moves the saved
 * bytes into a command, revert() writes them back, and cancel() drops them. The command then holds
 * the picture and the bytes itself, so the recorder is free for the next stroke.
 */
#include "cutout/StrokeUndo.h"

#include <algorithm>
#include <utility>

namespace gz {

namespace {

class StrokeCommand : public UndoCommand {
public:
    StrokeCommand(Ref<Picture> picture, int first, int channels, std::vector<PixelRect> rects,
                  std::vector<std::vector<uint8_t>> bytes, StrokeRecorder::Restored restored)
        : picture_(std::move(picture)), first_(first), channels_(channels), rects_(std::move(rects)),
          bytes_(std::move(bytes)), restored_(std::move(restored)) {
        // These loops read the members, because the constructor's parameters have already been
        // moved from.
        for (const auto& b : bytes_) size_ += b.size();
        for (const PixelRect& r : rects_) bounds_ = bounds_.united(r);
    }
    bool undo() override { return swap(); }
    bool redo() override { return swap(); }
    size_t bytes() const override { return size_ + rects_.size() * sizeof(PixelRect); }

private:
    // Each call exchanges saved and current bytes, so the same code undoes and redoes. This holds
    // only while calls alternate and the picture is otherwise as the last one left it. Bytes are
    // walked tile by tile, row by row, in the order touch() saved them.
    bool swap() {
        if (!picture_) return false;
        Picture& p = *picture_;
        const int bpp = p.bytesPerPixel();
        for (size_t t = 0; t < rects_.size(); ++t) {
            const PixelRect& r = rects_[t];
            uint8_t* saved = bytes_[t].data();
            for (int y = r.y; y < r.yMax(); ++y) {
                uint8_t* px = p.rowMutable(y).data() + static_cast<size_t>(r.x) * bpp + first_;
                for (int x = 0; x < r.width; ++x, px += bpp)
                    for (int c = 0; c < channels_; ++c) std::swap(px[c], *saved++);
            }
        }
        p.apply(bounds_);
        if (restored_) restored_(bounds_);
        return true;
    }

    Ref<Picture> picture_;
    int first_, channels_;
    std::vector<PixelRect> rects_;
    std::vector<std::vector<uint8_t>> bytes_;
    StrokeRecorder::Restored restored_;
    PixelRect bounds_;
    size_t size_ = 0;
};

}  // namespace

void StrokeRecorder::begin(const Ref<Picture>& picture, int firstChannel, int channels) {
    picture_ = picture;
    tiles_.clear();
    if (!picture_) return;
    // Keeps the channel range inside one pixel: with 4 bytes per pixel, first 3 and channels 4
    // become first 3 and channels 1.
    first_ = std::clamp(firstChannel, 0, picture_->bytesPerPixel() - 1);
    channels_ = std::clamp(channels, 1, picture_->bytesPerPixel() - first_);
    // Rounded up so a partial tile at the edge gets a slot: a width of 100 gives 4 tiles, the last
    // one 4 pixels wide.
    tilesX_ = (picture_->width() + kTile - 1) / kTile;
    const int tilesY = (picture_->height() + kTile - 1) / kTile;
    saved_.assign(static_cast<size_t>(tilesX_) * tilesY, -1);
}

void StrokeRecorder::cancel() {
    picture_ = nullptr;
    tiles_.clear();
}

// Copies rather than swaps, since the painted bytes aren't needed again. Does nothing to the
// picture when no tile was touched.
void StrokeRecorder::revert() {
    if (picture_ && !tiles_.empty()) {
        Picture& p = *picture_;
        const int bpp = p.bytesPerPixel();
        PixelRect changed;
        for (const Tile& t : tiles_) {
            const uint8_t* saved = t.bytes.data();
            for (int y = t.rect.y; y < t.rect.yMax(); ++y) {
                uint8_t* px = p.rowMutable(y).data() + static_cast<size_t>(t.rect.x) * bpp + first_;
                for (int x = 0; x < t.rect.width; ++x, px += bpp)
                    for (int c = 0; c < channels_; ++c) px[c] = *saved++;
            }
            changed = changed.united(t.rect);
        }
        p.apply(changed);
    }
    cancel();
}

void StrokeRecorder::touch(const PixelRect& rect) {
    if (!picture_) return;
    Picture& p = *picture_;
    const PixelRect r = rect.intersected(p.bounds());
    if (r.empty()) return;
    const int bpp = p.bytesPerPixel();
    // The far edges are exclusive, hence the - 1: x = 30 with width 4 covers pixels 30 to 33 and
    // so tiles 0 and 1.
    for (int ty = r.y / kTile; ty <= (r.yMax() - 1) / kTile; ++ty)
        for (int tx = r.x / kTile; tx <= (r.xMax() - 1) / kTile; ++tx) {
            int& slot = saved_[static_cast<size_t>(ty) * tilesX_ + tx];
            // A tile is saved once per stroke. Saving it again would overwrite the bytes from
            // before the stroke with painted ones.
            if (slot >= 0) continue;
            Tile tile;
            // Edge tiles are cut to the picture, so rows and columns outside it are never read
            // here or written on undo.
            tile.rect = PixelRect{tx * kTile, ty * kTile, kTile, kTile}.intersected(p.bounds());
            tile.bytes.resize(static_cast<size_t>(tile.rect.width) * tile.rect.height * channels_);
            uint8_t* out = tile.bytes.data();
            for (int y = tile.rect.y; y < tile.rect.yMax(); ++y) {
                const uint8_t* px = p.row(y).data() + static_cast<size_t>(tile.rect.x) * bpp + first_;
                for (int x = 0; x < tile.rect.width; ++x, px += bpp)
                    for (int c = 0; c < channels_; ++c) *out++ = px[c];
            }
            slot = static_cast<int>(tiles_.size());
            tiles_.push_back(std::move(tile));
        }
}

// Taking the picture out first makes the recorder inactive on every path, including the one that
// returns no step.
std::unique_ptr<UndoCommand> StrokeRecorder::end(Restored restored) {
    Ref<Picture> picture = std::exchange(picture_, nullptr);
    if (!picture || tiles_.empty()) {
        tiles_.clear();
        return nullptr;
    }
    std::vector<PixelRect> rects;
    std::vector<std::vector<uint8_t>> bytes;
    rects.reserve(tiles_.size());
    bytes.reserve(tiles_.size());
    for (Tile& t : tiles_) {
        rects.push_back(t.rect);
        bytes.push_back(std::move(t.bytes));
    }
    tiles_.clear();
    return std::make_unique<StrokeCommand>(std::move(picture), first_, channels_, std::move(rects), std::move(bytes),
                                           std::move(restored));
}

}  // namespace gz
