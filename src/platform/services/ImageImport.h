#pragma once
// Photo import: a file becomes a picture no larger than a given size on its longer side.
//
// The kind is told by the file's first bytes, never by its name: JPEG (decoded with DCT-domain scaling
// close to the target, EXIF orientation applied; one that lacks only its end marker is read whole,
// one whose image data ends early is refused), PNG (any colour type and depth), WebP, and HEIC,
// HEIF and AVIF (the primary image, turned as the file's own properties say; a grid of tiles, as
// phones write photos, a row of tiles at a time, and one coded image from the decoder's own planes,
// so that no full-size RGBA copy exists; a file whose streams code a larger picture than it says is
// refused before decoding). Larger
// images are reduced by area averaging with the aspect kept; smaller ones keep their size. Images
// whose header declares more than kMaxImportPixels are refused before any pixel is decoded. Every
// failure gives none and exactly one log line with the reason.

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "platform/core/Object.h"
#include "platform/render/Picture.h"
#include "platform/services/Result.h"
#include "platform/services/RgbaImage.h"

namespace gz {

constexpr int64_t kMaxImportPixels = 100'000'000;
// JPEGs with more scans are refused: each scan costs a pass over the whole image, so a small file
// of repeated scans would keep the decoder busy for minutes.
constexpr int kMaxJpegScans = 500;

enum class ImageKind { Unknown, Jpeg, Png, WebP, Heif };
ImageKind sniffImageKind(std::span<const uint8_t> bytes);

// RGBA8, rows from the bottom, applied. maxSize <= 0 keeps the full size.
Ref<Picture> loadImage(const std::string& path, int maxSize, bool mipmaps = true);
// The same for bytes already in memory; `label` names the source in the log line.
Ref<Picture> loadImageFromBytes(std::span<const uint8_t> bytes, int maxSize, const std::string& label,
                                bool mipmaps = true);

// The decoding step alone (rows from the top), for callers that want the pixels without a picture.
// Setting `cancel` (from any thread) ends a decode in flight with the reason "cancelled". `steps`, when
// given, counts the points where the decode looked at `cancel` (a row, a scan, a coded row) as it goes.
Result<RgbaImage> decodeImage(std::span<const uint8_t> bytes, int maxSize, const std::atomic<bool>* cancel = nullptr,
                              std::atomic<int64_t>* steps = nullptr);
// Reading (a regular file only, never waiting on a pipe) and decoding, without logging or touching
// engine state, so that it runs on any thread.
Result<RgbaImage> readImageFile(const std::string& path, int maxSize, const std::atomic<bool>* cancel = nullptr);
// The picture a decoded image becomes (on the main thread): its buffer taken over, rows turned in
// place, applied. None when the image is empty.
Ref<Picture> pictureFromImage(RgbaImage&& image, bool mipmaps = true);

// JPEG bytes of an RGBA image (alpha dropped), for camera shots.
Result<std::vector<uint8_t>> encodeJpeg(const RgbaImage& image, int quality = 90);

}  // namespace gz
