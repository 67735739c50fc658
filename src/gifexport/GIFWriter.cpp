#include "gifexport/GIFWriter.h"

#include <algorithm>
#include <cmath>

namespace tulvo {

namespace {

constexpr int maxCodeSize = 12;
constexpr int maxCode = 4095;
// Data sub-blocks hold at most 255 bytes each.
constexpr std::size_t subBlockSize = 255;

void put16(std::vector<uint8_t>& out, int value)
{
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// Bits of a colour table holding `count` colours: the table has 2^bits entries (1 ≤ bits ≤ 8).
int tableBits(std::size_t count)
{
    int bits = 1;
    while ((std::size_t{1} << bits) < count && bits < 8)
        ++bits;
    return bits;
}

// Packs LZW codes least significant bit first into data sub-blocks.
class CodeWriter {
public:
    explicit CodeWriter(std::vector<uint8_t>& out) : m_out(out) {}

    void write(int code, int size)
    {
        m_bits |= static_cast<uint32_t>(code) << m_count;
        m_count += size;
        while (m_count >= 8) {
            pushByte(static_cast<uint8_t>(m_bits & 0xFF));
            m_bits >>= 8;
            m_count -= 8;
        }
    }

    void finish()
    {
        if (m_count > 0) pushByte(static_cast<uint8_t>(m_bits & 0xFF));
        m_bits = 0;
        m_count = 0;
        flushBlock();
        m_out.push_back(0); // block terminator
    }

private:
    void pushByte(uint8_t byte)
    {
        m_block.push_back(byte);
        if (m_block.size() == subBlockSize) flushBlock();
    }
    void flushBlock()
    {
        if (m_block.empty()) return;
        m_out.push_back(static_cast<uint8_t>(m_block.size()));
        m_out.insert(m_out.end(), m_block.begin(), m_block.end());
        m_block.clear();
    }

    std::vector<uint8_t>& m_out;
    std::vector<uint8_t> m_block;
    uint32_t m_bits = 0;
    int m_count = 0;
};

// The string table: (prefix code, next index) → code, open addressing. Entries of earlier tables are
// told apart by a generation stamp, so a reset clears nothing.
class StringTable {
public:
    StringTable() : m_keys(slots, 0), m_codes(slots, 0), m_stamps(slots, 0) {}

    void reset() { ++m_generation; }

    int find(int prefix, uint8_t next) const
    {
        const uint32_t key = makeKey(prefix, next);
        for (std::size_t slot = hash(key);; slot = (slot + 1) & (slots - 1)) {
            if (m_stamps[slot] != m_generation) return -1;
            if (m_keys[slot] == key) return m_codes[slot];
        }
    }

    void insert(int prefix, uint8_t next, int code)
    {
        const uint32_t key = makeKey(prefix, next);
        std::size_t slot = hash(key);
        while (m_stamps[slot] == m_generation)
            slot = (slot + 1) & (slots - 1);
        m_stamps[slot] = m_generation;
        m_keys[slot] = key;
        m_codes[slot] = static_cast<int16_t>(code);
    }

private:
    // Four times the most entries a table holds, so probes stay short.
    static constexpr std::size_t slots = 16384;

    static uint32_t makeKey(int prefix, uint8_t next) { return static_cast<uint32_t>(prefix) << 8 | next; }
    static std::size_t hash(uint32_t key) { return (key * 2654435761u >> 18) & (slots - 1); }

    std::vector<uint32_t> m_keys;
    std::vector<int16_t> m_codes;
    std::vector<uint32_t> m_stamps;
    uint32_t m_generation = 1;
};

void compress(std::span<const uint8_t> indices, int minCodeSize, std::vector<uint8_t>& out)
{
    out.push_back(static_cast<uint8_t>(minCodeSize));
    CodeWriter writer(out);
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    StringTable table;
    int codeSize = minCodeSize + 1;
    int lastCode = endCode; // the last code given out

    writer.write(clearCode, codeSize);
    int current = -1;
    for (const uint8_t index : indices) {
        if (current < 0) {
            current = index;
            continue;
        }
        const int found = table.find(current, index);
        if (found >= 0) {
            current = found;
            continue;
        }
        writer.write(current, codeSize);
        table.insert(current, index, ++lastCode);
        if (lastCode >= (1 << codeSize) && codeSize < maxCodeSize) ++codeSize;
        if (lastCode == maxCode) {
            writer.write(clearCode, codeSize);
            table.reset();
            codeSize = minCodeSize + 1;
            lastCode = endCode;
        }
        current = index;
    }
    if (current >= 0) {
        writer.write(current, codeSize);
        // The decoder adds an entry for that last code, and widens its codes as the encoder would have.
        if (lastCode + 1 >= (1 << codeSize) && codeSize < maxCodeSize) ++codeSize;
    }
    writer.write(endCode, codeSize);
    writer.finish();
}

} // namespace

GIFWriter::GIFWriter(QIODevice& device) : m_device(device) {}

uint16_t GIFWriter::centiseconds(double delaySeconds)
{
    if (!(delaySeconds > 0)) return 1;
    const double rounded = std::round(delaySeconds * 100.0);
    return static_cast<uint16_t>(std::clamp(rounded, 1.0, 65535.0));
}

bool GIFWriter::write(const std::vector<uint8_t>& bytes)
{
    return m_device.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) ==
           static_cast<qint64>(bytes.size());
}

bool GIFWriter::writeColorTable(std::span<const uint32_t> palette)
{
    const int bits = tableBits(palette.size());
    std::vector<uint8_t> bytes(std::size_t{3} << bits, 0);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        bytes[i * 3] = static_cast<uint8_t>((palette[i] >> 16) & 0xFF);
        bytes[i * 3 + 1] = static_cast<uint8_t>((palette[i] >> 8) & 0xFF);
        bytes[i * 3 + 2] = static_cast<uint8_t>(palette[i] & 0xFF);
    }
    return write(bytes);
}

