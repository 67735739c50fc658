#include "syncdata/SyncRepsPropertyList.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>

namespace tulvo::SyncRepsPropertyList {

namespace {

constexpr char kMagic[] = "bplist00";
constexpr qsizetype kHeaderSize = 8;
constexpr qsizetype kTrailerSize = 32;

// Object markers: the high nibble is the type, the low one a count or (for Booleans) the value.
enum : unsigned {
    kIntType = 0x1,
    kDataType = 0x4,
    kASCIIStringType = 0x5,
    kUTF16StringType = 0x6,
    kArrayType = 0xA,
    kDictType = 0xD,
};
constexpr unsigned char kFalse = 0x08;
constexpr unsigned char kTrue = 0x09;
// A low nibble of 15 means the count follows the marker as an integer object.
constexpr unsigned kCountFollows = 0x0F;

constexpr QStringView kUTIKey = u"uti";
constexpr QStringView kDataKey = u"data";
constexpr QStringView kCanonicalKey = u"isCanonical";

// ---- Writing --------------------------------------------------------------------------------------

// The fewest bytes (1, 2, 4 or 8) that hold `value`; offsets and references use these widths.
unsigned widthFor(std::uint64_t value)
{
    if (value <= 0xFF) return 1;
    if (value <= 0xFFFF) return 2;
    if (value <= 0xFFFFFFFFu) return 4;
    return 8;
}

void appendUnsigned(QByteArray& out, std::uint64_t value, unsigned width)
{
    for (unsigned i = width; i-- > 0;)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void appendMarker(QByteArray& out, unsigned type, std::uint64_t count)
{
    if (count < kCountFollows) {
        out.append(static_cast<char>((type << 4) | count));
        return;
    }
    out.append(static_cast<char>((type << 4) | kCountFollows));
    const unsigned width = widthFor(count);
    const unsigned exponent = width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3;
    out.append(static_cast<char>((kIntType << 4) | exponent));
    appendUnsigned(out, count, width);
}

void appendString(QByteArray& out, const QString& text)
{
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        appendMarker(out, kASCIIStringType, std::uint64_t(text.size()));
        out.append(text.toLatin1());
        return;
    }
    appendMarker(out, kUTF16StringType, std::uint64_t(text.size()));
    for (const QChar c : text)
        appendUnsigned(out, c.unicode(), 2);
}

// The objects of the list, numbered in the order they are written.
class Writer {
public:
    QByteArray write(const std::vector<SyncRep>& reps)
    {
        // Object 0 is the array, 1..n the dictionaries; texts, data and Booleans follow.
        const std::uint64_t dictionaries = reps.size();
        m_next = 1 + dictionaries;
        struct Refs {
            std::uint64_t keys[3];
            std::uint64_t values[3];
        };
        std::vector<Refs> refs;
        refs.reserve(reps.size());
        for (const SyncRep& rep : reps) {
            Refs entry{};
            entry.keys[0] = text(kUTIKey.toString());
            entry.values[0] = text(rep.uti);
            entry.keys[1] = text(kDataKey.toString());
            entry.values[1] = data(rep.data);
            entry.keys[2] = text(kCanonicalKey.toString());
            entry.values[2] = boolean(rep.isCanonical);
            refs.push_back(entry);
        }

        const std::uint64_t objectCount = m_next;
        const unsigned refSize = widthFor(objectCount - 1);
        std::vector<std::uint64_t> offsets(objectCount);
        QByteArray out(kMagic, kHeaderSize);

        offsets[0] = std::uint64_t(out.size());
        appendMarker(out, kArrayType, dictionaries);
        for (std::uint64_t i = 0; i < dictionaries; ++i)
            appendUnsigned(out, 1 + i, refSize);
        for (std::uint64_t i = 0; i < dictionaries; ++i) {
            offsets[1 + i] = std::uint64_t(out.size());
            appendMarker(out, kDictType, 3);
            for (const std::uint64_t key : refs[i].keys)
                appendUnsigned(out, key, refSize);
            for (const std::uint64_t value : refs[i].values)
                appendUnsigned(out, value, refSize);
        }
        for (const Pending& object : m_objects) {
            offsets[object.index] = std::uint64_t(out.size());
            switch (object.kind) {
            case Pending::Kind::text: appendString(out, object.text); break;
            case Pending::Kind::data:
                appendMarker(out, kDataType, std::uint64_t(object.data.size()));
                out.append(object.data);
                break;
            case Pending::Kind::boolean: out.append(static_cast<char>(object.flag ? kTrue : kFalse)); break;
            }
        }

        const std::uint64_t offsetTable = std::uint64_t(out.size());
        const unsigned offsetSize = widthFor(*std::max_element(offsets.begin(), offsets.end()));
        for (const std::uint64_t offset : offsets)
            appendUnsigned(out, offset, offsetSize);
        out.append(QByteArray(6, '\0')); // unused, then the sort version 0
        out.append(static_cast<char>(offsetSize));
        out.append(static_cast<char>(refSize));
        appendUnsigned(out, objectCount, 8);
        appendUnsigned(out, 0, 8); // the top object: the array
        appendUnsigned(out, offsetTable, 8);
        return out;
    }

private:
    struct Pending {
        enum class Kind { text, data, boolean };
        Kind kind = Kind::text;
        std::uint64_t index = 0;
        QString text;
        QByteArray data;
        bool flag = false;
    };

