#include "BinaryPropertyListReader.h"

namespace tulvo {

std::optional<std::uint64_t> BinaryPropertyListReader::readUnsigned(std::uint64_t offset, unsigned width,
                                                                    std::optional<std::uint64_t> limit) const
{
    const std::uint64_t end = limit.value_or(size());
    if (width == 0 || width > 8 || offset > end || end - offset < width) return std::nullopt;
    std::uint64_t value = 0;
    for (unsigned i = 0; i < width; ++i)
        value = (value << 8) | byteAt(offset + i);
    return value;
}

bool BinaryPropertyListReader::readTrailer()
{
    if (m_data.size() < kHeaderSize + kTrailerSize) return false;
    if (!m_data.startsWith(kMagic)) return false;
    const std::uint64_t trailer = size() - kTrailerSize;
    m_offsetSize = byteAt(trailer + 6);
    m_refSize = byteAt(trailer + 7);
    const auto objectCount = readUnsigned(trailer + 8, 8);
    const auto topObject = readUnsigned(trailer + 16, 8);
    const auto offsetTable = readUnsigned(trailer + 24, 8);
    if (!objectCount || !topObject || !offsetTable) return false;
    if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8) return false;
    if (*objectCount == 0 || *topObject >= *objectCount) return false;
    if (*offsetTable < kHeaderSize || *offsetTable > trailer) return false;
    if (*objectCount > (trailer - *offsetTable) / m_offsetSize) return false;
    m_objectCount = *objectCount;
    m_topObject = *topObject;
    m_offsetTable = *offsetTable;
    return true;
}

std::optional<BinaryPropertyListReader::Collection> BinaryPropertyListReader::topArray() const
{
    const auto top = objectOffset(m_topObject);
    if (!top) return std::nullopt;
    const auto array = collection(*top, kArrayType);
    if (!array || !fits(*array, m_refSize)) return std::nullopt;
    return array;
}

std::optional<std::uint64_t> BinaryPropertyListReader::objectOffset(std::uint64_t index) const
{
    if (index >= m_objectCount) return std::nullopt;
    const auto offset = readUnsigned(m_offsetTable + index * m_offsetSize, m_offsetSize);
    if (!offset || *offset < kHeaderSize || *offset >= m_offsetTable) return std::nullopt;
    return offset;
}

std::optional<BinaryPropertyListReader::Collection> BinaryPropertyListReader::collection(std::uint64_t offset,
                                                                                         unsigned type) const
{
    const unsigned char marker = byteAt(offset);
    if ((marker >> 4) != type) return std::nullopt;
    const unsigned info = marker & 0x0F;
    if (info != kCountFollows) return Collection{offset + 1, info};
    if (offset + 1 >= m_offsetTable) return std::nullopt;
    const unsigned char intMarker = byteAt(offset + 1);
    if ((intMarker >> 4) != kIntType || (intMarker & 0x0F) > 3) return std::nullopt;
    const unsigned width = 1u << (intMarker & 0x0F);
    const auto count = readUnsigned(offset + 2, width, m_offsetTable);
    if (!count) return std::nullopt;
    return Collection{offset + 2 + width, *count};
}

bool BinaryPropertyListReader::fits(const Collection& items, std::uint64_t unitSize) const
{
    return items.start <= m_offsetTable && items.count <= (m_offsetTable - items.start) / unitSize;
}

std::optional<std::uint64_t> BinaryPropertyListReader::reference(const Collection& refs,
                                                                 std::uint64_t slot) const
{
    return readUnsigned(refs.start + slot * m_refSize, m_refSize, m_offsetTable);
}

std::optional<QString> BinaryPropertyListReader::string(std::uint64_t offset) const
{
    const unsigned type = byteAt(offset) >> 4;
    if (type != kASCIIStringType && type != kUTF16StringType) return std::nullopt;
    const auto text = collection(offset, type);
    const std::uint64_t unitSize = type == kUTF16StringType ? 2 : 1;
    if (!text || !fits(*text, unitSize)) return std::nullopt;
    const auto count = static_cast<qsizetype>(text->count);
    QString result(count, Qt::Uninitialized);
    for (qsizetype i = 0; i < count; ++i) {
        if (type == kASCIIStringType) {
            const unsigned char c = byteAt(text->start + static_cast<std::uint64_t>(i));
            if (c >= 0x80) return std::nullopt;
            result[i] = QChar(c);
        } else {
            const unsigned char high = byteAt(text->start + 2 * static_cast<std::uint64_t>(i));
            const unsigned char low = byteAt(text->start + 2 * static_cast<std::uint64_t>(i) + 1);
            result[i] = QChar(static_cast<char16_t>((high << 8) | low));
        }
    }
    return result;
}

} // namespace tulvo
