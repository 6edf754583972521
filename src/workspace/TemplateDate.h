#pragma once
// Prints the day the picture is made on the ultrasound template, where a scanner shows its date
// and time: today, in the language's format (Polish "31.01.2024", otherwise "31 Jan 2024"), and
// the time to the minute. The labels change only when the minute or the language does.

#include <string>

#include "platform/core/Component.h"
#include "platform/render/TextLabel.h"

namespace gz {

template <class T>
class TypeInfo;

class TemplateDate : public Component {
public:
    Ref<TextLabel> dateLabel;
    Ref<TextLabel> timeLabel;
    std::string polishDateFormat = "%d.%m.%Y";  // strftime formats
    std::string otherDateFormat = "%d %b %Y";
    std::string timeFormat = "%H:%M";

    static void describe(TypeInfo<TemplateDate>& t);

    void onStart() override { refresh(); }
    void onFrame() override { refresh(); }
    // Writes the date and time of now into the labels when they changed.
    void refresh();
};

}  // namespace gz
