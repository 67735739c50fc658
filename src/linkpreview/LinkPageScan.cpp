#include "linkpreview/LinkPageScan.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tulvo::LinkPageScan {

namespace {

constexpr auto kInsensitive = QRegularExpression::CaseInsensitiveOption;

QString charsetOf(const QByteArray& contentType)
{
    static const QRegularExpression charset(QStringLiteral(R"(charset\s*=\s*["']?([A-Za-z0-9._:-]+))"),
                                            kInsensitive);
    const QRegularExpressionMatch match = charset.match(QString::fromLatin1(contentType));
    return match.hasMatch() ? match.captured(1) : QString();
}

bool isHTMLType(const QByteArray& contentType)
{
    const QByteArray type = contentType.split(';').value(0).trimmed().toLower();
    return type.isEmpty() || type == "text/html" || type == "application/xhtml+xml";
}

QString decodedPage(const QByteArray& body, const QByteArray& contentType)
{
    const QString declared = charsetOf(contentType);
    if (!declared.isEmpty()) {
        QStringDecoder decoder(declared.toLatin1().constData());
        if (decoder.isValid()) return decoder.decode(body);
    }
    QStringDecoder decoder = QStringDecoder::decoderForHtml(body);
    if (!decoder.isValid()) decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(body);
}

} // namespace

QString decodeEntities(const QString& text)
{
    if (!text.contains(u'&')) return text;
    static const QRegularExpression reference(
        QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[a-zA-Z]{2,6});"));
    QString result;
    result.reserve(text.size());
    qsizetype last = 0;
    auto matches = reference.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        result += QStringView(text).mid(last, match.capturedStart() - last);
        last = match.capturedEnd();
        const QString name = match.captured(1);
        std::optional<char32_t> decoded;
        if (name.startsWith(u'#')) {
            bool ok = false;
            const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
            const uint value = hex ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
            if (ok && value > 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) decoded = value;
        } else {
            static const std::vector<std::pair<QString, char32_t>> named = {
                {QStringLiteral("amp"), U'&'},    {QStringLiteral("lt"), U'<'},
                {QStringLiteral("gt"), U'>'},     {QStringLiteral("quot"), U'"'},
                {QStringLiteral("apos"), U'\''},  {QStringLiteral("nbsp"), U' '},
                {QStringLiteral("ndash"), U'–'},  {QStringLiteral("mdash"), U'—'},
                {QStringLiteral("hellip"), U'…'}, {QStringLiteral("middot"), U'·'},
                {QStringLiteral("raquo"), U'»'},  {QStringLiteral("laquo"), U'«'},
                {QStringLiteral("copy"), U'©'},   {QStringLiteral("reg"), U'®'},
                {QStringLiteral("trade"), U'™'},
            };
            for (const auto& [entity, character] : named)
                if (entity == name) decoded = character;
        }
        if (decoded) {
            const char32_t character = *decoded;
            result += QString::fromUcs4(&character, 1);
        } else {
            result += match.captured(0);
        }
    }
    result += QStringView(text).mid(last);
    return result;
}

std::optional<QString> attribute(const QString& name, const QString& tag)
{
    const QRegularExpression pattern(
        QRegularExpression::escape(name) + QStringLiteral(R"(\s*=\s*["']([^"']*)["'])"), kInsensitive);
    const QRegularExpressionMatch match = pattern.match(tag);
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1);
}

