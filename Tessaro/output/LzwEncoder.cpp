// TIFF LZW encoder, one strip at a time.
#include "LzwEncoder.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kClear = 256;
constexpr uint32_t kEndOfInformation = 257;
constexpr uint32_t kFirstFree = 258;
constexpr int kMinBits = 9;
// A reader resets when the table would reach 4095 entries; the encoder clears one
// entry earlier, as TIFF writers do.
constexpr uint32_t kTableFull = 4094;
constexpr uint32_t kCodes = 4096;
constexpr std::size_t kTableSize = std::size_t(256) * kCodes;

} // namespace

LzwEncoder::LzwEncoder(std::size_t pixelBytes)
    : m_table(kTableSize, 0)
    , m_length(kCodes, 1)
    , m_chainEnd(kCodes, 0)
{
    setPixelBytes(pixelBytes);
}

void LzwEncoder::setPixelBytes(std::size_t pixelBytes)
{
    // No string is longer than the table, so a longer pixel never starts a chain.
    m_period = static_cast<uint32_t>(std::clamp<std::size_t>(pixelBytes, 1, kCodes));
}

void LzwEncoder::clearTable()
{
    if (++m_generation > 0xFFFF) {
        std::fill(m_table.begin(), m_table.end(), 0u);
        m_generation = 1;
    }
    for (uint32_t byte = 0; byte < 256; ++byte)
        m_chainEnd[byte] = static_cast<uint16_t>(byte);
    m_width = kMinBits;
    m_maxCode = (1u << m_width) - 1;
    m_freeCode = kFirstFree;
}

void LzwEncoder::put(uint32_t code, int bits)
{
    m_bits = (m_bits << bits) | code;
    m_bitCount += bits;
    std::vector<uint8_t> &out = *m_out;
    if (m_pos + 8 > out.size())
        out.resize(out.size() * 2);
    while (m_bitCount >= 8) {
        m_bitCount -= 8;
        out[m_pos++] = static_cast<uint8_t>(m_bits >> m_bitCount);
    }
}

void LzwEncoder::beginStrip(std::vector<uint8_t> &out)
{
    m_out = &out;
    out.clear();
    out.resize(std::max<std::size_t>(out.capacity(), 4096));
    m_pos = 0;
    m_bits = 0;
    m_bitCount = 0;
    m_current = -1;
    m_matched = 0;
    clearTable();
    put(kClear, m_width);
}

void LzwEncoder::add(const uint8_t *data, std::size_t size)
{
    if (size == 0)
        return;
    std::size_t i = 0;
    if (m_current < 0) {
        m_current = data[i++];
        m_matched = 1;
    }

    // The loop keeps the state in locals; it goes back to the members at the end.
    uint32_t *table = m_table.data();
    uint16_t *length = m_length.data();
    uint16_t *chainEnd = m_chainEnd.data();
    const uint32_t period = m_period;
    uint32_t generation = m_generation << 16;
    uint32_t current = static_cast<uint32_t>(m_current);
    uint32_t matched = m_matched;
    while (i < size) {
        if (matched == period && i >= period) {
            // The string is the pixel data[i - period, i). Its chain of repeats is
            // followed from the furthest code known on it; the walk is taken when the
            // data ahead repeats the pixel all the way.
            const uint8_t *pixel = data + i - period;
            uint32_t end = chainEnd[current];
            uint32_t endLength = length[end];
            uint32_t phase = endLength % period;
            for (;;) {
                const uint32_t next = table[(uint32_t(pixel[phase]) << 12) | end];
                if ((next & 0xFFFF0000u) != generation)
                    break;
                end = next & 0xFFFFu;
                ++endLength;
                if (++phase == period)
                    phase = 0;
            }
            chainEnd[current] = static_cast<uint16_t>(end);
            const std::size_t ahead = endLength - period;
            if (ahead > 0 && ahead <= size - i && std::memcmp(data + i, pixel, ahead) == 0) {
                current = end;
                matched = endLength;
                i += ahead;
                if (i == size)
                    break;
            }
        }
        const uint32_t byte = data[i++];
        uint32_t &entry = table[(byte << 12) | current];
        if ((entry & 0xFFFF0000u) == generation) {
            current = entry & 0xFFFFu;
            ++matched;
            continue;
        }
        put(current, m_width);
        entry = generation | m_freeCode;
        length[m_freeCode] = static_cast<uint16_t>(matched + 1);
        chainEnd[m_freeCode] = static_cast<uint16_t>(m_freeCode);
        ++m_freeCode;
        current = byte;
        matched = 1;
        if (m_freeCode == kTableFull) {
            put(kClear, m_width);
            clearTable();
            generation = m_generation << 16;
        } else if (m_freeCode > m_maxCode) {
            ++m_width;
            m_maxCode = (1u << m_width) - 1;
        }
    }
    m_current = static_cast<int32_t>(current);
    m_matched = matched;
}

void LzwEncoder::finishStrip()
{
    if (!m_out)
        return;
    if (m_current >= 0) {
        // The reader adds one more entry on the last code, which may widen the EOI code.
        put(static_cast<uint32_t>(m_current), m_width);
        ++m_freeCode;
        if (m_freeCode == kTableFull) {
            put(kClear, m_width);
            m_width = kMinBits;
        } else if (m_freeCode > m_maxCode) {
            ++m_width;
        }
    }
    put(kEndOfInformation, m_width);
    if (m_bitCount > 0)
        (*m_out)[m_pos++] = static_cast<uint8_t>(m_bits << (8 - m_bitCount));
    m_out->resize(m_pos);
    m_bitCount = 0;
    m_out = nullptr;
}

void LzwEncoder::encodeStrip(const uint8_t *data, std::size_t size, std::vector<uint8_t> &out)
{
    beginStrip(out);
    add(data, size);
    finishStrip();
}
