// The panel's shortcuts table as the settings page reads it, in each build.

#include "panel/PanelShortcutsReference.h"
#include "core/CommandRegistry.h"
#include "fakes/ShippedLocalization.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

namespace tulvo {
namespace {

// Answers "<language>:<key>", so tests see which key each text came from and in which language.
class TaggedTexts final : public Localizer {
public:
    QString language = QStringLiteral("en");
    QString string(const QString& key) const override { return language + u':' + key; }
    QString string(const QString& key, std::span<const LocalizationArgument>) const override
    {
        return string(key);
    }
};

QStringList itemIDs(const PanelShortcutsReference::Group& group)
{
    QStringList ids;
    for (const auto& item : group.items)
        ids << item.id;
    return ids;
}

QStringList groupIDs(const std::vector<PanelShortcutsReference::Group>& groups)
{
    QStringList ids;
    for (const auto& group : groups)
        ids << group.id;
    return ids;
}

TEST(PanelShortcutsReferenceTest, TheRowsFollowTheBuildsFeatures)
{
    struct Case {
        const char* name;
        BuildTarget target;
        QStringList paste;
        QStringList clip;
        std::size_t rows;
    };
    const QStringList fullPaste{"paste", "paste-plain", "paste-queue", "quick"};
    const QStringList fullClip{"quick-look", "snippet",   "rename", "abbreviation",
                               "save",       "translate", "delete", "undo"};
    const QStringList shortPaste{"paste", "paste-plain", "quick"};
    const QStringList shortClip{"quick-look", "snippet", "rename", "save", "translate", "delete", "undo"};
    const std::vector<Case> cases{
        {"tulvo direct", BuildTarget::tulvoDirect, fullPaste, fullClip, 28},
        {"tulvo store", BuildTarget::tulvoAppStore, shortPaste, shortClip, 26},
        {"zembra direct", BuildTarget::zembraDirect, shortPaste, shortClip, 26},
    };
    TaggedTexts texts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto groups = PanelShortcutsReference::inPanelGroups(texts, c.target);
        EXPECT_EQ(groupIDs(groups),
                  (QStringList{"paste", "clip", "navigation", "search", "pointer", "window"}));
        ASSERT_EQ(groups.size(), 6u);
        EXPECT_EQ(itemIDs(groups[0]), c.paste);
        EXPECT_EQ(itemIDs(groups[1]), c.clip);
        std::size_t rows = 0;
        QSet<QString> ids;
        for (const auto& group : groups) {
            rows += group.items.size();
            for (const auto& item : group.items)
                ids.insert(item.id);
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(static_cast<std::size_t>(ids.size()), rows) << "item ids are not unique";
    }
}

// With the registry, a row whose key runs a command is there only while the command is; the rows of
// navigation, searching and the pointer stay.
TEST(PanelShortcutsReferenceTest, ACommandsRowIsShownOnlyWhileTheCommandIsRegistered)
{
    CommandRegistry registry;
    const auto add = [&registry](std::initializer_list<const char16_t*> ids) {
        std::vector<Command> commands;
        for (const char16_t* id : ids) {
            Command command;
            command.id = QString::fromUtf16(id);
            command.run = [] {};
            commands.push_back(std::move(command));
        }
        return registry.add(std::move(commands));
    };
    const Subscription registered =
        add({u"panel.paste", u"panel.pasteItem1", u"panel.quickLook", u"panel.close"});
    TaggedTexts texts;
    const auto groups = PanelShortcutsReference::inPanelGroups(texts, BuildTarget::tulvoDirect, &registry);
    ASSERT_EQ(groups.size(), 6u);
    EXPECT_EQ(itemIDs(groups[0]), (QStringList{"paste", "quick"}));
    EXPECT_EQ(itemIDs(groups[1]), (QStringList{"quick-look"})) << "no translation command: no translate row";
    EXPECT_EQ(itemIDs(groups[2]),
              itemIDs(PanelShortcutsReference::inPanelGroups(texts, BuildTarget::tulvoDirect)[2]));
    EXPECT_EQ(itemIDs(groups[3]), (QStringList{"focus-search", "type-search"}));
    EXPECT_EQ(itemIDs(groups[4]).size(), 5);
    EXPECT_EQ(itemIDs(groups[5]), (QStringList{"close"}));
    // A build that leaves a row out leaves it out whatever is registered.
    const Subscription queue = add({u"panel.startPasteQueue"});
    EXPECT_FALSE(
        itemIDs(PanelShortcutsReference::inPanelGroups(texts, BuildTarget::tulvoAppStore, &registry)[0])
            .contains("paste-queue"));
    EXPECT_TRUE(itemIDs(PanelShortcutsReference::inPanelGroups(texts, BuildTarget::tulvoDirect, &registry)[0])
                    .contains("paste-queue"));
    // Where the program translates, Ctrl+Shift+T has its row.
    const Subscription translate = add({u"panel.translate"});
    EXPECT_EQ(itemIDs(PanelShortcutsReference::inPanelGroups(texts, BuildTarget::tulvoDirect, &registry)[1]),
              (QStringList{"quick-look", "translate"}));
}

TEST(PanelShortcutsReferenceTest, RowsThatPasteElsewhereExplainCopyingWhenTheBuildCannotPostKeys)
{
    TaggedTexts texts;
    const QStringList manual{"paste", "paste-plain", "quick", "list-paste"};
    for (const BuildTarget& target : {BuildTarget::tulvoDirect, BuildTarget::tulvoAppStore}) {
        const bool posts = target.postEventPasteEnabled();
        SCOPED_TRACE(posts ? "posts keys" : "copies only");
        for (const auto& group : PanelShortcutsReference::inPanelGroups(texts, target)) {
            EXPECT_EQ(group.title, QStringLiteral("en:sc.group.") + group.id);
            for (const auto& item : group.items) {
                SCOPED_TRACE(item.id.toStdString());
                EXPECT_EQ(item.title, QStringLiteral("en:sc.%1.title").arg(item.id));
                const bool usesManual = !posts && manual.contains(item.id);
                EXPECT_EQ(item.detail,
                          QStringLiteral("en:sc.%1.detail%2").arg(item.id, usesManual ? ".manual" : ""));
            }
        }
    }
    // The paste queue stays in the app, so it keeps its own explanation.
    EXPECT_EQ(PanelShortcutsReference::detailKey(u"paste-queue", BuildTarget::tulvoAppStore),
              QStringLiteral("sc.paste-queue.detail"));
}

TEST(PanelShortcutsReferenceTest, KeysUseThisDesktopsNamesAndStayWhenTheLanguageChanges)
{
    TaggedTexts texts;
    const auto english = PanelShortcutsReference::inPanelGroups(texts, BuildTarget::tulvoDirect);
    texts.language = QStringLiteral("de");
    const auto german = PanelShortcutsReference::inPanelGroups(texts, BuildTarget::tulvoDirect);
    ASSERT_EQ(english.size(), german.size());
    QHash<QString, QString> keys;
    for (std::size_t g = 0; g < english.size(); ++g) {
        EXPECT_TRUE(german[g].title.startsWith(u"de:"));
        ASSERT_EQ(english[g].items.size(), german[g].items.size());
        for (std::size_t i = 0; i < english[g].items.size(); ++i) {
            const auto& before = english[g].items[i];
            const auto& after = german[g].items[i];
            EXPECT_EQ(before.keys, after.keys);
            EXPECT_TRUE(after.title.startsWith(u"de:"));
            EXPECT_TRUE(after.detail && after.detail->startsWith(u"de:"));
            EXPECT_FALSE(before.keys.contains(u'⌘') || before.keys.contains(u'⌃') ||
                         before.keys.contains(u'⇧'))
                << before.keys.toStdString();
            keys.insert(before.id, before.keys);
        }
    }
    EXPECT_EQ(keys.value("paste-plain"), QStringLiteral("Ctrl+Return"));
    EXPECT_EQ(keys.value("quick"), QStringLiteral("Ctrl+1 – Ctrl+9"));
    EXPECT_EQ(keys.value("delete"), QStringLiteral("Ctrl+Backspace / Ctrl+Delete"));
    EXPECT_EQ(keys.value("scroll-page"), QStringLiteral("Super+U / Super+D"));
    EXPECT_EQ(keys.value("toggle-stickers"), QStringLiteral("Super+H"));
    EXPECT_EQ(keys.value("move"), QStringLiteral("↑ ↓"));
}

TEST(PanelShortcutsReferenceTest, TheShippedTablesHoldEveryText)
{
    const auto texts = testing::shippedLocalization();
    for (const BuildTarget& target : {BuildTarget::tulvoDirect, BuildTarget::tulvoAppStore}) {
        for (const auto& group : PanelShortcutsReference::inPanelGroups(*texts, target)) {
            EXPECT_FALSE(group.title.startsWith(u"sc.")) << group.title.toStdString();
            for (const auto& item : group.items) {
                EXPECT_FALSE(item.title.startsWith(u"sc.")) << item.title.toStdString();
                EXPECT_FALSE(item.detail->startsWith(u"sc.")) << item.detail->toStdString();
            }
        }
    }
}

} // namespace
} // namespace tulvo
