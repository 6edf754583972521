/*
 * Shares an address or a freshly written picture, with a toast as the last resort. share tries the
 * address first and otherwise goes on to ShareScreenshotWithText, which writes the PNG and starts
 * a timed check. checkFile ends that check by calling Share or giving up. check_ holds the id of
 * the pending routine, or 0, so a new share can stop the one still waiting.
 */
#include "export/ShareText.h"

#include "export/Toast.h"

#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/services/Services.h"

namespace gz {

void ShareText::describe(TypeInfo<ShareText>& t) {
    t.field("sendImage", &ShareText::sendImage)
        .field("androidText", &ShareText::androidText)
        .field("failedToast", &ShareText::failedToast)
        .field("url", &ShareText::url)
        .method("share", &ShareText::share)
        .method("ShareScreenshotWithText", &ShareText::ShareScreenshotWithText);
}

void ShareText::share() {
    if (!url.empty() && Services::current().share->shareLink(url, androidText)) {
        Log::line("Shared the address " + url);
        return;
    }
    ShareScreenshotWithText(androidText);
}

void ShareText::ShareScreenshotWithText(std::string text) {
    const Files& files = *Services::current().files;
    const std::string path = files.persistentDataPath() + kFileName;
    std::vector<uint8_t> png;
    if (sendImage) png = sendImage->encodePng();
    // A missing picture and one that encodes to no bytes both become a failed status, so they take
    // the same logged exit as a failed directory or file write.
    Status written = png.empty() ? Status(IoError{"there is no picture to share"})
                                 : files.createDirectory(files.persistentDataPath());
    if (written) written = files.writeAllBytes(path, png);
    if (!written) Log::line("Couldn't write " + path + ": " + written.reason());
    Log::line(files.exists(path) ? "exist: " + path : std::string("not exist"));
    // Never share a picture an earlier share left behind.
    if (!written) return;

    Routines& routines = engine().routines();
    if (check_) routines.stop(check_);
    const double startedAt = engine().time();
    Ref<ShareText> self(this);
    // The first check comes after a zero wait, so a file already there is shared without the 0.05
    // s delay. Only if it isn't there does the repeat start, and its id then replaces the wait's
    // in check_.
    check_ = routines.wait(this, 0, [self, text, path, startedAt] {
        if (!self || self->checkFile(text, path, startedAt)) return;
        self->check_ = self->engine().routines().repeat(
            self.get(), kCheckInterval, [self, text, path, startedAt] {
                return !self || self->checkFile(text, path, startedAt);
            });
    });
}

bool ShareText::checkFile(const std::string& text, const std::string& path, double startedAt) {
    if (Services::current().files->exists(path)) {
        check_ = 0;
        Share(text, path, "", "");
        return true;
    }
    if (engine().time() - startedAt >= kGiveUpAfter) {
        check_ = 0;
        Log::line("Gave up sharing " + path + ": the file did not appear within 10 s");
        return true;
    }
    return false;
}

void ShareText::Share(const std::string& shareText, const std::string& imagePath, const std::string& url,
                      const std::string& subject) {
    (void)subject;
    if (Services::current().share->shareFile(imagePath, shareText)) return;
    if (!failedToast) return;
    // The address in the text is what a friend needs; the toast shows it to be copied by hand.
    std::string address = url;
    if (address.empty()) {
        const size_t at = shareText.find("http");
        // If "http" starts at 5 and the next space is at 20, 15 characters are taken. With no
        // space after it the length is huge, and substr stops at the end of the text.
        address = at == std::string::npos ? shareText : shareText.substr(at, shareText.find(' ', at) - at);
    }
    failedToast->show(address);
}

}  // namespace gz