std::optional<QString> pageTitle(const QByteArray& body, const QByteArray& contentType)
{
    if (!isHTMLType(contentType)) return std::nullopt;
    const QString page = decodedPage(body, contentType);

    static const QRegularExpression metaTag(QStringLiteral(R"(<meta\b[^>]*>)"), kInsensitive);
    auto metas = metaTag.globalMatch(page);
    while (metas.hasNext()) {
        const QString tag = metas.next().captured(0);
        const std::optional<QString> property = attribute(QStringLiteral("property"), tag);
        if (!property || property->compare(u"og:title", Qt::CaseInsensitive) != 0) continue;
        if (const std::optional<QString> content = attribute(QStringLiteral("content"), tag))
            return decodeEntities(*content).simplified();
    }

    static const QRegularExpression titleElement(QStringLiteral(R"(<title\b[^>]*>(.*?)</title\s*>)"),
                                                 kInsensitive |
                                                     QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch title = titleElement.match(page);
    if (!title.hasMatch()) return std::nullopt;
    return decodeEntities(title.captured(1)).simplified();
}

int iconScore(const QString& rel, const std::optional<QString>& sizes)
{
    int score = rel.toLower().contains(u"apple-touch") ? 100 : 0;
    if (sizes) {
        const QStringList pieces = sizes->toLower().split(u'x', Qt::SkipEmptyParts);
        if (!pieces.isEmpty()) {
            static const QRegularExpression integer(QStringLiteral(R"(^[+-]?[0-9]+$)"));
            bool ok = false;
            const qlonglong value =
                integer.match(pieces.front()).hasMatch() ? pieces.front().toLongLong(&ok) : 0;
            if (ok) score += int(std::min<qlonglong>(value, 512));
        }
    }
    return score;
}

QStringList iconLinks(const QByteArray& body, const QUrl& base)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // A character cut at the read limit is dropped: up to three bytes of an unfinished sequence.
    qsizetype end = body.size();
    for (qsizetype back = 1; back <= 3 && back <= body.size(); ++back) {
        const auto byte = static_cast<unsigned char>(body[body.size() - back]);
        if ((byte & 0xC0) == 0x80) continue; // a continuation byte: look further back
        if (byte >= 0xC0) {
            const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
            if (length > back) end = body.size() - back;
        }
        break;
    }
    const QString page = decoder.decode(QByteArrayView(body).first(end));
    if (decoder.hasError()) return {};

    struct Candidate {
        QString url;
        int score;
    };
    std::vector<Candidate> candidates;
    static const QRegularExpression linkTag(QStringLiteral(R"(<link\b[^>]*>)"), kInsensitive);
    auto tags = linkTag.globalMatch(page);
    while (tags.hasNext()) {
        const QString tag = tags.next().captured(0);
        const std::optional<QString> rel = attribute(QStringLiteral("rel"), tag);
        if (!rel || !rel->toLower().contains(u"icon")) continue;
        const std::optional<QString> href = attribute(QStringLiteral("href"), tag);
        if (!href || href->isEmpty()) continue;
        const QUrl reference(decodeEntities(*href).trimmed());
        if (!reference.isValid()) continue;
        const QUrl resolved = base.resolved(reference);
        if (!resolved.isValid() || resolved.isEmpty()) continue;
        candidates.push_back({resolved.toString(QUrl::FullyEncoded),
                              iconScore(*rel, attribute(QStringLiteral("sizes"), tag))});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    QStringList urls;
    for (const Candidate& candidate : candidates)
        urls.append(candidate.url);
    return urls;
}

QString hostKey(const QString& host)
{
    return host.toLower();
}

QString iconFileName(const QString& key)
{
    QString name = key;
    for (QChar& character : name) {
        const char16_t c = character.unicode();
        const bool kept =
            (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'_' || c == u'-';
        if (!kept) character = u'_';
    }
    return name + QStringLiteral(".png");
}

bool isAcceptedIconSize(const QSize& size)
{
    return size.width() >= kMinimumIconSide && size.height() >= kMinimumIconSide;
}

QSize downsizedSize(const QSize& size, int maxPixel)
{
    const int side = std::max(size.width(), size.height());
    if (side <= maxPixel) return size;
    const double scale = double(maxPixel) / double(side);
    return {int(std::lround(size.width() * scale)), int(std::lround(size.height() * scale))};
}

QImage downsized(const QImage& image, int maxPixel)
{
    const QSize target = downsizedSize(image.size(), maxPixel);
    if (target == image.size()) return image;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
        .scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace tulvo::LinkPageScan
