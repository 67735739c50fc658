// The snippet folder chooser: what it offers, what it shows for a selection and what a pick reports.

#include "settingswindow/SnippetFolderPicker.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace tulvo {

namespace snippet_folder_picker_test {

std::vector<SnippetFolder> folders()
{
    SnippetFolder work;
    work.id = QStringLiteral("f-work");
    work.name = QStringLiteral("Work");
    SnippetFolder mail;
    mail.id = QStringLiteral("f-mail");
    mail.name = QStringLiteral("Mail");
    return {work, mail};
}

} // namespace snippet_folder_picker_test

TEST(SnippetFolderPickerTest, OffersUngroupedThenTheFoldersAndReportsPicks)
{
    testing::widgetApplication();
    const auto texts = testing::shippedLocalization();
    std::vector<std::optional<QString>> picks;
    const auto record = [&](std::optional<QString> id) { picks.push_back(std::move(id)); };

    struct Case {
        const char* name;
        std::optional<QString> selection;
        std::optional<QString> shown;
    };
    const Case cases[]{
        {"ungrouped", std::nullopt, std::nullopt},
        {"a folder", QStringLiteral("f-mail"), QStringLiteral("f-mail")},
        {"a folder that is gone shows as ungrouped", QStringLiteral("f-gone"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SnippetFolderPicker picker(*texts, snippet_folder_picker_test::folders(), c.selection, record);
        EXPECT_EQ(picker.selection(), c.shown);
    }
    EXPECT_TRUE(picks.empty()) << "showing a selection is no pick";

    SnippetFolderPicker picker(*texts, snippet_folder_picker_test::folders(), std::nullopt, record);
    QComboBox* popup = picker.popup();
    ASSERT_EQ(popup->count(), 4) << "ungrouped, a separator, two folders";
    EXPECT_EQ(popup->itemText(0), texts->string("snippets.folders.ungrouped"));
    EXPECT_EQ(popup->itemText(2), "Work");
    EXPECT_EQ(popup->itemText(3), "Mail");
    popup->setCurrentIndex(3);
    popup->activated(3);
    popup->setCurrentIndex(0);
    popup->activated(0);
    EXPECT_EQ(picks, (std::vector<std::optional<QString>>{QStringLiteral("f-mail"), std::nullopt}));

    SnippetFolderPicker empty(*texts, {}, std::nullopt, record);
    EXPECT_EQ(empty.popup()->count(), 1) << "no separator without folders";
}

} // namespace tulvo
