#pragma once
// CRC-32 (the zlib and PNG one) of a byte run, fast enough for whole files of photos.

#include <cstdint>
#include <span>

namespace gz {

// Continues `crc` (0 to start) over `bytes`.
uint32_t crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);

}  // namespace gz
