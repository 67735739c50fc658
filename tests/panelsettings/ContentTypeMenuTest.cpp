#include "panelsettings/ContentTypeMenu.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"
#include "localization/Localizer.h"
#include "settingswindow/MenuPill.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace tulvo {

namespace content_type_menu_test {

using K = ClipKind;
using S = ClipSubkind;

// Texts are their keys, so a summary names what it is made of; "editor.typeAll" keeps its argument.
class KeyTexts final : public Localizer {
public:
    QString string(const QString& key) const override { return key; }
    QString string(const QString& key, std::span<const LocalizationArgument> arguments) const override
    {
        QString text = key;
        for (const LocalizationArgument& argument : arguments)
            if (const auto* value = std::get_if<QString>(&argument.value()))
                text += QStringLiteral(":") + *value;
        return text;
    }
};

const TypeTree::Group& group(const QString& id)
{
    for (const TypeTree::Group& candidate : TypeTree::groups())
        if (candidate.id == id) return candidate;
    throw std::logic_error("no such group");
}

const TypeTree::Child& child(const QString& groupID, const QString& childID)
{
    for (const TypeTree::Child& candidate : group(groupID).children)
        if (candidate.id == childID) return candidate;
    throw std::logic_error("no such child");
}

const std::vector<K> kWholeText{K::text, K::richText, K::html, K::link, K::color};

} // namespace content_type_menu_test

using namespace content_type_menu_test;

TEST(TypeTreeTest, OffersEveryGroupAndChildInItsOrderAndNeverTheUnofferedSubkinds)
{
    QStringList ids;
    for (const TypeTree::Group& g : TypeTree::groups()) {
        QStringList children;
        for (const TypeTree::Child& c : g.children)
            children << c.id;
        ids << g.id + QStringLiteral("[") + children.join(QStringLiteral(",")) + QStringLiteral("]");
        for (S offered : g.childSubkinds())
            EXPECT_TRUE(offered != S::recording && offered != S::none);
    }
    EXPECT_EQ(ids.join(QStringLiteral(" ")),
              QStringLiteral(
                  "text[plainText,richText,html,code,link,color,email,table] image[screenshot,imageFile] "
                  "file[imageFile,videoFile,audioFile,archiveFile,documentFile] other[]"));
    EXPECT_EQ(group(QStringLiteral("text")).childKinds(),
              (std::vector<K>{K::text, K::richText, K::html, K::link, K::color}));
    EXPECT_EQ(group(QStringLiteral("text")).childSubkinds(),
              (std::vector<S>{S::code, S::link, S::color, S::email, S::table}));
}

