#include "PropertyList.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <cstdint>

namespace tulvo::property_list_detail {

// ---- XML form -------------------------------------------------------------------------------------

// Moves to the next start or end element, skipping white space, comments and processing
// instructions; false at any other content or at an error.
bool nextElement(QXmlStreamReader& xml)
{
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
        case QXmlStreamReader::EndElement: return true;
        case QXmlStreamReader::Characters:
            if (!xml.isWhitespace()) return false;
            break;
        case QXmlStreamReader::StartDocument:
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction: break;
        default: return false;
        }
    }
    return false;
}

std::optional<QStringList> xmlStringArray(const QByteArray& data)
{
    QXmlStreamReader xml(data);
    if (!nextElement(xml) || !xml.isStartElement() || xml.name() != u"plist") return std::nullopt;
    if (!nextElement(xml) || !xml.isStartElement() || xml.name() != u"array") return std::nullopt;

    QStringList strings;
    while (true) {
        if (!nextElement(xml)) return std::nullopt;
        if (xml.isEndElement()) break; // </array>
        if (xml.name() != u"string") return std::nullopt;
        QString value = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (xml.hasError()) return std::nullopt;
        strings.append(std::move(value));
    }
    // </plist>, then nothing but the end of the document.
    if (!nextElement(xml) || !xml.isEndElement() || xml.name() != u"plist") return std::nullopt;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::Comment || token == QXmlStreamReader::ProcessingInstruction ||
            token == QXmlStreamReader::EndDocument || token == QXmlStreamReader::Invalid)
            continue;
        if (token == QXmlStreamReader::Characters && xml.isWhitespace()) continue;
        return std::nullopt;
    }
    if (xml.hasError()) return std::nullopt;
    return strings;
}

// ---- Binary form ----------------------------------------------------------------------------------

constexpr char kBinaryMagic[] = "bplist00";
constexpr qsizetype kBinaryHeaderSize = 8;
constexpr qsizetype kBinaryTrailerSize = 32;

enum : unsigned { kIntMarker = 0x1, kASCIIStringMarker = 0x5, kUTF16StringMarker = 0x6, kArrayMarker = 0xA };

class BinaryPlist {
public:
    explicit BinaryPlist(const QByteArray& data) : m_data(data) {}

    std::optional<QStringList> stringArray()
    {
        if (!readTrailer()) return std::nullopt;
        const auto top = objectOffset(m_topObject);
        if (!top) return std::nullopt;
        const auto array = collection(*top, kArrayMarker);
        if (!array) return std::nullopt;

        if (array->count > (m_offsetTable - array->start) / m_objectRefSize) return std::nullopt;

        QStringList strings;
        for (std::uint64_t i = 0; i < array->count; ++i) {
            const auto ref = readUnsigned(array->start + i * m_objectRefSize, m_objectRefSize, m_offsetTable);
            if (!ref) return std::nullopt;
            const auto offset = objectOffset(*ref);
            if (!offset) return std::nullopt;
            auto value = string(*offset);
            if (!value) return std::nullopt;
            strings.append(std::move(*value));
        }
        return strings;
    }

private:
    struct Collection {
        std::uint64_t start = 0; // offset of the first byte after the marker and count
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
        if (m_data.size() < kBinaryHeaderSize + kBinaryTrailerSize) return false;
        if (!m_data.startsWith(QByteArrayView(kBinaryMagic, kBinaryHeaderSize))) return false;
        const std::uint64_t trailer = size() - kBinaryTrailerSize;
        m_offsetIntSize = byteAt(trailer + 6);
        m_objectRefSize = byteAt(trailer + 7);
        const auto objectCount = readUnsigned(trailer + 8, 8);
        const auto topObject = readUnsigned(trailer + 16, 8);
        const auto offsetTable = readUnsigned(trailer + 24, 8);
        if (!objectCount || !topObject || !offsetTable) return false;
        if (m_offsetIntSize < 1 || m_offsetIntSize > 8 || m_objectRefSize < 1 || m_objectRefSize > 8)
            return false;
        if (*objectCount == 0 || *topObject >= *objectCount) return false;
        if (*offsetTable < kBinaryHeaderSize || *offsetTable > trailer) return false;
        if (*objectCount > (trailer - *offsetTable) / m_offsetIntSize) return false;
        m_objectCount = *objectCount;
        m_topObject = *topObject;
        m_offsetTable = *offsetTable;
        return true;
    }

