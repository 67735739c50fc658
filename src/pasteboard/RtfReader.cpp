#include "pasteboard/RtfReader.h"

#include <QColor>
#include <QStringDecoder>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <vector>

namespace tulvo::RtfReader {

namespace {

// No control word of the format is longer; longer runs of letters are cut.
constexpr int maxControlWordLength = 32;
// Parameters are at most this many digits; larger values are clamped.
constexpr int maxParameterDigits = 10;
constexpr int defaultFontSizeHalfPoints = 24;

// Code points 0x80-0x9F of Windows-1252, the code page RTF writers use unless told otherwise.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// What the current group's text is.
enum class Destination { text, skip, fontTable, colorTable };

struct CharState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int fontSizeHalfPoints = defaultFontSizeHalfPoints;
    int colorIndex = 0;
    int fontIndex = -1;

    bool operator==(const CharState&) const = default;
};

struct GroupState {
    CharState chars;
    Destination destination = Destination::text;
    int unicodeSkip = 1; // characters after \uN that stand in for it
};

struct Run {
    QString text;
    CharState chars;
};

class Parser {
public:
    explicit Parser(const QByteArray& data) : m_data(data) {}

    void parse()
    {
        if (!m_data.startsWith("{\\rtf")) {
            m_malformed = true;
            m_plain = QString::fromUtf8(m_data);
            return;
        }
        while (m_pos < m_data.size()) {
            const char c = m_data[m_pos];
            if (c == '{') {
                ++m_pos;
                openGroup();
            } else if (c == '}') {
                ++m_pos;
                if (!closeGroup()) return;
            } else if (c == '\\') {
                ++m_pos;
                controlSequence();
            } else if (static_cast<unsigned char>(c) < 0x20) {
                ++m_pos; // line breaks of the file and stray control bytes are not text
            } else {
                ++m_pos;
                m_groupStart = false;
                character(QChar(char16_t(static_cast<unsigned char>(c))), static_cast<unsigned char>(c));
            }
        }
        // Groups left open at the end are closed by the end of the input; only the outer one is
        // expected to be open at most.
        if (m_overflow > 0 || m_stack.size() > 1) m_malformed = true;
    }

    bool malformed() const { return m_malformed; }
    const std::vector<Run>& runs() const { return m_runs; }
    const std::vector<QString>& fonts() const { return m_fonts; }
    const std::vector<std::optional<QColor>>& colors() const { return m_colors; }
    QString plainText() const
    {
        if (!m_plain.isNull()) return m_plain;
        QString text;
        for (const Run& run : m_runs)
            text += run.text;
        return text;
    }

private:
    GroupState& current() { return m_stack.back(); }

    void openGroup()
    {
        if (m_stack.size() >= std::size_t(maxGroupDepth)) {
            // Deeper groups are read as part of the one around them.
            ++m_overflow;
            m_malformed = true;
            return;
        }
        m_stack.push_back(m_stack.back());
        m_groupStart = true;
    }

    bool closeGroup()
    {
        if (m_overflow > 0) {
            --m_overflow;
            return true;
        }
        if (m_stack.size() <= 1) {
            m_malformed = true;
            return false;
        }
        finishTableEntry();
        m_stack.pop_back();
        m_groupStart = false;
        // The document's own group has ended; whatever follows it is not part of it.
        return m_stack.size() > 1;
    }

    void finishTableEntry()
    {
        if (current().destination == Destination::fontTable && !m_fontName.isEmpty()) storeFont();
    }

    void storeFont()
    {
        QString name = m_fontName.trimmed();
        if (name.endsWith(u';')) name.chop(1);
        if (m_fontIndex >= 0 && m_fontIndex < 4096) {
            if (m_fonts.size() <= std::size_t(m_fontIndex)) m_fonts.resize(std::size_t(m_fontIndex) + 1);
            m_fonts[std::size_t(m_fontIndex)] = name;
        }
        m_fontName.clear();
    }

    void controlSequence()
    {
        if (m_pos >= m_data.size()) return;
        const char c = m_data[m_pos];
        const bool groupStart = std::exchange(m_groupStart, false);
        if (!isAsciiLetter(c)) {
            ++m_pos;
            controlSymbol(c, groupStart);
            return;
        }
        QByteArray word;
        while (m_pos < m_data.size() && isAsciiLetter(m_data[m_pos])) {
            if (word.size() < maxControlWordLength) word += m_data[m_pos];
            ++m_pos;
        }
        std::optional<long long> parameter;
        bool negative = false;
        if (m_pos < m_data.size() && m_data[m_pos] == '-') {
            negative = true;
            ++m_pos;
        }
        long long value = 0;
        int digits = 0;
        while (m_pos < m_data.size() && m_data[m_pos] >= '0' && m_data[m_pos] <= '9') {
            if (digits < maxParameterDigits) value = value * 10 + (m_data[m_pos] - '0');
            ++digits;
            ++m_pos;
        }
        if (digits > 0) parameter = negative ? -value : value;
        // One space ends a control word and belongs to it.
        if (m_pos < m_data.size() && m_data[m_pos] == ' ') ++m_pos;
        controlWord(word, parameter);
    }