TEST(TypeSelectionTest, ClicksGiveTheNextChoiceRemovingInPlaceAndAppendingAtTheEnd)
{
    enum class Click { all, child };
    struct Case {
        const char* name;
        TypeChoice from;
        Click click;
        const char* group;
        const char* child;
        TypeChoice expected;
    };
    const Case cases[] = {
        {"text all-toggle from plain text takes the whole group",
         {{K::text}, {}},
         Click::all,
         "text",
         "",
         {kWholeText, {}}},
        {"text all-toggle again empties it", {kWholeText, {}}, Click::all, "text", "", {{}, {}}},
        {"a child of the whole group narrows to it",
         {kWholeText, {}},
         Click::child,
         "text",
         "code",
         {{}, {S::code}}},
        {"narrowing keeps other groups in place",
         {{K::image, K::text, K::richText, K::html, K::link, K::color, K::other}, {S::imageFile}},
         Click::child,
         "text",
         "html",
         {{K::image, K::other, K::html}, {S::imageFile}}},
        {"the chosen link child removes kind and subkind",
         {{K::text, K::link}, {S::link, S::code}},
         Click::child,
         "text",
         "link",
         {{K::text}, {S::code}}},
        {"an unchosen child is appended",
         {{K::text}, {S::table}},
         Click::child,
         "text",
         "color",
         {{K::text, K::color}, {S::table, S::color}}},
        {"a group is appended after other kinds",
         {{K::image}, {}},
         Click::all,
         "text",
         "",
         {{K::image, K::text, K::richText, K::html, K::link, K::color}, {}}},
        {"the whole group replaces its chosen children",
         {{K::html, K::other}, {S::code, S::screenshot}},
         Click::all,
         "text",
         "",
         {{K::other, K::text, K::richText, K::html, K::link, K::color}, {S::screenshot}}},
        {"the image all-toggle adds image and image files",
         {{}, {}},
         Click::all,
         "image",
         "",
         {{K::image}, {S::imageFile}}},
        {"and takes both away again",
         {{K::image, K::fileURL}, {S::imageFile}},
         Click::all,
         "image",
         "",
         {{K::fileURL}, {}}},
        {"the file group replaces every file subkind, the image group's too",
         {{K::image}, {S::imageFile, S::audioFile}},
         Click::all,
         "file",
         "",
         {{K::image, K::fileURL}, {}}},
        {"other is one toggle", {{K::text}, {}}, Click::all, "other", "", {{K::text, K::other}, {}}},
        {"other off", {{K::other, K::text}, {}}, Click::all, "other", "", {{K::text}, {}}},
        {"entries the tree does not offer stay",
         {{}, {S::recording}},
         Click::child,
         "text",
         "email",
         {{}, {S::recording, S::email}}},
        {"and stay when a group goes off",
         {{K::text, K::richText, K::html, K::link, K::color}, {S::recording}},
         Click::all,
         "text",
         "",
         {{}, {S::recording}}},
    };
    for (const Case& test : cases) {
        const auto& g = group(QString::fromUtf8(test.group));
        const TypeChoice result =
            test.click == Click::all
                ? TypeSelection::togglingAll(g, test.from)
                : TypeSelection::togglingChild(child(g.id, QString::fromUtf8(test.child)), g, test.from);
        EXPECT_EQ(result, test.expected) << test.name;
    }
}

TEST(TypeSelectionTest, ChildrenOfAWholeGroupNeverReadAsChosen)
{
    const TypeChoice whole{kWholeText, {S::code}};
    const auto& text = group(QStringLiteral("text"));
    EXPECT_TRUE(TypeSelection::isFullyChosen(text, whole));
    for (const TypeTree::Child& c : text.children)
        EXPECT_FALSE(TypeSelection::isChosen(c, text, whole)) << c.id.toStdString();
    EXPECT_EQ(TypeSelection::chosenCount(text, whole), 0);

    // The image group stays whole while its kind is chosen, even after the file group took imageFile.
    const TypeChoice afterFile =
        TypeSelection::togglingAll(group(QStringLiteral("file")), {{K::image}, {S::imageFile}});
    EXPECT_TRUE(TypeSelection::isFullyChosen(group(QStringLiteral("image")), afterFile));
}

