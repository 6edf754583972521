/*
 * Converts the first-run hint flags to and from the binary record they are stored in. One table
 * pairs each stored name with its field, so encoding and decoding walk the same list in the same
 * order. Decoding fills a fresh object and returns it once the six named flags are found, so a
 * failed read hands back an error and no half-filled flags.
 */
#include "store/NivoltaPopUpData.h"

#include <array>
#include <optional>
#include <string>

#include "platform/services/Nrbf.h"

namespace gz {
namespace {

struct Flag {
    const char* name;
    bool NivoltaPopUpData::*member;
};

// Member order of the stream.
constexpr std::array<Flag, 7> kFlags{{
    {"popUpWelcomeComplete", &NivoltaPopUpData::popUpWelcomeComplete},
    {"popUpWelcome2Complete", &NivoltaPopUpData::popUpWelcome2Complete},
    {"popUpRubberComplete", &NivoltaPopUpData::popUpRubberComplete},
    {"popUpFrameComplete", &NivoltaPopUpData::popUpFrameComplete},
    {"popUpAdjustComplete", &NivoltaPopUpData::popUpAdjustComplete},
    {"popUpAddObjectComplete", &NivoltaPopUpData::popUpAddObjectComplete},
    {NivoltaPopUpData::kReservedMember, &NivoltaPopUpData::popUpReserved},
}};

}  // namespace

Result<std::vector<uint8_t>> NivoltaPopUpData::encode() const {
    NrbfClass record;
    record.libraryName = kLibraryName;
    record.className = kClassName;
    for (const Flag& f : kFlags) record.setBool(f.name, this->*f.member);
    return writeNrbf(record);
}

Result<NivoltaPopUpData> NivoltaPopUpData::decode(std::span<const uint8_t> bytes) {
    Result<NrbfClass> read = readNrbf(bytes);
    if (!read) return read.error();
    const NrbfClass& record = read.value();
    if (record.className != kClassName) return IoError{"the stream holds a \"" + record.className + "\""};
    NivoltaPopUpData data;
    // Stops before the last entry: with seven entries i runs from 0 to 5, and the reserved flag is
    // left to the more lenient lookup below.
    for (size_t i = 0; i + 1 < kFlags.size(); ++i) {
        std::optional<bool> v = record.getBool(kFlags[i].name);
        if (!v) return IoError{std::string("no Boolean member \"") + kFlags[i].name + "\""};
        data.*kFlags[i].member = *v;
    }
    // Another build may have named the reserved flag differently; it is then the seventh member.
    std::optional<bool> reserved = record.getBool(kReservedMember);
    if (!reserved && record.members.size() >= kFlags.size()) {
        const NrbfMember& seventh = record.members[kFlags.size() - 1];
        bool known = false;
        for (const Flag& f : kFlags) known = known || seventh.name == f.name;
        // A seventh member bearing one of the six names is not taken, as its value already belongs
        // to that flag.
        if (!known) reserved = record.getBool(seventh.name);
    }
    data.popUpReserved = reserved.value_or(false);
    return data;
}

}  // namespace gz
