#pragma once
// First-run hint flags and their file form: one binary object stream whose root is a class record
// "NivoltaPopUpData" with seven Boolean members, in the order of the fields below.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/services/Result.h"

namespace gz {

struct NivoltaPopUpData {
    bool popUpWelcomeComplete = false;
    bool popUpWelcome2Complete = false;
    bool popUpRubberComplete = false;
    bool popUpFrameComplete = false;
    bool popUpAdjustComplete = false;
    bool popUpAddObjectComplete = false;
    // Nothing reads or sets it; a value read from a file goes back into the next write.
    bool popUpReserved = false;

    // The code library the stream names as the class's home.
    static constexpr const char* kLibraryName = "Gramzel, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
    static constexpr const char* kClassName = "NivoltaPopUpData";
    static constexpr const char* kReservedMember = "popUpReserved";

    Result<std::vector<uint8_t>> encode() const;
    // A stream of another class, or one lacking one of the six named flags, is an error: taking
    // part of it would pass off a stranger's file as ours. The reserved flag is looked up by its
    // name, else taken from an unknown seventh member, else false.
    static Result<NivoltaPopUpData> decode(std::span<const uint8_t> bytes);

    bool operator==(const NivoltaPopUpData&) const = default;
};

}  // namespace gz
