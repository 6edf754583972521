// The hint-flags file reader: any bytes decode to a record or to an error, never past the end; a
// record that decodes encodes again to bytes that decode to the same flags.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/core/Log.h"
#include "store/NivoltaPopUpData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gz::Log::setQuiet(true);
    auto first = gz::NivoltaPopUpData::decode(std::span<const uint8_t>(data, size));
    if (!first) return 0;
    auto bytes = first.value().encode();
    if (!bytes) std::abort();
    auto second = gz::NivoltaPopUpData::decode(bytes.value());
    if (!second || !(second.value() == first.value())) std::abort();
    return 0;
}
