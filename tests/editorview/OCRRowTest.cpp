// The toolbar's OCR row: its status line and the copy-all button's confirmation.

#include "EditorViewRowsFixture.h"

#include "editorview/OCRRow.h"
#include "editorview/ToolbarSubRows.h"
#include "widgets/BarButton.h"

#include <QLabel>

namespace tulvo::editorview_rows_testing {

using editorview::OCRRow;
using OCRState = AnnotationEditorController::OCRState;

class OCRRowTest : public RowsFixture {
protected:
    OCRRow& row()
    {
        if (!m_row) m_row = std::make_unique<OCRRow>(controller(), context());
        return *m_row;
    }
    // Hands the row's copy callback the answer `copied`; counts its calls.
    void hostCopies(bool copied)
    {
        controller().onCopyAllRecognizedText = [this, copied] {
            ++copies;
            return copied;
        };
    }
    int copies = 0;

private:
    std::unique_ptr<OCRRow> m_row;
};

TEST_F(OCRRowTest, TheStatusLineFollowsTheRecognition)
{
    struct Case {
        OCRState state;
        QString text;
    };
    const Case cases[] = {
        {{OCRState::Phase::idle, false}, QStringLiteral("annotation.ocr.running")},
        {{OCRState::Phase::running, false}, QStringLiteral("annotation.ocr.running")},
        {{OCRState::Phase::ready, true}, QStringLiteral("annotation.ocr.hint")},
        {{OCRState::Phase::ready, false}, QStringLiteral("annotation.ocr.none")},
    };
    for (const Case& each : cases) {
        controller().ocrState = each.state;
        EXPECT_EQ(row().statusLabel()->text(), each.text);
    }
    EXPECT_EQ(row().copyAllButton()->caption(), QStringLiteral("annotation.ocr.copyAll"));
}

TEST_F(OCRRowTest, CopyAllConfirmsOnlyWhatTheHostCopied)
{
    row().copyAllButton()->click();
    EXPECT_FALSE(row().showsCopiedFeedback());

    hostCopies(false);
    row().copyAllButton()->click();
    EXPECT_EQ(copies, 1);
    EXPECT_FALSE(row().showsCopiedFeedback());
    EXPECT_EQ(row().copyAllButton()->symbol(), QStringLiteral("doc.on.doc"));

    hostCopies(true);
    row().copyAllButton()->click();
    EXPECT_TRUE(row().showsCopiedFeedback());
    EXPECT_EQ(row().copyAllButton()->symbol(), QStringLiteral("checkmark"));
    EXPECT_TRUE(row().copyAllButton()->tint().has_value());
}

TEST_F(OCRRowTest, TheCheckMarkClearsTwoSecondsAfterTheFirstOfTwoCopies)
{
    hostCopies(true);
    row().copyAllButton()->click();
    advance(1.5);
    row().copyAllButton()->click();
    advance(0.49);
    EXPECT_TRUE(row().showsCopiedFeedback());
    advance(0.02);
    EXPECT_FALSE(row().showsCopiedFeedback());
    EXPECT_EQ(row().copyAllButton()->symbol(), QStringLiteral("doc.on.doc"));
    EXPECT_FALSE(row().copyAllButton()->tint().has_value());
    advance(2);
    EXPECT_FALSE(row().showsCopiedFeedback());
}

TEST_F(OCRRowTest, TheToolbarKeepsTheCheckMarkWhenItsRowIsMadeAgain)
{
    hostCopies(true);
    QWidget toolbar;
    std::unique_ptr<QWidget> first(editorview::makeOCRRow(controller(), context(), &toolbar));
    first->findChild<widgets::BarButton*>()->click();
    first.reset();
    advance(1);
    auto* again = static_cast<OCRRow*>(editorview::makeOCRRow(controller(), context(), &toolbar));
    EXPECT_TRUE(again->showsCopiedFeedback());
    EXPECT_EQ(again->copyAllButton()->symbol(), QStringLiteral("checkmark"));
    advance(1.01);
    EXPECT_FALSE(again->showsCopiedFeedback());
    EXPECT_EQ(again->copyAllButton()->symbol(), QStringLiteral("doc.on.doc"));
}

} // namespace tulvo::editorview_rows_testing
