#pragma once
// The engine fixture plus the app-wide project store and helpers shared by the store's tests.

#include <algorithm>
#include <string>

#include "platform/io/Assets.h"
#include "store/Manager.h"
#include "support/EngineFixture.h"

namespace gz::test {

class StoreFixture : public EngineFixture {
protected:
    Manager& store() { return *static_cast<Manager*>(AppObjects::find("Manager")); }

    std::filesystem::path hintFile() const { return dataDir / "GramzelPopUp.dat"; }

    // Lines of the log that contain `text`.
    static size_t linesContaining(const std::string& text) {
        const auto& lines = Log::lines();
        return static_cast<size_t>(std::count_if(
            lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }

    static Ref<Picture> picture(int w = 4, int h = 4) { return Picture::create(w, h); }
};

}  // namespace gz::test
