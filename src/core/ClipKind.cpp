#include "ClipKind.h"

#include "TextRules.h"
#include "UTI.h"

#include <algorithm>
#include <array>

namespace tulvo {

namespace {

// Source code is recognised by how many of these markers it holds (each counted once).
constexpr std::array<QStringView, 14> kCodeMarkers{u"{",     u"}",    u";",      u"=>",      u"()",
                                                   u"func ", u"def ", u"class ", u"import ", u"const ",
                                                   u"let ",  u"var ", u"</",     u"/>"};
constexpr int kMinCodeMarkers = 2;

// Lengths of a hex colour code, the "#" counted: #rgb, #rrggbb, #rrggbbaa.
constexpr std::array<qsizetype, 3> kHexColorLengths{4, 7, 9};

bool isASCIIHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

bool looksLikeURL(QStringView s)
{
    const QString t = text::trimmedWhitespaceAndNewlines(s);
    if (t.contains(u'\n') || t.contains(u' ')) return false;
    return t.startsWith(u"http://") || t.startsWith(u"https://") || t.startsWith(u"ftp://") ||
           t.startsWith(u"mailto:");
}

bool looksLikeColor(QStringView s)
{
    const QString t = text::lowercased(text::trimmedWhitespaceAndNewlines(s));
    if (t.startsWith(u'#')) {
        if (std::ranges::find(kHexColorLengths, t.size()) != kHexColorLengths.end() &&
            std::all_of(t.begin() + 1, t.end(), isASCIIHexDigit)) {
            return true;
        }
    }
    // Only the notation's name is looked at; the parser decides whether the rest is a colour.
    return t.startsWith(u"rgb(") || t.startsWith(u"rgba(") || t.startsWith(u"hsl(");
}

bool looksLikeEmail(QStringView s)
{
    const QString t = text::trimmedWhitespaceAndNewlines(s);
    if (t.contains(u' ')) return false;
    const qsizetype at = t.indexOf(u'@');
    if (at <= 0) return false;
    const QStringView domain = QStringView(t).sliced(at + 1);
    return domain.contains(u'.') && !domain.endsWith(u'.');
}

bool looksLikeCode(QStringView s)
{
    const auto found =
        std::ranges::count_if(kCodeMarkers, [&](QStringView marker) { return s.contains(marker); });
    return found >= kMinCodeMarkers;
}

bool isTable(QStringView s)
{
    const auto rows = s.split(u'\n', Qt::SkipEmptyParts);
    return rows.size() >= 2 && std::ranges::all_of(rows, [](QStringView row) { return row.contains(u'\t'); });
}

} // namespace

ClipKind classifyClipKind(const QStringList& utis, const std::optional<QString>& plainText)
{
    const auto has = [&](const QString& uti) { return utis.contains(uti); };
    if (std::ranges::any_of(utis, [](const QString& uti) { return UTI::isImage(uti); }))
        return ClipKind::image;
    if (has(UTI::fileURL) || has(UTI::filenamesPboardType)) return ClipKind::fileURL;
    if (has(UTI::rtf)) return ClipKind::richText;
    if (has(UTI::html)) return ClipKind::html;
    if (has(UTI::color)) return ClipKind::color;
    if (plainText) {
        if (looksLikeColor(*plainText)) return ClipKind::color;
        if (has(UTI::url) || looksLikeURL(*plainText)) return ClipKind::link;
    } else if (has(UTI::url)) {
        return ClipKind::link;
    }
    if (has(UTI::plainText) || has(UTI::text) || has(UTI::utf16PlainText)) return ClipKind::text;
    return ClipKind::other;
}

ClipSubkind detectClipSubkind(ClipKind kind, const std::optional<QString>& plainText)
{
    if (kind == ClipKind::color || !plainText) return ClipSubkind::none;
    const QString trimmed = text::trimmedWhitespaceAndNewlines(*plainText);
    if (trimmed.isEmpty()) return ClipSubkind::none;
    if (looksLikeColor(trimmed)) return ClipSubkind::color;
    const bool oneLine = !trimmed.contains(u'\n');
    if (oneLine && looksLikeURL(trimmed)) return ClipSubkind::link;
    if (oneLine && looksLikeEmail(trimmed)) return ClipSubkind::email;
    if (isTable(*plainText)) return ClipSubkind::table;
    if (looksLikeCode(*plainText)) return ClipSubkind::code;
    return ClipSubkind::none;
}

std::optional<QUrl> linkURL(const std::optional<QString>& candidate)
{
    if (!candidate) return std::nullopt;
    const QString trimmed = text::trimmedWhitespaceAndNewlines(*candidate);
    if (!looksLikeURL(trimmed)) return std::nullopt;
    QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return url;
}

bool isVideoFile(ClipSubkind subkind)
{
    return subkind == ClipSubkind::videoFile || subkind == ClipSubkind::recording;
}

bool isAudioFile(ClipSubkind subkind)
{
    return subkind == ClipSubkind::audioFile;
}

} // namespace tulvo
