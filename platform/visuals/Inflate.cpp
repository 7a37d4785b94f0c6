/*
 * Unpacks a zlib stream in one pass into two arrays, the filter bytes and the pixel bytes of a
 * PNG's rows. Bits hands out the input from the lowest bit up, Build turns code lengths into
 * Huffman tables, and Decode reads symbols with them. The main function walks the blocks and
 * writes through put and copy, which keep row, col, px and done in step. Matches read back from
 * the output arrays, so there is no window buffer. Input past the end reads as zeros and is
 * counted in overrun, which the block loop has to test.
 */
#include "platform/visuals/Inflate.h"

#include <algorithm>
#include <cstring>

namespace engine {
namespace {

constexpr int kMaxBits = 15;
constexpr int kFastBits = 10;

// Canonical Huffman code: a table of kFastBits for the short codes, the
// counts and sorted symbols for the rest.
struct Huffman {
    std::uint16_t fast[1 << kFastBits];  // symbol << 4 | length; 0: longer code
    std::uint16_t count[kMaxBits + 1];
    std::uint16_t symbol[320];
};

// The stream sends a Huffman code's first bit lowest, while canonical codes are numbered with it
// highest: 110 of length 3 is looked up as 011.
std::uint32_t Reverse(std::uint32_t code, int len) {
    std::uint32_t r = 0;
    for (int i = 0; i < len; ++i, code >>= 1) r = r << 1 | (code & 1);
    return r;
}

// Builds the code of N lengths. A complete code, or (where `single` allows)
// one code of one bit, as zlib accepts; anything else is refused.
bool Build(Huffman& h, const std::uint8_t* lengths, int n, bool single) {
    std::memset(h.count, 0, sizeof h.count);
    for (int i = 0; i < n; ++i) ++h.count[lengths[i]];
    h.count[0] = 0;
    int max = kMaxBits;
    while (max > 0 && h.count[max] == 0) --max;
    // left is the number of codes still free at this length: doubled for each bit, less those
    // used. The fixed literal code (24 codes of 7 bits, 152 of 8, 112 of 9) goes 64, 128 - 24 =
    // 104, 208 - 152 = 56, 112 - 112 = 0, so it is complete.
    int left = 1;
    for (int len = 1; len <= kMaxBits; ++len) {
        left <<= 1;
        left -= h.count[len];
        if (left < 0) return false;  // over-subscribed
    }
    // With `single`, a table without a single code (max 0) passes too, as a block of literals
    // alone may have for its distances; Decode answers -1 on it.
    if (left > 0 && (!single || max > 1)) return false;  // incomplete
    std::uint16_t offs[kMaxBits + 2];
    offs[1] = 0;
    for (int len = 1; len <= kMaxBits; ++len) offs[len + 1] = offs[len] + h.count[len];
    for (int i = 0; i < n; ++i)
        if (lengths[i]) h.symbol[offs[lengths[i]]++] = static_cast<std::uint16_t>(i);
    std::memset(h.fast, 0, sizeof h.fast);
    std::uint32_t code = 0;
    int k = 0;
    for (int len = 1; len <= kMaxBits; ++len) {
        for (int j = 0; j < h.count[len]; ++j, ++k, ++code) {
            if (len > kFastBits) continue;
            const std::uint32_t rev = Reverse(code, len);
            const std::uint16_t entry = static_cast<std::uint16_t>(h.symbol[k] << 4 | len);
            // The index bits above the code belong to whatever follows it, so each index ending in
            // the reversed code gets the entry: 110 fills 3, 11, 19 and so on, 128 of the 1024
            // slots.
            for (std::uint32_t f = rev; f < (1u << kFastBits); f += 1u << len) h.fast[f] = entry;
        }
        code <<= 1;
    }
    return true;
}

struct Bits {
    const std::uint8_t* p;
    const std::uint8_t* end;
    std::uint64_t buf = 0;
    int count = 0;    // bits in buf
    int overrun = 0;  // zero bytes fed past the end

