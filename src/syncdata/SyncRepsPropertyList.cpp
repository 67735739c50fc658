#include "syncdata/SyncRepsPropertyList.h"

#include "core/BinaryPropertyListReader.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>

namespace tulvo::SyncRepsPropertyList {

namespace {

// Object markers and sizes of the binary form.
using Plist = BinaryPropertyListReader;
constexpr unsigned kIntType = Plist::kIntType;
constexpr unsigned kDataType = Plist::kDataType;
constexpr unsigned kASCIIStringType = Plist::kASCIIStringType;
constexpr unsigned kUTF16StringType = Plist::kUTF16StringType;
constexpr unsigned kArrayType = Plist::kArrayType;
constexpr unsigned kDictType = Plist::kDictType;
constexpr unsigned kCountFollows = Plist::kCountFollows;
// Booleans: the whole marker is the value.
constexpr unsigned char kFalse = 0x08;
constexpr unsigned char kTrue = 0x09;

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
        QByteArray out = Plist::kMagic.toByteArray();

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
    explicit Reader(const QByteArray& data) : m_data(data), m_plist(data) {}

    std::optional<std::vector<SyncRep>> reps()
    {
        if (!m_plist.readTrailer()) return std::nullopt;
        const auto array = m_plist.topArray();
        if (!array) return std::nullopt;

        std::vector<SyncRep> result;
        result.reserve(static_cast<std::size_t>(array->count));
        for (std::uint64_t i = 0; i < array->count; ++i) {
            const auto ref = m_plist.reference(*array, i);
            if (!ref) return std::nullopt;
            const auto rep = dictionary(*ref);
            if (!rep) return std::nullopt;
            result.push_back(*rep);
        }
        return result;
    }

private:
    std::optional<QString> string(std::uint64_t index)
    {
        if (const auto known = m_strings.find(index); known != m_strings.end()) return known->second;
        const auto offset = m_plist.objectOffset(index);
        if (!offset) return std::nullopt;
        auto result = m_plist.string(*offset);
        if (!result) return std::nullopt;
        m_strings.emplace(index, *result);
        return result;
    }

    std::optional<QByteArray> bytes(std::uint64_t index)
    {
        if (const auto known = m_bytes.find(index); known != m_bytes.end()) return known->second;
        const auto offset = m_plist.objectOffset(index);
        if (!offset) return std::nullopt;
        const auto items = m_plist.collection(*offset, kDataType);
        if (!items || !m_plist.fits(*items, 1)) return std::nullopt;
        QByteArray result =
            m_data.mid(static_cast<qsizetype>(items->start), static_cast<qsizetype>(items->count));
        m_bytes.emplace(index, result);
        return result;
    }

    std::optional<bool> boolean(std::uint64_t index) const
    {
        const auto offset = m_plist.objectOffset(index);
        if (!offset) return std::nullopt;
        const unsigned char marker = m_plist.byteAt(*offset);
        if (marker == kTrue) return true;
        if (marker == kFalse) return false;
        return std::nullopt;
    }

    // One representation.
    std::optional<SyncRep> dictionary(std::uint64_t index)
    {
        if (const auto known = m_reps.find(index); known != m_reps.end()) return known->second;
        const auto offset = m_plist.objectOffset(index);
        if (!offset) return std::nullopt;
        const auto entries = m_plist.collection(*offset, kDictType);
        if (!entries || !m_plist.fits(*entries, 2 * std::uint64_t(m_plist.referenceSize())))
            return std::nullopt;

        std::optional<QString> uti;
        std::optional<QByteArray> data;
        std::optional<bool> canonical;
        for (std::uint64_t i = 0; i < entries->count; ++i) {
            const auto keyRef = m_plist.reference(*entries, i);
            const auto valueRef = m_plist.reference(*entries, entries->count + i);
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
    BinaryPropertyListReader m_plist;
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
