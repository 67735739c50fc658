#include "recordingchrome/AudioDiscardDialog.h"

#include "fakes/KeyLocalizer.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tulvo {

namespace audio_discard_dialog_test {

QAbstractButton* buttonWithText(QMessageBox& box, const QString& text)
{
    for (QAbstractButton* button : box.buttons())
        if (button->text() == text) return button;
    return nullptr;
}

} // namespace audio_discard_dialog_test

using audio_discard_dialog_test::buttonWithText;

TEST(AudioDiscardDialogTest, AsksWithTheShippedTextsAndCancelAsTheDefault)
{
    testing::widgetApplication();
    const auto texts = testing::shippedLocalization();
    AudioDiscardDialog dialog(*texts);
    std::optional<bool> answer;
    dialog.ask([&](bool confirmed) { answer = confirmed; });
    QMessageBox* box = dialog.box();
    ASSERT_TRUE(box);
    // Open without a nested event loop: ask() has returned and nothing is answered yet.
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(answer);
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    for (const char* key :
         {"audio.discard.title", "audio.discard.body", "audio.discard.confirm", "common.cancel"})
        EXPECT_NE(texts->string(key), key) << key << " has no text";
    EXPECT_EQ(box->text(), texts->string("audio.discard.title"));
    EXPECT_EQ(box->informativeText(), texts->string("audio.discard.body"));
    ASSERT_TRUE(buttonWithText(*box, texts->string("audio.discard.confirm")));
    EXPECT_EQ(box->defaultButton(), buttonWithText(*box, texts->string("common.cancel")));
    box->close();
}

TEST(AudioDiscardDialogTest, AnswersByButtonAndKey)
{
    testing::widgetApplication();
    KeyLocalizer texts;
    struct Case {
        const char* name;
        std::function<void(QMessageBox&)> act;
        bool confirmed;
    };
    const std::vector<Case> cases{
        {"discard button", [](QMessageBox& box) { buttonWithText(box, "audio.discard.confirm")->click(); },
         true},
        {"cancel button", [](QMessageBox& box) { buttonWithText(box, "common.cancel")->click(); }, false},
        {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
        {"Return on the default", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, false},
        {"closed", [](QMessageBox& box) { box.close(); }, false},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        AudioDiscardDialog dialog(texts);
        std::vector<bool> answers;
        dialog.ask([&](bool confirmed) { answers.push_back(confirmed); });
        ASSERT_TRUE(dialog.box());
        item.act(*dialog.box());
        QCoreApplication::processEvents();
        EXPECT_EQ(answers, std::vector<bool>{item.confirmed});
        EXPECT_FALSE(dialog.box());
    }
}

TEST(AudioDiscardDialogTest, ASecondQuestionWhileOneIsOpenSharesItsBoxAndAnswer)
{
    testing::widgetApplication();
    KeyLocalizer texts;
    AudioDiscardDialog dialog(texts);
    std::vector<int> answered;
    dialog.ask([&](bool confirmed) { answered.push_back(confirmed ? 1 : 0); });
    QMessageBox* first = dialog.box();
    dialog.ask([&](bool confirmed) { answered.push_back(confirmed ? 11 : 10); });
    EXPECT_EQ(dialog.box(), first);
    buttonWithText(*first, "audio.discard.confirm")->click();
    EXPECT_EQ(answered, (std::vector<int>{1, 11}));
}

TEST(AudioDiscardDialogTest, GoingAwayAnswersNothing)
{
    testing::widgetApplication();
    KeyLocalizer texts;
    bool answered = false;
    {
        AudioDiscardDialog dialog(texts);
        dialog.ask([&](bool) { answered = true; });
        ASSERT_TRUE(dialog.box());
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
}

} // namespace tulvo
