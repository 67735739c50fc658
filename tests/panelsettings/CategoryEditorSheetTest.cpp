#include "panelsettings/CategoryEditorSheet.h"

#include "core/ByteCount.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"
#include "panelsettings/CategoryIconTintPickers.h"
#include "settingswindow/SettingsKit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo {

namespace editor_sheet_test {

CategoryRule typeRule()
{
    return CategoryRule{CategoryRule::Combinator::any,
                        {CategoryPredicate::type({ClipKind::text}, {ClipSubkind::code}),
                         CategoryPredicate::textContains(QStringLiteral("todo"))}};
}

FilterCategory smartCategory()
{
    return FilterCategory::newCustom(QStringLiteral("Code"), QStringLiteral("curlybraces"), {}, typeRule());
}

// Stands in for the rule editor: remembers how it was made and reports edits on request.
struct TestRuleEditors {
    struct Made {
        CategoryRule initial;
        std::optional<CategoryRule> defaultRule;
        std::function<void(const CategoryRule&)> onEdited;
    };
    std::vector<Made> made;

    CategoryRuleEditorFactory factory()
    {
        return [this](QWidget* parent, const CategoryRule& initial, std::optional<CategoryRule> defaultRule,
                      std::function<void(const CategoryRule&)> edited) {
            made.push_back({initial, std::move(defaultRule), std::move(edited)});
            auto* editor = new QWidget(parent);
            editor->setObjectName(QStringLiteral("testRuleEditor"));
            return editor;
        };
    }
};

// Records the questions and answers them when the test says.
struct RecordingStats {
    struct Question {
        CategoryRule rule;
        std::function<void(std::optional<ClipStoreStats>)> answer;
    };
    std::vector<Question> questions;

    CategoryStatsProvider provider()
    {
        return [this](const CategoryRule& rule, std::function<void(std::optional<ClipStoreStats>)> answer) {
            questions.push_back({rule, std::move(answer)});
        };
    }
};

} // namespace editor_sheet_test

using namespace editor_sheet_test;

TEST(CategoryDraft, TitleSaveAndNormalisedName)
{
    struct Case {
        QString name;
        bool builtin;
        bool creating;
        const char* title;
        bool canSave;
        QString saved;
    };
    const Case cases[] = {
        {QString(), false, true, "editor.newTitle", false, QString()},
        {QString(), true, false, "editor.editTitle", false, QString()},
        {QStringLiteral(" "), false, false, "editor.editTitle", false, QString()},
        {QStringLiteral(" \n\t "), false, false, "editor.editTitle", false, QString()},
        {QStringLiteral("  Work \n"), false, false, "editor.editTitle", true, QStringLiteral("Work")},
        // A new category is new whatever name it has been given so far.
        {QStringLiteral("  Work \n"), false, true, "editor.newTitle", true, QStringLiteral("Work")},
        {QStringLiteral("\r\nTwo words\t"), false, false, "editor.editTitle", true,
         QStringLiteral("Two words")},
    };
    for (const Case& c : cases) {
        FilterCategory draft = smartCategory();
        draft.name = c.name;
        draft.isBuiltin = c.builtin;
        draft.tint = QStringLiteral("#ff5a5a");
        EXPECT_EQ(category_draft::titleKey(draft, c.creating), QString::fromLatin1(c.title))
            << c.name.toStdString();
        EXPECT_EQ(category_draft::canSave(draft), c.canSave) << c.name.toStdString();
        FilterCategory expected = draft;
        expected.name = c.saved;
        EXPECT_EQ(category_draft::normalized(draft), expected) << c.name.toStdString();
    }
}

