// In-memory evaluation of category rules against one clip. The page query compiles the same rules
// to SQL; both skip the same ineffective predicates and use the same date and size arithmetic.

#include "CategoryPredicate.h"
#include "CategoryRule.h"
#include "TextRules.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace tulvo {

namespace {

constexpr std::int64_t kBytesPerKB = 1024;
// Above this a size in KiB has no byte count in 64 bits, and no clip can be that large.
constexpr std::int64_t kLargestMatchableKB = std::numeric_limits<std::int64_t>::max() / kBytesPerKB;
constexpr std::int64_t kSmallestMatchableKB = std::numeric_limits<std::int64_t>::min() / kBytesPerKB;

// Start of the local calendar day containing `now`, in seconds since 1970.
double startOfLocalDay(TimePoint now)
{
    // Beyond the range of dates there is no calendar day; such a `now` is its own bound.
    constexpr double kLargestMSecs = 8.64e18;
    if (!(std::abs(now * 1000.0) < kLargestMSecs)) return now;
    const auto msecs = static_cast<qint64>(std::floor(now * 1000.0));
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(msecs); // local time
    return static_cast<double>(local.date().startOfDay().toMSecsSinceEpoch()) / 1000.0;
}

bool sizeAtLeast(std::int64_t byteSize, std::int64_t kilobytes)
{
    // Compared as if the byte count had no limit: nothing reaches a count beyond 64 bits, and
    // everything reaches one below it.
    if (kilobytes > kLargestMatchableKB) return false;
    if (kilobytes < kSmallestMatchableKB) return true;
    return byteSize >= kilobytes * kBytesPerKB;
}

bool matchesApp(const AppRef& ref, const ClipItem& clip)
{
    if (ref.bundleID && !ref.bundleID->isEmpty() && clip.source && clip.source->bundleID &&
        *clip.source->bundleID == *ref.bundleID)
        return true;
    if (ref.name && !ref.name->isEmpty()) {
        const QString sourceName = clip.source && clip.source->name ? *clip.source->name : QString();
        if (text::equalsCaseInsensitive(sourceName, *ref.name)) return true;
    }
    return false;
}

bool containsText(const ClipItem& clip, const QString& entered)
{
    const QString needle = text::trimmedWhitespaceAndNewlines(entered);
    if (needle.isEmpty()) return false;
    if (clip.plainText && text::containsCaseInsensitive(*clip.plainText, needle)) return true;
    if (text::containsCaseInsensitive(clip.preview, needle)) return true;
    return clip.source && clip.source->name && text::containsCaseInsensitive(*clip.source->name, needle);
}

template <typename T> bool contains(const std::vector<T>& values, T value)
{
    return std::ranges::find(values, value) != values.end();
}

} // namespace

bool DateRangeRule::matches(TimePoint date, TimePoint now) const
{
    const auto cutOff = [now](std::int64_t days) {
        // Fixed 24-hour days; a negative count counts as none. Doubles keep huge counts from overflowing.
        return now -
               static_cast<double>(std::max<std::int64_t>(days, 0)) * static_cast<double>(kSecondsPerDay);
    };
    return std::visit(
        [&](const auto& c) -> bool {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, Today>) {
                return date >= startOfLocalDay(now);
            } else if constexpr (std::is_same_v<T, LastDays>) {
                return date >= cutOff(c.days);
            } else {
                return date < cutOff(c.days);
            }
        },
        value);
}

bool CategoryPredicate::isEffective() const
{
    return std::visit(
        [](const auto& c) -> bool {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, Kind>) {
                return !c.kinds.empty();
            } else if constexpr (std::is_same_v<T, Subkind>) {
                return !c.subkinds.empty();
            } else if constexpr (std::is_same_v<T, Type>) {
                return !c.kinds.empty() || !c.subkinds.empty();
            } else if constexpr (std::is_same_v<T, App>) {
                return std::ranges::any_of(c.apps, [](const AppRef& ref) {
                    return (ref.bundleID && !ref.bundleID->isEmpty()) || (ref.name && !ref.name->isEmpty());
                });
            } else if constexpr (std::is_same_v<T, DateRange> || std::is_same_v<T, IsSnippet>) {
                return true;
            } else if constexpr (std::is_same_v<T, TextContains>) {
                return !text::trimmedWhitespaceAndNewlines(c.text).isEmpty();
            } else if constexpr (std::is_same_v<T, SizeAtLeastKB>) {
                return c.kilobytes > 0;
            } else {
                return !c.categoryID.isEmpty();
            }
        },
        value);
}

bool CategoryPredicate::matches(const ClipItem& clip, TimePoint now) const
{
    return std::visit(
        [&](const auto& c) -> bool {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, Kind>) {
                return contains(c.kinds, clip.kind);
            } else if constexpr (std::is_same_v<T, Subkind>) {
                return contains(c.subkinds, clip.subkind);
            } else if constexpr (std::is_same_v<T, Type>) {
                return contains(c.kinds, clip.kind) || contains(c.subkinds, clip.subkind);
            } else if constexpr (std::is_same_v<T, App>) {
                return std::ranges::any_of(c.apps, [&](const AppRef& ref) { return matchesApp(ref, clip); });
            } else if constexpr (std::is_same_v<T, DateRange>) {
                return c.range.matches(clip.createdAt, now);
            } else if constexpr (std::is_same_v<T, TextContains>) {
                return containsText(clip, c.text);
            } else if constexpr (std::is_same_v<T, IsSnippet>) {
                return clip.isSnippet;
            } else if constexpr (std::is_same_v<T, SizeAtLeastKB>) {
                return sizeAtLeast(clip.byteSize, c.kilobytes);
            } else {
                return clip.manualCategoryID && *clip.manualCategoryID == c.categoryID;
            }
        },
        value);
}

bool CategoryRule::matches(const ClipItem& clip, TimePoint now) const
{
    bool anyEffective = false;
    for (const CategoryPredicate& predicate : predicates) {
        if (!predicate.isEffective()) continue;
        anyEffective = true;
        const bool matched = predicate.matches(clip, now);
        if (combinator == Combinator::any && matched) return true;
        if (combinator == Combinator::all && !matched) return false;
    }
    // No effective predicate: every clip. Otherwise `any` found no match, or `all` found no miss.
    return !anyEffective || combinator == Combinator::all;
}

} // namespace tulvo
