/*
 * Chooses a subject and body by language and platform, packs them into a mailto link and asks the
 * system to open it. The texts pass from sendEmail through send to mailLink, which escapes them.
 * If the link can't be opened, send passes the bare address to the toast.
 */
#include "export/SendMail.h"

#include "export/Toast.h"

#include <cctype>

#include "platform/reflect/TypeRegistry.h"
#include "platform/services/Services.h"
#include "platform/services/Settings.h"

namespace gz {

void SendMail::describe(TypeInfo<SendMail>& t) {
    t.field("failedToast", &SendMail::failedToast).method("sendEmail", &SendMail::sendEmail);
}

std::string SendMail::escape(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Read as unsigned char, a UTF-8 byte of 0x80 or more stays positive, as isalnum and the table
    // index need. A space, 0x20, becomes "%20"; the two bytes of "ż", C5 BC, become "%C5%BC".
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string SendMail::mailLink(const std::string& toEmail, const std::string& emailSubject,
                               const std::string& emailBody) {
    return "mailto:" + toEmail + "?subject=" + escape(emailSubject) + "&body=" + escape(emailBody);
}

void SendMail::sendEmail() {
    const AppServices& app = *Services::current().app;
    const Platform platform = app.platform();
    std::string subject, body;
    if (app.isPolish()) {
        subject = "Nivolta - Użytkownik";
        if (platform == Platform::Android) subject += " Androida";
        else if (platform == Platform::IOS) subject += " IOS";
        body = "Napisz coś do nas.";
    } else {
        // The later pieces bring their own leading space, giving "Nivolta - Android User", or
        // "Nivolta - User" on a platform not named here.
        subject = "Nivolta -";
        if (platform == Platform::Android) subject += " Android";
        else if (platform == Platform::IOS) subject += " IOS";
        subject += " User";
        body = "Write something to us.";
    }
    send(AppSettings::load().feedbackAddress, subject, body);
}

void SendMail::send(const std::string& toEmail, const std::string& emailSubject, const std::string& emailBody) {
    if (Services::current().urls->openUrl(mailLink(toEmail, emailSubject, emailBody))) return;
    if (failedToast) failedToast->show(toEmail);
}

}  // namespace gz
