// The cleanup statistics, clearing a category and the largest clips, over the in-memory history
// (which counts and clears by category as the real one does), with failures injected into its calls.

#include "PanelFeatureFixture.h"
#include "SQLiteHistory.h"
#include "core/ContentHash.h"
#include "core/UTI.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace tulvo::panel_testing {

namespace {

ClipItem titled(ClipSubkind subkind, const QString& preview, std::optional<QString> customTitle)
{
    ClipItem clip;
    clip.subkind = subkind;
    clip.preview = preview;
    clip.customTitle = std::move(customTitle);
    return clip;
}

} // namespace

TEST(LargeClipTitleTest, TheTitleIsOneLineWithThePrefixOfItsSubkind)
{
    const KeyLocalizer texts;
    struct Case {
        ClipItem clip;
        QString expected;
    };
    const QString dash = QStringLiteral("\u2014");
    const std::vector<Case> cases = {
        {titled(ClipSubkind::none, "first\n\nsecond", {}), "first second"},
        {titled(ClipSubkind::none, "a\r\nb\rc\vd\fe", {}), "a b c d e"},
        {titled(ClipSubkind::none, QStringLiteral("a\u0085b\u2028c\u2029d"), {}), "a b c d"},
        {titled(ClipSubkind::none, " \t padded \t\n", {}), "padded"},
        {titled(ClipSubkind::none, "\n\n", {}), dash},
        {titled(ClipSubkind::none, "preview", QStringLiteral("Title\nmore")), "Title more"},
        // An empty custom title stands, and leaves nothing to show.
        {titled(ClipSubkind::none, "preview", QString()), dash},
        {titled(ClipSubkind::screenshot, "", {}), "clip.prefix.screenshot " + dash},
        {titled(ClipSubkind::screenshot, "shot", QString()), "clip.prefix.screenshot " + dash},
        {titled(ClipSubkind::screenshot, "shot", QStringLiteral("Mine")), "Mine"},
        // A recording goes by its movie's file name, the word for a recording not told twice.
        {titled(ClipSubkind::recording, "Screen\nrecording", {}), "Screen recording"},
        {titled(ClipSubkind::recording, "Tulvo Recording 2026-12-31 at 18.20.05.gif", {}),
         "Tulvo Recording 2026-12-31 at 18.20.05.gif"},
        {titled(ClipSubkind::recording, "/home/me/Pictures/Tulvo/Tulvo Recording 2026-12-31 at 18.20.05.mp4",
                {}),
         "Tulvo Recording 2026-12-31 at 18.20.05.mp4"},
        {titled(ClipSubkind::recording, "/home/me/Videos/holiday.mp4", {}),
         "clip.prefix.recording holiday.mp4"},
        {titled(ClipSubkind::recording, "Recordings.mp4", {}), "clip.prefix.recording Recordings.mp4"},
        {titled(ClipSubkind::recording, "", {}), "clip.prefix.recording " + dash},
        {titled(ClipSubkind::recording, "/home/me/Videos/holiday.mp4", QStringLiteral("Holiday")), "Holiday"},
        {titled(ClipSubkind::code, "int x;", {}), "int x;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleanupStatistics::largeClipTitle(c.clip, &texts).toStdString(), c.expected.toStdString())
            << c.clip.preview.toStdString();
}

class CleanupStatisticsTest : public PanelFeatureFixture {
protected:
    void SetUp() override
    {
        const TimePoint start = clock->now();
        const auto add = [&](ClipKind kind, const QString& text, std::int64_t bytes) {
            clock->setNow(clock->now() + 1);
            auto stored = store->ingest(SQLiteHistory::copied(kind, text, bytes, clock->now()));
            EXPECT_TRUE(stored.has_value());
            return stored ? stored->id : ClipID{0};
        };
        alpha = add(ClipKind::text, QStringLiteral("alpha"), 100);
        beta = add(ClipKind::text, QStringLiteral("beta\n\ngamma"), 5000);
        link = add(ClipKind::link, QStringLiteral("https://example.com"), 300);
        clock->setNow(start + 10);
        auto snippet = store->addSnippet(
            SQLiteHistory::copied(ClipKind::text, QStringLiteral("kind regards"), 40, clock->now()),
            QStringLiteral("Sign-off"));
        ASSERT_TRUE(snippet.has_value());
        signature = snippet->id;

        // The tabs: the built-ins with "link" hidden and "all" given a rule it must not use, and one
        // manual category holding the link and the first text.
        PanelSettings settings = recordDefaults<PanelSettings>();
        work = FilterCategory::newManual(QStringLiteral("Work"), QStringLiteral("folder"), std::nullopt);
        for (FilterCategory& category : settings.categories) {
            if (category.id == FilterCategory::BuiltinID::link) category.isHidden = true;
            if (category.id == FilterCategory::BuiltinID::snippets) snippetsRule = category.rule;
        }
        for (FilterCategory& category : settings.categories)
            if (category.id == FilterCategory::BuiltinID::all) category.rule = snippetsRule;
        settings.categories.push_back(work);
        settingsStore->save(settings);
        ASSERT_TRUE(store->setManualCategory({alpha, link}, work.id).has_value());
        makeModel();
    }

    std::vector<CategoryCleanupEntry> statistics()
    {
        std::optional<std::vector<CategoryCleanupEntry>> answer;
        model->cleanup().categoryCleanupStats(
            [&](std::vector<CategoryCleanupEntry> entries) { answer = entries; });
        settle();
        EXPECT_TRUE(answer.has_value()) << "no statistics";
        return answer.value_or(std::vector<CategoryCleanupEntry>{});
    }
    std::map<QString, std::pair<std::int64_t, std::int64_t>>
    byID(const std::vector<CategoryCleanupEntry>& entries)
    {
        std::map<QString, std::pair<std::int64_t, std::int64_t>> numbers;
        for (const CategoryCleanupEntry& entry : entries)
            numbers[entry.category.id] = {entry.count, entry.byteSize};
        return numbers;
    }
    std::vector<LargeClipEntry> largest(int limit, const std::optional<CategoryRule>& rule)
    {
        std::optional<std::vector<LargeClipEntry>> answer;
        model->cleanup().largestClips(limit, rule,
                                      [&](std::vector<LargeClipEntry> entries) { answer = entries; });
        settle();
        EXPECT_TRUE(answer.has_value()) << "no answer";
        return answer.value_or(std::vector<LargeClipEntry>{});
    }
    bool live(ClipID id) { return store->item(id).value_or(std::nullopt).has_value(); }

    FilterCategory work;
    CategoryRule snippetsRule;
    ClipID alpha = 0, beta = 0, link = 0, signature = 0;
};

TEST_F(CleanupStatisticsTest, EveryCategoryIsCountedInOrderHiddenOnesIncludedAndAllCountsEveryClip)
{
    const auto entries = statistics();
    ASSERT_EQ(entries.size(), model->settings().categories.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].category, model->settings().categories[i]) << i;

    const auto numbers = byID(entries);
    using Numbers = std::pair<std::int64_t, std::int64_t>;
    // "all" holds the snippets' rule, and still counts every clip.
    EXPECT_EQ(numbers.at("all"), (Numbers{4, 100 + 5000 + 300 + 40}));
    EXPECT_EQ(numbers.at("snippets"), (Numbers{1, 40}));
    EXPECT_EQ(numbers.at("link"), (Numbers{1, 300})); // hidden
    EXPECT_EQ(numbers.at(work.id), (Numbers{2, 100 + 300}));
}

TEST_F(CleanupStatisticsTest, ACategoryWhoseStatisticsFailCountsNothingAndTheOthersAreStillCounted)
{
    const FilterCategory linkCategory = *FilterCategory::builtinDefault(FilterCategory::BuiltinID::link);
    store->setFailingWhere(Operation::stats, [rule = linkCategory.rule](const InMemoryClipStore::Call& call) {
        return call.category == rule;
    });

    const auto numbers = byID(statistics());
    const FilterCategory& link = linkCategory;
    EXPECT_EQ(std::ranges::count_if(
                  store->calls(Operation::stats),
                  [&](const InMemoryClipStore::Call& call) { return call.category == link.rule; }),
              1);
    using Numbers = std::pair<std::int64_t, std::int64_t>;
    EXPECT_EQ(numbers.at("link"), (Numbers{0, 0}));
    EXPECT_EQ(numbers.at("all"), (Numbers{4, 5440}));
    EXPECT_EQ(numbers.at(work.id), (Numbers{2, 400}));
    EXPECT_TRUE(toasts.empty());
}

TEST_F(CleanupStatisticsTest, NoCategoriesGiveNoEntries)
{
    model->editPanelSettings([](PanelSettings& s) { s.categories.clear(); });
    EXPECT_TRUE(statistics().empty());
}

TEST_F(CleanupStatisticsTest, ClearingACategoryDeletesItsClipsAndKeepsSnippetsWhenAsked)
{
    bool done = false;
    model->cleanup().clearCategory(work, false, [&] { done = true; });
    settle();
    EXPECT_TRUE(done);
    EXPECT_FALSE(live(alpha));
    EXPECT_FALSE(live(link));
    EXPECT_TRUE(live(beta));
    EXPECT_EQ(toasts, std::vector<QString>{"toast.historyCleared"});

    // "all" clears every clip, whatever its rule; the snippet stays when asked to.
    const FilterCategory all = model->settings().categories.front();
    ASSERT_EQ(all.id, "all");
    model->cleanup().clearCategory(all, true);
    settle();
    EXPECT_FALSE(live(beta));
    EXPECT_TRUE(live(signature));
    EXPECT_EQ(byID(statistics()).at("all"), (std::pair<std::int64_t, std::int64_t>{1, 40}));
}

TEST_F(CleanupStatisticsTest, AFailedClearingSaysSoAndReloadsTheList)
{
    store->failNext(Operation::clearMatching);
    const int generation = state().list.listGeneration;
    bool done = false;
    model->cleanup().clearCategory(work, false, [&] { done = true; });
    settle();
    EXPECT_TRUE(done);
    EXPECT_EQ(toasts, std::vector<QString>{"toast.couldNotClearHistory"});
    EXPECT_GT(state().list.listGeneration, generation);
    EXPECT_TRUE(live(alpha));
    EXPECT_EQ(store->callCount(Operation::clearMatching), 1);
}

TEST_F(CleanupStatisticsTest, TheLargestClipsComeLargestFirstWithTheirTitles)
{
    const auto entries = largest(3, std::nullopt);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].item.id, beta);
    EXPECT_EQ(entries[0].title, "beta gamma");
    EXPECT_EQ(entries[1].item.id, link);
    EXPECT_EQ(entries[2].item.id, alpha);

    // The caller's rule is used as it comes.
    const auto snippets = largest(10, snippetsRule);
    ASSERT_EQ(snippets.size(), 1u);
    EXPECT_EQ(snippets[0].item.id, signature);
    EXPECT_EQ(snippets[0].title, "Sign-off");
}

TEST_F(CleanupStatisticsTest, AFailedLargestClipsQueryGivesNothingAndNoToast)
{
    store->failNext(Operation::largestClips);
    EXPECT_TRUE(largest(5, std::nullopt).empty());
    EXPECT_TRUE(toasts.empty());
    EXPECT_EQ(store->callCount(Operation::largestClips), 1);
}

} // namespace tulvo::panel_testing
