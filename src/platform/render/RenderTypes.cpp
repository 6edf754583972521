// Registration of the renderers, cameras and UI elements, and the loaders of picture, sprite and
// font assets.

#include "platform/input/BoxCollider.h"
#include "platform/io/Assets.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/ImageElement.h"
#include "platform/render/LayoutRect.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/PictureFiles.h"
#include "platform/render/ScanLook.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextInput.h"
#include "platform/render/TextLabel.h"

namespace gz {

namespace {
constexpr float kAssetPixelsPerUnit = 200;
}  // namespace

void registerRenderTypes(TypeRegistry& r) {
    r.add<Drawable, Component>("Drawable");
    r.add<SpriteRenderer, Drawable>("SpriteRenderer");
    r.add<LineRenderer, Drawable>("LineRenderer");
    r.add<Viewpoint, Component>("Viewpoint");
    r.add<Camera, Viewpoint>("Camera");
    r.add<LayoutRect, Component>("LayoutRect");
    r.add<Canvas, Component>("Canvas");
    r.addEnum<TextLabel::HAlign>({{"Left", 0}, {"Center", 1}, {"Right", 2}});
    r.addEnum<TextLabel::VAlign>({{"Top", 0}, {"Middle", 1}, {"Bottom", 2}});
    r.add<TextLabel, Drawable>("TextLabel");
    r.add<TextInput, Drawable>("TextInput");
    r.add<ImageElement, Drawable>("ImageElement");

    Assets::addLoader(typeid(Picture), [](const std::string& file, std::string& error) -> Object* {
        return PictureFiles::load(file, error).get();
    });
    Assets::addLoader(typeid(Sprite), [](const std::string& file, std::string& error) -> Object* {
        Ref<Picture> p = PictureFiles::load(file, error);
        if (!p) return nullptr;
        p->retained = true;
        // A template (or its thumbnail) carries its scan look, for photos drawn over it in Scan.
        if (auto look = ScanLook::forFile(file)) ScanLook::attach(*p, look);
        // Asset pictures are authored at twice the phone's density, so they stay sharp at 1080 x 1920.
        Ref<Sprite> s = Sprite::create(p, Rect(0, 0, float(p->width()), float(p->height())), {0.5f, 0.5f},
                                       kAssetPixelsPerUnit);
        s->name = p->name;
        return s.get();
    });
    Assets::addLoader(typeid(Font), [](const std::string& file, std::string& error) -> Object* {
        Ref<Font> f = Font::load(file);
        if (!f) error = "cannot load font " + file;
        return f.get();
    });

    BoxCollider::spriteExtent = [](const Node& n, Vec2& size, Vec2& offset) {
        auto* sr = n.get<SpriteRenderer>();
        if (!sr || !sr->sprite) return false;
        Bounds b = sr->sprite->bounds();
        size = b.size.xy();
        offset = b.center.xy();
        if (sr->flipX) offset.x = -offset.x;
        return true;
    };
}

}  // namespace gz