TEST(CategoryDraft, SwitchingKindSetsTheSmartRuleAsideAndBringsItBack)
{
    FilterCategory draft = smartCategory();
    std::optional<CategoryRule> stash;
    category_draft::switchKind(draft, stash, CategoryKind::smart);
    EXPECT_EQ(draft.rule, typeRule());
    EXPECT_EQ(stash, std::nullopt);

    category_draft::switchKind(draft, stash, CategoryKind::manual);
    EXPECT_EQ(draft.kind, CategoryKind::manual);
    EXPECT_EQ(draft.rule,
              (CategoryRule{CategoryRule::Combinator::all, {CategoryPredicate::manualCategory(draft.id)}}));
    EXPECT_EQ(stash, typeRule());
    category_draft::switchKind(draft, stash, CategoryKind::manual);
    EXPECT_EQ(stash, typeRule());

    for (int round = 0; round < 2; ++round) {
        category_draft::switchKind(draft, stash, CategoryKind::smart);
        EXPECT_EQ(draft.rule, typeRule());
        category_draft::switchKind(draft, stash, CategoryKind::manual);
    }

    // A category that was manual from the start becomes match-all.
    FilterCategory manual = FilterCategory::newManual(QStringLiteral("Inbox"), QStringLiteral("folder"), {});
    std::optional<CategoryRule> none;
    category_draft::switchKind(manual, none, CategoryKind::smart);
    EXPECT_EQ(manual.rule, CategoryRule::matchAll());
    EXPECT_EQ(manual.kind, CategoryKind::smart);
}

TEST(CategoryDraft, RuleSectionByCategory)
{
    using Section = category_draft::RuleSection;
    const struct {
        FilterCategory category;
        Section section;
    } cases[] = {
        {*FilterCategory::builtinDefault(FilterCategory::BuiltinID::all), Section::structuralNotice},
        {*FilterCategory::builtinDefault(FilterCategory::BuiltinID::snippets), Section::structuralNotice},
        {*FilterCategory::builtinDefault(FilterCategory::BuiltinID::image), Section::ruleEditor},
        {smartCategory(), Section::ruleEditor},
        {FilterCategory::newManual(QStringLiteral("Inbox"), QStringLiteral("folder"), {}),
         Section::manualNotice},
    };
    for (const auto& c : cases)
        EXPECT_EQ(category_draft::ruleSection(c.category), c.section) << c.category.id.toStdString();
}

class CategoryEditorSheetTest : public ::testing::Test {
protected:
    CategoryEditorSheetTest() { testing::widgetApplication(); }

    std::unique_ptr<CategoryEditorSheet> makeSheet(FilterCategory category, bool creating = false)
    {
        return std::make_unique<CategoryEditorSheet>(
            CategoryEditorSheetDeps{*texts, mainQueue, stats.provider(), editors.factory(), creating},
            std::move(category), [this](const FilterCategory& saved) { this->saved.push_back(saved); },
            [this] { ++cancels; });
    }

    QString text(const char* key) const { return texts->string(QString::fromLatin1(key)); }

    std::unique_ptr<LocalizationManager> texts = testing::shippedLocalization();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    RecordingStats stats;
    TestRuleEditors editors;
    std::vector<FilterCategory> saved;
    int cancels = 0;
};

TEST_F(CategoryEditorSheetTest, SavesTheTrimmedDraftOnlyWhenNamed)
{
    FilterCategory category = smartCategory();
    category.name.clear();
    const auto sheet = makeSheet(category, true);
    sheet->show();
    EXPECT_EQ(sheet->windowTitle(), text("editor.newTitle"));
    EXPECT_FALSE(sheet->saveButton()->isEnabled());
    QTest::keyClicks(sheet->nameField(), QStringLiteral("  "));
    // Still a new category while it is being named.
    EXPECT_EQ(sheet->windowTitle(), text("editor.newTitle"));
    EXPECT_FALSE(sheet->saveButton()->isEnabled());
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    EXPECT_TRUE(saved.empty());

    QTest::keyClicks(sheet->nameField(), QStringLiteral("Snips  "));
    QTest::mouseClick(sheet->iconPicker(), Qt::LeftButton, {}, sheet->iconPicker()->cellRect(1).center());
    QTest::mouseClick(sheet->tintPicker(), Qt::LeftButton, {}, sheet->tintPicker()->swatchRect(6).center());
    EXPECT_EQ(sheet->previewPill()->pillColor(), QColor(0xFF, 0x5A, 0x5A));
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    ASSERT_EQ(saved.size(), 1u);
    FilterCategory expected = category;
    expected.name = QStringLiteral("Snips");
    expected.symbol = QStringLiteral("star");
    expected.tint = QStringLiteral("#FF5A5A");
    EXPECT_EQ(saved[0], expected);
    // The presenter closes the sheet; it stays until then.
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(cancels, 0);
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(saved.size(), 1u);
}

