// Text items: the box sized to the text, typing in place, font, colour and opacity, and what comes
// back after the workspace is left and entered again.

#include "platform/input/BoxCollider.h"
#include "platform/render/LayoutRect.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextInput.h"
#include "workspace/ItemsFixture.h"
#include "workspace/ScaleAndRotate.h"
#include "workspace/SetWidthByText.h"

namespace gz::test {
namespace {

// Tests drive the item through the shell or the menus, then read the components that must agree:
// input, label, sizer, rect and collider. A reference from addText() belongs to the scene it was
// made in, so tests that leave and come back copy the name first and look the item up again.
class TextItems : public ItemsFixture {
protected:
    // A new text item, selected and taking the keyboard, as the add-text button makes it.
    TextItem& addText() {
        container().addTextItem();
        step();
        // The counter is read after the add, so the name is that of the newest item. It is static
        // and counts on from one text to the next, so a fixed name would depend on what was added
        // before.
        return text("TextItem" + std::to_string(ItemContainer::textCounter));
    }
    // The cast drops the fraction of each advance before anything is summed. Two advances of 10.6
    // count as 20 here, not 21, and the expected widths below rely on that.
    static int advance(Font& f, char32_t c, int size) {
        return static_cast<int>(f.advance(c, static_cast<float>(size)));
    }
};

TEST_F(TextItems, TheBoxIsTheWidestLinePlusPaddingByTheLineCountAndAtLeastTheLeastWidth) {
    enterWorkspace();
    auto* sizer = makeNode("Sizer")->add<SetWidthByText>();
    sizer->font = Font::load(Assets::find("fonts/text/arial.ttf"));
    ASSERT_TRUE(sizer->font);
    sizer->fontSize = 40;
    sizer->plusValue = 10;
    sizer->lineHeight = 20;
    sizer->minFrame = 100;
    Font& f = *sizer->font;
    const int a = advance(f, 'a', 40), b = advance(f, 'b', 40), c = advance(f, 'c', 40);
    const int z = advance(f, U'ż', 40), w = advance(f, 'W', 40);
    struct Case {
        std::string text;
        Vec2 measured;
    };
    // The height is 20 for each line, and an empty line counts: "abc\n\nab" has three, so 60. The
    // empty text is one line with the padding alone, {10, 20}, which shows that minFrame plays no
    // part in this calculation. A carriage return adds its own advance and starts no line.
    const std::vector<Case> cases = {
        {"", {10, 20}},
        {"ab\nabc", {float(a + b + c + 10), 40}},
        {"abc\n\nab", {float(a + b + c + 10), 60}},
        {"żaW", {float(z + a + w + 10), 20}},  // one advance per character, not per byte
        {"a\r", {float(a + advance(f, '\r', 40) + 10), 20}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(sizer->calculateWidthAndHeight(k.text), k.measured);
    }

    // The box itself never goes below the least width; its height has no minimum.
    auto* rect = sizer->node()->add<LayoutRect>();
    auto* input = sizer->node()->add<TextInput>();
    sizer->targetTransform = rect;
    sizer->inputField = input;
    step();
    // No text was given to the input, so the measured width of 10 is raised to minFrame, 100,
    // while the height of one line stays at 20.
    EXPECT_EQ(rect->size(), Vec2(100, 20));
}

TEST_F(TextItems, TypingGrowsTheBoxColliderOutlineAndMovesTheHandlesInTheSameFrame) {
    enterWorkspace();
    TextItem& t = addText();
    EXPECT_TRUE(Log::contains("[ItemContainer] Text first time set"));
    Node* n = t.node();
    auto* box = n->get<BoxCollider>();
    const Vec2 before = box->size;
    shell->type("Zażółć gęślą jaźń");
    EXPECT_EQ(t.text->text, "Zażółć gęślą jaźń");
    // The test runs no step() of its own between typing and these reads, so a box that waited for
    // a later frame would still have its old size here.
    const Vec2 after = box->size;
    EXPECT_GT(after.x, before.x);
    EXPECT_EQ(after, n->get<LayoutRect>()->size());
    const Vec3 handle = t.scaleRotateButton->transform.localPosition();
    // The handle sits on the bottom right corner, measured from the centre: a box of 4 by 1 puts
    // it at (2, -0.5). The small negative depth brings it in front of the text.
    EXPECT_EQ(handle, Vec3(after.x / 2, -after.y / 2, -0.001f));
    const Vec3 close = t.itemCloseButton->transform.localPosition();
    EXPECT_EQ(close.xy(), Vec2(-after.x / 2, after.y / 2));
}

TEST_F(TextItems, TheBoxHoldsTheDrawnTextInEveryFont) {
    enterWorkspace();
    TextItem& t = addText();
    shell->type("Cześć maluszku! Zażółć gęślą jaźń");
    for (const char* id : {"arial", "serif", "comic", "script", "roboto", "dejavu"}) {
        SCOPED_TRACE(id);
        pick("Font", id);
        step();
        const float drawn = t.text->preferredSize().x;
        // Without this, a label that measured nothing would pass the comparison below in every
        // font.
        EXPECT_GT(drawn, 0);
        EXPECT_GE(t.node()->get<LayoutRect>()->width, drawn);
    }
}

TEST_F(TextItems, TheKeyboardEditsAtTheCaretAndEnterEndsTheEdit) {
    enterWorkspace();
    TextItem& t = addText();
    auto* input = t.node()->get<TextInput>();
    shell->type("Cześć");
    shell->key(Key::Left);
    shell->key(Key::Left);
    shell->type("!");
    // The caret moves by characters, not bytes. Two steps left from the end of "Cześć" stand
    // between "e" and "ś", although "ś" and "ć" take two bytes each in UTF-8. Backspace then takes
    // the "!" before the caret and Delete the "ś" after it.
    EXPECT_EQ(input->text, "Cze!ść");
    shell->key(Key::Backspace);
    shell->key(Key::Delete);
    EXPECT_EQ(input->text, "Czeć");
    shell->key(Key::Home);
    shell->type(">");
    shell->key(Key::End);
    shell->type("<");
    EXPECT_EQ(t.text->text, ">Czeć<");
    shell->key(Key::Enter);
    EXPECT_FALSE(input->focused());
    EXPECT_FALSE(t.isSelected()) << "Enter lets go of the text: its outline and handles go";
    EXPECT_FALSE(t.scaleRotateButton->activeInHierarchy());
    shell->type("x");
    EXPECT_EQ(input->text, ">Czeć<");

    // A tap on the text edits it again.
    shell->tapWorld(t.transform().position().xy());
    step();
    EXPECT_TRUE(t.isSelected());
    EXPECT_TRUE(input->focused());
    shell->type("x");
    // The new character lands after the "<", so editing goes on from the end of the text.
    EXPECT_EQ(input->text, ">Czeć<x");
}

TEST_F(TextItems, TheHandleShrinksATextBelowTheSizeItStartedAt) {
    enterWorkspace();
    TextItem& t = addText();
    shell->type("Hi");
    step();
    const float start = t.node()->get<BoxCollider>()->bounds().size.y;
    const Vec2 centre = t.transform().position().xy();
    const Vec2 handle = t.scaleRotateButton->transform.position().xy();
    // Grow it, then bring the handle in close to the centre.
    shell->dragWorld(handle, centre + (handle - centre) * 1.6f, 8);
    step();
    ASSERT_GT(t.node()->get<BoxCollider>()->bounds().size.y, start);
    // The handle has moved with the grown box, so its position is read again. If it followed the
    // finger to 1.6 times the distance, 0.15 of that is 0.24 of the first distance, well under the
    // starting size.
    const Vec2 grown = t.scaleRotateButton->transform.position().xy();
    shell->dragWorld(grown, centre + (grown - centre) * 0.15f, 12);
    step();
    EXPECT_LT(t.node()->get<BoxCollider>()->bounds().size.y, start) << "back to its start and below";
}

TEST_F(TextItems, FontsAreChosenByIdAndAnUnknownIdKeepsTheFont) {
    enterWorkspace();
    TextItem& t = addText();
    EXPECT_EQ(t.currentFont, "arial");
    scene().find("SubMenu")->setActive(true);
    // The log is emptied so that lines written while the text was being made cannot decide the
    // checks below.
    Log::clear();
    pick("Font", "arial");  // the default: nothing changes
    EXPECT_FALSE(Log::contains(" id: arial"));

    pick("Font", "script");
    EXPECT_TRUE(Log::contains("arial id: script"));
    ASSERT_TRUE(t.text->font);
    EXPECT_EQ(TextItem::fontName(*t.text->font), "script");
    // The label, the placeholder with its language copy, and the sizer have to change font
    // together. A sizer left on the old font would measure the box for letters that are not the
    // ones drawn.
    EXPECT_EQ(t.placeHolder->font, t.text->font);
    EXPECT_EQ(t.node()->findPath("Placeholder/PL")->get<TextLabel>()->font, t.text->font);
    EXPECT_EQ(t.node()->get<SetWidthByText>()->font, t.text->font);

    Node* fonts = scene().find("SubMenu/Font");
    fonts->get<VelMenuBase>()->unselectAllItems();
    pick("Font", "nosuchfont");
    // The unknown id is kept as the current one while the drawn font stays the last that could be
    // found. The two therefore differ, and both must survive the round trip below.
    EXPECT_EQ(t.currentFont, "nosuchfont");
    EXPECT_EQ(TextItem::fontName(*t.text->font), "script");

    t.text->text = "x";
    const std::string name = t.name;
    leaveAndComeBack();
    TextItem& back = text(name);
    EXPECT_EQ(back.currentFont, "nosuchfont");
    ASSERT_TRUE(back.text->font);
    EXPECT_EQ(TextItem::fontName(*back.text->font), "script");
}

TEST_F(TextItems, ColourThenOpacityAreStoredApartAndComeBackTogether) {
    enterWorkspace();
    TextItem& t = addText();
    shell->type("Hello");
    pick("Color", "color3");
    setSlider(0.5f);
    const Color c = swatch("color3");
    EXPECT_EQ(t.text->color, Color(c.r, c.g, c.b, 0.5f));
    EXPECT_EQ(t.placeHolder->color.a, 0.5f);  // the placeholder keeps its own alpha

    const std::string name = t.name;
    leaveAndComeBack();
    TextItemRecord r = store().getTextItemData(name);
    ASSERT_TRUE(r);
    // The stored colour has full alpha and the fade is a number of its own. The rebuilt label puts
    // them together again as alpha 0.5.
    EXPECT_EQ(r->color, Color(c.r, c.g, c.b, 1));
    EXPECT_EQ(r->opacity, 0.5f);
    EXPECT_EQ(r->text, "Hello");
    TextItem& back = text(name);
    EXPECT_EQ(back.text->color, Color(c.r, c.g, c.b, 0.5f));
    EXPECT_EQ(back.placeHolder->color, Color(c.r, c.g, c.b, 0.5f));
    // Both language copies of the placeholder follow, whichever the phone shows.
    for (const char* lang : {"PL", "EN"}) {
        SCOPED_TRACE(lang);
        auto* label = back.node()->findPath(std::string("Placeholder/") + lang)->get<TextLabel>();
        EXPECT_EQ(label->color, Color(c.r, c.g, c.b, 0.5f));
    }
    EXPECT_EQ(back.currentColor, "color3");
}

// The colour panel marks the swatch of the text's real colour, so every other swatch, white
// among them, takes effect on the first tap.
TEST_F(TextItems, ANewTextMarksItsOwnColourAndWhiteTakesOnTheFirstTap) {
    enterWorkspace();
    TextItem& t = addText();
    shell->type("Hi");
    step();
    Node* panel = scene().find("SubMenu/Color/Container");
    const std::string marked = t.currentColor;
    ASSERT_NE(panel->findChild(marked), nullptr);
    const Color mark = swatch(marked), real = t.text->color;
    EXPECT_NEAR(mark.r, real.r, 0.1f);
    EXPECT_NEAR(mark.g, real.g, 0.1f);
    EXPECT_NEAR(mark.b, real.b, 0.1f);

    // The text's own swatch is chosen and the mark cleared, so the next pick starts from the state
    // a user's tap would leave. One pick of color1 then has to be enough.
    pick("Color", marked);
    scene().find("SubMenu/Color")->get<VelMenuBase>()->unselectAllItems();  // a tap moves the mark
    pick("Color", "color1");
    const Color white = swatch("color1");
    EXPECT_EQ(t.text->color, Color(white.r, white.g, white.b, 1));
    EXPECT_EQ(t.currentColor, "color1");
}

TEST_F(TextItems, ATextNeverColouredIsSavedBlackAndComesBackBlack) {
    enterWorkspace();
    TextItem& t = addText();
    shell->type("Baby");
    const std::string name = t.name;
    leaveAndComeBack();
    EXPECT_EQ(store().getTextItemData(name)->color, Color(0, 0, 0, 1));
    EXPECT_EQ(text(name).text->color, Color(0, 0, 0, 1));
}

TEST_F(TextItems, ARemovedTextAndItsRecordStayGone) {
    enterWorkspace();
    TextItem& t = addText();
    const std::string name = t.name;
    t.removeItem();
    step();
    EXPECT_FALSE(store().getTextItemData(name));
    EXPECT_EQ(TextItem::itemActive(), nullptr);
    // Leaving writes the container's items to the store and entering builds items from the
    // records, so a leftover on either side would bring the text back here.
    leaveAndComeBack();
    EXPECT_EQ(item(name), nullptr);
}

}  // namespace
}  // namespace gz::test
