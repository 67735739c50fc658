#include "translation/TranslationHistoryEntry.h"

#include "core/TextRules.h"

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QJsonValue>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tulvo {

namespace history_entry_detail {

constexpr double kSecondsPerDay = 86'400;

QString timestamp(TimePoint time)
{
    const auto milliseconds = static_cast<qint64>(std::llround(time * 1000));
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

// An internet date-time (RFC 3339): "Z" or an offset, a fraction of any length or none.
std::optional<TimePoint> parseTimestamp(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.(\d+))?(?:(Z)|([+-])(\d{2}):(\d{2}))$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    const auto number = [&](int group) { return match.captured(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    const QTime time(number(4), number(5), number(6));
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    int offsetSeconds = 0;
    if (match.captured(8).isEmpty()) {
        if (number(10) > 23 || number(11) > 59) return std::nullopt;
        offsetSeconds = (number(10) * 3600 + number(11) * 60) * (match.captured(9) == u"-" ? -1 : 1);
    }
    const QDateTime whole(date, time, Qt::OffsetFromUTC, offsetSeconds);
    double seconds = static_cast<double>(whole.toSecsSinceEpoch());
    if (const QString fraction = match.captured(7); !fraction.isEmpty())
        seconds += (QStringLiteral("0.") + fraction).toDouble();
    return seconds;
}

DecodingError missing(const char* key)
{
    return {
        DecodingError::Kind::keyNotFound, {}, std::string("No value associated with key \"") + key + "\"."};
}

DecodingError mismatch(const char* key, const char* expected)
{
    return {DecodingError::Kind::typeMismatch,
            {key},
            std::string("Expected to decode ") + expected + " but found another type instead."};
}

Decoded<QString> requireString(const QJsonObject& object, const char* key)
{
    const auto found = object.constFind(QLatin1StringView(key));
    if (found == object.constEnd()) return std::unexpected(missing(key));
    if (!found->isString()) return std::unexpected(mismatch(key, "String"));
    return found->toString();
}

// Case and accents folded away, with no locale: "CAFÉ" and "cafe" are the same.
QString folded(const QString& text)
{
    QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString bare;
    bare.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing) bare.append(c);
    return text::caseFolded(bare).normalized(QString::NormalizationForm_C);
}

bool sameText(const QString& a, const QString& b)
{
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

} // namespace history_entry_detail

QJsonObject TranslationHistoryEntry::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), id},
        {QStringLiteral("source"), source},
        {QStringLiteral("translation"), translation},
        {QStringLiteral("targetLanguage"), targetLanguage},
        {QStringLiteral("engine"), engine},
        {QStringLiteral("createdAt"), history_entry_detail::timestamp(createdAt)},
        {QStringLiteral("isWord"), isWord},
    };
    if (sourceLanguage) object.insert(QStringLiteral("sourceLanguage"), *sourceLanguage);
    return object;
}

Decoded<TranslationHistoryEntry> TranslationHistoryEntry::fromJson(const QJsonObject& object,
                                                                   TimePoint whenUnreadable)
{
    namespace detail = history_entry_detail;
    TranslationHistoryEntry entry;
    const std::pair<const char*, QString*> texts[] = {
        {"id", &entry.id},
        {"source", &entry.source},
        {"translation", &entry.translation},
        {"targetLanguage", &entry.targetLanguage},
        {"engine", &entry.engine},
    };
    for (const auto& [key, field] : texts) {
        auto value = detail::requireString(object, key);
        if (!value) return std::unexpected(value.error());
        *field = std::move(*value);
    }

    const QJsonValue language = object.value(QStringLiteral("sourceLanguage"));
    if (language.isString())
        entry.sourceLanguage = language.toString();
    else if (!language.isUndefined() && !language.isNull())
        return std::unexpected(detail::mismatch("sourceLanguage", "String"));

    auto created = detail::requireString(object, "createdAt");
    if (!created) return std::unexpected(created.error());
    entry.createdAt = detail::parseTimestamp(*created).value_or(whenUnreadable);

    const QJsonValue word = object.value(QStringLiteral("isWord"));
    if (word.isUndefined()) return std::unexpected(detail::missing("isWord"));
    if (!word.isBool()) return std::unexpected(detail::mismatch("isWord", "Bool"));
    entry.isWord = word.toBool();
    return entry;
}

namespace TranslationHistoryPruning {

std::vector<TranslationHistoryEntry> filter(const std::vector<TranslationHistoryEntry>& entries,
                                            const QString& query)
{
    namespace detail = history_entry_detail;
    const QString trimmed = text::trimmedWhitespaceAndNewlines(query);
    if (trimmed.isEmpty()) return entries;
    const QString needle = detail::folded(trimmed);
    std::vector<TranslationHistoryEntry> found;
    for (const TranslationHistoryEntry& entry : entries) {
        if (detail::folded(entry.source).contains(needle) ||
            detail::folded(entry.translation).contains(needle) ||
            detail::folded(entry.engine).contains(needle))
            found.push_back(entry);
    }
    return found;
}

std::vector<TranslationHistoryEntry> prune(const std::vector<TranslationHistoryEntry>& entries, TimePoint now,
                                           int days, int cap)
{
    std::vector<std::size_t> kept;
    const double cutoff = now - days * history_entry_detail::kSecondsPerDay;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (days < 1 || entries[i].createdAt >= cutoff) kept.push_back(i);
    // Newest first; the input position breaks ties, so the result does not hang on the sort's stability.
    std::ranges::sort(kept, [&](std::size_t a, std::size_t b) {
        if (entries[a].createdAt != entries[b].createdAt) return entries[a].createdAt > entries[b].createdAt;
        return a < b;
    });
    if (kept.size() > static_cast<std::size_t>(std::max(cap, 0)))
        kept.resize(static_cast<std::size_t>(std::max(cap, 0)));
    std::vector<TranslationHistoryEntry> result;
    result.reserve(kept.size());
    for (const std::size_t index : kept)
        result.push_back(entries[index]);
    return result;
}

bool isRepeat(const TranslationHistoryEntry& entry, const TranslationHistoryEntry& earlier)
{
    using history_entry_detail::sameText;
    return sameText(entry.source, earlier.source) && sameText(entry.targetLanguage, earlier.targetLanguage) &&
           sameText(entry.engine, earlier.engine) && sameText(entry.translation, earlier.translation);
}

} // namespace TranslationHistoryPruning

} // namespace tulvo
