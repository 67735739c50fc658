#include "settingswindow/SettingsWindowFixture.h"

#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"
#include "interfacesettings/LookSettings.h"
#include "panelsettings/ContentTypeMenu.h"
#include "panelsettings/RuleEditor.h"
#include "settingswindow/MenuPill.h"
#include "settingswindow/SettingsKit.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tulvo {

namespace rule_editor_test {

using P = CategoryPredicate;

CategoryRule rule(CategoryRule::Combinator combinator, std::vector<CategoryPredicate> predicates)
{
    return CategoryRule{combinator, std::move(predicates)};
}

constexpr auto all = CategoryRule::Combinator::all;
constexpr auto any = CategoryRule::Combinator::any;

} // namespace rule_editor_test

using namespace rule_editor_test;

TEST(RuleEditingTest, ConditionTypesStartWithTheirValuesAndNameTheirRows)
{
    struct Case {
        PredicateType type;
        const char* raw;
        CategoryPredicate start;
    };
    const Case cases[] = {
        {PredicateType::type, "type", P::type({ClipKind::text}, {})},
        {PredicateType::app, "app", P::app({})},
        {PredicateType::dateRange, "dateRange", P::dateRange(DateRangeRule::lastDays(7))},
        {PredicateType::textContains, "textContains", P::textContains({})},
        {PredicateType::isSnippet, "isSnippet", P::isSnippet()},
        {PredicateType::sizeAtLeastKB, "sizeAtLeastKB", P::sizeAtLeastKB(100)},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(RuleEditing::startingPredicate(test.type), test.start) << test.raw;
        EXPECT_EQ(RuleEditing::labelKey(test.type),
                  QStringLiteral("predicate.") + QString::fromUtf8(test.raw));
        EXPECT_EQ(fromRaw<PredicateType>(QString::fromUtf8(test.raw)), test.type);
        EXPECT_EQ(RuleEditing::typeOf(test.start), test.type);
    }
    EXPECT_EQ(fromRaw<PredicateType>(u"kind"), std::nullopt);
    EXPECT_EQ(RuleEditing::typeOf(P::kind({ClipKind::image})), PredicateType::type);
    EXPECT_EQ(RuleEditing::typeOf(P::subkind({ClipSubkind::code})), PredicateType::type);
    EXPECT_EQ(RuleEditing::typeOf(P::manualCategory(QStringLiteral("x"))), std::nullopt);
}

TEST(RuleEditingTest, EditsActByPositionAndLeaveTheRestInOrder)
{
    const auto date30 = P::dateRange(DateRangeRule::lastDays(30));
    const CategoryRule three = rule(any, {P::isSnippet(), date30, P::textContains(QStringLiteral("a"))});
    struct Case {
        const char* name;
        CategoryRule result;
        CategoryRule expected;
    };
    const Case cases[] = {
        {"adding appends, duplicates too", RuleEditing::adding(three, PredicateType::isSnippet),
         rule(any, {P::isSnippet(), date30, P::textContains(QStringLiteral("a")), P::isSnippet()})},
        {"removing the middle keeps the others in order", RuleEditing::removing(three, 1),
         rule(any, {P::isSnippet(), P::textContains(QStringLiteral("a"))})},
        {"replacing one", RuleEditing::replacing(three, 2, P::sizeAtLeastKB(5)),
         rule(any, {P::isSnippet(), date30, P::sizeAtLeastKB(5)})},
        {"retyping to the same type keeps the value",
         RuleEditing::retyping(three, 1, PredicateType::dateRange), three},
        {"retyping to another type starts over", RuleEditing::retyping(three, 1, PredicateType::app),
         rule(any, {P::isSnippet(), P::app({}), P::textContains(QStringLiteral("a"))})},
        {"a kind condition is already of the type type",
         RuleEditing::retyping(rule(all, {P::kind({ClipKind::image})}), 0, PredicateType::type),
         rule(all, {P::kind({ClipKind::image})})},
        {"positions past the end change nothing", RuleEditing::removing(three, 3), three},
        {"nor do they when replacing", RuleEditing::replacing(three, 7, P::isSnippet()), three},
        {"nor retyping", RuleEditing::retyping(three, 3, PredicateType::app), three},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.result, test.expected) << test.name;
}

class RuleEditorTest : public ::testing::Test {
protected:
    RuleEditorTest() { testing::widgetApplication(); }

