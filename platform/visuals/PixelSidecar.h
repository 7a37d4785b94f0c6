#pragma once
// Pixels decoded at build time for a few large bundled PNGs, kept next to
// each as "<file>.px": one page of header (size, opacity, the PNG's byte
// size and CRC-32), then the RGBA pixels exactly as DecodePng gives them.
// A texture loaded from one maps its pages read-only instead of decoding.

#include <cstdint>
#include <string>

#include "platform/visuals/PixelRelease.h"

namespace engine {

inline constexpr char kPixelSidecarSuffix[] = ".px";
constexpr std::uint32_t kPixelSidecarVersion = 1;
constexpr std::size_t kPixelSidecarHeader = 4096;

// Decodes the PNG at pngPath (as a bundled image) and writes its sidecar
// beside it, atomically. False (and an error text) on any failure.
bool WritePixelSidecar(const std::string& pngPath, std::string* error = nullptr);

struct SidecarPixels {
    int width = 0, height = 0;
    bool opaque = false;
    PixelBuffer pixels;  // mapped read-only
};
// The sidecar of the PNG at pngPath whose bytes are png, mapped: false when
// there is none, its header is not one this build writes, its length is
// not the header's, it was made from other bytes than png, or the image is
// wider or taller than maxSide.
bool MapPixelSidecar(const std::string& pngPath, const std::string& png, int maxSide, SidecarPixels& out);

}  // namespace engine