TEST(TypeSelectionTest, SummaryAndGroupLabelsNameWhatIsChosen)
{
    const KeyTexts texts;
    using Mark = TypeSelection::GroupLabel::Mark;
    struct Case {
        TypeChoice choice;
        const char* summary;
        TypeSelection::GroupLabel text;
        TypeSelection::GroupLabel image;
    };
    const Case cases[] = {
        {{{}, {}}, "kind.anyType", {"kind.text", Mark::none}, {"kind.image", Mark::none}},
        {{{K::text}, {}},
         "editor.type.plainText",
         {QStringLiteral("kind.text \u00B7 1"), Mark::partial},
         {"kind.image", Mark::none}},
        {{kWholeText, {}}, "kind.text", {"kind.text", Mark::full}, {"kind.image", Mark::none}},
        {{{}, {S::code}},
         "subkind.code",
         {QStringLiteral("kind.text \u00B7 1"), Mark::partial},
         {"kind.image", Mark::none}},
        // Both imageFile children are chosen; the text is named once.
        {{{K::link}, {S::imageFile, S::email}},
         "kind.link, subkind.email, subkind.imageFile",
         {QStringLiteral("kind.text \u00B7 2"), Mark::partial},
         {QStringLiteral("kind.image \u00B7 1"), Mark::partial}},
        {{{K::image, K::other}, {S::screenshot}},
         "kind.image, kind.other",
         {"kind.text", Mark::none},
         {"kind.image", Mark::full}},
        {{{}, {S::recording, S::none}},
         "kind.anyType",
         {"kind.text", Mark::none},
         {"kind.image", Mark::none}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(TypeSelection::summary(test.choice, texts), QString::fromUtf8(test.summary));
        EXPECT_EQ(TypeSelection::groupLabel(group(QStringLiteral("text")), test.choice, texts), test.text)
            << test.summary;
        EXPECT_EQ(TypeSelection::groupLabel(group(QStringLiteral("image")), test.choice, texts), test.image)
            << test.summary;
    }
}

class ContentTypeMenuTest : public ::testing::Test {
protected:
    // Made first: the menu below is a widget.
    QApplication* application = testing::widgetApplication();
    const KeyTexts texts;
    std::vector<TypeChoice> updates;
    ContentTypeMenu menu{texts, {{K::text}, {}}, [this](const TypeChoice& next) { updates.push_back(next); }};
};

TEST_F(ContentTypeMenuTest, EachClickReportsOnceFromTheChoiceHandedInAndShowsOnlyWhatTheHostStores)
{
    EXPECT_EQ(menu.pill()->title(), QStringLiteral("editor.type.plainText"));
    EXPECT_EQ(menu.toolTip(), menu.pill()->title());
    EXPECT_TRUE(menu.childToggle(QStringLiteral("text"), QStringLiteral("plainText"))->isChecked());
    EXPECT_FALSE(menu.allToggle(QStringLiteral("text"))->isChecked());
    EXPECT_EQ(menu.submenu(QStringLiteral("text"))->title(), QStringLiteral("kind.text \u00B7 1"));
    EXPECT_EQ(menu.allToggle(QStringLiteral("text"))->text(), QStringLiteral("editor.typeAll:kind.text"));
    EXPECT_EQ(menu.submenu(QStringLiteral("other")), nullptr);

    menu.allToggle(QStringLiteral("text"))->trigger();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates.back(), (TypeChoice{kWholeText, {}}));
    // Nothing stored yet: the menu still shows the old choice.
    EXPECT_FALSE(menu.allToggle(QStringLiteral("text"))->isChecked());
    EXPECT_TRUE(menu.childToggle(QStringLiteral("text"), QStringLiteral("plainText"))->isChecked());

    menu.setChoice(updates.back());
    EXPECT_TRUE(menu.allToggle(QStringLiteral("text"))->isChecked());
    EXPECT_FALSE(menu.childToggle(QStringLiteral("text"), QStringLiteral("plainText"))->isChecked());
    EXPECT_EQ(menu.pill()->title(), QStringLiteral("kind.text"));
    EXPECT_FALSE(menu.submenu(QStringLiteral("text"))->menuAction()->icon().isNull());

    // Clicking the on toggle of "plain text" turns the group into that child alone.
    menu.childToggle(QStringLiteral("text"), QStringLiteral("code"))->trigger();
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates.back(), (TypeChoice{{}, {S::code}}));
    menu.setChoice(updates.back());
    EXPECT_EQ(menu.pill()->title(), QStringLiteral("subkind.code"));

    menu.allToggle(QStringLiteral("other"))->trigger();
    EXPECT_EQ(updates.back(), (TypeChoice{{K::other}, {S::code}}));
    menu.setChoice({});
    EXPECT_EQ(menu.pill()->title(), QStringLiteral("kind.anyType"));
    EXPECT_TRUE(menu.submenu(QStringLiteral("text"))->menuAction()->icon().isNull());
}

TEST_F(ContentTypeMenuTest, ShippedTextsNameTheChoiceInEnglish)
{
    const auto english = testing::shippedLocalization();
    ContentTypeMenu shipped(*english, {}, {});
    EXPECT_EQ(shipped.pill()->title(), english->string(QStringLiteral("kind.anyType")));
    EXPECT_NE(shipped.pill()->title(), QStringLiteral("kind.anyType"));
    EXPECT_FALSE(shipped.allToggle(QStringLiteral("image"))->text().contains(QStringLiteral("%")));
}

} // namespace tulvo
