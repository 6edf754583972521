/*
 * Formats the local time into two optional labels at start and on each frame, so a language switch
 * shows on the next frame without any notification.
 */
#include "workspace/TemplateDate.h"

#include <ctime>

#include "platform/reflect/TypeRegistry.h"
#include "platform/services/Services.h"
#include "store/LanguageManager.h"

namespace gz {

namespace {
std::string formatted(const std::string& format, const std::tm& when) {
    char text[64];
    // strftime returns 0 when the text and its terminator do not fit in 64 bytes, and the buffer
    // must not be read then, so the label gets an empty text.
    if (format.empty() || std::strftime(text, sizeof text, format.c_str(), &when) == 0) return {};
    return text;
}
}  // namespace

void TemplateDate::describe(TypeInfo<TemplateDate>& t) {
    t.field("dateLabel", &TemplateDate::dateLabel)
        .field("timeLabel", &TemplateDate::timeLabel)
        .field("polishDateFormat", &TemplateDate::polishDateFormat)
        .field("otherDateFormat", &TemplateDate::otherDateFormat)
        .field("timeFormat", &TemplateDate::timeFormat)
        .method("refresh", &TemplateDate::refresh);
}

void TemplateDate::refresh() {
    if (!dateLabel && !timeLabel) return;
    // Read once for both labels, so date and time cannot fall on different sides of midnight.
    const std::tm now = Services::current().app->localTime();
    const std::string& dateFormat = LanguageManager::globalPolish ? polishDateFormat : otherDateFormat;
    // setText marks a redraw only when the text differs, so an unchanged minute costs no frame.
    if (dateLabel) dateLabel->setText(formatted(dateFormat, now));
    if (timeLabel) timeLabel->setText(formatted(timeFormat, now));
}

}  // namespace gz
