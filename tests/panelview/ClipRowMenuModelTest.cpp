// The row menu's translation items: Translate and the copy of the text read in a picture, where the
// clip and the program allow them, and only while their commands are registered.

#include "panelview/ClipRowMenuModel.h"

#include "core/CommandRegistry.h"
#include "fakes/FakeClipTranslationHost.h"
#include "panel/PanelCommands.h"
#include "panel/PanelFeatureFixture.h"

#include <gtest/gtest.h>

namespace tulvo::panel_testing {

namespace clip_row_menu_model_test {

// The command ids of the menu's items, top to bottom (a submenu by its title key).
std::vector<QString> itemIDs(const std::vector<ClipMenuEntry>& entries)
{
    std::vector<QString> ids;
    for (const ClipMenuEntry& entry : entries) {
        if (entry.kind == ClipMenuEntry::Kind::separator) continue;
        ids.push_back(entry.kind == ClipMenuEntry::Kind::submenu ? entry.titleKey : entry.commandID);
    }
    return ids;
}

// Stand-ins for the commands of the menu's first lines, with or without those of translation.
struct FirstLines {
    CommandRegistry registry;
    Subscription held;
};
std::unique_ptr<FirstLines> firstLines(bool withTranslation)
{
    namespace id = panel_command;
    auto lines = std::make_unique<FirstLines>();
    std::vector<Command> commands;
    std::vector<QStringView> ids{id::paste, id::pasteAsText, id::startPasteQueue, id::copy};
    if (withTranslation) ids.insert(ids.end(), {id::translate, id::copyRecognizedText});
    for (const QStringView each : ids) {
        Command command;
        command.id = each.toString();
        command.labelKey = command.id;
        command.run = [] {};
        commands.push_back(std::move(command));
    }
    lines->held = lines->registry.add(std::move(commands));
    return lines;
}

} // namespace clip_row_menu_model_test

using namespace clip_row_menu_model_test;

TEST(ClipRowMenuModelTest, TranslationItemsFollowThePastesWhereTheClipAllowsThem)
{
    namespace id = panel_command;
    const QString paste = id::paste.toString();
    const QString pasteAsText = id::pasteAsText.toString();
    const QString queue = id::startPasteQueue.toString();
    const QString translate = id::translate.toString();
    const QString copyText = id::copyRecognizedText.toString();
    const QString copy = id::copy.toString();
    struct Case {
        const char* name;
        bool translatable;
        bool recognizedText;
        bool inMultiSelection;
        bool registered;
        std::vector<QString> expected;
    };
    const std::vector<Case> cases{
        {"a text an engine can translate", true, false, false, true, {paste, pasteAsText, translate, copy}},
        {"a picture with text", true, true, false, true, {paste, pasteAsText, translate, copyText, copy}},
        {"a picture with text, no engine", false, true, false, true, {paste, pasteAsText, copyText, copy}},
        {"nothing to translate", false, false, false, true, {paste, pasteAsText, copy}},
        {"in a multi-selection",
         true,
         true,
         true,
         true,
         {paste, pasteAsText, queue, translate, copyText, copy}},
        {"a program without translation", true, true, false, false, {paste, pasteAsText, copy}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lines = firstLines(c.registered);
        ClipMenuFacts facts;
        facts.clip.id = 7;
        facts.translatable = c.translatable;
        facts.hasRecognizedText = c.recognizedText;
        facts.inMultiSelection = c.inMultiSelection;
        const std::vector<QString> ids = itemIDs(ClipRowMenuModel::entries(facts, lines->registry));
        const std::vector<QString> head(ids.begin(), ids.begin() + std::min(ids.size(), c.expected.size()));
        EXPECT_EQ(head, c.expected);
    }
}

class ClipRowMenuFactsTest : public PanelFeatureFixture {
protected:
    ClipRowMenuFactsTest()
    {
        adjustServices = [this, base = adjustServices](PanelServices& services) {
            base(services);
            services.translation = &host;
        };
    }

    tulvo::testing::FakeClipTranslationHost host;
};

TEST_F(ClipRowMenuFactsTest, TranslateNeedsAnEngineAndAKindThatIsTranslated)
{
    makeModel();
    ClipItem text = clip(1, ClipKind::text);
    ClipItem colour = clip(2, ClipKind::color);
    ClipItem picture = clip(3, ClipKind::image);
    picture.ocrText = QStringLiteral("Exit");
    ClipItem blankPicture = clip(4, ClipKind::image);
    blankPicture.ocrText = QStringLiteral(" \n");

    EXPECT_TRUE(ClipRowMenuModel::facts(*model, text).translatable);
    EXPECT_FALSE(ClipRowMenuModel::facts(*model, colour).translatable);
    EXPECT_TRUE(ClipRowMenuModel::facts(*model, picture).translatable);
    EXPECT_TRUE(ClipRowMenuModel::facts(*model, picture).hasRecognizedText);
    EXPECT_FALSE(ClipRowMenuModel::facts(*model, blankPicture).hasRecognizedText);
    EXPECT_FALSE(ClipRowMenuModel::facts(*model, text).hasRecognizedText);

    // No engine can run: the text read in a picture can still be copied.
    host.available = false;
    EXPECT_FALSE(ClipRowMenuModel::facts(*model, text).translatable);
    EXPECT_FALSE(ClipRowMenuModel::facts(*model, picture).translatable);
    EXPECT_TRUE(ClipRowMenuModel::facts(*model, picture).hasRecognizedText);
}

} // namespace tulvo::panel_testing