TEST_F(CategoryEditorSheetTest, RuleSectionsByKindAndBuiltIns)
{
    // A built-in other than all and snippets: its rule is edited, its kind is not.
    const auto image = makeSheet(*FilterCategory::builtinDefault(FilterCategory::BuiltinID::image));
    EXPECT_EQ(image->sourceControl(), nullptr);
    EXPECT_EQ(image->windowTitle(), text("editor.editTitle"));
    ASSERT_EQ(editors.made.size(), 1u);
    EXPECT_EQ(image->ruleSectionWidget()->objectName(), QStringLiteral("testRuleEditor"));
    // It offers its default rule to go back to; a user's category has none.
    EXPECT_EQ(editors.made[0].defaultRule,
              FilterCategory::builtinDefault(FilterCategory::BuiltinID::image)->rule);

    FilterCategory emptyAll = *FilterCategory::builtinDefault(FilterCategory::BuiltinID::all);
    emptyAll.name.clear();
    const auto all = makeSheet(emptyAll);
    EXPECT_EQ(all->windowTitle(), text("editor.editTitle"));
    const auto labels = all->ruleSectionWidget()->findChildren<QLabel*>();
    EXPECT_TRUE(
        std::ranges::any_of(labels, [&](QLabel* l) { return l->text() == text("editor.structural.all"); }));
    const auto snippets = makeSheet(*FilterCategory::builtinDefault(FilterCategory::BuiltinID::snippets));
    const auto snippetLabels = snippets->ruleSectionWidget()->findChildren<QLabel*>();
    EXPECT_TRUE(std::ranges::any_of(
        snippetLabels, [&](QLabel* l) { return l->text() == text("editor.structural.snippets"); }));
    EXPECT_EQ(editors.made.size(), 1u);

    // A user's smart category switched to manual and back: the rule editor comes back with its rule.
    const auto custom = makeSheet(smartCategory());
    ASSERT_NE(custom->sourceControl(), nullptr);
    ASSERT_EQ(editors.made.size(), 2u);
    EXPECT_EQ(editors.made[1].initial, typeRule());
    EXPECT_EQ(editors.made[1].defaultRule, std::nullopt);
    QTest::mouseClick(custom->sourceControl()->segment(1), Qt::LeftButton);
    EXPECT_EQ(custom->draft().kind, CategoryKind::manual);
    EXPECT_EQ(editors.made.size(), 2u);
    const auto manualLabels = custom->ruleSectionWidget()->findChildren<QLabel*>();
    EXPECT_TRUE(std::ranges::any_of(manualLabels,
                                    [&](QLabel* l) { return l->text() == text("editor.manual.desc"); }));
    QTest::mouseClick(custom->sourceControl()->segment(0), Qt::LeftButton);
    ASSERT_EQ(editors.made.size(), 3u);
    EXPECT_EQ(editors.made[2].initial, typeRule());
}

