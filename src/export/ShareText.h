#pragma once
// Shares a picture of the scene with a text: writes the picture as "/share.png" into the persistent
// data directory and, once the file is there, hands both to the share path. The file is checked
// every 0.05 s; after 10 s without it the share is given up with a log line. With `url` set, a
// platform that shares addresses gets the address and the text instead.

#include <string>

#include "platform/core/Component.h"
#include "platform/render/Picture.h"
#include "platform/scene/Routines.h"

namespace gz {

template <class T>
class TypeInfo;
class Toast;

class ShareText : public Component {
public:
    static constexpr const char* kFileName = "/share.png";
    static constexpr float kCheckInterval = 0.05f;
    static constexpr double kGiveUpAfter = 10.0;

    Ref<Picture> sendImage;
    std::string androidText;
    Ref<Toast> failedToast;  // where nothing on the machine can take the share
    std::string url;  // shared instead of the picture where the platform shares addresses

    static void describe(TypeInfo<ShareText>& t);

    void share();
    void ShareScreenshotWithText(std::string text);
    // `url` is not used; the subject titles the chooser where the platform has one.
    void Share(const std::string& shareText, const std::string& imagePath, const std::string& url,
               const std::string& subject);

private:
    // True when the routine is done: shared, or given up.
    bool checkFile(const std::string& text, const std::string& path, double startedAt);
    Routines::Id check_ = 0;
};

}  // namespace gz
