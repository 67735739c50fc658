#include "AppGraphFixture.h"
#include "AppModules.h"
#include "fakes/PdfFixtures.h"
#include "hotkeys/GlobalHotkeys.h"
#include "panel/PanelCommands.h"
#include "panelview/ClipRowMenuModel.h"
#include "pinchrome/PinnedInteractiveContainerView.h"
#include "pinpdf/PinnedPdfView.h"
#include "pins/PinsModule.h"
#include "pinwindow/PinnedImagePanel.h"
#include "shell/PanelWindow.h"

#include <QApplication>
#include <QUrl>

#include <algorithm>

namespace tulvo::testing {

// A PDF file copied in another application is pinned from the panel as a PDF pin, over the real
// application graph: its pages are drawn off the main thread and shown in the pin's browse container.
class PinPdfWiringTest : public AppGraphTest {
protected:
    void SetUp() override
    {
        AppGraphTest::SetUp();
        launch();
        ASSERT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
        ASSERT_NE(moduleOf<PinsModule>(*delegate), nullptr);
        ASSERT_NE(moduleOf<PinsModule>(*delegate)->manager(), nullptr);
    }

    PinnedImageManager& pins() { return *moduleOf<PinsModule>(*delegate)->manager(); }

    // The PDF view of the pin on screen; null without one.
    static PinnedPdfView* pdfPinView()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* pin = qobject_cast<PinnedImagePanel*>(widget);
            if (!pin || !pin->isVisible()) continue;
            if (auto* view = pin->findChild<PinnedPdfView*>()) return view;
        }
        return nullptr;
    }

    // A file clip of `path` from another application, listed in the open panel and selected.
    ClipItem panelWithFileClip(const QString& path)
    {
        EXPECT_TRUE(copyIsRecorded(u"before the file"_qs));
        platform->pasteboard->setItems(
            {{Representation{UTI::fileURL, QUrl::fromLocalFile(path).toEncoded()}}});
        pollClipboard();
        PanelWindowController& window = *panelWindowOf(*delegate);
        platform->applications->bringToFront(platform->editor.processID);
        window.openPanel();
        EXPECT_TRUE(comesOnScreen(window));
        ClipboardPanelViewModel& model = *viewModelOf(*delegate);
        EXPECT_TRUE(driveUntil([&] { return model.items().size() == 2; }));
        const auto file = std::ranges::find(model.items(), ClipKind::fileURL, &ClipItem::kind);
        EXPECT_NE(file, model.items().end());
        if (file == model.items().end()) return {};
        model.selectionRules().setSelectedID(file->id);
        return *file;
    }
};

TEST_F(PinPdfWiringTest, ThePanelsPinOpensAPdfFileAsAPdfPinShowingItsPages)
{
    const QString path = folder.filePath(u"report.pdf"_qs);
    const QColor green(20, 160, 90);
    ASSERT_TRUE(writeColouredPdf(path, {{QSizeF(100, 50), green}, {QSizeF(100, 50), Qt::blue}}));
    const ClipItem file = panelWithFileClip(path);
    ASSERT_EQ(file.kind, ClipKind::fileURL);

    ClipboardPanelViewModel& model = *viewModelOf(*delegate);
    {
        const PanelCommands::Subject scope(model.commands(), file);
        bool offered = false;
        for (const ClipMenuEntry& entry :
             ClipRowMenuModel::entries(ClipRowMenuModel::facts(model, file), model.commands().registry()))
            offered = offered || entry.commandID == panel_command::pin;
        EXPECT_TRUE(offered) << "the row menu offers no Pin for a PDF";
        ASSERT_TRUE(model.commands().registry().trigger(panel_command::pin));
    }
    ASSERT_TRUE(driveUntil([&] { return pins().stickerCount() == 1; }));
    const std::vector<PinnedStickerSnapshot> open = pins().snapshots();
    ASSERT_EQ(open.size(), 1U);
    const auto* pdf = open.front().payload.as<PinnedPDFPayload>();
    ASSERT_NE(pdf, nullptr) << "the file was not pinned as a PDF";
    EXPECT_EQ(pdf->path, path);

    // The pages arrive from the background and fill the pin's width.
    PinnedPdfView* view = nullptr;
    ASSERT_TRUE(driveUntil([&] {
        view = pdfPinView();
        return view && view->cache().image(0) != nullptr;
    }));
    EXPECT_EQ(view->state(), PinnedPdfView::State::shown);
    EXPECT_EQ(view->layout().pages.size(), 2U);
    const QImage* first = view->cache().image(0);
    EXPECT_EQ(QColor(first->pixel(first->width() / 2, first->height() / 2)), green);
    auto* container = dynamic_cast<PinnedInteractiveContainerView*>(view->parentWidget());
    ASSERT_NE(container, nullptr) << "the pages are not in the browse container";
    EXPECT_FALSE(container->isBrowsing());
}

} // namespace tulvo::testing
