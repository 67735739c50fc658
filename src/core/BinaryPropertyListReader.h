#pragma once

// The reading core of the binary property-list form ("bplist00"), for readers that take one fixed
// shape of it from bytes they cannot trust: the header and trailer, the offset table, object offsets
// by index, the marker and count of collections, object references and strings. Every offset, count
// and size is checked against the bytes before it is used; anything out of place reads as nothing.
// Reads the bytes it was built over, which must outlive it; one thread at a time.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>

namespace tulvo {

class BinaryPropertyListReader {
public:
    // Object markers: the high nibble is the type, the low one a count or (for Booleans) the value.
    enum : unsigned {
        kIntType = 0x1,
        kDataType = 0x4,
        kASCIIStringType = 0x5,
        kUTF16StringType = 0x6,
        kArrayType = 0xA,
        kDictType = 0xD,
    };
    // A low nibble of 15 means the count follows the marker as an integer object.
    static constexpr unsigned kCountFollows = 0x0F;
    static constexpr qsizetype kHeaderSize = 8;
    static constexpr qsizetype kTrailerSize = 32;
    static constexpr QByteArrayView kMagic{"bplist00", kHeaderSize};

    // The contents of a collection (array, dictionary, string or data).
    struct Collection {
        std::uint64_t start = 0; // the first byte after the marker and its count
        std::uint64_t count = 0;
    };

    explicit BinaryPropertyListReader(const QByteArray& data) : m_data(data) {}

    // Reads and checks the header, the trailer and the size of the offset table; false when any is
    // broken. Everything below needs it to have succeeded.
    bool readTrailer();

    // The references of the top-level object, when it is an array whose references fit before the
    // offset table.
    std::optional<Collection> topArray() const;

    // Where object `index` starts; objects lie between the header and the offset table.
    std::optional<std::uint64_t> objectOffset(std::uint64_t index) const;

    // The count of an object of type `type` at `offset` (an object's start) and where its contents
    // begin.
    std::optional<Collection> collection(std::uint64_t offset, unsigned type) const;

    // Whether `items` of `unitSize` bytes each fit before the offset table.
    bool fits(const Collection& items, std::uint64_t unitSize) const;

    // The object index held by the reference in slot `slot` of `refs`, read before the offset table.
    std::optional<std::uint64_t> reference(const Collection& refs, std::uint64_t slot) const;

    // The ASCII or UTF-16 string object at `offset` (an object's start). An ASCII string holding a
    // byte above 0x7F is broken.
    std::optional<QString> string(std::uint64_t offset) const;

    // The byte at `offset`, which must lie before the offset table.
    unsigned char byteAt(std::uint64_t offset) const
    {
        return static_cast<unsigned char>(m_data[static_cast<qsizetype>(offset)]);
    }

    // The size in bytes of one object reference.
    unsigned referenceSize() const { return m_refSize; }

private:
    std::uint64_t size() const { return static_cast<std::uint64_t>(m_data.size()); }

    // A big-endian unsigned number of `width` bytes, all of them before `limit`.
    std::optional<std::uint64_t> readUnsigned(std::uint64_t offset, unsigned width,
                                              std::optional<std::uint64_t> limit = std::nullopt) const;

    const QByteArray& m_data;
    unsigned m_offsetSize = 0;
    unsigned m_refSize = 0;
    std::uint64_t m_objectCount = 0;
    std::uint64_t m_topObject = 0;
    std::uint64_t m_offsetTable = 0;
};

} // namespace tulvo