    std::unique_ptr<RuleEditor> make(CategoryRule initial,
                                     std::optional<CategoryRule> defaultRule = std::nullopt)
    {
        return std::make_unique<RuleEditor>(
            RuleEditorDeps{*texts, nullptr, {}, nullptr, std::move(defaultRule)}, std::move(initial),
            [this](const CategoryRule& next) { edits.push_back(next); });
    }
    QString text(const char* key) const { return texts->string(QString::fromUtf8(key)); }

    std::unique_ptr<LocalizationManager> texts = testing::shippedLocalization();
    std::vector<CategoryRule> edits;
};

TEST_F(RuleEditorTest, AnEmptyRuleOffersTheAddMenuAndTheFirstConditionGetsARow)
{
    auto editor = make(CategoryRule::matchAll());
    editor->show();
    EXPECT_TRUE(editor->emptyState()->isVisible());
    EXPECT_FALSE(editor->addButton()->isVisible());
    EXPECT_EQ(editor->rowCount(), 0);
    QStringList items;
    for (QAction* action : editor->addMenu()->actions())
        items << action->text();
    EXPECT_EQ(items, (QStringList{text("predicate.type"), text("predicate.app"), text("predicate.dateRange"),
                                  text("predicate.textContains"), text("predicate.isSnippet"),
                                  text("predicate.sizeAtLeastKB")}));

    editor->addAction(PredicateType::dateRange)->trigger();
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits.back(), rule(all, {P::dateRange(DateRangeRule::lastDays(7))}));
    EXPECT_EQ(editor->rule(), edits.back());
    EXPECT_FALSE(editor->emptyState()->isVisible());
    EXPECT_TRUE(editor->addButton()->isVisible());
    ASSERT_EQ(editor->rowCount(), 1);
    EXPECT_EQ(editor->joiner(0), nullptr);
    EXPECT_EQ(editor->row(0)->typePill()->title(), text("predicate.dateRange"));
    EXPECT_EQ(editor->row(0)->typePill()->sizeHint().width(), PredicateRow::kTypePillWidth);
}

TEST_F(RuleEditorTest, ItsMenusTakeTheLookOfTheWindowTheEditorIsIn)
{
    QWidget window;
    QPalette dark = window.palette();
    dark.setColor(QPalette::Window, QColor(22, 26, 38));
    dark.setColor(QPalette::WindowText, QColor(240, 240, 240));
    window.setPalette(dark);
    auto editor = make(rule(all, {P::isSnippet()}));
    editor->setParent(&window);
    for (const QMenu* menu : window.findChildren<QMenu*>()) {
        EXPECT_EQ(menu->palette().color(QPalette::Window), QColor(22, 26, 38));
        EXPECT_EQ(menu->palette().color(QPalette::WindowText), QColor(240, 240, 240));
    }
    EXPECT_TRUE(window.findChildren<QMenu*>().contains(editor->addMenu()));
    editor->setParent(nullptr);
}

TEST_F(RuleEditorTest, JoinersFollowTheCombinatorAndRemovalsCloseTheGap)
{
    auto editor =
        make(rule(any, {P::isSnippet(), P::sizeAtLeastKB(100), P::textContains(QStringLiteral("x"))}));
    editor->show();
    ASSERT_EQ(editor->rowCount(), 3);
    for (int i : {1, 2}) {
        ASSERT_NE(editor->joiner(i), nullptr);
        EXPECT_TRUE(editor->joiner(i)->isVisible());
        EXPECT_EQ(editor->joiner(i)->text(), text("editor.joiner.or"));
    }
    EXPECT_EQ(editor->combinatorTabs()->selection(), 1);

    QTest::mouseClick(editor->combinatorTabs()->segment(0), Qt::LeftButton);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits.back().combinator, all);
    EXPECT_EQ(edits.back().predicates.size(), 3u);
    for (int i : {1, 2})
        EXPECT_EQ(editor->joiner(i)->text(), text("editor.joiner.and"));
    // Picking the combinator already chosen is no edit.
    QTest::mouseClick(editor->combinatorTabs()->segment(0), Qt::LeftButton);
    EXPECT_EQ(edits.size(), 1u);

    QTest::mouseClick(editor->row(1)->removeButton(), Qt::LeftButton);
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits.back(), rule(all, {P::isSnippet(), P::textContains(QStringLiteral("x"))}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(editor->rowCount(), 2);
    EXPECT_EQ(editor->row(1)->predicate(), P::textContains(QStringLiteral("x")));
    EXPECT_NE(editor->joiner(1), nullptr);
}