    // Where object `index` starts; objects lie between the header and the offset table.
    std::optional<std::uint64_t> objectOffset(std::uint64_t index) const
    {
        if (index >= m_objectCount) return std::nullopt;
        const auto offset = readUnsigned(m_offsetTable + index * m_offsetIntSize, m_offsetIntSize);
        if (!offset || *offset < kBinaryHeaderSize || *offset >= m_offsetTable) return std::nullopt;
        return offset;
    }

    // The element count of an object of type `type` at `offset` and where its contents begin. A
    // count of 15 or more follows the marker as an integer object.
    std::optional<Collection> collection(std::uint64_t offset, unsigned type) const
    {
        const unsigned char marker = byteAt(offset);
        if ((marker >> 4) != type) return std::nullopt;
        const unsigned info = marker & 0x0F;
        if (info != 0x0F) return Collection{offset + 1, info};
        if (offset + 1 >= m_offsetTable) return std::nullopt;
        const unsigned char intMarker = byteAt(offset + 1);
        if ((intMarker >> 4) != kIntMarker || (intMarker & 0x0F) > 3) return std::nullopt;
        const unsigned width = 1u << (intMarker & 0x0F);
        const auto count = readUnsigned(offset + 2, width, m_offsetTable);
        if (!count) return std::nullopt;
        return Collection{offset + 2 + width, *count};
    }

    std::optional<QString> string(std::uint64_t offset) const
    {
        const unsigned type = byteAt(offset) >> 4;
        if (type != kASCIIStringMarker && type != kUTF16StringMarker) return std::nullopt;
        const auto text = collection(offset, type);
        if (!text) return std::nullopt;
        const std::uint64_t unitSize = type == kUTF16StringMarker ? 2 : 1;
        const std::uint64_t available = m_offsetTable - std::min(text->start, m_offsetTable);
        if (text->count > available / unitSize) return std::nullopt;
        const auto begin = static_cast<qsizetype>(text->start);
        const auto count = static_cast<qsizetype>(text->count);
        if (type == kASCIIStringMarker) return QString::fromLatin1(m_data.constData() + begin, count);
        QString result(count, Qt::Uninitialized);
        for (qsizetype i = 0; i < count; ++i) {
            const auto high = static_cast<unsigned char>(m_data[begin + 2 * i]);
            const auto low = static_cast<unsigned char>(m_data[begin + 2 * i + 1]);
            result[i] = QChar(static_cast<char16_t>((high << 8) | low));
        }
        return result;
    }

    const QByteArray& m_data;
    unsigned m_offsetIntSize = 0;
    unsigned m_objectRefSize = 0;
    std::uint64_t m_objectCount = 0;
    std::uint64_t m_topObject = 0;
    std::uint64_t m_offsetTable = 0;
};

// ---- XML writing ---------------------------------------------------------------------------------

constexpr char kXMLHeader[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                              "<plist version=\"1.0\">\n";

bool isXMLCharacter(char32_t c)
{
    if (c == 0x9 || c == 0xA || c == 0xD) return true;
    if (c < 0x20) return false;
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

// The text of a <string> element; nothing when a character cannot be written. A carriage return
// is written as a reference, since a parser would turn a literal one into a line feed.
std::optional<QString> escapedXMLText(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, text[i + 1]);
            escaped.append(c).append(text[i + 1]);
            ++i;
            continue;
        }
        if (!isXMLCharacter(code)) return std::nullopt;
        switch (code) {
        case U'&': escaped.append(u"&amp;"); break;
        case U'<': escaped.append(u"&lt;"); break;
        case U'>': escaped.append(u"&gt;"); break;
        case U'\r': escaped.append(u"&#13;"); break;
        default: escaped.append(c);
        }
    }
    return escaped;
}

} // namespace tulvo::property_list_detail

namespace tulvo::PropertyList {

std::optional<QByteArray> xmlStringArrayData(const QStringList& strings)
{
    using namespace property_list_detail;
    QByteArray data(kXMLHeader);
    if (strings.isEmpty()) {
        data.append("<array/>\n");
    } else {
        data.append("<array>\n");
        for (const QString& string : strings) {
            const auto text = escapedXMLText(string);
            if (!text) return std::nullopt;
            data.append("\t<string>").append(text->toUtf8()).append("</string>\n");
        }
        data.append("</array>\n");
    }
    data.append("</plist>\n");
    return data;
}

std::optional<QStringList> stringArray(const QByteArray& data)
{
    using namespace property_list_detail;
    if (data.startsWith(QByteArrayView(kBinaryMagic, kBinaryHeaderSize)))
        return BinaryPlist(data).stringArray();
    return xmlStringArray(data);
}

} // namespace tulvo::PropertyList
