#pragma once
// A text on the workspace: a UI node whose input field the user types into in place. Its box
// follows the text (SetWidthByText, BoxColliderSizeByRect), it is moved by its VelDragg, scaled
// and turned by its handle, and takes its font, colour and opacity from the sub-panels while it is
// selected. A font is chosen by id: the first of `fonts` whose name (file name without extension)
// is that id. The placeholder's colour and font also reach its other-language copies beside it.
// The item writes its record only when the container asks for it.

#include <string>
#include <vector>

#include "platform/render/Font.h"
#include "platform/render/TextLabel.h"
#include "workspace/WorkspaceItem.h"

namespace gz {

template <class T>
class TypeInfo;
class SetWidthByText;

class TextItem : public WorkspaceItem {
public:
    std::string name;
    std::vector<Ref<Font>> fonts;
    Ref<TextLabel> placeHolder;
    Ref<TextLabel> text;
    std::string currentFont = "arial";
    std::string currentColor = "color1";
    float opacity = 1;
    Ref<Node> itemCloseButton;
    Ref<Node> scaleRotateButton;
    Color fontColor{0, 0, 0, 0};
    float backdropLuminance = -1;  // unknown until set
    Ref<Font> font;

    static void describe(TypeInfo<TextItem>& t);

    // The selected text item, or none.
    static TextItem* itemActive();
    // A font's id: its file name without folders and extension.
    static std::string fontName(const Font& f);

    void setOpacity(float o);
    // The alpha of `c` is ignored: the text keeps its opacity, the placeholder shows at half.
    void setColor(Color c);
    void setFont(Ref<Font> f);
    void removeItem();
    void setMouseDown() { selectItem(); }
    // How light the scan is behind the text (0 black .. 1 white): the placeholder keeps clear of it.
    void setBackdropLuminance(float luminance);
    // A new text, not yet coloured by the user, takes the light or the dark swatch, whichever
    // reads better on the scan behind it; a colour the user picked is never replaced.
    void takeReadableColour();
    void unselected() { unselectItem(); }
    void setDataToManager();

    void onStart() override;
    // The placeholder in colour `c`, or in a shade that reads on the scan when `c` would not.
    Color placeholderColor(const Color& c) const;
    void onFrame() override;

    // --- WorkspaceItem ---
    ItemKind kind() const override { return ItemKind::Text; }
    std::vector<Node*> handleNodes() const override { return {itemCloseButton.get(), scaleRotateButton.get()}; }
    std::string selectionFont() const override { return currentFont; }
    std::string selectionColor() const override { return currentColor; }
    float selectionOpacity() const override { return opacity; }

private:
    // The placeholder label and its siblings in the same group (its other-language copies).
    std::vector<TextLabel*> placeholderLabels() const;
    void applyFont(const Ref<Font>& f);
    void pollFont();
    void pollColor();
    void pollOpacity();

    Ref<SetWidthByText> setWidthByText;
};

}  // namespace gz
