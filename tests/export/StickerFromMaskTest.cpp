// The mask brush saves its merged picture through the exporter's sticker album.
#include "cutout/CutoutFixture.h"
#include "cutout/ShadowCrop.h"
#include "export/CatchImageFromScreenAndShare.h"
#include "export/ExportFixture.h"

namespace gz::test {
namespace {

// Checks the way a cut-out takes from the mask brush through the exporter to a PNG in the sticker
// album. The test calls the brush twice, first without an exporter and then with one, and decodes
// the file.
class StickerFromMask : public CutoutFixture {};

TEST_F(StickerFromMask, TheMergedPictureLandsInTheStickerAlbumWithItsTransparency) {
    addCamera();
    SharedManager* facade = makeFacade();
    store().setBasePixels(tracer(60, 40));
    auto* brush = makeNode("MaskBrush")->add<ShadowCrop>();
    brush->sharedManager = facade;
    brush->brushSprite = makeNode("Cursor");
    auto* exporter = makeNode("Export")->add<CatchImageFromScreenAndShare>();
    int completed = 0;
    exporter->catchCompleteEvent.listeners.push_back([&] { ++completed; });
    step();

    // With no exporter set, the brush must log the reason and return without raising the
    // completion event.
    brush->writeStickerToGallery();
    EXPECT_TRUE(Log::contains("no sticker writer is set"));
    EXPECT_EQ(completed, 0);

    brush->catchImageFromScreenAndShare = exporter;
    brush->writeStickerToGallery();
    // Exactly one completion also shows that the earlier refused call wasn't queued and run later.
    EXPECT_EQ(completed, 1);
    const auto path = dataDir / "Pictures" / "GramzelStickers" / "20240131235959.png";
    Ref<Picture> png = Picture::decodePng(ExportFixture::bytesOf(path.string()));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width(), 60);
    EXPECT_EQ(png->height(), 40);
    // A fresh mask hides nothing: the photo's own colours, nearly opaque.
    EXPECT_EQ(png->getPixel32(17, 23).r, tracer(60, 40)->getPixel32(17, 23).r);
    EXPECT_GT(png->getPixel32(17, 23).a, 240);
}

}  // namespace
}  // namespace gz::test
