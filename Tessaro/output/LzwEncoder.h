// LzwEncoder: TIFF LZW (compression 5), one strip at a time.
//
// The codes are those every TIFF reader expects: 8-bit literals, Clear = 256 at the start
// of each strip, EOI = 257 at its end, codes packed most significant bit first, the code
// width growing from 9 to 12 bits one code early, and a Clear code when the table holds
// 4094 entries. The string table is a direct [byte][code] array, so a look-up costs one
// load instead of a hash probe. Codes are handed out in the order strings are met, so
// along a run the codes walked are neighbours in memory and the look-ups stay in cache.
//
// A strip is fed in pieces (the lines of a page as they are made), so the uncompressed
// strip is never held.
//
// Runs of one pixel are walked by string, not by byte. Once a string is one pixel long
// (`pixelBytes`), its extensions by the same pixel repeated form a chain in the table;
// `m_chainEnd` remembers how far along each chain is known to reach. When the data ahead
// repeats the pixel for the whole known chain, the encoder moves to the chain's end in
// one step (one memcmp instead of a table look-up per byte) and goes on from there byte
// by byte. The codes are the same as those of the byte-by-byte walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class LzwEncoder
{
public:
    // `pixelBytes`: bytes per pixel of the data, the period of its runs. It is set between
    // strips, never inside one: the remembered chains belong to one pixel size.
    explicit LzwEncoder(std::size_t pixelBytes = 1);
    void setPixelBytes(std::size_t pixelBytes);

    // Starts a strip whose codes go to `out` (cleared first); `out` must outlive the strip.
    void beginStrip(std::vector<uint8_t> &out);
    void add(const uint8_t *data, std::size_t size);
    // Ends the strip: last code, EOI, and the last byte padded with zero bits.
    void finishStrip();

    // The three steps for one piece of data.
    void encodeStrip(const uint8_t *data, std::size_t size, std::vector<uint8_t> &out);

private:
    void clearTable();
    void put(uint32_t code, int bits);

    // [byte << 12 | code]: generation << 16 | code of the extended string. Entries of an
    // older generation are empty, so a Clear code costs no memset.
    std::vector<uint32_t> m_table;
    uint32_t m_generation = 0;
    // Per code of the current generation: its string's length, and for strings one pixel
    // long the furthest code known on their chain of repeats. Set when the code is made.
    std::vector<uint16_t> m_length;
    std::vector<uint16_t> m_chainEnd;
    uint32_t m_period = 1;

    // State of the strip being encoded.
    std::vector<uint8_t> *m_out = nullptr;
    std::size_t m_pos = 0;         // bytes of *m_out written
    uint64_t m_bits = 0;           // fewer than 8 pending bits after each put
    int m_bitCount = 0;
    int m_width = 9;
    uint32_t m_maxCode = 511;
    uint32_t m_freeCode = 258;
    int32_t m_current = -1;        // code of the string matched so far; -1 before the first byte
    uint32_t m_matched = 0;        // length of that string
};
