/*
 * Delegates to libdeflate, so chained calls match one whole run.
 */
#include "platform/services/Checksum.h"

#include <libdeflate.h>

namespace gz {

uint32_t crc32(std::span<const uint8_t> bytes, uint32_t crc) {
    return libdeflate_crc32(crc, bytes.data(), bytes.size());
}

}  // namespace gz
