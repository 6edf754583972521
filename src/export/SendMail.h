#pragma once
// Opens the mail app with a feedback message to the address of the app's settings, its subject and
// body in Polish or English by the system language. Where nothing can open a mail link, the
// `failedToast` says so and shows the address, so it can be copied by hand.

#include <string>
#include <string_view>

#include "platform/core/Component.h"

namespace gz {

template <class T>
class TypeInfo;
class Toast;

class SendMail : public Component {
public:
    Ref<Toast> failedToast;

    static void describe(TypeInfo<SendMail>& t);

    void sendEmail();
    void send(const std::string& toEmail, const std::string& emailSubject, const std::string& emailBody);

    // The link send() opens.
    static std::string mailLink(const std::string& toEmail, const std::string& emailSubject,
                                const std::string& emailBody);
    // Percent-escapes every byte but letters, digits and "-._~", so a subject or body can hold any
    // text without ending its field.
    static std::string escape(std::string_view text);
};

}  // namespace gz
