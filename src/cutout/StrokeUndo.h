#pragma once
// The undo step of one brush stroke, kept as the bytes it changed and nothing more. While the stroke
// runs, every 32 x 32 tile a dab is about to touch for the first time has its bytes saved (only the
// channels the brush writes: the eraser's alpha, the mask's whole pixel). Undo and redo swap the
// saved bytes with the picture's, so one copy serves both ways.

#include <functional>
#include <memory>
#include <vector>

#include "platform/render/Picture.h"
#include "store/UndoHistory.h"

namespace gz {

class StrokeRecorder {
public:
    static constexpr int kTile = 32;
    // Told which pixels a step put back, so a working copy of the picture can follow.
    using Restored = std::function<void(const PixelRect&)>;

    // A stroke on `picture` that writes `channels` bytes from byte `firstChannel` of each pixel.
    void begin(const Ref<Picture>& picture, int firstChannel, int channels);
    bool active() const { return static_cast<bool>(picture_); }
    // Before the pixels of `rect` change.
    void touch(const PixelRect& rect);
    // The stroke's step, or none when it touched nothing.
    std::unique_ptr<UndoCommand> end(Restored restored = {});
    // Drops the running stroke without a step.
    void cancel();
    // Puts back what the running stroke changed, then drops it without a step.
    void revert();

private:
    struct Tile {
        PixelRect rect;
        std::vector<uint8_t> bytes;
    };
    Ref<Picture> picture_;
    int first_ = 0, channels_ = 0;
    int tilesX_ = 0;
    std::vector<int> saved_;  // per tile: its index in tiles_, or -1
    std::vector<Tile> tiles_;
};

}  // namespace gz
