#include "panel/CleanupStatistics.h"

#include "core/ClipStore.h"
#include "core/RecordingClipTitle.h"
#include "panel/HistoryList.h"
#include "panel/OffMainThread.h"

#include <utility>

namespace tulvo {

namespace {

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case 0x0085: // next line
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default: return false;
    }
}

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The pieces between line breaks that hold something, joined by one space, without spaces and tabs
// at the ends.
QString oneLine(const QString& text)
{
    QStringList pieces;
    QString piece;
    for (const QChar c : text) {
        if (isLineBreak(c)) {
            if (!piece.isEmpty()) pieces.append(std::exchange(piece, {}));
        } else {
            piece.append(c);
        }
    }
    if (!piece.isEmpty()) pieces.append(piece);
    QString joined = pieces.join(QLatin1Char(' '));
    qsizetype begin = 0;
    qsizetype end = joined.size();
    while (begin < end && isSpaceOrTab(joined[begin]))
        ++begin;
    while (end > begin && isSpaceOrTab(joined[end - 1]))
        --end;
    return joined.mid(begin, end - begin);
}

} // namespace

CleanupStatistics::CleanupStatistics(std::function<std::vector<FilterCategory>()> categories,
                                     HistoryList& list, CleanupStatisticsServices services,
                                     const Lifetime& lifetime)
    : m_categories(std::move(categories)), m_list(list), m_services(std::move(services)), m_lifetime(lifetime)
{
}

std::optional<CategoryRule> CleanupStatistics::cleanupRule(const FilterCategory& category)
{
    if (category.id == FilterCategory::BuiltinID::all) return std::nullopt;
    return category.rule;
}

QString CleanupStatistics::largeClipTitle(const ClipItem& clip, const Localizer* texts)
{
    const bool titled = clip.customTitle && !clip.customTitle->isEmpty();
    // A recording goes by its movie's name, as in the panel's list.
    const bool recording = !titled && clip.subkind == ClipSubkind::recording;
    QString title = oneLine(clip.customTitle ? *clip.customTitle
                            : recording      ? RecordingClipTitle::fileName(clip.preview)
                                             : clip.preview);
    if (title.isEmpty()) title = QStringLiteral("\u2014");
    if (titled) return title;
    if (clip.subkind == ClipSubkind::screenshot)
        return panelText(texts, QStringLiteral("clip.prefix.screenshot")) + QLatin1Char(' ') + title;
    if (recording)
        return RecordingClipTitle::title(title, panelText(texts, QStringLiteral("clip.prefix.recording")));
    return title;
}

void CleanupStatistics::categoryCleanupStats(std::function<void(std::vector<CategoryCleanupEntry>)> done)
{
    std::vector<FilterCategory> categories = m_categories();
    if (categories.empty()) {
        done({});
        return;
    }
    // One store call after the other, in category order.
    runOffMain<std::vector<CategoryCleanupEntry>>(
        m_services, m_lifetime,
        [categories = std::move(categories)](ClipStore& store) {
            std::vector<CategoryCleanupEntry> entries;
            entries.reserve(categories.size());
            for (const FilterCategory& category : categories) {
                CategoryCleanupEntry entry{category, 0, 0};
                if (const auto stats = store.stats(cleanupRule(category))) {
                    entry.count = stats->count;
                    entry.byteSize = stats->byteSize;
                }
                entries.push_back(std::move(entry));
            }
            return entries;
        },
        std::move(done));
}

void CleanupStatistics::clearCategory(const FilterCategory& category, bool keepingSnippets,
                                      std::function<void()> done)
{
    runOffMain<bool>(
        m_services, m_lifetime,
        [rule = cleanupRule(category), keepingSnippets](ClipStore& store) {
            return store.clearMatching(rule, keepingSnippets).has_value();
        },
        [this, done = std::move(done)](bool cleared) {
            // Part of a failed clearing may have been written: the list shows what the store holds.
            if (!cleared) m_list.restartObservation();
            if (m_services.showToast)
                m_services.showToast(
                    panelText(m_services.texts, cleared ? QStringLiteral("toast.historyCleared")
                                                        : QStringLiteral("toast.couldNotClearHistory")));
            if (done) done();
        });
}

void CleanupStatistics::largestClips(int limit, const std::optional<CategoryRule>& category,
                                     std::function<void(std::vector<LargeClipEntry>)> done)
{
    runOffMain<std::vector<ClipItem>>(
        m_services, m_lifetime,
        [limit, category](ClipStore& store) {
            auto clips = store.largestClips(limit, category);
            return clips ? std::move(*clips) : std::vector<ClipItem>{};
        },
        [texts = m_services.texts, done = std::move(done)](std::vector<ClipItem> clips) {
            std::vector<LargeClipEntry> entries;
            entries.reserve(clips.size());
            for (ClipItem& clip : clips) {
                QString title = largeClipTitle(clip, texts);
                entries.push_back({std::move(clip), std::move(title)});
            }
            done(std::move(entries));
        });
}

} // namespace tulvo
