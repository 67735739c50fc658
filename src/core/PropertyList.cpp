#include "PropertyList.h"

#include "BinaryPropertyListReader.h"

#include <QXmlStreamReader>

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

// The strings of a binary property list whose top-level object is an array holding only strings.
std::optional<QStringList> binaryStringArray(const QByteArray& data)
{
    BinaryPropertyListReader plist(data);
    if (!plist.readTrailer()) return std::nullopt;
    const auto array = plist.topArray();
    if (!array) return std::nullopt;

    QStringList strings;
    for (std::uint64_t i = 0; i < array->count; ++i) {
        const auto ref = plist.reference(*array, i);
        if (!ref) return std::nullopt;
        const auto offset = plist.objectOffset(*ref);
        if (!offset) return std::nullopt;
        auto value = plist.string(*offset);
        if (!value) return std::nullopt;
        strings.append(std::move(*value));
    }
    return strings;
}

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
    if (data.startsWith(BinaryPropertyListReader::kMagic)) return binaryStringArray(data);
    return xmlStringArray(data);
}

} // namespace tulvo::PropertyList