TEST_F(RuleEditorTest, ATypeMenuKeepsTheValueForItsOwnTypeAndStartsOverForAnother)
{
    auto editor = make(rule(all, {P::dateRange(DateRangeRule::olderThanDays(30))}));
    editor->row(0)->typeAction(PredicateType::dateRange)->trigger();
    EXPECT_TRUE(edits.empty());
    EXPECT_EQ(editor->rule(), rule(all, {P::dateRange(DateRangeRule::olderThanDays(30))}));

    editor->row(0)->typeAction(PredicateType::app)->trigger();
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits.back(), rule(all, {P::app({})}));
    EXPECT_EQ(editor->row(0)->typePill()->title(), text("predicate.app"));
    EXPECT_NE(qobject_cast<AppRefEditor*>(editor->row(0)->valueEditor()), nullptr);
    // The replaced row is made last, yet the keyboard still reaches it right after the header.
    EXPECT_EQ(editor->combinatorTabs()->segment(1)->nextInFocusChain(), editor->row(0)->typePill());
}

TEST_F(RuleEditorTest, EveryComposedKeyHasAnEnglishText)
{
    QStringList keys{QStringLiteral("predicate.manualCategory")};
    for (PredicateType type : allCases<PredicateType>())
        keys << RuleEditing::labelKey(type);
    for (auto mode : {DateRangeEditor::Mode::today, DateRangeEditor::Mode::lastDays,
                      DateRangeEditor::Mode::olderThanDays})
        keys << DateRangeEditor::labelKey(mode);
    for (const TypeTree::Group& group : TypeTree::groups()) {
        keys << group.labelKey;
        for (const TypeTree::Child& child : group.children)
            keys << child.labelKey;
    }
    for (const QString& key : keys)
        EXPECT_NE(texts->string(key), key) << key.toStdString();
}

TEST_F(RuleEditorTest, ValueEditsWriteTheWholeRuleAndLegacyTypeFormsBecomeTypeConditions)
{
    auto editor =
        make(rule(all, {P::subkind({ClipSubkind::code}), P::sizeAtLeastKB(100), P::textContains({})}));
    editor->show();
    auto* types = qobject_cast<ContentTypeMenu*>(editor->row(0)->valueEditor());
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->pill()->title(), text("subkind.code"));
    types->allToggle(QStringLiteral("other"))->trigger();
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits.back().predicates[0], P::type({ClipKind::other}, {ClipSubkind::code}));
    EXPECT_EQ(types->pill()->title(), text("subkind.code") + QStringLiteral(", ") + text("kind.other"));

    auto* stepper = editor->row(1)->valueEditor()->findChild<CountStepper*>();
    ASSERT_NE(stepper, nullptr);
    EXPECT_EQ(stepper->text(), texts->text(QStringLiteral("editor.sizeKB"), 100));
    stepper->stepUp();
    EXPECT_EQ(edits.back().predicates[1], P::sizeAtLeastKB(150));
    editor->setRule(rule(all, {P::subkind({}), P::sizeAtLeastKB(1), P::textContains({})}));
    stepper->stepDown();
    EXPECT_EQ(edits.size(), 2u) << "not below 1 KB";

    // Typing writes on every change and keeps the same field (and its cursor).
    auto* field = qobject_cast<QLineEdit*>(editor->row(2)->valueEditor());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->placeholderText(), text("editor.contains"));
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("ab"));
    ASSERT_EQ(edits.size(), 4u);
    EXPECT_EQ(edits[2].predicates[2], P::textContains(QStringLiteral("a")));
    EXPECT_EQ(edits[3].predicates[2], P::textContains(QStringLiteral("ab")));
    EXPECT_EQ(qobject_cast<QLineEdit*>(editor->row(2)->valueEditor()), field);
    EXPECT_EQ(field->cursorPosition(), 2);
}

TEST_F(RuleEditorTest, ATextConditionJustAddedTakesTheKeyboard)
{
    QWidget window;
    auto editor = make(rule(all, {P::textContains(QStringLiteral("kept"))}));
    editor->setParent(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* filled = qobject_cast<QLineEdit*>(editor->row(0)->valueEditor());
    EXPECT_FALSE(filled->hasFocus());

    editor->addAction(PredicateType::textContains)->trigger();
    auto* added = qobject_cast<QLineEdit*>(editor->row(1)->valueEditor());
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->hasFocus());
}