    std::uint64_t text(const QString& value)
    {
        const auto known = m_texts.constFind(value);
        if (known != m_texts.constEnd()) return *known;
        const std::uint64_t index = m_next++;
        m_texts.insert(value, index);
        m_objects.push_back({Pending::Kind::text, index, value, {}, false});
        return index;
    }

    std::uint64_t data(const QByteArray& value)
    {
        const std::uint64_t index = m_next++;
        m_objects.push_back({Pending::Kind::data, index, {}, value, false});
        return index;
    }

    std::uint64_t boolean(bool value)
    {
        std::optional<std::uint64_t>& known = value ? m_true : m_false;
        if (!known) {
            known = m_next++;
            m_objects.push_back({Pending::Kind::boolean, *known, {}, {}, value});
        }
        return *known;
    }

    std::uint64_t m_next = 0;
    std::vector<Pending> m_objects;
    QHash<QString, std::uint64_t> m_texts;
    std::optional<std::uint64_t> m_true;
    std::optional<std::uint64_t> m_false;
};

// ---- Reading --------------------------------------------------------------------------------------

class Reader {
public:
    explicit Reader(const QByteArray& data) : m_data(data) {}

    std::optional<std::vector<SyncRep>> reps()
    {
        if (!readTrailer()) return std::nullopt;
        const auto top = objectOffset(m_topObject);
        if (!top) return std::nullopt;
        const auto array = collection(*top, kArrayType);
        if (!array || array->count > (m_offsetTable - array->start) / m_refSize) return std::nullopt;

        std::vector<SyncRep> result;
        result.reserve(static_cast<std::size_t>(array->count));
        for (std::uint64_t i = 0; i < array->count; ++i) {
            const auto ref = readUnsigned(array->start + i * m_refSize, m_refSize, m_offsetTable);
            if (!ref) return std::nullopt;
            const auto rep = dictionary(*ref);
            if (!rep) return std::nullopt;
            result.push_back(*rep);
        }
        return result;
    }

private:
    struct Collection {
        std::uint64_t start = 0; // the first byte after the marker and its count
        std::uint64_t count = 0;
    };

    std::uint64_t size() const { return static_cast<std::uint64_t>(m_data.size()); }
    unsigned char byteAt(std::uint64_t offset) const
    {
        return static_cast<unsigned char>(m_data[static_cast<qsizetype>(offset)]);
    }

    // A big-endian unsigned number of `width` bytes, all of them before `limit`.
    std::optional<std::uint64_t> readUnsigned(std::uint64_t offset, unsigned width,
                                              std::optional<std::uint64_t> limit = std::nullopt) const
    {
        const std::uint64_t end = limit.value_or(size());
        if (width == 0 || width > 8 || offset > end || end - offset < width) return std::nullopt;
        std::uint64_t value = 0;
        for (unsigned i = 0; i < width; ++i)
            value = (value << 8) | byteAt(offset + i);
        return value;
    }