    void controlSymbol(char c, bool groupStart)
    {
        switch (c) {
        case '\\':
        case '{':
        case '}': character(QChar(char16_t(c)), 0); break;
        case '~': character(QChar(0x00A0), 0); break;
        case '_': character(QChar(0x2011), 0); break;
        case '-': break; // optional hyphen
        case '*':
            if (groupStart) current().destination = Destination::skip;
            break;
        case '\'': hexCharacter(); break;
        case '\r':
        case '\n': text(QStringLiteral("\n")); break;
        default: break;
        }
    }

    void hexCharacter()
    {
        if (m_pos + 2 > m_data.size()) {
            m_pos = m_data.size();
            return;
        }
        bool ok = false;
        const int byte = m_data.mid(m_pos, 2).toInt(&ok, 16);
        m_pos += 2;
        if (!ok) return;
        if (m_skipAfterUnicode > 0) {
            --m_skipAfterUnicode;
            return;
        }
        character(decodeByte(static_cast<unsigned char>(byte)), 0);
    }

    QChar decodeByte(unsigned char byte) const
    {
        if (m_codePageDecoder) {
            QStringDecoder decoder(m_codePage.constData());
            const QString decoded = decoder(QByteArrayView(reinterpret_cast<const char*>(&byte), 1));
            if (!decoder.hasError() && decoded.size() == 1) return decoded.front();
        }
        if (byte >= 0x80 && byte <= 0x9F) return QChar(kWindows1252High[byte - 0x80]);
        return QChar(char16_t(byte));
    }

    void controlWord(const QByteArray& word, std::optional<long long> parameter)
    {
        GroupState& group = current();
        const auto on = [&] { return !parameter || *parameter != 0; };
        const auto clampInt = [](long long v, long long lo, long long hi) {
            return int(std::clamp(v, lo, hi));
        };

        static const std::array<const char*, 33> kSkippedDestinations = {
            "stylesheet", "info",         "pict",      "object",
            "header",     "footer",       "headerl",   "headerr",
            "headerf",    "footerl",      "footerr",   "footerf",
            "footnote",   "fldinst",      "themedata", "colorschememapping",
            "datastore",  "latentstyles", "listtable", "listoverridetable",
            "rsidtbl",    "generator",    "xmlnstbl",  "mmathPr",
            "pgdsctbl",   "filetbl",      "revtbl",    "shp",
            "nonshppict", "shppict",      "bkmkstart", "bkmkend",
            "annotation"};
        for (const char* name : kSkippedDestinations) {
            if (word == name) {
                group.destination = Destination::skip;
                return;
            }
        }
        if (word == "fonttbl") {
            group.destination = Destination::fontTable;
            return;
        }
        if (word == "colortbl") {
            group.destination = Destination::colorTable;
            m_colors.clear();
            m_color = {};
            return;
        }
        if (group.destination == Destination::skip) {
            if (word == "bin" && parameter) skipBytes(*parameter);
            return;
        }
        if (group.destination == Destination::fontTable) {
            if (word == "f" && parameter) {
                if (!m_fontName.isEmpty()) storeFont();
                m_fontIndex = clampInt(*parameter, -1, 1 << 20);
            }
            return;
        }
        if (group.destination == Destination::colorTable) {
            const int v = parameter ? clampInt(*parameter, 0, 255) : 0;
            if (word == "red") m_color.setRed(v), m_colorSet = true;
            if (word == "green") m_color.setGreen(v), m_colorSet = true;
            if (word == "blue") m_color.setBlue(v), m_colorSet = true;
            return;
        }

        CharState& chars = group.chars;
        if (word == "par" || word == "sect" || word == "page")
            text(QStringLiteral("\n"));
        else if (word == "line")
            text(QString(QChar::LineSeparator));
        else if (word == "tab")
            text(QStringLiteral("\t"));
        else if (word == "emdash")
            character(QChar(0x2014), 0);
        else if (word == "endash")
            character(QChar(0x2013), 0);
        else if (word == "bullet")
            character(QChar(0x2022), 0);
        else if (word == "lquote")
            character(QChar(0x2018), 0);
        else if (word == "rquote")
            character(QChar(0x2019), 0);
        else if (word == "ldblquote")
            character(QChar(0x201C), 0);
        else if (word == "rdblquote")
            character(QChar(0x201D), 0);
        else if (word == "emspace")
            character(QChar(0x2003), 0);
        else if (word == "enspace")
            character(QChar(0x2002), 0);
        else if (word == "b")
            chars.bold = on();
        else if (word == "i")
            chars.italic = on();
        else if (word == "ul")
            chars.underline = on();
        else if (word == "ulnone")
            chars.underline = false;
        else if (word == "strike")
            chars.strike = on();
        else if (word == "fs" && parameter)
            chars.fontSizeHalfPoints = clampInt(*parameter, 2, 3276);
        else if (word == "cf" && parameter)
            chars.colorIndex = clampInt(*parameter, 0, 1 << 20);
        else if (word == "f" && parameter)
            chars.fontIndex = clampInt(*parameter, -1, 1 << 20);
        else if (word == "plain")
            chars = CharState{};
        else if (word == "uc" && parameter)
            group.unicodeSkip = clampInt(*parameter, 0, 16);
        else if (word == "u" && parameter)
            unicodeCharacter(*parameter);
        else if (word == "bin" && parameter)
            skipBytes(*parameter);
        else if (word == "ansicpg" && parameter)
            setCodePage(*parameter);
    }