TEST_F(RuleEditorTest, ResetGoesBackToTheDefaultRuleOnlyWhenItDiffers)
{
    const CategoryRule builtIn = rule(all, {P::type({ClipKind::image}, {ClipSubkind::imageFile})});
    auto editor = make(builtIn, builtIn);
    ASSERT_NE(editor->resetButton(), nullptr);
    EXPECT_FALSE(editor->resetButton()->isEnabled());
    EXPECT_EQ(editor->resetButton()->toolTip(), text("editor.resetDefault.help"));

    editor->combinatorTabs()->segment(1)->click();
    EXPECT_TRUE(editor->resetButton()->isEnabled());
    editor->addAction(PredicateType::isSnippet)->trigger();
    ASSERT_EQ(edits.size(), 2u);

    editor->resetButton()->click();
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(edits.back(), builtIn);
    EXPECT_EQ(editor->rule(), builtIn);
    EXPECT_FALSE(editor->resetButton()->isEnabled());
    EXPECT_EQ(editor->rowCount(), 1);

    EXPECT_EQ(make(builtIn)->resetButton(), nullptr);
}

TEST_F(RuleEditorTest, SettingARuleShowsItWithoutReportingAnEdit)
{
    auto editor = make(CategoryRule::matchAll());
    const CategoryRule shown =
        rule(any, {P::app({AppRef{QStringLiteral("firefox"), QStringLiteral("Firefox")}}),
                   P::manualCategory(QStringLiteral("work"))});
    editor->setRule(shown);
    EXPECT_TRUE(edits.empty());
    EXPECT_EQ(editor->rule(), shown);
    ASSERT_EQ(editor->rowCount(), 2);
    // A manual-category condition has a type menu and a remove button, and nothing to edit.
    EXPECT_EQ(editor->row(1)->valueEditor(), nullptr);
    EXPECT_EQ(editor->row(1)->typePill()->title(), text("predicate.manualCategory"));
    editor->row(1)->removeButton()->click();
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits.back().predicates.size(), 1u);
    editor->row(0)->typeAction(PredicateType::isSnippet)->trigger();
    EXPECT_EQ(edits.back(), rule(any, {P::isSnippet()}));
}

// Draws the editor with one condition of every kind on the settings window's light and dark
// palettes. With TULVO_RENDER_DIR set the pictures are kept there as PNGs for a look by eye.
class RuleEditorRenderTest : public SettingsWindowFixture {};

TEST_F(RuleEditorRenderTest, DrawsEveryKindOfConditionInBothAppearances)
{
    const CategoryRule shown =
        rule(any, {P::type({ClipKind::text, ClipKind::image}, {ClipSubkind::code, ClipSubkind::imageFile}),
                   P::app({AppRef{QStringLiteral("org.gnome.Terminal"), QStringLiteral("Terminal")},
                           AppRef{QStringLiteral("firefox"), QStringLiteral("Firefox Web Browser")},
                           AppRef{std::nullopt, std::nullopt}}),
                   P::dateRange(DateRangeRule::lastDays(30)), P::textContains(QStringLiteral("invoice")),
                   P::isSnippet(), P::sizeAtLeastKB(250)});
    SettingsWindowController controller(deps());
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        settings.update<LookSettings>([mode](LookSettings& s) { s.appearanceMode = mode; });
        controller.show();
        const QPalette palette = controller.window()->palette();
        for (const CategoryRule& drawn : {shown, CategoryRule::matchAll()}) {
            QWidget frame;
            frame.setPalette(palette);
            frame.setAutoFillBackground(true);
            auto* layout = new QVBoxLayout(&frame);
            layout->setContentsMargins(20, 20, 20, 20);
            layout->addWidget(new RuleEditor(
                RuleEditorDeps{
                    *texts, nullptr,
                    [] {
                        return std::optional(BlockedAppEntry{QStringLiteral("gedit"), std::nullopt});
                    },
                    nullptr, drawn},
                drawn, {}, &frame));
            frame.resize(560, frame.sizeHint().height());
            frame.show();
            QCoreApplication::processEvents();
            const QImage image = frame.grab().toImage();
            const bool dark = mode == AppearanceMode::dark;
            EXPECT_EQ(image.pixelColor(2, 2).lightness() < 80, dark);
            const QString folder = qEnvironmentVariable("TULVO_RENDER_DIR");
            if (folder.isEmpty()) continue;
            QDir().mkpath(folder);
            const QString name =
                QStringLiteral("rule-editor-%1-%2.png")
                    .arg(drawn.predicates.empty() ? QStringLiteral("empty") : QStringLiteral("full"),
                         dark ? QStringLiteral("dark") : QStringLiteral("light"));
            EXPECT_TRUE(image.save(QDir(folder).filePath(name)));
        }
    }
}

} // namespace tulvo
