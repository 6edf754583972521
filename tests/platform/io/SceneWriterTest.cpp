// Writing node trees back to scene data: a save and a load give the same tree, and what has no
// written form is reported rather than silently dropped.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/io/SceneWriter.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Picture.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "support/EngineFixture.h"

namespace gz::test {
namespace {

// Names what a reference points at without the writer's rules.
struct Names : WriteContext {
    std::string refFor(const Object& o) override {
        if (auto* node = dynamic_cast<const Node*>(&o)) return "node " + node->path();
        if (auto* comp = dynamic_cast<const Component*>(&o))
            return "component " + comp->node()->path() + "#" + comp->typeName();
        return std::string("object ") + o.typeName() + " " + Assets::pathOf(o) + AppObjects::nameOf(o);
    }
};

// Every node in tree order with its active flag, placement, components, enabled flags and each
// reflected field as the field writer renders it, plus the things the writer does not render:
// what references point at, and each event call's target.
std::string dump(const Scene& scene) {
    std::string out;
    std::function<void(const Node&)> visit = [&](const Node& n) {
        Vec3 p = n.transform.localPosition(), s = n.transform.localScale();
        Quat r = n.transform.localRotation();
        char place[160];
        std::snprintf(place, sizeof place, " active=%d pos=%g,%g,%g rot=%g,%g,%g,%g scale=%g,%g,%g\n", n.activeSelf(), p.x,
                      p.y, p.z, r.x, r.y, r.z, r.w, s.x, s.y, s.z);
        out += n.path() + place;
        for (auto& c : n.components()) {
            out += "  " + std::string(c->typeName()) + (c->enabled() ? "" : " disabled") + "\n";
            if (!c->type()) continue;
            for (const FieldDesc* f : c->type()->allFields()) {
                Names names;
                Data d;
                std::string err;
                bool ok = f->write(*c, d, names, err);
                out += "    " + f->name + " = " + (ok ? SceneWriter::toText(d) : "unwritable: " + err + "\n");
            }
        }
        for (auto& ch : n.children()) visit(*ch);
    };
    for (auto& r : scene.roots()) visit(*r);
    return out;
}

class SceneWriting : public EngineFixture {
protected:
    std::string save(const Scene& s, std::vector<std::string>* errors = nullptr) {
        std::string file = (dataDir / "saved.json").string();
        SceneWriter writer;
        EXPECT_TRUE(writer.saveScene(s, file));
        if (errors) *errors = writer.errors();
        return file;
    }
};

}  // namespace

TEST_F(SceneWriting, TheToolkitSceneComesBackTheSameThroughSaveAndLoad) {
    Scene original(*engine);
    SceneLoader loader;
    ASSERT_TRUE(loader.buildScene(std::string(GRAMZEL_SOURCE_DIR) + "/scenes/dev/toolkit.json", original));
    original.name = "dev/toolkit";
    std::vector<std::string> errors;
    std::string file = save(original, &errors);
    EXPECT_TRUE(errors.empty()) << errors.front();

    Scene reloaded(*engine);
    SceneLoader again;
    EXPECT_TRUE(again.buildScene(file, reloaded)) << again.errors().front();
    reloaded.name = original.name;
    std::string before = dump(original), after = dump(reloaded);
    EXPECT_GT(before.size(), 10000u) << "the dump covers the whole tree";
    EXPECT_EQ(before, after);
    // A second save of the reloaded tree is the same text: nothing drifts on repeated saves.
    std::ifstream first(file);
    std::string firstText((std::istreambuf_iterator<char>(first)), {});
    SceneWriter second;
    EXPECT_TRUE(SceneWriter::toText(second.writeScene(reloaded)) == firstText);
}

TEST_F(SceneWriting, WhatHasNoWrittenFormIsReportedAndTheRestWritten) {
    Node* n = makeNode("N");
    auto* r = n->add<SpriteRenderer>();
    Ref<Picture> made = Picture::create(4, 4);
    r->setSprite(Sprite::create(made, Rect{0, 0, 4, 4}, Vec2{0.5f, 0.5f}, 100));
    r->setColor(Color(0.25f, 0.5f, 1, 1));
    SceneWriter writer;
    std::string text = SceneWriter::toText(writer.writeScene(scene()));
    ASSERT_EQ(writer.errors().size(), 1u);
    EXPECT_NE(writer.errors()[0].find("N: SpriteRenderer.sprite: this Sprite has no name a file can use"),
              std::string::npos)
        << writer.errors()[0];
    EXPECT_NE(text.find("\"color\""), std::string::npos);
    EXPECT_EQ(text.find("\"sprite\""), std::string::npos);
}

}  // namespace gz::test
