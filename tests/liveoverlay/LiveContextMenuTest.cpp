#include "liveoverlay/LiveContextMenu.h"

#include "fakes/KeyLocalizer.h"
#include "fakes/ShippedLocalization.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <functional>
#include <limits>

namespace tulvo::live_context_menu_testing {

using annotation::RGBAColor;
using Kind = LiveContextMenuAction::Kind;
using Target = LiveContextMenuContext::Target;
using Selection = LiveContextMenuContext::Selection;

// One line per row: the title (a key with KeyLocalizer), "---" for a separator, "[strip]" for a
// colour strip; a submenu is followed by its children indented by two spaces. Marks: " *" on,
// " (off)" disabled, " <keys>" the key equivalent, " {symbol}".
void describe(const std::vector<LiveContextMenuNode>& nodes, QStringList& lines, const QString& indent = {})
{
    for (const LiveContextMenuNode& node : nodes) {
        QString line;
        if (node.isSeparator()) {
            lines << indent + u"---"_qs;
            continue;
        }
        if (std::holds_alternative<LiveContextMenuNode::ColorStrip>(node.content))
            line = u"[strip]"_qs;
        else
            line = node.title;
        if (node.children()) line += u" >"_qs;
        if (node.isOn) line += u" *"_qs;
        if (!node.isEnabled) line += u" (off)"_qs;
        if (node.keyEquivalent) {
            QString keys;
            if (node.keyEquivalent->modifiers & Qt::ControlModifier) keys += u"Ctrl+"_qs;
            if (node.keyEquivalent->modifiers & Qt::ShiftModifier) keys += u"Shift+"_qs;
            const QString key = node.keyEquivalent->key;
            keys += key == QString(QChar(0x1B))   ? u"Esc"_qs
                    : key == QString(QChar(0x08)) ? u"Backspace"_qs
                                                  : key;
            line += u" <"_qs + keys + u">"_qs;
        }
        if (node.symbol) line += u" {"_qs + *node.symbol + u"}"_qs;
        lines << indent + line;
        if (const auto* children = node.children()) describe(*children, lines, indent + u"  "_qs);
    }
}

QStringList describe(const std::vector<LiveContextMenuNode>& nodes)
{
    QStringList lines;
    describe(nodes, lines);
    return lines;
}

// What presentation mode offers.
LiveContextMenuEnvironment presentationEnvironment()
{
    LiveContextMenuEnvironment environment;
    environment.tools = {annotation::AnnotationTool::freehand, annotation::AnnotationTool::laser};
    environment.backdrop = LiveAnnotationBackdrop::dim;
    environment.offersBackdrop = true;
    environment.effects = {{0, u"Cursor"_qs, true, LiveContextMenuEffectRow::digitKey(0)},
                           {1, u"Spotlight"_qs, false, LiveContextMenuEffectRow::digitKey(1)}};
    environment.magnifier = false;
    environment.offersPassthrough = true;
    environment.offersExit = true;
    environment.offersToolbarReset = true;
    environment.scope = PresentationScope::currentScreen;
    environment.offersSnapshot = true;
    return environment;
}

LiveContextMenuContext context(Target target, LiveContextMenuEnvironment environment = {},
                               annotation::AnnotationTool tool = annotation::AnnotationTool::freehand,
                               bool hasInk = false, std::optional<bool> canUndo = std::nullopt,
                               bool canRedo = false,
                               std::optional<LiveSizePreset> preset = LiveSizePreset::regular)
{
    return {target, tool, annotation::colors::red, preset, hasInk, canUndo, canRedo, std::move(environment)};
}

const QStringList kSnapshotRows{
    u"present.menu.snapshot > {camera}"_qs,
    u"  present.snapshot.withBackground <Ctrl+s>"_qs,
    u"  present.snapshot.inkOnly <Ctrl+Shift+s>"_qs,
};

TEST(LiveSizePresetMatching, FindsThePresetWithinTheTolerance)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double width;
        double base;
        std::optional<LiveSizePreset> expected;
    } cases[] = {
        {5, 4, std::nullopt}, // regular 4, tolerance 1: exactly 1 away is no match
        {4.9, 4, LiveSizePreset::regular},
        {3, 4, std::nullopt}, // 1 from thin (2) and from regular (4)
        {8, 4, LiveSizePreset::bold},
        {12, 4, LiveSizePreset::heavy},
        {2, 4, LiveSizePreset::thin},
        {8, 0, std::nullopt},
        {8, -4, std::nullopt},
        {8, nan, std::nullopt},
        {nan, 4, std::nullopt},
        {22.9, 20, LiveSizePreset::regular}, // tolerance 3 with base 20
        {23, 20, std::nullopt},
        {3, 5, LiveSizePreset::thin}, // thin of 5 rounds 2.5 up to 3
        {36, 18, LiveSizePreset::bold},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchingSizePreset(c.width, c.base), c.expected) << c.width << " base " << c.base;
    EXPECT_EQ(value(LiveSizePreset::thin, 5), 3);
    EXPECT_EQ(titleKey(LiveSizePreset::heavy), u"present.size.heavy"_qs);
}

