#include "core/CategoryPredicate.h"
#include "core/CategoryRule.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <ctime>
#include <limits>

using tulvo::AppRef;
using tulvo::CategoryPredicate;
using tulvo::CategoryRule;
using tulvo::ClipItem;
using tulvo::ClipKind;
using tulvo::ClipSubkind;
using tulvo::DateRangeRule;
using tulvo::SourceApp;
using tulvo::TimePoint;

namespace {

using P = CategoryPredicate;
using Combinator = CategoryRule::Combinator;

constexpr TimePoint kNow = 1'700'000'000; // 2023-11-14 22:13:20 UTC
constexpr double kDay = 86400;

ClipItem matcherClip()
{
    ClipItem clip;
    clip.id = 1;
    clip.kind = ClipKind::text;
    clip.subkind = ClipSubkind::none;
    clip.preview = u"preview"_qs;
    clip.byteSize = 10;
    clip.createdAt = kNow - 60;
    clip.updatedAt = clip.createdAt;
    clip.lastUsedAt = clip.createdAt;
    return clip;
}

ClipItem fromApp(std::optional<QString> bundleID, std::optional<QString> name)
{
    ClipItem clip = matcherClip();
    clip.source = SourceApp{std::move(bundleID), std::move(name)};
    return clip;
}

// Runs a test body under a fixed local time zone and puts the previous one back.
class LocalTimeZone {
public:
    explicit LocalTimeZone(const char* zone)
    {
        if (const char* tz = std::getenv("TZ")) m_previous = tz;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~LocalTimeZone()
    {
        if (m_previous) {
            ::setenv("TZ", m_previous->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    LocalTimeZone(const LocalTimeZone&) = delete;
    LocalTimeZone& operator=(const LocalTimeZone&) = delete;

private:
    std::optional<std::string> m_previous;
};

TimePoint localTime(int y, int m, int d, int hh, int mm, int ss)
{
    return static_cast<TimePoint>(QDateTime(QDate(y, m, d), QTime(hh, mm, ss)).toSecsSinceEpoch());
}

} // namespace

TEST(CategoryMatcher, RulesSkipIneffectivePredicates)
{
    const ClipItem clip = matcherClip();
    const P ineffectiveText = P::textContains(u" \t\n "_qs);
    const P ineffectiveKind = P::kind({});
    const P failing = P::kind({ClipKind::image});
    const P passing = P::kind({ClipKind::text});

    struct Case {
        const char* name;
        CategoryRule rule;
        bool expected;
    };
    const Case cases[] = {
        {"any, empty", CategoryRule{Combinator::any, {}}, true},
        {"all, empty", CategoryRule::matchAll(), true},
        {"all, only ineffective", CategoryRule{Combinator::all, {ineffectiveText, ineffectiveKind}}, true},
        {"any, only ineffective", CategoryRule{Combinator::any, {ineffectiveText, ineffectiveKind}}, true},
        {"any, failing and ineffective", CategoryRule{Combinator::any, {failing, ineffectiveText}}, false},
        {"all, passing and ineffective", CategoryRule{Combinator::all, {ineffectiveKind, passing}}, true},
        {"any, failing then passing", CategoryRule{Combinator::any, {failing, passing}}, true},
        {"all, passing then failing", CategoryRule{Combinator::all, {passing, failing}}, false},
        {"all, passing twice", CategoryRule{Combinator::all, {passing, P::isSnippet()}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rule.matches(clip, kNow), c.expected) << c.name;
}

TEST(CategoryMatcher, DecidesWhichPredicatesAreEffective)
{
    struct Case {
        CategoryPredicate predicate;
        bool effective;
    };
    const Case cases[] = {
        {P::kind({}), false},
        {P::kind({ClipKind::other}), true},
        {P::subkind({}), false},
        {P::subkind({ClipSubkind::none}), true},
        {P::type({}, {}), false},
        {P::type({ClipKind::image}, {}), true},
        {P::type({}, {ClipSubkind::code}), true},
        {P::app({}), false},
        {P::app({AppRef{}, AppRef{u""_qs, u""_qs}}), false},
        {P::app({AppRef{}, AppRef{u""_qs, u" "_qs}}), true}, // names are not trimmed
        {P::app({AppRef{u"org.kde.kate"_qs, std::nullopt}}), true},
        {P::dateRange(DateRangeRule::lastDays(-1)), true},
        {P::textContains(u""_qs), false},
        {P::textContains(u" \u00a0\r\n\u2028\t"_qs), false},
        {P::textContains(u" a "_qs), true},
        {P::isSnippet(), true},
        {P::sizeAtLeastKB(0), false},
        {P::sizeAtLeastKB(-4), false},
        {P::sizeAtLeastKB(1), true},
        {P::manualCategory(u""_qs), false},
        {P::manualCategory(u" "_qs), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.predicate.isEffective(), c.effective) << c.predicate.toJson().dump();
}

TEST(CategoryMatcher, TypeMatchesByKindOrElseBySubkind)
{
    const P type = P::type({ClipKind::image}, {ClipSubkind::code});
    struct Case {
        ClipKind kind;
        ClipSubkind subkind;
        bool expected;
    };
    const Case cases[] = {
        {ClipKind::image, ClipSubkind::none, true}, {ClipKind::image, ClipSubkind::screenshot, true},
        {ClipKind::text, ClipSubkind::code, true},  {ClipKind::html, ClipSubkind::code, true},
        {ClipKind::text, ClipSubkind::none, false}, {ClipKind::fileURL, ClipSubkind::imageFile, false},
    };
    for (const Case& c : cases) {
        ClipItem clip = matcherClip();
        clip.kind = c.kind;
        clip.subkind = c.subkind;
        EXPECT_EQ(type.matches(clip, kNow), c.expected)
            << tulvo::rawName(c.kind).toStdString() << "/" << tulvo::rawName(c.subkind).toStdString();
        EXPECT_EQ(P::kind({ClipKind::image}).matches(clip, kNow), c.kind == ClipKind::image);
        EXPECT_EQ(P::subkind({ClipSubkind::code}).matches(clip, kNow), c.subkind == ClipSubkind::code);
    }
}

TEST(CategoryMatcher, DayCountsAreFixedSpansFromNowAndNegativeCountsCountAsZero)
{
    struct Case {
        DateRangeRule rule;
        TimePoint date;
        bool expected;
    };
    const Case cases[] = {
        {DateRangeRule::lastDays(0), kNow, true},
        {DateRangeRule::lastDays(0), kNow - 0.001, false},
        {DateRangeRule::lastDays(0), kNow + kDay, true},
        {DateRangeRule::lastDays(-5), kNow, true},
        {DateRangeRule::lastDays(-5), kNow - 1, false},
        {DateRangeRule::lastDays(1), kNow - kDay, true},
        {DateRangeRule::lastDays(1), kNow - kDay - 1, false},
        {DateRangeRule::lastDays(30), kNow - 30 * kDay, true},
        {DateRangeRule::lastDays(std::numeric_limits<std::int64_t>::max()), -1e15, true},
        {DateRangeRule::olderThanDays(0), kNow - 0.001, true},
        {DateRangeRule::olderThanDays(0), kNow, false},
        {DateRangeRule::olderThanDays(-2), kNow - 1, true},
        {DateRangeRule::olderThanDays(7), kNow - 7 * kDay, false},
        {DateRangeRule::olderThanDays(7), kNow - 7 * kDay - 1, true},
        {DateRangeRule::olderThanDays(std::numeric_limits<std::int64_t>::max()), 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.rule.matches(c.date, kNow), c.expected)
            << c.rule.toJson().dump() << " at now" << (c.date - kNow);
    }
}

TEST(CategoryMatcher, LastDayCountsFullDaysBackFromTheTimeOfDay)
{
    const LocalTimeZone zone("Europe/Berlin");
    const TimePoint now = localTime(2024, 5, 15, 9, 0, 0);
    EXPECT_TRUE(DateRangeRule::lastDays(1).matches(localTime(2024, 5, 14, 9, 0, 0), now));
    EXPECT_FALSE(DateRangeRule::lastDays(1).matches(localTime(2024, 5, 14, 8, 59, 59), now));
}

TEST(CategoryMatcher, TodayStartsAtLocalMidnightAndHasNoUpperBound)
{
    const LocalTimeZone zone("Europe/Berlin");
    const DateRangeRule today = DateRangeRule::today();
    const TimePoint midnight = localTime(2024, 5, 15, 0, 0, 0);
    EXPECT_TRUE(today.matches(midnight, midnight));
    EXPECT_FALSE(today.matches(midnight - 1, midnight));

    const TimePoint evening = localTime(2024, 5, 15, 23, 59, 59);
    EXPECT_TRUE(today.matches(midnight, evening));
    EXPECT_FALSE(today.matches(midnight - 0.5, evening));
    EXPECT_TRUE(today.matches(evening + 3 * kDay, evening)); // later than now
}

TEST(CategoryMatcher, TodayFollowsTheCurrentTimeZoneAndDaysThatDoNotStartAtMidnight)
{
    const TimePoint now = 1'541'419'200; // 2018-11-05 12:00 UTC
    {
        const LocalTimeZone zone("Asia/Tokyo"); // 21:00 on 5 November, day began 15:00 UTC
        EXPECT_TRUE(DateRangeRule::today().matches(now - 21 * 3600, now));
        EXPECT_FALSE(DateRangeRule::today().matches(now - 21 * 3600 - 1, now));
    }
    {
        // On 4 November 2018 Sao Paulo went from 00:00 straight to 01:00 (UTC-3 to UTC-2).
        const LocalTimeZone zone("America/Sao_Paulo");
        const TimePoint noon = localTime(2018, 11, 4, 12, 0, 0);
        const TimePoint dayStart = noon - 11 * 3600; // 01:00 local, 03:00 UTC
        EXPECT_EQ(QDateTime::fromSecsSinceEpoch(static_cast<qint64>(dayStart), Qt::UTC).time(), QTime(3, 0));
        EXPECT_TRUE(DateRangeRule::today().matches(dayStart, noon));
        EXPECT_FALSE(DateRangeRule::today().matches(dayStart - 1, noon));
    }
}

TEST(CategoryMatcher, DateRangesApplyToTheCreationTime)
{
    ClipItem clip = matcherClip();
    clip.createdAt = kNow - 40 * kDay;
    clip.lastUsedAt = kNow;
    EXPECT_FALSE(P::dateRange(DateRangeRule::lastDays(1)).matches(clip, kNow));
    EXPECT_TRUE(P::dateRange(DateRangeRule::olderThanDays(30)).matches(clip, kNow));
}

TEST(CategoryMatcher, TextSearchTrimsTheNeedleAndFoldsAllOfUnicode)
{
    ClipItem clip = matcherClip();
    clip.plainText = u"Grüße aus der STRASSE"_qs;
    clip.preview = u"Preview with ÆSIR"_qs;
    clip.ocrText = u"only-in-ocr"_qs;
    clip.customTitle = u"only-in-title"_qs;
    clip.source = SourceApp{u"org.kde.kate"_qs, u"Kåte Editor"_qs};

    struct Case {
        const char16_t* text;
        bool expected;
    };
    const Case cases[] = {
        {u"  ÆS \n", true}, // preview, other capitals, blanks around
        {u"\tæsir ", true}, // preview, lower case of a non-ASCII letter
        {u"GRÜSSE", true},  // ß folds to ss
        {u"straße", true},
        {u"kÅTE", true},           // only in the source application's name
        {u"only-in-ocr", false},   // OCR text is not searched here
        {u"only-in-title", false}, // nor is the custom title
        {u"org.kde", false},       // nor the bundle identifier
        {u"  ", false},
        {u"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(P::textContains(QString::fromUtf16(c.text)).matches(clip, kNow), c.expected)
            << QString::fromUtf16(c.text).toStdString();
    }

    ClipItem withoutText = matcherClip();
    withoutText.preview = u"[image 10×10]"_qs;
    EXPECT_TRUE(P::textContains(u"IMAGE"_qs).matches(withoutText, kNow));
    EXPECT_FALSE(P::textContains(u"kate"_qs).matches(withoutText, kNow));
}

TEST(CategoryMatcher, AppReferencesMatchByExactBundleIDOrCaseInsensitiveName)
{
    struct Case {
        const char* name;
        AppRef ref;
        ClipItem clip;
        bool expected;
    };
    const Case cases[] = {
        {"name in other capitals", AppRef{std::nullopt, u"KATE"_qs}, fromApp(std::nullopt, u"kate"_qs), true},
        {"non-ASCII name", AppRef{std::nullopt, u"ÉDITEUR"_qs}, fromApp(std::nullopt, u"éditeur"_qs), true},
        {"name is not a substring test", AppRef{std::nullopt, u"Kat"_qs}, fromApp(std::nullopt, u"Kate"_qs),
         false},
        {"bundle exact", AppRef{u"org.kde.kate"_qs, std::nullopt}, fromApp(u"org.kde.kate"_qs, std::nullopt),
         true},
        {"bundle is case-sensitive", AppRef{u"org.kde.Kate"_qs, std::nullopt},
         fromApp(u"org.kde.kate"_qs, u"Kate"_qs), false},
        {"bundle right, name wrong", AppRef{u"org.kde.kate"_qs, u"Other"_qs},
         fromApp(u"org.kde.kate"_qs, u"Kate"_qs), true},
        {"name right, bundle wrong", AppRef{u"com.other"_qs, u"kate"_qs},
         fromApp(u"org.kde.kate"_qs, u"Kate"_qs), true},
        {"empty name never matches a nameless source", AppRef{std::nullopt, u""_qs},
         fromApp(u"org.kde.kate"_qs, std::nullopt), false},
        {"empty bundle never matches an empty bundle", AppRef{u""_qs, std::nullopt},
         fromApp(u""_qs, std::nullopt), false},
        {"no source", AppRef{u"org.kde.kate"_qs, u"Kate"_qs}, matcherClip(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(P::app({c.ref}).matches(c.clip, kNow), c.expected) << c.name;

    // Any one reference suffices.
    const P twoApps = P::app({AppRef{std::nullopt, u"Firefox"_qs}, AppRef{std::nullopt, u"Kate"_qs}});
    EXPECT_TRUE(twoApps.matches(fromApp(std::nullopt, u"kate"_qs), kNow));

    // A reference with neither field takes no part: alone in a rule it leaves every clip in.
    const CategoryRule onlyEmptyRef{Combinator::all, {P::app({AppRef{}})}};
    EXPECT_TRUE(onlyEmptyRef.matches(matcherClip(), kNow));
    EXPECT_FALSE(P::app({AppRef{}}).matches(fromApp(u""_qs, u""_qs), kNow));
}

TEST(CategoryMatcher, SizeIsCountedInKiBOf1024Bytes)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        std::int64_t kilobytes;
        std::int64_t byteSize;
        bool expected;
    };
    const Case cases[] = {
        {1, 1024, true},
        {1, 1023, false},
        {0, 0, true}, // ineffective in a rule, but true when asked directly
        {-3, 0, true},
        {4, 4096, true},
        {kMax / 1024, kMax, true},
        {kMax / 1024, kMax - 1024, false},
        // No byte count exists for this many KiB, so no clip is that large.
        {kMax / 1024 + 1, kMax, false},
        {kMax, kMax, false},
        {kMin, kMin, true},
    };
    for (const Case& c : cases) {
        ClipItem clip = matcherClip();
        clip.byteSize = c.byteSize;
        EXPECT_EQ(P::sizeAtLeastKB(c.kilobytes).matches(clip, kNow), c.expected)
            << c.kilobytes << " KiB vs " << c.byteSize << " bytes";
    }
    ClipItem empty = matcherClip();
    empty.byteSize = 0;
    EXPECT_TRUE((CategoryRule{Combinator::all, {P::sizeAtLeastKB(0)}}.matches(empty, kNow)));
    EXPECT_FALSE((CategoryRule{Combinator::all, {P::sizeAtLeastKB(1)}}.matches(empty, kNow)));
}

TEST(CategoryMatcher, ManualCategoryAndSnippetFlag)
{
    ClipItem clip = matcherClip();
    clip.manualCategoryID = u"ABC-1"_qs;
    EXPECT_TRUE(P::manualCategory(u"ABC-1"_qs).matches(clip, kNow));
    EXPECT_FALSE(P::manualCategory(u"abc-1"_qs).matches(clip, kNow));
    EXPECT_FALSE(P::manualCategory(u" ABC-1"_qs).matches(clip, kNow));
    clip.manualCategoryID.reset();
    EXPECT_FALSE(P::manualCategory(u""_qs).matches(clip, kNow));

    ClipItem snippet = matcherClip();
    snippet.isSnippet = true;
    snippet.kind = ClipKind::image;
    snippet.byteSize = 0;
    snippet.createdAt = 0;
    EXPECT_TRUE(P::isSnippet().matches(snippet, kNow));
    EXPECT_FALSE(P::isSnippet().matches(matcherClip(), kNow));
}