    bool readTrailer()
    {
        if (m_data.size() < kHeaderSize + kTrailerSize) return false;
        if (!m_data.startsWith(QByteArrayView(kMagic, kHeaderSize))) return false;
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

    // Where object `index` starts; objects lie between the header and the offset table.
    std::optional<std::uint64_t> objectOffset(std::uint64_t index) const
    {
        if (index >= m_objectCount) return std::nullopt;
        const auto offset = readUnsigned(m_offsetTable + index * m_offsetSize, m_offsetSize);
        if (!offset || *offset < kHeaderSize || *offset >= m_offsetTable) return std::nullopt;
        return offset;
    }

    // The count of an object of type `type` at `offset` and where its contents begin.
    std::optional<Collection> collection(std::uint64_t offset, unsigned type) const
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

    // The bytes of a collection of `count` units of `unitSize` bytes, when they fit before the offsets.
    bool fits(const Collection& items, std::uint64_t unitSize) const
    {
        return items.start <= m_offsetTable && items.count <= (m_offsetTable - items.start) / unitSize;
    }

    std::optional<QString> string(std::uint64_t index)
    {
        if (const auto known = m_strings.find(index); known != m_strings.end()) return known->second;
        const auto offset = objectOffset(index);
        if (!offset) return std::nullopt;
        const unsigned type = byteAt(*offset) >> 4;
        if (type != kASCIIStringType && type != kUTF16StringType) return std::nullopt;
        const auto text = collection(*offset, type);
        const std::uint64_t unitSize = type == kUTF16StringType ? 2 : 1;
        if (!text || !fits(*text, unitSize)) return std::nullopt;
        const auto begin = static_cast<qsizetype>(text->start);
        const auto count = static_cast<qsizetype>(text->count);
        QString result(count, Qt::Uninitialized);
        for (qsizetype i = 0; i < count; ++i) {
            if (type == kASCIIStringType) {
                const auto c = static_cast<unsigned char>(m_data[begin + i]);
                if (c >= 0x80) return std::nullopt;
                result[i] = QChar(c);
            } else {
                const auto high = static_cast<unsigned char>(m_data[begin + 2 * i]);
                const auto low = static_cast<unsigned char>(m_data[begin + 2 * i + 1]);
                result[i] = QChar(static_cast<char16_t>((high << 8) | low));
            }
        }
        m_strings.emplace(index, result);
        return result;
    }

    std::optional<QByteArray> bytes(std::uint64_t index)
    {
        if (const auto known = m_bytes.find(index); known != m_bytes.end()) return known->second;
        const auto offset = objectOffset(index);
        if (!offset) return std::nullopt;
        const auto items = collection(*offset, kDataType);
        if (!items || !fits(*items, 1)) return std::nullopt;
        QByteArray result =
            m_data.mid(static_cast<qsizetype>(items->start), static_cast<qsizetype>(items->count));
        m_bytes.emplace(index, result);
        return result;
    }

    std::optional<bool> boolean(std::uint64_t index) const
    {
        const auto offset = objectOffset(index);
        if (!offset) return std::nullopt;
        const unsigned char marker = byteAt(*offset);
        if (marker == kTrue) return true;
        if (marker == kFalse) return false;
        return std::nullopt;
    }

    // One representation.
    std::optional<SyncRep> dictionary(std::uint64_t index)
    {
        if (const auto known = m_reps.find(index); known != m_reps.end()) return known->second;
        const auto offset = objectOffset(index);
        if (!offset) return std::nullopt;
        const auto entries = collection(*offset, kDictType);
        if (!entries || !fits(*entries, 2 * std::uint64_t(m_refSize))) return std::nullopt;

        std::optional<QString> uti;
        std::optional<QByteArray> data;
        std::optional<bool> canonical;
        for (std::uint64_t i = 0; i < entries->count; ++i) {
            const auto keyRef = readUnsigned(entries->start + i * m_refSize, m_refSize, m_offsetTable);
            const auto valueRef =
                readUnsigned(entries->start + (entries->count + i) * m_refSize, m_refSize, m_offsetTable);
            if (!keyRef || !valueRef) return std::nullopt;
            const auto key = string(*keyRef);
            if (!key) return std::nullopt;
            if (*key == kUTIKey) {
                if (uti) return std::nullopt;
                uti = string(*valueRef);
                if (!uti) return std::nullopt;
            } else if (*key == kDataKey) {
                if (data) return std::nullopt;
                data = bytes(*valueRef);
                if (!data) return std::nullopt;
            } else if (*key == kCanonicalKey) {
                if (canonical) return std::nullopt;
                canonical = boolean(*valueRef);
                if (!canonical) return std::nullopt;
            }
        }
        if (!uti || !data || !canonical) return std::nullopt;
        SyncRep rep{*uti, *data, *canonical};
        m_reps.emplace(index, rep);
        return rep;
    }

    const QByteArray& m_data;
    unsigned m_offsetSize = 0;
    unsigned m_refSize = 0;
    std::uint64_t m_objectCount = 0;
    std::uint64_t m_topObject = 0;
    std::uint64_t m_offsetTable = 0;
    // What each object read as, so that a list referring to one object many times holds it once.
    std::unordered_map<std::uint64_t, QString> m_strings;
    std::unordered_map<std::uint64_t, QByteArray> m_bytes;
    std::unordered_map<std::uint64_t, SyncRep> m_reps;
};

} // namespace

QByteArray encode(const std::vector<SyncRep>& reps)
{
    return Writer().write(reps);
}

std::optional<std::vector<SyncRep>> decode(const QByteArray& data)
{
    return Reader(data).reps();
}

} // namespace tulvo::SyncRepsPropertyList
