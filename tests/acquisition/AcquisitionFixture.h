#pragma once
// The engine fixture plus the project store, the plugin double delivering between frames (as the
// app wires it), and pictures whose pixels tell where they came from.

#include <filesystem>
#include <string>

#include "platform/io/Assets.h"
#include "platform/services/ImageImport.h"
#include "platform/services/Services.h"
#include "store/Manager.h"
#include "store/SharedManager.h"
#include "support/EngineFixture.h"
#include "support/TracerPicture.h"

namespace gz::test {

class AcquisitionFixture : public EngineFixture {
protected:
    Manager& store() { return *static_cast<Manager*>(AppObjects::find("Manager")); }
    ScriptedCameraAndGalleryPlugin& plugin() { return *Services::scriptedPlugin(); }
    ScriptedPermissions& permissions() { return *Services::scriptedPermissions(); }

    // A node with a facade on the app's store.
    SharedManager* makeFacade() {
        auto* facade = makeNode("Store")->add<SharedManager>();
        facade->manager = &store();
        return facade;
    }

    // Pixel (x, y) of a tracer picture: its coordinates in red and green.
    static Color32 code(int x, int y) { return tracerCode(x, y); }
    static Ref<Picture> tracer(int w, int h) { return tracerPicture(w, h); }

    std::string writePng(const std::string& name, int w, int h, Color32 fill = {10, 200, 30, 255}) {
        Ref<Picture> p = Picture::create(w, h);
        p->setPixels32(std::vector<Color32>(static_cast<size_t>(w) * h, fill));
        const auto bytes = p->encodePng();
        p->destroy();
        return writeFile(name, bytes);
    }

    std::string writeJpeg(const std::string& name, int w, int h) {
        RgbaImage image(w, h);
        for (size_t i = 0; i < image.pixels.size(); i += 4) {
            image.pixels[i] = 180;
            image.pixels[i + 1] = 90;
            image.pixels[i + 2] = 40;
            image.pixels[i + 3] = 255;
        }
        auto bytes = encodeJpeg(image);
        EXPECT_TRUE(bytes.ok());
        return writeFile(name, bytes.value());
    }

    std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = (dataDir / name).string();
        EXPECT_TRUE(Services::current().files->writeAllBytes(path, bytes).ok()) << path;
        return path;
    }
};

}  // namespace gz::test
