#pragma once
// A picture shown as a 2 x 2 grid of tile pictures, each on a child node of its own, rubbed away by
// a soft round brush that works across the tile borders. Keeps nothing in the project store.
//
// The tiles are laid out by their world size at start, so the component's node needs parents
// without scale; it halves its own scale itself.
//
// Tile order: column from the left plus 2 x row from the top (0 top left ... 3 bottom right); each
// tile stores its rows from the bottom up like every picture.

#include <vector>

#include "platform/core/Component.h"
#include "platform/input/BoxCollider.h"
#include "platform/render/Picture.h"

namespace gz {

template <class T>
class TypeInfo;

class SplitAndMaskedImage : public Component {
public:
    Ref<Picture> source;
    int diameter = 10;  // working-picture pixels
    Ref<Picture> texture;
    int splitCount = 2;
    std::vector<std::vector<Color>> textureParts;
    std::vector<Ref<Node>> objectParts;
    Ref<BoxCollider> box;

    static void describe(TypeInfo<SplitAndMaskedImage>& t);

    void onStart() override;
    void onPressBegin() override { dabAtPointer(); }
    void onPressDrag() override { dabAtPointer(); }

    void brush(int centreX, int centreY);
    static float distance(const Vec2& point1, const Vec2& point2) { return gz::distance(point1, point2); }

    // Tile k's picture (none before start or for an index out of range).
    Ref<Picture> tilePicture(int k) const;

    // `source` cut to even width and height: an odd height drops the bottom row, and every row i
    // of the result is source row i + 1 (reads past the top follow the source's wrap mode).
    static Ref<Picture> evenCopy(const Picture& source);

private:
    void dabAtPointer();
    int tileWidth = 0, tileHeight = 0;
};

}  // namespace gz