TEST(LiveContextMenuValues, ContextTakesHasInkForAnAbsentCanUndo)
{
    EXPECT_TRUE(context(Target::canvas(), {}, annotation::AnnotationTool::freehand, true).canUndo);
    EXPECT_FALSE(context(Target::canvas(), {}, annotation::AnnotationTool::freehand, false).canUndo);
    EXPECT_FALSE(context(Target::canvas(), {}, annotation::AnnotationTool::freehand, true, false).canUndo);
    EXPECT_TRUE(context(Target::canvas(), {}, annotation::AnnotationTool::freehand, false, true).canUndo);
}

TEST(LiveContextMenuValues, DigitKeysNumberTheFirstNineRows)
{
    EXPECT_EQ(LiveContextMenuEffectRow::digitKey(0), (LiveContextMenuKey{u"1"_qs, {}}));
    EXPECT_EQ(LiveContextMenuEffectRow::digitKey(8), (LiveContextMenuKey{u"9"_qs, {}}));
    EXPECT_EQ(LiveContextMenuEffectRow::digitKey(9), std::nullopt);
    EXPECT_EQ(LiveContextMenuEffectRow::digitKey(-1), std::nullopt);
}

TEST(LiveContextMenuValues, OnlyActionRowsCarryAnAction)
{
    EXPECT_EQ(LiveContextMenuNode::separator().action(), std::nullopt);
    EXPECT_FALSE(LiveContextMenuNode::separator().isEnabled);
    const KeyLocalizer texts;
    EXPECT_EQ(LiveContextMenu::snapshotNode(texts).action(), std::nullopt);
    const LiveContextMenuNode strip{QString(), LiveContextMenuNode::ColorStrip{annotation::colors::red}};
    EXPECT_EQ(strip.action(), std::nullopt);
    EXPECT_EQ(LiveContextMenu::scopeNode(PresentationScope::allScreens, texts).action(),
              LiveContextMenuAction::command(Kind::toggleScope));
}

TEST(LiveContextMenuValues, ActionsCompareByKindAndPayload)
{
    EXPECT_EQ(LiveContextMenuAction::color(annotation::colors::red),
              LiveContextMenuAction::color({1.0, 0.23, 0.19, 1}));
    EXPECT_NE(LiveContextMenuAction::color(annotation::colors::red),
              LiveContextMenuAction::color(annotation::colors::red.withAlpha(0.5)));
    EXPECT_NE(LiveContextMenuAction::snapshot(true), LiveContextMenuAction::snapshot(false));
    EXPECT_NE(LiveContextMenuAction::effect(1), LiveContextMenuAction::command(Kind::undo));
    EXPECT_EQ(LiveContextMenuAction::snapshot(false).withBackground(), false);
    EXPECT_EQ(LiveContextMenuAction::effect(2).effectID(), 2);
    EXPECT_EQ(LiveContextMenuAction::effect(2).withBackground(), std::nullopt);
}