    void setCodePage(long long codePage)
    {
        if (codePage == 1252 || codePage <= 0 || codePage > 65535) return;
        m_codePage = codePage == 65001 ? QByteArray("UTF-8") : "windows-" + QByteArray::number(codePage);
        m_codePageDecoder = QStringDecoder(m_codePage.constData()).isValid();
    }

    void unicodeCharacter(long long value)
    {
        // Values are signed 16-bit numbers; negative ones stand for the upper half.
        if (value < 0) value += 65536;
        if (value >= 0 && value <= 0xFFFF) character(QChar(char16_t(value)), 0, true);
        m_skipAfterUnicode = current().unicodeSkip;
    }

    void skipBytes(long long count)
    {
        if (count <= 0) return;
        m_pos = qsizetype(std::min<long long>(m_data.size(), m_pos + count));
    }

    // A character of the text; `raw` is the byte it came from (0 for escapes).
    void character(QChar c, unsigned char raw, bool fromUnicode = false)
    {
        if (!fromUnicode && m_skipAfterUnicode > 0) {
            --m_skipAfterUnicode;
            return;
        }
        GroupState& group = current();
        if (group.destination == Destination::fontTable) {
            if (c == u';') {
                m_fontName += c;
                storeFont();
            } else {
                m_fontName += c;
            }
            return;
        }
        if (group.destination == Destination::colorTable) {
            if (c == u';') {
                m_colors.push_back(m_colorSet ? std::optional<QColor>(m_color) : std::nullopt);
                m_color = {};
                m_colorSet = false;
            }
            return;
        }
        if (group.destination != Destination::text) return;
        if (raw >= 0x80) c = decodeByte(raw);
        text(QString(c));
    }

    void text(const QString& piece)
    {
        if (current().destination != Destination::text) return;
        m_skipAfterUnicode = 0;
        const CharState& chars = current().chars;
        if (m_runs.empty() || !(m_runs.back().chars == chars)) m_runs.push_back(Run{QString(), chars});
        m_runs.back().text += piece;
    }

    static bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    const QByteArray& m_data;
    qsizetype m_pos = 0;
    std::vector<GroupState> m_stack{GroupState{}};
    int m_overflow = 0;
    bool m_groupStart = false;
    bool m_malformed = false;
    int m_skipAfterUnicode = 0;
    QByteArray m_codePage;
    bool m_codePageDecoder = false;
    std::vector<Run> m_runs;
    QString m_plain; // set for input that is not RTF at all
    std::vector<QString> m_fonts;
    QString m_fontName;
    int m_fontIndex = -1;
    std::vector<std::optional<QColor>> m_colors;
    QColor m_color;
    bool m_colorSet = false;
};

QTextCharFormat formatOf(const CharState& chars, const Parser& parser)
{
    QTextCharFormat format;
    format.setFontWeight(chars.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(chars.italic);
    format.setFontUnderline(chars.underline);
    format.setFontStrikeOut(chars.strike);
    format.setFontPointSize(chars.fontSizeHalfPoints / 2.0);
    const auto& colors = parser.colors();
    if (chars.colorIndex > 0 && std::size_t(chars.colorIndex) < colors.size() && colors[chars.colorIndex])
        format.setForeground(*colors[chars.colorIndex]);
    const auto& fonts = parser.fonts();
    if (chars.fontIndex >= 0 && std::size_t(chars.fontIndex) < fonts.size() &&
        !fonts[chars.fontIndex].isEmpty())
        format.setFontFamilies({fonts[chars.fontIndex]});
    return format;
}

} // namespace

std::optional<Result> read(const QByteArray& data)
{
    if (data.size() > maxInputBytes) return std::nullopt;
    Parser parser(data);
    parser.parse();
    Result result;
    result.document = std::make_unique<QTextDocument>();
    if (parser.malformed()) {
        result.document->setPlainText(parser.plainText());
        return result;
    }
    QTextCursor cursor(result.document.get());
    for (const Run& run : parser.runs())
        cursor.insertText(run.text, formatOf(run.chars, parser));
    result.formatted = true;
    return result;
}

QString plainText(const QByteArray& data)
{
    if (data.size() > maxInputBytes) return {};
    Parser parser(data);
    parser.parse();
    return parser.plainText();
}

} // namespace tulvo::RtfReader
