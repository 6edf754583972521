// A 4000 x 3000 photo-like picture as PPM on standard output: smooth shading, hard edges and
// sensor-like noise, so that it costs what a camera photo costs to decode.
#include <cmath>
#include <cstdio>
#include <vector>
int main() {
    const int w = 4000, h = 3000;
    std::printf("P6\n%d %d\n255\n", w, h);
    std::vector<unsigned char> row(size_t(w) * 3);
    unsigned noise = 2463534242u;
    auto clamp = [](int v) { return (unsigned char)(v < 0 ? 0 : v > 255 ? 255 : v); };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
            const int grain = int(noise & 31) - 16;
            const float shade = 0.5f + 0.5f * std::sin(x * 0.004f) * std::cos(y * 0.003f);
            const int base = int(shade * 200.0f) + (((x / 37) + (y / 53)) % 2 == 0 ? 30 : 0);
            row[x * 3] = clamp(base + grain);
            row[x * 3 + 1] = clamp(base * 3 / 4 + grain + x * 64 / w);
            row[x * 3 + 2] = clamp(255 - base + grain / 2);
        }
        std::fwrite(row.data(), 1, row.size(), stdout);
    }
}
