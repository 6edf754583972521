/*
 * Supplies platform names, the app's language and a replaceable clock. Construction takes the
 * language from the locale variables, or "en" when they name none, and starts on the machine's
 * local time. Either clock setter replaces that source as a whole.
 */
#include "platform/services/AppServices.h"

#include <cctype>
#include <cstdlib>

namespace gz {
namespace {

// The casts are needed because tolower is undefined for negative char values, which non-ASCII
// bytes can be.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

const char* platformName(Platform p) {
    switch (p) {
        case Platform::Android: return "android";
        case Platform::IOS: return "ios";
        case Platform::Desktop: return "desktop";
    }
    return "desktop";
}

// Accepts any letter case, such as "iOS" or "ANDROID". On failure `out` keeps its old value.
bool parsePlatform(std::string_view name, Platform& out) {
    for (Platform p : {Platform::Android, Platform::IOS, Platform::Desktop}) {
        if (equalsIgnoreCase(name, platformName(p))) {
            out = p;
            return true;
        }
    }
    return false;
}

AppServices::AppServices() : clock_(&AppServices::wallClockLocalTime) {
    language_ = languageFromEnvironment();
    if (language_.empty()) language_ = "en";
}

void AppServices::setClock(Clock clock) {
    // An empty function would throw when called, so passing one restores the wall clock.
    clock_ = clock ? std::move(clock) : Clock(&AppServices::wallClockLocalTime);
}

void AppServices::setFixedTime(const std::tm& t) {
    clock_ = [t] { return t; };
}

// "pt_BR.UTF-8" gives "pt", and "C.UTF-8" gives "" because the codeset is cut off before the test
// for "C". Codes must be two or three letters, so "english" gives "" as well.
std::string AppServices::languageFromLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    size_t end = locale.find_first_of("_.@");
    std::string_view lang = locale.substr(0, end);
    if (lang.empty() || lang == "C" || lang == "POSIX") return "";
    std::string code;
    for (char c : lang) {
        if (!std::isalpha(static_cast<unsigned char>(c))) return "";
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (code.size() < 2 || code.size() > 3) return "";
    return code;
}

std::string AppServices::languageFromEnvironment() {
    // An empty or "C" LC_ALL does not hide LANG: the user named no language there.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        if (!value || !*value) continue;
        // A value that yields no code passes the search on: with LC_ALL=C and LANG=de_DE the
        // result is "de".
        std::string code = languageFromLocale(value);
        if (!code.empty()) return code;
    }
    return "";
}

std::tm AppServices::wallClockLocalTime() {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    // Fills the caller's own struct, unlike localtime, whose shared buffer another thread could
    // overwrite.
    localtime_r(&now, &t);
    return t;
}

}  // namespace gz