    void refill() {
        if (end - p >= 8) {
            std::uint64_t v;
            // The first byte has to land in the lowest bits, so this load relies on a
            // little-endian machine.
            std::memcpy(&v, p, 8);
            // count must be 0..63 for this shift. Only bytes that fit whole are counted: from 20
            // bits, take is 43 >> 3 = 5 and count becomes 60. The bits of v above that stay in
            // buf, and the next refill ORs the same values over them.
            buf |= v << count;
            const int take = (63 - count) >> 3;
            p += take;
            count += take * 8;
            return;
        }
        while (count <= 56) {
            if (p < end) {
                buf |= static_cast<std::uint64_t>(*p++) << count;
            } else {
                ++overrun;
            }
            count += 8;
        }
    }
    std::uint32_t peek(int n) const { return static_cast<std::uint32_t>(buf & ((1ull << n) - 1)); }
    void drop(int n) {
        buf >>= n;
        count -= n;
    }
    std::uint32_t take(int n) {
        const std::uint32_t v = peek(n);
        drop(n);
        return v;
    }
    // Whole bytes read so far (buffered bits returned).
    std::size_t consumed(const std::uint8_t* start) const {
        // Zero bytes fed past the end count as input once used. With p 20 bytes on and 17 bits
        // buffered, the answer is 20 - 2 = 18.
        return static_cast<std::size_t>(p - start) + static_cast<std::size_t>(overrun) -
               static_cast<std::size_t>(count / 8);
    }
};

// Needs at least 15 bits in the buffer; -1 on a code not in the table.
int Decode(Bits& b, const Huffman& h) {
    const std::uint16_t e = h.fast[b.peek(kFastBits)];
    if (e) {
        b.drop(e & 15);
        return e >> 4;
    }
    // Longer codes bit by bit, as canonical codes are read.
    int code = 0, first = 0, index = 0;
    // code holds the bits so far, first the lowest code of this length, index that code's place in
    // symbol. With lengths 1, 2, 3, 3 the bits 1, 1, 0 make code 1, 3, then 6; at length 3 first
    // is 6 and index 2, so the walk gives symbol[2].
    for (int len = 1; len <= kMaxBits; ++len) {
        code |= static_cast<int>(b.peek(len) >> (len - 1)) & 1;
        const int count = h.count[len];
        if (code - count < first) {
            b.drop(len);
            return h.symbol[index + (code - first)];
        }
        index += count;
        first += count;
        first <<= 1;
        code <<= 1;
    }
    return -1;
}

// Symbol 257 + i means kLenBase[i] plus the value of kLenExtra[i] further bits: 266 is i = 9, so
// 13 or 14. Distances work the same way.
const std::uint16_t kLenBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const std::uint8_t kLenExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const std::uint16_t kDistBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                     33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                     1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const std::uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                     6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// LEN bytes from DIST back; out has 16 bytes to spare.
inline void CopyMatch(std::uint8_t* out, std::size_t dist, std::size_t len) {
    const std::uint8_t* from = out - dist;
    // A match may overlap its own output, so a block copy is right only when the source lies at
    // least one block back. Whole blocks overshoot by up to 15 bytes, into pixels not yet written
    // or the spare bytes.
    if (dist >= 16) {
        for (std::size_t i = 0; i < len; i += 16) std::memcpy(out + i, from + i, 16);
        return;
    }
    if (dist >= 8) {
        for (std::size_t i = 0; i < len; i += 8) std::memcpy(out + i, from + i, 8);
        return;
    }
    if (dist == 1) {
        std::memset(out, *from, len);
        return;
    }
    // A short period: its first bytes one by one, then 16 at a time from a
    // whole number of periods back.
    const std::size_t period = dist * ((16 + dist - 1) / dist);
    std::size_t i = 0;
    for (; i < len && i < period; ++i) out[i] = from[i];
    for (; i < len; i += 16) std::memcpy(out + i, out + i - period, 16);
}

}  // namespace

bool InflatePngRows(const std::uint8_t* in, std::size_t inSize, std::size_t stride, std::size_t rows,
                    std::uint8_t* pixels, std::uint8_t* filters) {
    if (inSize < 6 || stride == 0 || rows == 0) return false;
    const unsigned cmf = in[0], flg = in[1];
    // 78 9c passes: method 8, window code 7, 0x789c = 30876 = 31 * 996, dictionary bit clear.
    if ((cmf & 15) != 8 || (cmf >> 4) > 7 || (cmf * 256 + flg) % 31 != 0 || (flg & 0x20)) return false;
    Bits b{in + 2, in + inSize};
    static Huffman fixedLit, fixedDist;
    // A local static is initialized once even when threads arrive together; after that the two
    // tables are only read.
    static const bool fixedMade = [] {
        std::uint8_t l[320];
        for (int i = 0; i < 144; ++i) l[i] = 8;
        for (int i = 144; i < 256; ++i) l[i] = 9;
        for (int i = 256; i < 280; ++i) l[i] = 7;
        for (int i = 280; i < 288; ++i) l[i] = 8;
        // Symbols 286 and 287 have no meaning, but without their codes the table would be
        // incomplete; the test of li below refuses them.
        Build(fixedLit, l, 288, false);
        // As zlib: 32 distance codes, 30 and 31 refused where read.
        for (int i = 0; i < 32; ++i) l[i] = 5;
        Build(fixedDist, l, 32, false);
        return true;
    }();
    (void)fixedMade;
    // The stream is the rows one after another, each a filter byte and
    // `stride` pixel bytes. Its position: the row, and the column (0 the
    // filter byte, 1..stride the pixels).
    const std::size_t rowSize = stride + 1;
    const std::size_t total = rows * rowSize;
    std::size_t done = 0;  // stream bytes written
    std::size_t row = 0, col = 0;
    std::uint8_t* px = pixels;  // the next pixel byte
    auto put = [&](std::uint8_t v) {
        if (col == 0) {
            filters[row] = v;
        } else {
            *px++ = v;
        }
        if (++col == rowSize) col = 0, ++row;
        ++done;
    };
    // LEN stream bytes from DIST back (both checked).
    auto copy = [&](std::size_t dist, std::size_t len) {
        // Finds the source's row and column. With stride 4 (rowSize 5), row 3, column 2 and dist
        // 4, back is 1 and the source is row 2, column 3: 3 * 5 + 2 - 4 = 13 = 2 * 5 + 3.
        std::size_t srow = row, scol = col;
        if (dist <= scol) {
            scol -= dist;
        } else {
            const std::size_t back = dist - scol - 1;  // past the start of this row
            if (back < rowSize) {                      // mostly: the row above
                srow -= 1;
                scol = rowSize - 1 - back;
            } else {
                srow -= back / rowSize + 1;
                scol = rowSize - 1 - back % rowSize;
            }
        }
        // Column c of a row is pixel byte c - 1. For a source on a filter byte, spx is already at
        // the pixel byte after it, as reading from filters doesn't move spx.
        const std::uint8_t* spx = pixels + srow * stride + (scol ? scol - 1 : 0);
        while (len > 0) {
            if (col == 0 || scol == 0) {
                const std::uint8_t v = scol == 0 ? filters[srow] : *spx++;
                if (++scol == rowSize) scol = 0, ++srow;
                put(v);
                --len;
                continue;
            }
            // Neither reaches a filter byte within n.
            const std::size_t n = std::min({len, rowSize - col, rowSize - scol});
            // The gap in pixels is dist less the filter bytes in between: where dist is rowSize,
            // it is stride.
            CopyMatch(px, static_cast<std::size_t>(px - spx), n);
            px += n;
            spx += n;
            col += n;
            scol += n;
            if (col == rowSize) col = 0, ++row;
            if (scol == rowSize) scol = 0, ++srow;
            done += n;
            len -= n;
        }
    };
    Huffman lit, dist;
    for (bool last = false; !last;) {
        b.refill();
        // The buffer holds 8 bytes at most, so with more than 8 zero bytes fed, at least one has
        // been used up: the input was cut off.
        if (b.overrun > 8) return false;
        last = b.take(1) != 0;
        const unsigned type = b.take(2);
        const Huffman* L = &fixedLit;
        const Huffman* D = &fixedDist;
        if (type == 0) {
            // Bytes enter the buffer whole, so count & 7 is the unread rest of the current one: 5
            // of 61 bits.
            b.drop(b.count & 7);  // to a byte boundary
            b.refill();
            const std::uint32_t len = b.take(16), nlen = b.take(16);
            if (len != (~nlen & 0xffff) || len > total - done) return false;
            for (std::uint32_t i = 0; i < len; ++i) {
                if (b.count < 8) b.refill();
                put(static_cast<std::uint8_t>(b.take(8)));
            }
            if (b.overrun > 8) return false;
            continue;
        }
        if (type == 3) return false;
        if (type == 2) {
            const unsigned nlen = b.take(5) + 257, ndist = b.take(5) + 1, ncode = b.take(4) + 4;
            if (nlen > 286 || ndist > 30) return false;
            static const std::uint8_t kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                    11, 4,  12, 3, 13, 2, 14, 1, 15};
            std::uint8_t lens[19] = {};
            b.refill();
            for (unsigned i = 0; i < ncode; ++i) lens[kOrder[i]] = static_cast<std::uint8_t>(b.take(3));
            Huffman codes;
            if (!Build(codes, lens, 19, false)) return false;
            // Literal and distance lengths are one list, 286 + 30 = 316 at most, and a repeat may
            // run from the first part into the second.
            std::uint8_t all[320] = {};
            for (unsigned i = 0; i < nlen + ndist;) {
                b.refill();
                const int sym = Decode(b, codes);
                if (sym < 0) return false;
                if (sym < 16) {
                    all[i++] = static_cast<std::uint8_t>(sym);
                    continue;
                }
                std::uint8_t value = 0;
                unsigned repeat;
                if (sym == 16) {
                    if (i == 0) return false;
                    value = all[i - 1];
                    repeat = 3 + b.take(2);
                } else if (sym == 17) {
                    repeat = 3 + b.take(3);
                } else {
                    repeat = 11 + b.take(7);
                }
                if (i + repeat > nlen + ndist) return false;
                while (repeat--) all[i++] = value;
            }
            if (b.overrun > 8) return false;
            if (all[256] == 0) return false;  // no end of block
            if (!Build(lit, all, static_cast<int>(nlen), true)) return false;
            if (!Build(dist, all + nlen, static_cast<int>(ndist), true)) return false;
            L = &lit;
            D = &dist;
        }
        for (;;) {
            // 48 bits cover a length code (15), its extra bits (5) and a distance code (15). Each
            // symbol uses up bits, so a cut-off stream soon comes to the overrun test here.
            if (b.count < 48) {
                b.refill();
                if (b.overrun > 8) return false;
            }
            const int sym = Decode(b, *L);
            if (sym < 256) {
                if (sym < 0 || done == total) return false;
                put(static_cast<std::uint8_t>(sym));
                continue;
            }
            if (sym == 256) break;
            const int li = sym - 257;
            if (li >= 29) return false;
            const std::size_t len = kLenBase[li] + b.take(kLenExtra[li]);
            const int ds = Decode(b, *D);
            if (ds < 0 || ds >= 30) return false;
            if (b.count < 16) b.refill();
            const std::size_t d = kDistBase[ds] + b.take(kDistExtra[ds]);
            if (d > done || len > total - done) return false;
            copy(d, len);
        }
        if (b.overrun > 8) return false;
    }
    // The Adler-32 (not checked) ends the input.
    b.drop(b.count & 7);
    // The rows must be full and just the 4 checksum bytes left: with inSize 100, consumed has to
    // be 94.
    return done == total && b.consumed(in + 2) + 4 == inSize - 2;
}

}  // namespace engine
