#include "pasteboard/SourceAttribution.h"

#include "core/PlainText.h"
#include "core/TextRules.h"
#include "core/UTI.h"

namespace tulvo::source_attribution_detail {

bool isTrimmed(char32_t c)
{
    if (text::isWhitespaceOrNewline(c)) return true;
    const auto category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

QString trimmed(const QString& text)
{
    const QList<uint> scalars = text.toUcs4();
    qsizetype begin = 0;
    qsizetype end = scalars.size();
    while (begin < end && isTrimmed(scalars[begin]))
        ++begin;
    while (end > begin && isTrimmed(scalars[end - 1]))
        --end;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(scalars.constData()) + begin, end - begin);
}

} // namespace tulvo::source_attribution_detail

namespace tulvo::SourceAttribution {

bool isAllowed(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'-' ||
           c == U'.' || c == U'_';
}

std::optional<QString> markerBundleID(const std::optional<QByteArray>& data)
{
    if (!data) return std::nullopt;
    const auto decoded = PlainTextDecoding::decode(*data, UTI::plainText);
    if (!decoded) return std::nullopt;
    QString identifier = source_attribution_detail::trimmed(*decoded);
    if (identifier.isEmpty() || identifier.size() > kMaxMarkerLength) return std::nullopt;
    for (const char32_t c : identifier.toUcs4()) {
        if (!isAllowed(c)) return std::nullopt;
    }
    return identifier;
}

std::optional<SourceApp> resolve(const std::optional<QString>& markerBundleID,
                                 const std::optional<SourceApp>& frontmost,
                                 const std::function<std::optional<QString>(const QString&)>& name)
{
    if (!markerBundleID) return frontmost;
    if (frontmost && frontmost->bundleID == markerBundleID) return frontmost;
    return SourceApp{markerBundleID, name ? name(*markerBundleID) : std::nullopt};
}

} // namespace tulvo::SourceAttribution