TEST_F(CategoryEditorSheetTest, CountsOnceAfterABurstOfEdits)
{
    const auto sheet = makeSheet(smartCategory());
    EXPECT_EQ(sheet->statsLine()->text(), text("editor.stats.pending"));
    clock->advance(CategoryEditorSheet::kStatsDelaySeconds);
    ASSERT_EQ(stats.questions.size(), 1u);
    EXPECT_EQ(stats.questions[0].rule, typeRule());
    stats.questions[0].answer(ClipStoreStats{3, 2'000});
    EXPECT_EQ(sheet->statsLine()->text(),
              texts->text(QStringLiteral("editor.stats"), 3, ByteCount::format(2'000)));

    // Three edits 0.1 s apart: one question, 0.3 s after the last.
    const auto& editor = editors.made.at(0);
    CategoryRule rule = typeRule();
    for (int edit = 0; edit < 3; ++edit) {
        rule.combinator = edit % 2 == 0 ? CategoryRule::Combinator::all : CategoryRule::Combinator::any;
        rule.predicates.push_back(CategoryPredicate::sizeAtLeastKB(edit + 1));
        editor.onEdited(rule);
        clock->advance(0.1);
    }
    EXPECT_EQ(stats.questions.size(), 1u);
    clock->advance(CategoryEditorSheet::kStatsDelaySeconds - 0.1 - 0.001);
    EXPECT_EQ(stats.questions.size(), 1u);
    clock->advance(0.002);
    ASSERT_EQ(stats.questions.size(), 2u);
    EXPECT_EQ(stats.questions[1].rule, rule);
    EXPECT_EQ(sheet->draft().rule, rule);
    // The old figures stay while the new count is on its way.
    EXPECT_EQ(sheet->statsText(), texts->text(QStringLiteral("editor.stats"), 3, ByteCount::format(2'000)));
    // No count: back to pending.
    stats.questions[1].answer(std::nullopt);
    EXPECT_EQ(sheet->statsText(), text("editor.stats.pending"));
}

TEST_F(CategoryEditorSheetTest, AnAnswerOvertakenByANewerQuestionIsDropped)
{
    const auto sheet = makeSheet(smartCategory());
    clock->advance(CategoryEditorSheet::kStatsDelaySeconds);
    CategoryRule newer = typeRule();
    newer.predicates.pop_back();
    editors.made.at(0).onEdited(newer);
    clock->advance(CategoryEditorSheet::kStatsDelaySeconds);
    ASSERT_EQ(stats.questions.size(), 2u);
    stats.questions[1].answer(ClipStoreStats{1, 10});
    stats.questions[0].answer(ClipStoreStats{99, 9'900});
    EXPECT_EQ(sheet->draftStats(), (ClipStoreStats{1, 10}));

    // An edit back to an earlier rule asks again: the answer to the new question counts.
    editors.made.at(0).onEdited(typeRule());
    clock->advance(CategoryEditorSheet::kStatsDelaySeconds);
    ASSERT_EQ(stats.questions.size(), 3u);
    stats.questions[2].answer(ClipStoreStats{5, 50});
    EXPECT_EQ(sheet->draftStats(), (ClipStoreStats{5, 50}));
}

TEST_F(CategoryEditorSheetTest, KindSwitchCountsTheManualRuleAndSameKindChangesNothing)
{
    const auto sheet = makeSheet(smartCategory());
    clock->advance(CategoryEditorSheet::kStatsDelaySeconds);
    sheet->setKind(CategoryKind::smart);
    clock->advance(CategoryEditorSheet::kStatsDelaySeconds);
    EXPECT_EQ(stats.questions.size(), 1u);
    sheet->setKind(CategoryKind::manual);
    clock->advance(CategoryEditorSheet::kStatsDelaySeconds);
    ASSERT_EQ(stats.questions.size(), 2u);
    EXPECT_EQ(stats.questions[1].rule.predicates,
              std::vector<CategoryPredicate>{CategoryPredicate::manualCategory(sheet->draft().id)});
}

TEST_F(CategoryEditorSheetTest, ClosingTheSheetEndsItsWaitAndItsAnswers)
{
    auto sheet = makeSheet(smartCategory());
    clock->advance(CategoryEditorSheet::kStatsDelaySeconds);
    ASSERT_EQ(stats.questions.size(), 1u);
    editors.made.at(0).onEdited(CategoryRule::matchAll());
    sheet.reset();
    clock->advance(CategoryEditorSheet::kStatsDelaySeconds);
    EXPECT_EQ(stats.questions.size(), 1u);
    // A late answer finds nothing to write to.
    stats.questions[0].answer(ClipStoreStats{1, 1});
}

} // namespace tulvo
