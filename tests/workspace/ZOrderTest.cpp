// The depth changers: one node moved by a fixed depth and back, a whole subtree through its
// manager, and the eraser's photo item through the director that rebuilds it, all wired from a
// scene file.

#include "cutout/UsgImageItemDirector.h"
#include "support/EngineFixture.h"
#include "toolkit/VelButton.h"
#include "workspace/ZOrderButtonHelper.h"
#include "workspace/ZOrderChanger.h"
#include "workspace/ZOrderChangerManager.h"

namespace gz::test {
namespace {

class ZOrder : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        loadScene("workspace/zorder");
    }
    Node* node(const std::string& path) {
        Node* n = scene().find(path);
        EXPECT_NE(n, nullptr) << "no node " << path;
        return n;
    }
    float z(const std::string& path) {
        Node* n = node(path);
        return n ? n->transform.localPosition().z : NAN;
    }
    void press(const std::string& button) {
        Node* n = node(button);
        ASSERT_NE(n, nullptr);
        n->get<VelButton>()->activateDelegate.invoke();
    }
};

TEST_F(ZOrder, AChangerMovesByItsValueFromWhereItStartedAndBackWithoutCompounding) {
    ZOrderChanger& a = *node("Group/A")->get<ZOrderChanger>();
    EXPECT_EQ(a.originZ, 0.5f);
    a.addPlusValue();
    EXPECT_EQ(node("Group/A")->transform.localPosition(), Vec3(1, 2, -0.5f));
    a.addPlusValue();
    EXPECT_EQ(z("Group/A"), -0.5f) << "twice is the same as once";
    a.returnToOriginal();
    EXPECT_EQ(node("Group/A")->transform.localPosition(), Vec3(1, 2, 0.5f));
    a.returnToOriginal();
    EXPECT_EQ(z("Group/A"), 0.5f);
}

TEST_F(ZOrder, TheManagerMovesEveryActiveChangerOfItsSubtreeAndNoOther) {
    struct Case {
        const char* path;
        float moved;  // local z after the manager's addPlusValue
        float start;
    };
    const Case cases[] = {
        {"Group/A", -0.5f, 0.5f},  {"Group/B", 0.5f, 0.2f},        {"Group/B/Deep", 0.0f, 0.1f},
        {"Group/Off", 0.7f, 0.7f}, {"Group/Disabled", 0.9f, 0.9f}, {"UsgImageItem", 0.3f, 0.3f},
    };
    node("Group")->get<ZOrderChangerManager>()->addPlusValue();
    for (const Case& c : cases) EXPECT_NEAR(z(c.path), c.moved, 1e-6f) << c.path;
    node("Group")->get<ZOrderChangerManager>()->returnToOriginal();
    for (const Case& c : cases) EXPECT_NEAR(z(c.path), c.start, 1e-6f) << c.path;
}

TEST_F(ZOrder, TheButtonHelperFollowsThePhotoItemTheDirectorRebuilt) {
    press("Front");
    EXPECT_NEAR(z("UsgImageItem"), -1.7f, 1e-6f);
    EXPECT_NEAR(z("Group/A"), -0.5f, 1e-6f) << "the same button moves the group";
    press("Back");
    EXPECT_NEAR(z("UsgImageItem"), 0.3f, 1e-6f);

    // The rebuilt item starts at the template's depth and its changer starts from there.
    node("Director")->get<UsgImageItemDirector>()->reload();
    step();
    Node* rebuilt = node("Director")->get<UsgImageItemDirector>()->target.get();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NEAR(rebuilt->transform.localPosition().z, 0.4f, 1e-6f);
    press("Front");
    EXPECT_NEAR(rebuilt->transform.localPosition().z, -1.6f, 1e-6f);
    EXPECT_NEAR(z("PhotoTemplate"), 0.4f, 1e-6f) << "the template itself stays";
    press("Back");
    EXPECT_NEAR(rebuilt->transform.localPosition().z, 0.4f, 1e-6f);

    // Without a director or without a changer on its item, nothing moves and nothing breaks.
    rebuilt->get<ZOrderChanger>()->destroy();
    press("Front");
    EXPECT_NEAR(rebuilt->transform.localPosition().z, 0.4f, 1e-6f);
    node("Director")->get<ZOrderButtonHelper>()->usgImageItemDirector = nullptr;
    press("Front");
}

}  // namespace
}  // namespace gz::test