bool GIFWriter::begin(int width, int height, std::span<const uint32_t> globalPalette)
{
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535 || globalPalette.size() > 256)
        return false;
    m_width = width;
    m_height = height;
    m_hasGlobalPalette = !globalPalette.empty();
    m_globalPaletteSize = static_cast<int>(globalPalette.size());

    std::vector<uint8_t> header{'G', 'I', 'F', '8', '9', 'a'};
    put16(header, width);
    put16(header, height);
    // Colour resolution 8 bits; the table flag and size when there is a global table.
    uint8_t flags = 0x70;
    if (m_hasGlobalPalette) flags |= static_cast<uint8_t>(0x80 | (tableBits(globalPalette.size()) - 1));
    header.push_back(flags);
    header.push_back(0); // background colour index
    header.push_back(0); // pixel aspect ratio: none given
    if (!write(header)) return false;
    if (m_hasGlobalPalette && !writeColorTable(globalPalette)) return false;

    // Loop forever.
    const std::vector<uint8_t> loop{0x21, 0xFF, 0x0B, 'N', 'E',  'T',  'S',  'C',  'A', 'P',
                                    'E',  '2',  '.',  '0', 0x03, 0x01, 0x00, 0x00, 0x00};
    return write(loop);
}

bool GIFWriter::addFrame(std::span<const uint8_t> indices, int width, int height, double delaySeconds,
                         std::span<const uint32_t> localPalette, GIFFramePlacement placement)
{
    if (width <= 0 || height <= 0 || placement.left < 0 || placement.top < 0 ||
        width > m_width - placement.left || height > m_height - placement.top || localPalette.size() > 256)
        return false;
    if (indices.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return false;
    const int tableSize = localPalette.empty() ? m_globalPaletteSize : static_cast<int>(localPalette.size());
    if (tableSize == 0) return false;
    const std::span<const uint8_t> pixels =
        indices.first(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    if (std::any_of(pixels.begin(), pixels.end(), [tableSize](uint8_t index) { return index >= tableSize; }))
        return false;
    if (placement.transparentIndex && *placement.transparentIndex >= tableSize) return false;

    std::vector<uint8_t> bytes;
    bytes.reserve(pixels.size() / 2 + 1024);
    // Graphic control: the frame stays in place when the next is drawn, with its transparent index.
    const auto transparent = static_cast<uint8_t>(placement.transparentIndex ? 0x01 : 0x00);
    bytes.insert(bytes.end(), {0x21, 0xF9, 0x04, static_cast<uint8_t>(0x04 | transparent)});
    put16(bytes, centiseconds(delaySeconds));
    bytes.insert(bytes.end(), {placement.transparentIndex.value_or(0), 0x00});

    bytes.push_back(0x2C);
    put16(bytes, placement.left);
    put16(bytes, placement.top);
    put16(bytes, width);
    put16(bytes, height);
    const int bits = tableBits(static_cast<std::size_t>(tableSize));
    bytes.push_back(localPalette.empty() ? 0 : static_cast<uint8_t>(0x80 | (bits - 1)));
    if (!write(bytes)) return false;
    if (!localPalette.empty() && !writeColorTable(localPalette)) return false;

    bytes.clear();
    compress(pixels, std::max(2, bits), bytes);
    return write(bytes);
}

bool GIFWriter::finish()
{
    return write({0x3B});
}

} // namespace tulvo
