#pragma once
// PNG files written by an independent library, to check our reader against.

#include <gtest/gtest.h>
#include <spng.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace gz {

// Writes a PNG with libspng directly, in any colour type and bit depth.
inline std::vector<uint8_t> writePng(uint32_t w, uint32_t h, uint8_t colorType, uint8_t depth,
                                     const std::vector<uint8_t>& rows, const std::vector<spng_plte_entry>& palette = {},
                                     const spng_trns* trns = nullptr) {
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{w, h, depth, colorType, 0, 0, 0};
    spng_set_ihdr(ctx, &ihdr);
    if (!palette.empty()) {
        spng_plte plte{};
        plte.n_entries = uint32_t(palette.size());
        std::copy(palette.begin(), palette.end(), plte.entries);
        spng_set_plte(ctx, &plte);
    }
    if (trns) spng_set_trns(ctx, const_cast<spng_trns*>(trns));
    // Raw: samples exactly as the file stores them (16-bit ones big-endian).
    int rc = spng_encode_image(ctx, rows.data(), rows.size(), SPNG_FMT_RAW, SPNG_ENCODE_FINALIZE);
    EXPECT_EQ(rc, 0) << spng_strerror(rc);
    size_t len = 0;
    int err = 0;
    auto* buf = static_cast<uint8_t*>(spng_get_png_buffer(ctx, &len, &err));
    std::vector<uint8_t> out(buf, buf + len);
    std::free(buf);
    spng_ctx_free(ctx);
    return out;
}

}  // namespace gz
