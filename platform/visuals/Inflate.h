#pragma once
// Inflate (zlib streams) for the PNG decoder's direct path.

#include <cstddef>
#include <cstdint>

namespace engine {

// The zlib stream of a PNG's non-interlaced rows, ROWS of STRIDE bytes: each
// row's filter byte to filters[row], its bytes to pixels, rows side by side
// (still filtered). pixels has 16 bytes to spare past rows * stride. False on
// anything that is not a valid stream (a window of 32 KB at most, no preset
// dictionary; the Adler-32 not checked) of exactly those rows with nothing
// after it; whatever was written then is to be thrown away.
bool InflatePngRows(const std::uint8_t* in, std::size_t inSize, std::size_t stride, std::size_t rows,
                    std::uint8_t* pixels, std::uint8_t* filters);

}  // namespace engine