TEST(LiveContextMenuValues, ColorTitleKeysNameThePaletteColours)
{
    const struct {
        RGBAColor color;
        QString key;
    } cases[] = {
        {annotation::colors::red, u"present.color.red"_qs},
        {annotation::colors::yellow, u"present.color.yellow"_qs},
        {annotation::colors::green, u"present.color.green"_qs},
        {annotation::colors::blue, u"present.color.blue"_qs},
        {annotation::colors::white, u"present.color.white"_qs},
        {annotation::colors::black, u"present.color.black"_qs},
        {{1.0, 0.23, 0.19, 0.5}, u"present.color.custom"_qs},
        {{0.5, 0.5, 0.5, 1}, u"present.color.custom"_qs},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LiveContextMenu::colorTitleKey(c.color), c.key);
    ASSERT_EQ(LiveContextMenu::palette().size(), 6u);
    EXPECT_EQ(LiveContextMenu::palette().front(), annotation::colors::red);
    EXPECT_EQ(LiveContextMenu::palette().back(), annotation::colors::black);
}

TEST(LiveContextMenuCanvas, PresentationHostGetsEveryRow)
{
    const KeyLocalizer texts;
    const QStringList expected =
        QStringList{
            u"present.menu.clearScreen <Shift+e>"_qs,
            u"---"_qs,
            u"annotation.tool.pen * <p> {scribble}"_qs,
            u"present.tool.laser <q> {cursorarrow.rays}"_qs,
            u"---"_qs,
            u"present.menu.size · present.size.regular >"_qs,
            u"  present.size.thin"_qs,
            u"  present.size.regular *"_qs,
            u"  present.size.bold"_qs,
            u"  present.size.heavy"_qs,
            u"---"_qs,
            u"record.bar.annotateUndo <Ctrl+z>"_qs,
            u"present.menu.redo (off) <Ctrl+Shift+z>"_qs,
            u"---"_qs,
            u"present.menu.backdrop · present.backdrop.dim >"_qs,
            u"  present.backdrop.none"_qs,
            u"  present.backdrop.dim *"_qs,
            u"  present.backdrop.whiteboard"_qs,
            u"  present.backdrop.blackboard"_qs,
            u"present.bar.effects >"_qs,
            u"  Cursor * <1>"_qs,
            u"  Spotlight <2>"_qs,
            u"present.bar.magnifier <z>"_qs,
            u"present.menu.scopeAll {rectangle.on.rectangle}"_qs,
            u"---"_qs,
        } +
        kSnapshotRows +
        QStringList{
            u"---"_qs, u"[strip]"_qs, u"---"_qs, u"present.menu.passthrough"_qs, u"present.bar.exit"_qs,
        };
    const auto rows = LiveContextMenu::nodes(
        context(Target::canvas(), presentationEnvironment(), annotation::AnnotationTool::freehand, true),
        texts);
    EXPECT_EQ(describe(rows), expected);
    // The rows carry their actions, the colour strip the current colour.
    EXPECT_EQ(rows[0].action(), LiveContextMenuAction::command(Kind::clearScreen));
    EXPECT_EQ(rows[3].action(), LiveContextMenuAction::tool(annotation::AnnotationTool::laser));
    EXPECT_EQ(rows[5].children()->at(2).action(), LiveContextMenuAction::size(LiveSizePreset::bold));
    EXPECT_EQ(std::get<LiveContextMenuNode::ColorStrip>(rows[rows.size() - 4].content).current,
              annotation::colors::red);
}

TEST(LiveContextMenuCanvas, HostThatOffersNothingEndsWithTheColourStrip)
{
    const KeyLocalizer texts;
    const auto rows = LiveContextMenu::canvasNodes(context(Target::canvas()), texts);
    // No ink, no undo step: clear and undo stay, disabled; no tools leaves two separators in a row.
    EXPECT_EQ(describe(rows), (QStringList{
                                  u"present.menu.clearScreen (off) <Shift+e>"_qs,
                                  u"---"_qs,
                                  u"---"_qs,
                                  u"present.menu.size · present.size.regular >"_qs,
                                  u"  present.size.thin"_qs,
                                  u"  present.size.regular *"_qs,
                                  u"  present.size.bold"_qs,
                                  u"  present.size.heavy"_qs,
                                  u"---"_qs,
                                  u"record.bar.annotateUndo (off) <Ctrl+z>"_qs,
                                  u"present.menu.redo (off) <Ctrl+Shift+z>"_qs,
                                  u"---"_qs,
                                  u"[strip]"_qs,
                              }));
}

