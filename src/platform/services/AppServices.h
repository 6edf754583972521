#pragma once
// Application services: platform identity, system language, local date and time, quit request and
// target frame rate. One concrete class: the desktop and the test double differ only in where the
// values come from (the environment and the wall clock, or values a test sets).

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace gz {

enum class Platform { Android, IOS, Desktop };

const char* platformName(Platform p);  // "android", "ios", "desktop"
// Accepts the names above, case-insensitively; false for anything else.
bool parsePlatform(std::string_view name, Platform& out);

class AppServices {
public:
    using Clock = std::function<std::tm()>;

    // Desktop defaults: platform desktop, language from the locale, the local wall clock.
    AppServices();

    Platform platform() const { return platform_; }
    void setPlatform(Platform p) { platform_ = p; }
    bool isPhone() const { return platform_ == Platform::Android || platform_ == Platform::IOS; }

    // Two-letter language code ("pl", "en", ...); "en" when the locale names none.
    const std::string& systemLanguage() const { return language_; }
    bool isPolish() const { return language_ == "pl"; }
    void setLanguage(std::string code) { language_ = std::move(code); }

    std::tm localTime() const { return clock_(); }
    void setClock(Clock clock);
    // A clock frozen at one moment (tests).
    void setFixedTime(const std::tm& t);

    // The shell ends the main loop after the frame in which quit was requested.
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    void clearQuitRequest() { quitRequested_ = false; }
    // Whether a quit closes what the user sees (a window), so the app asks first. A browser tab is
    // not the page's to close: there a quit leaves the page, as back does on a web app's first screen.
    bool quitAsksFirst() const { return quitAsksFirst_; }
    void setQuitAsksFirst(bool ask) { quitAsksFirst_ = ask; }

    // Frames per second the shell aims at; -1 means the platform default.
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }

    // Language code of a POSIX locale name: "pl_PL.UTF-8" -> "pl"; "" for "C", "POSIX" or empty.
    static std::string languageFromLocale(std::string_view locale);
    // The first of LC_ALL, LC_MESSAGES, LANG that names a language, as the C library ranks them.
    static std::string languageFromEnvironment();
    static std::tm wallClockLocalTime();

private:
    Platform platform_ = Platform::Desktop;
    std::string language_;
    Clock clock_;
    bool quitRequested_ = false;
    bool quitAsksFirst_ = true;  // the page's window turns it off
    int targetFrameRate_ = 60;
};

}  // namespace gz
