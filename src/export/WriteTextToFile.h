#pragma once
// Renders the main camera at ten times its pixel size and writes the frame as "/texture.png" into
// the application's data directory. A frame larger than kMaxPixels is rendered at the largest
// scale that fits, so a big screen cannot exhaust memory.

#include <cstdint>

#include "platform/core/Component.h"

namespace gz {

template <class T>
class TypeInfo;

class WriteTextToFile : public Component {
public:
    static constexpr const char* kFileName = "texture.png";
    static constexpr float kScale = 10;
    static constexpr int64_t kMaxPixels = 64'000'000;

    static void describe(TypeInfo<WriteTextToFile>& t);

    void saveToFile();
};

}  // namespace gz