TEST(LiveContextMenuCanvas, ToolsWithoutElementsDisableTheSizes)
{
    const KeyLocalizer texts;
    LiveContextMenuEnvironment environment;
    environment.tools = {annotation::AnnotationTool::freehand, annotation::AnnotationTool::arrow};
    for (const annotation::AnnotationTool tool :
         {annotation::AnnotationTool::laser, annotation::AnnotationTool::eraser}) {
        const auto rows = LiveContextMenu::canvasNodes(
            context(Target::canvas(), environment, tool, false, {}, false, {}), texts);
        const QStringList lines = describe(rows);
        EXPECT_TRUE(lines.contains(u"present.menu.size · present.size.custom > (off)"_qs))
            << lines.join('\n').toStdString();
        // The current tool is not listed: no tool row is on.
        EXPECT_FALSE(lines.filter(u"annotation.tool."_qs).join(' ').contains('*'));
    }
}

TEST(LiveContextMenuElements, RowsFollowTheSelection)
{
    const KeyLocalizer texts;
    const QStringList tail{
        u"---"_qs,
        u"present.menu.duplicate <Ctrl+d>"_qs,
        u"present.menu.bringToFront <Ctrl+]>"_qs,
        u"present.menu.sendToBack <Ctrl+[>"_qs,
        u"present.menu.delete <Backspace>"_qs,
        u"---"_qs,
        u"[strip]"_qs,
        u"---"_qs,
        u"present.menu.deselect <Esc>"_qs,
    };
    const QStringList sizes{
        u"  present.size.thin"_qs,
        u"  present.size.regular"_qs,
        u"  present.size.bold *"_qs,
        u"  present.size.heavy"_qs,
    };
    const struct {
        const char* name;
        Selection selection;
        QStringList head;
    } cases[] = {
        {"an arrow",
         {1, false, false, true},
         QStringList{u"present.menu.size · present.size.bold >"_qs} + sizes},
        {"a text",
         {1, true, false, true},
         QStringList{u"present.menu.size · present.size.bold >"_qs} + sizes +
             QStringList{u"present.menu.editLabel"_qs}},
        {"a badge with a leader",
         {1, true, true, true},
         QStringList{u"present.menu.size · present.size.bold >"_qs} + sizes +
             QStringList{u"present.menu.editLabel"_qs, u"present.menu.removeLeader"_qs}},
        {"mosaics only",
         {2, false, false, false},
         QStringList{u"present.menu.size · present.size.bold > (off)"_qs} + sizes},
    };
    for (const auto& c : cases) {
        const auto rows = LiveContextMenu::nodes(
            context(Target::elements(c.selection), presentationEnvironment(),
                    annotation::AnnotationTool::freehand, true, {}, false, LiveSizePreset::bold),
            texts);
        EXPECT_EQ(describe(rows), c.head + tail) << c.name;
    }
}

TEST(LiveContextMenuToolbar, RowsFollowWhatTheHostOffers)
{
    const KeyLocalizer texts;
    EXPECT_TRUE(LiveContextMenu::nodes(context(Target::toolbar()), texts).empty());

    LiveContextMenuEnvironment all = presentationEnvironment();
    all.scope = PresentationScope::allScreens;
    EXPECT_EQ(describe(LiveContextMenu::nodes(context(Target::toolbar(), all), texts)),
              (QStringList{u"present.menu.resetToolbar"_qs,
                           u"present.menu.scopeCurrent {rectangle.on.rectangle}"_qs} +
               kSnapshotRows + QStringList{u"present.menu.passthrough"_qs}));

    LiveContextMenuEnvironment some;
    some.scope = PresentationScope::currentScreen;
    some.offersPassthrough = true;
    EXPECT_EQ(
        describe(LiveContextMenu::toolbarNodes(context(Target::toolbar(), some), texts)),
        (QStringList{u"present.menu.scopeAll {rectangle.on.rectangle}"_qs, u"present.menu.passthrough"_qs}));
}

