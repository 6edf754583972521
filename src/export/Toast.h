#pragma once
// A short confirmation on screen: shows its panel with a message for a few seconds, then hides it.
// The message is the template of the app's language with "{}" replaced by the detail (a file name).
// The component sits on a node that stays active, so its timer outlives the hidden panel.

#include <string>

#include "platform/core/Component.h"
#include "platform/render/TextLabel.h"
#include "platform/scene/Routines.h"

namespace gz {

template <class T>
class TypeInfo;

class Toast : public Component {
public:
    Ref<Node> panel;
    Ref<TextLabel> label;
    std::string polishText;
    std::string englishText;
    float duration = 2.5f;

    static void describe(TypeInfo<Toast>& t);

    void onCreate() override;
    // Shows the message with `detail` in place of "{}"; a second call restarts the timer.
    void show(std::string detail);
    void hide();
    bool shown() const { return panel && panel->activeSelf(); }
    // The template of the app's language with the detail put in.
    std::string message(const std::string& detail) const;

private:
    Routines::Id timer_ = 0;
};

}  // namespace gz