TEST(LiveContextMenuHostRows, SnapshotAndExitsGetTheirOwnSeparators)
{
    const KeyLocalizer texts;
    LiveContextMenuEnvironment snapshotOnly;
    snapshotOnly.offersSnapshot = true;
    auto rows = LiveContextMenu::hostRows(snapshotOnly, texts);
    EXPECT_EQ(describe(rows.body), QStringList{u"---"_qs} + kSnapshotRows);
    EXPECT_TRUE(rows.exits.empty());

    LiveContextMenuEnvironment magnifierAndSnapshot = snapshotOnly;
    magnifierAndSnapshot.magnifier = true;
    magnifierAndSnapshot.offersExit = true;
    rows = LiveContextMenu::hostRows(magnifierAndSnapshot, texts);
    EXPECT_EQ(describe(rows.body),
              (QStringList{u"---"_qs, u"present.bar.magnifier * <z>"_qs, u"---"_qs} + kSnapshotRows));
    EXPECT_EQ(describe(rows.exits), (QStringList{u"---"_qs, u"present.bar.exit"_qs}));

    rows = LiveContextMenu::hostRows({}, texts);
    EXPECT_TRUE(rows.body.empty());
    EXPECT_TRUE(rows.exits.empty());
}

TEST(LiveContextMenuHostRows, TitlesJoinTheirTwoTextsWithAMiddleDot)
{
    // Texts other than the keys, so the joint itself is seen.
    class Texts final : public Localizer {
    public:
        QString string(const QString& key) const override { return key.section('.', -1).toUpper(); }
        QString string(const QString& key, std::span<const LocalizationArgument>) const override
        {
            return string(key);
        }
    } texts;
    const LiveContextMenuNode size = LiveContextMenu::sizeNode(std::nullopt, true, texts);
    EXPECT_EQ(size.title, u"SIZE \u00B7 CUSTOM"_qs);
    for (const LiveContextMenuNode& child : *size.children())
        EXPECT_FALSE(child.isOn) << child.title.toStdString();
    LiveContextMenuEnvironment environment;
    environment.offersBackdrop = true;
    environment.backdrop = LiveAnnotationBackdrop::blackboard;
    EXPECT_EQ(LiveContextMenu::hostRows(environment, texts).body.at(1).title,
              u"BACKDROP \u00B7 BLACKBOARD"_qs);
}

// The rows of one menu read alike: in English every word of a row's title but the short joining
// words starts with a capital, the exit row's included.
TEST(LiveContextMenuHostRows, EnglishTitlesCapitaliseEveryWord)
{
    const auto english = testing::shippedLocalization();
    LiveContextMenuEnvironment environment = presentationEnvironment();
    environment.effects.clear();
    const QStringList joining{u"a"_qs,  u"an"_qs, u"and"_qs, u"as"_qs, u"at"_qs,  u"by"_qs, u"for"_qs,
                              u"in"_qs, u"of"_qs, u"on"_qs,  u"or"_qs, u"the"_qs, u"to"_qs, u"with"_qs};
    const std::function<void(const std::vector<LiveContextMenuNode>&)> check =
        [&](const std::vector<LiveContextMenuNode>& nodes) {
            for (const LiveContextMenuNode& node : nodes) {
                if (node.isSeparator() ||
                    std::holds_alternative<LiveContextMenuNode::ColorStrip>(node.content))
                    continue;
                for (const QString& word : node.title.split(u' ', Qt::SkipEmptyParts))
                    EXPECT_TRUE(!word.front().isLower() || joining.contains(word))
                        << node.title.toStdString();
                if (const auto* children = node.children()) check(*children);
            }
        };
    const LiveContextMenu::HostRows rows = LiveContextMenu::hostRows(environment, *english);
    ASSERT_FALSE(rows.exits.empty());
    check(rows.body);
    check(rows.exits);
    check(LiveContextMenu::nodes(
        context(Target::canvas(), environment, annotation::AnnotationTool::freehand, true), *english));
}

} // namespace tulvo::live_context_menu_testing
