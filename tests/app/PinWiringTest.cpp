#include "AppGraphFixture.h"
#include "AppModules.h"
#include "capture/CaptureCardController.h"
#include "core/CommandRegistry.h"
#include "core/TrayCommands.h"
#include "editorview/AnnotationCanvasView.h"
#include "editorview/AnnotationToolbar.h"
#include "editorview/EditorCommands.h"
#include "fakes/PNGBuilder.h"
#include "hotkeys/GlobalHotkeys.h"
#include "localization/Localization.h"
#include "panel/PanelCommands.h"
#include "panelview/ClipRowMenuModel.h"
#include "pinchrome/PinnedImageChromeIconButton.h"
#include "pinimage/PinnedImageInteractiveHostView.h"
#include "pins/PinsModule.h"
#include "pinsession/PinWindowHandle.h"
#include "pinwindow/PinnedImagePanel.h"
#include "screencapture/ScreenCaptureModule.h"
#include "screenshotoverlay/OverlayKeyboard.h"
#include "screenshotoverlay/ScreenshotOverlaySettings.h"
#include "screenshotoverlay/ScreenshotOverlayState.h"
#include "screenshotoverlay/ScreenshotOverlayView.h"
#include "screenshotoverlay/ScreenshotSelectionGeometry.h"
#include "settings/SettingsService.h"
#include "shell/PanelWindow.h"
#include "system/CaptureSharingSettings.h"
#include "traymenu/StatusMenu.h"
#include "ui/FloatingToast.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace tulvo::testing {

namespace pin_wiring_test {

// A picture as a pin payload of its own bytes.
inline PinnedContentPayload picturePayload(const QImage& picture, const QString& title)
{
    PinnedImagePayload payload;
    payload.image = picture;
    payload.pasteboardType = UTI::png;
    payload.title = title;
    return payload;
}

} // namespace pin_wiring_test

using pin_wiring_test::picturePayload;

// Pins reach the user from the capture card, the selection overlay, the panel and the tray, over the
// real application graph.
class PinWiringTest : public AppGraphTest {
protected:
    void SetUp() override
    {
        AppGraphTest::SetUp();
        showOneDisplay();
        launch();
        ASSERT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
        ASSERT_NE(moduleOf<PinsModule>(*delegate), nullptr);
        ASSERT_NE(moduleOf<PinsModule>(*delegate)->manager(), nullptr) << "pins run from launch on";
    }

    PinnedImageManager& pins() { return *moduleOf<PinsModule>(*delegate)->manager(); }

    // The picture the pin `index` (in the order they were opened) shows.
    QImage pinnedPicture(std::size_t index)
    {
        const std::vector<PinnedStickerSnapshot> open = pins().snapshots();
        return index < open.size() ? pinnedPictureOf(open[index]) : QImage();
    }

    // A picture clip from another application, listed in the open panel and selected.
    ClipItem panelWithPictureClip(const QImage& picture)
    {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(picture.save(&buffer, "PNG"));
        EXPECT_TRUE(copyIsRecorded(u"https://example.com/before-the-picture"_qs));
        platform->pasteboard->setItems({{Representation{UTI::png, png}}});
        pollClipboard();
        PanelWindowController& window = *panelWindowOf(*delegate);
        platform->applications->bringToFront(platform->editor.processID);
        window.openPanel();
        EXPECT_TRUE(comesOnScreen(window));
        ClipboardPanelViewModel& model = *viewModelOf(*delegate);
        EXPECT_TRUE(driveUntil([&] { return model.items().size() == 2; }));
        const auto image = std::ranges::find(model.items(), ClipKind::image, &ClipItem::kind);
        EXPECT_NE(image, model.items().end());
        if (image == model.items().end()) return {};
        model.selectionRules().setSelectedID(image->id);
        return *image;
    }

    // Presses the global pin shortcut through the desktop's grab.
    void pressPinShortcut()
    {
        const std::vector<QStringView> ids = GlobalHotkeys::commandIDs();
        const auto found = std::ranges::find(ids, QStringView(u"pinning.pinFirstItem"));
        ASSERT_NE(found, ids.end());
        const auto grab = static_cast<std::uint32_t>(found - ids.begin()) + 1;
        ASSERT_TRUE(platform->hotKeys->held().contains(grab)) << "the pin shortcut is not grabbed";
        ASSERT_TRUE(platform->hotKeys->press(grab));
    }

    // The tray's row that hides and shows every pin, as the menu is built now.
    std::optional<StatusMenuEntry> pinsRow()
    {
        const StatusMenuState state{BuildTarget::current(),
                                    delegate->settingsService().current<HotkeySettings>(),
                                    delegate->settingsService().current<CaptureSharingSettings>()};
        for (const StatusMenuEntry& entry :
             StatusMenu::entries(state, delegate->commands(), delegate->localization()))
            if (entry.command == tray_command::toggleAllStickers) return entry;
        return std::nullopt;
    }

    // A capture's card on screen.
    void cardUp()
    {
        ASSERT_TRUE(delegate->commands().trigger(tray_command::captureFullScreen));
        ScreenCaptureModule& capture = *moduleOf<ScreenCaptureModule>(*delegate);
        ASSERT_TRUE(driveUntil([&] { return capture.cards() && capture.cards()->visibleCount() == 1; }));
    }

    // The floating toolbar of a pin marked up in place; null when none is on screen.
    static editorview::AnnotationToolbar* editingToolbar()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (!widget->isVisible()) continue;
            if (auto* toolbar = widget->findChild<editorview::AnnotationToolbar*>();
                toolbar && toolbar->isVisible())
                return toolbar;
        }
        return nullptr;
    }

    // The canvas the pin window shows while it is marked up; null otherwise.
    static editorview::AnnotationCanvasView* editingCanvas(const PinnedImagePanel& pin)
    {
        return qobject_cast<editorview::AnnotationCanvasView*>(pin.content());
    }

    static void press(QWidget* window, Qt::Key key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &event);
    }

    // Picks `labelKey`'s entry of the pin's context menu, opened by a right click on its picture.
    void pickFromContextMenu(PinnedImagePanel& pin, const QString& labelKey)
    {
        auto* picture = pin.findChild<PinnedImageInteractiveHostView*>();
        ASSERT_NE(picture, nullptr);
        const QString label = delegate->localization().text(labelKey);
        const auto picked = std::make_shared<bool>(false);
        // The menu runs a loop of its own: the entry is picked from inside it.
        QTimer::singleShot(0, [label, picked] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* menu = qobject_cast<QMenu*>(widget);
                if (!menu || !menu->isVisible()) continue;
                for (QAction* action : menu->actions())
                    if (!*picked && action->text().section(u'\t', 0, 0) == label) {
                        *picked = true;
                        action->trigger();
                    }
                menu->close();
            }
        });
        // Only the press: the picture gives way to the editor's canvas before any release.
        const QPointF at = picture->rect().center();
        QMouseEvent rightPress(QEvent::MouseButtonPress, at, picture->mapToGlobal(at), Qt::RightButton,
                               Qt::RightButton, Qt::NoModifier);
        QCoreApplication::sendEvent(picture, &rightPress);
        EXPECT_TRUE(*picked) << "the menu has no " << labelKey.toStdString();
    }

    // The chrome's edit button, as the chrome shows it over the pin.
    static PinnedImageChromeIconButton* chromeEditButton()
    {
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* button = qobject_cast<PinnedImageChromeIconButton*>(widget);
                button && button->systemSymbolName() == u"pencil.tip.crop.circle")
                return button;
        return nullptr;
    }
};

TEST_F(PinWiringTest, TheCapturesCardPinsTheCaptureAndLeaves)
{
    cardUp();
    const Command* pin = delegate->commands().find(u"captureCard.pin");
    ASSERT_NE(pin, nullptr) << "the card offers its pin now that pins run";
    ASSERT_TRUE(delegate->commands().trigger(u"captureCard.pin"));
    ASSERT_TRUE(driveUntil([&] { return pins().stickerCount() == 1 && pinWindows().size() == 1; }));
    EXPECT_EQ(pinnedPicture(0), displayPicture);
    EXPECT_TRUE(
        driveUntil([&] { return moduleOf<ScreenCaptureModule>(*delegate)->cards()->visibleCount() == 0; }));
}

TEST_F(PinWiringTest, TheOverlaysPinOpensThePickedRegionWhereItWas)
{
    const std::int64_t before = clipCount();
    ASSERT_TRUE(delegate->commands().trigger(u"capture.region"));
    ASSERT_TRUE(driveUntil([&] {
        const ScreenshotOverlayView* overlay = overlayView();
        return overlay && overlay->state().hasFrozen();
    }));
    // The last region, taken at once (Tab).
    const QRectF region(8, 6, 30, 20);
    delegate->settingsService().set(&ScreenshotOverlaySettings::lastRegionGlobal,
                                    ScreenshotSelectionGeometry::regionText(region));
    overlayView()->state().perform(OverlayKeyAction::takeLastRegion);
    // The region is marked up in place; the toolbar's pin finishes it.
    QAbstractButton* pin = nullptr;
    ASSERT_TRUE(driveUntil([&] {
        ScreenshotOverlayView* overlay = overlayView();
        pin = overlay ? overlay->findChild<QAbstractButton*>(u"pin"_qs) : nullptr;
        return pin && pin->isVisible();
    })) << "the overlay offers no pin";
    pin->click();
    ASSERT_TRUE(driveUntil([&] { return pins().stickerCount() == 1; }));
    EXPECT_TRUE(driveUntil([&] { return overlayView() == nullptr; }));
    const QImage pinned = pinnedPicture(0);
    EXPECT_EQ(pinned.size(), region.size().toSize());
    EXPECT_EQ(pinned.pixelColor(5, 5), QColor(Qt::darkCyan));
    // The capture is in the history as well.
    EXPECT_TRUE(driveUntil([&] { return clipCount() == before + 1; }));
}

TEST_F(PinWiringTest, ThePanelsPinAndItsShortcutPinOnlyWhatAPinCanShow)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 90));
    const ClipItem image = panelWithPictureClip(picture);
    ASSERT_EQ(image.kind, ClipKind::image);
    ClipboardPanelViewModel& model = *viewModelOf(*delegate);
    const auto rowOffersPin = [&](const ClipItem& clip) {
        const PanelCommands::Subject scope(model.commands(), clip);
        for (const ClipMenuEntry& entry :
             ClipRowMenuModel::entries(ClipRowMenuModel::facts(model, clip), model.commands().registry()))
            if (entry.commandID == panel_command::pin) return true;
        return false;
    };
    EXPECT_TRUE(rowOffersPin(image));

    // A link pins as its page: its menu offers Pin, and the shortcut pins it before the picture.
    const auto link = std::ranges::find(model.items(), ClipKind::link, &ClipItem::kind);
    ASSERT_NE(link, model.items().end());
    EXPECT_TRUE(rowOffersPin(*link));
    model.selectionRules().setSelectedID(link->id);
    pressPinShortcut();
    ASSERT_TRUE(driveUntil([&] { return pins().stickerCount() == 1; }));
    EXPECT_NE(pins().snapshots().front().payload.as<PinnedLinkPayload>(), nullptr);
    // It opens 560 x 720, each side at most 0.9 of the screen's free area.
    const QRectF free = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(pins().snapshots().front().frame.size(),
              QSizeF(std::min(560.0, 0.9 * free.width()), std::min(720.0, 0.9 * free.height())));
    pins().closeAll();
    ASSERT_TRUE(driveUntil([&] { return pins().stickerCount() == 0; }));
    panelWindowOf(*delegate)->openPanel();
    ASSERT_TRUE(comesOnScreen(*panelWindowOf(*delegate)));
    model.selectionRules().setSelectedID(image.id);
    pressPinShortcut();
    ASSERT_TRUE(driveUntil([&] { return pins().stickerCount() == 1; }));
    EXPECT_EQ(pinnedPicture(0), picture);
    // The pin takes the panel's place.
    EXPECT_TRUE(driveUntil([&] { return !panelWindowOf(*delegate)->isPanelVisible(); }));

    // The row menu's Pin pins the clip again.
    panelWindowOf(*delegate)->openPanel();
    ASSERT_TRUE(comesOnScreen(*panelWindowOf(*delegate)));
    model.selectionRules().setSelectedID(image.id);
    {
        const PanelCommands::Subject scope(model.commands(), image);
        ASSERT_TRUE(model.commands().registry().trigger(panel_command::pin));
    }
    ASSERT_TRUE(driveUntil([&] { return pins().stickerCount() == 2; }));
    EXPECT_EQ(pinnedPicture(1), picture);
}

TEST_F(PinWiringTest, APinAskedForAtAPlaceOpensThereAndTakesThePanelsPlace)
{
    // As a translation card pins its text where the card stands.
    PinRequesting& pinning = *moduleOf<PinsModule>(*delegate);
    PanelWindowController& window = *panelWindowOf(*delegate);
    window.openPanel();
    ASSERT_TRUE(comesOnScreen(window));
    const QRectF card(140, 110, 320, 180);
    pinning.pinStartingAt(PinnedContentPayload(PinnedTextPayload{u"words from a card"_qs, u"card"_qs}), card);
    ASSERT_TRUE(driveUntil([&] { return pins().stickerCount() == 1; }));
    const PinnedStickerSnapshot pinned = pins().snapshots().front();
    ASSERT_NE(pinned.payload.as<PinnedTextPayload>(), nullptr);
    EXPECT_EQ(pinned.payload.as<PinnedTextPayload>()->text, u"words from a card");
    EXPECT_EQ(pinned.frame.topLeft(), card.topLeft());
    EXPECT_TRUE(driveUntil([&] { return !window.isPanelVisible(); }));
}

TEST_F(PinWiringTest, ThePinShortcutPinsTheClipboardWhileThePanelIsClosed)
{
    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(QColor(10, 120, 30));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    platform->pasteboard->setItems({{Representation{UTI::png, png}}});
    ASSERT_FALSE(panelWindowOf(*delegate)->isPanelVisible());
    pressPinShortcut();
    ASSERT_TRUE(driveUntil([&] { return pins().stickerCount() == 1; }));
    EXPECT_EQ(pinnedPicture(0), picture);

    // Nothing readable on the clipboard: nothing is pinned, and the toast says so.
    platform->pasteboard->setItems({{Representation{u"com.example.private"_qs, "opaque"}}});
    pressPinShortcut();
    EXPECT_TRUE(driveUntil([&] {
        return delegate->floatingToast()->visibleText() ==
               delegate->localization().text(u"toast.couldNotPin"_qs);
    }));
    EXPECT_EQ(pins().stickerCount(), 1);

    // A text pins as a text.
    platform->pasteboard->setItems({{Representation{UTI::plainText, "words to keep in view"}}});
    pressPinShortcut();
    ASSERT_TRUE(driveUntil([&] { return pins().stickerCount() == 2; }));
    const std::vector<PinnedStickerSnapshot> open = pins().snapshots();
    EXPECT_TRUE(std::ranges::any_of(open, [](const PinnedStickerSnapshot& pin) {
        const PinnedTextPayload* text = pin.payload.as<PinnedTextPayload>();
        return text && text->text == u"words to keep in view";
    }));
}

TEST_F(PinWiringTest, TheTrayHidesAndShowsEveryPinAndItsCheckFollows)
{
    std::optional<StatusMenuEntry> row = pinsRow();
    ASSERT_TRUE(row.has_value()) << "the tray offers the row while pins run";
    EXPECT_FALSE(row->enabled) << "no pin yet";
    EXPECT_FALSE(row->checked);

    cardUp();
    ASSERT_TRUE(delegate->commands().trigger(u"captureCard.pin"));
    ASSERT_TRUE(driveUntil([&] { return pins().stickerCount() == 1; }));
    moduleOf<PinsModule>(*delegate)->pinToDesktop({picturePayload(displayPicture, u"second"_qs)});
    ASSERT_EQ(pins().stickerCount(), 2);

    row = pinsRow();
    ASSERT_TRUE(row.has_value());
    EXPECT_TRUE(row->enabled);
    EXPECT_FALSE(row->checked);

    // Hiding tells nobody: the row is read again as the menu is built.
    ASSERT_TRUE(delegate->commands().trigger(tray_command::toggleAllStickers));
    EXPECT_EQ(pins().visibilityState(), PinnedStickerVisibilityState::allHidden);
    EXPECT_TRUE(pinWindows().empty());
    row = pinsRow();
    EXPECT_TRUE(row->enabled);
    EXPECT_TRUE(row->checked);

    ASSERT_TRUE(delegate->commands().trigger(tray_command::toggleAllStickers));
    EXPECT_EQ(pins().visibilityState(), PinnedStickerVisibilityState::someVisible);
    EXPECT_EQ(pinWindows().size(), 2u);
    EXPECT_FALSE(pinsRow()->checked);

    // The panel's Super+H does the same.
    ASSERT_TRUE(viewModelOf(*delegate));
    ASSERT_TRUE(viewModelOf(*delegate)->commands().registry().trigger(panel_command::toggleAllPins));
    EXPECT_EQ(pins().visibilityState(), PinnedStickerVisibilityState::allHidden);
}

TEST_F(PinWiringTest, EscapeClosesAPinAndQuittingClosesTheRest)
{
    moduleOf<PinsModule>(*delegate)->pinToDesktop(
        {picturePayload(displayPicture, u"one"_qs), picturePayload(displayPicture, u"two"_qs)});
    ASSERT_EQ(pins().stickerCount(), 2);
    ASSERT_EQ(pinWindows().size(), 2u);
    PinnedImagePanel* first = pinWindows().front();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(first, &escape);
    ASSERT_TRUE(driveUntil([&] { return pins().stickerCount() == 1 && pinWindows().size() == 1; }));
    EXPECT_FALSE(pinsRow()->checked);
    EXPECT_TRUE(pinsRow()->enabled);

    // Quitting with a pin open: its window goes once its close has unwound, which here is after the
    // whole application graph is gone (the sanitizers catch a release into freed parts).
    delegate->applicationWillTerminate();
    EXPECT_TRUE(pinWindows().empty());
    EXPECT_FALSE(delegate->commands().features().has(Feature::pinning));
    delegate.reset();
    queue->runPending();
    EXPECT_TRUE(pinWindows().empty());
}

TEST_F(PinWiringTest, PinsGoBeneathOurModalDialogWhileItAsks)
{
    moduleOf<PinsModule>(*delegate)->pinToDesktop({picturePayload(displayPicture, u"one"_qs)});
    ASSERT_EQ(pinWindows().size(), 1u);
    QWidget* pin = pinWindows().front();
    PinnedWindowLevels& levels = moduleOf<PinsModule>(*delegate)->levels();
    ASSERT_EQ(levels.level(pin), pinnedStickerWindowLevel);
    std::optional<int> levelWhileAsking;
    prompts->pauseMinutes = [&]() -> std::optional<QString> {
        levelWhileAsking = levels.level(pin);
        return std::nullopt;
    };
    ASSERT_TRUE(delegate->commands().trigger(u"tray.pauseCustom"));
    ASSERT_TRUE(driveUntil([&] { return levelWhileAsking.has_value(); }));
    EXPECT_EQ(levelWhileAsking, pinnedStickerLoweredWindowLevel);
    EXPECT_EQ(levels.level(pin), pinnedStickerWindowLevel) << "back above once the dialog is gone";
}

TEST_F(PinWiringTest, ReturnTheMenusEditAndTheChromesButtonMarkAPinUpWhereItStands)
{
    struct Case {
        const char* name;
        std::function<void(PinnedImagePanel&)> begin;
    };
    const Case cases[] = {
        // First: no chrome of an earlier pin is left to be mistaken for this one's.
        {"the chrome's edit button",
         [](PinnedImagePanel&) {
             PinnedImageChromeIconButton* edit = chromeEditButton();
             ASSERT_NE(edit, nullptr) << "the chrome offers no edit";
             ASSERT_TRUE(edit->onClick());
             edit->onClick()();
         }},
        {"Return", [](PinnedImagePanel& pin) { press(&pin, Qt::Key_Return); }},
        {"the menu's Edit", [this](PinnedImagePanel& pin) { pickFromContextMenu(pin, u"sticker.edit"_qs); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        moduleOf<PinsModule>(*delegate)->pinToDesktop(
            {picturePayload(displayPicture, QString::fromLatin1(c.name))});
        ASSERT_EQ(pinWindows().size(), 1u);
        PinnedImagePanel* pin = pinWindows().front();
        ASSERT_EQ(editingCanvas(*pin), nullptr);

        c.begin(*pin);
        ASSERT_TRUE(driveUntil([&] { return editingCanvas(*pin) && editingToolbar(); }))
            << "no canvas and toolbar over the pin";
        EXPECT_TRUE(editingCanvas(*pin)->isVisible());

        // Escape puts the pin back as it was; a second one closes it.
        press(pin, Qt::Key_Escape);
        ASSERT_TRUE(
            driveUntil([&] { return editingCanvas(*pin) == nullptr && editingToolbar() == nullptr; }));
        EXPECT_EQ(pinnedPicture(0), displayPicture.convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(pins().stickerCount(), 1);
        press(pin, Qt::Key_Escape);
        ASSERT_TRUE(driveUntil([&] { return pins().stickerCount() == 0 && pinWindows().empty(); }));
    }
}

TEST_F(PinWiringTest, APinMarkedUpAndCopiedShowsTheResultAndPutsItsPNGOnTheClipboard)
{
    QImage picture(120, 90, QImage::Format_RGB32);
    picture.fill(Qt::white);
    moduleOf<PinsModule>(*delegate)->pinToDesktop({picturePayload(picture, u"marked"_qs)});
    ASSERT_EQ(pinWindows().size(), 1u);
    PinnedImagePanel* pin = pinWindows().front();
    press(pin, Qt::Key_Return);
    ASSERT_TRUE(driveUntil([&] { return editingCanvas(*pin) && editingToolbar(); }));

    // The editor's commands reach the pin's editor: its rectangle tool, dragged across the picture.
    ASSERT_TRUE(delegate->commands().trigger(
        editorview::EditorCommands::toolCommandId(annotation::AnnotationTool::rectangle)));
    editorview::AnnotationCanvasView* canvas = editingCanvas(*pin);
    ASSERT_EQ(canvas->controller().tool(), annotation::AnnotationTool::rectangle);
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(canvas, QPoint(60, 50));
    QTest::mouseMove(canvas, QPoint(100, 70));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(100, 70));
    ASSERT_EQ(canvas->controller().document().elements.size(), 1u) << "the drag drew nothing";

    const std::int64_t writesBefore = platform->pasteboard->changeCount();
    QAbstractButton* copy = editingToolbar()->findChild<QAbstractButton*>(u"copy"_qs);
    ASSERT_NE(copy, nullptr);
    copy->click();
    ASSERT_TRUE(driveUntil([&] { return editingCanvas(*pin) == nullptr; }));
    EXPECT_TRUE(driveUntil([] { return editingToolbar() == nullptr; }));

    ASSERT_GT(platform->pasteboard->changeCount(), writesBefore);
    const std::vector<GeneralPasteboard::Item> items = platform->pasteboard->items();
    ASSERT_EQ(items.size(), 1u);
    ASSERT_FALSE(items.front().empty());
    EXPECT_EQ(items.front().front().uti, UTI::png);
    const QImage copied =
        QImage::fromData(items.front().front().data, "PNG").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(copied.size(), picture.size());
    EXPECT_NE(copied, picture) << "the rectangle is not in the copy";
    EXPECT_EQ(copied.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(pinnedPicture(0), copied) << "the pin does not show what was copied";
}

TEST_F(PinWiringTest, QuittingWhileAPinIsMarkedUpLeavesNothingBehind)
{
    moduleOf<PinsModule>(*delegate)->pinToDesktop({picturePayload(displayPicture, u"editing"_qs)});
    ASSERT_EQ(pinWindows().size(), 1u);
    PinnedImagePanel* pin = pinWindows().front();
    press(pin, Qt::Key_Return);
    ASSERT_TRUE(driveUntil([&] { return editingCanvas(*pin) && editingToolbar(); }));

    // The pin's release runs after the whole graph is gone (the sanitizers catch a use of freed parts).
    delegate->applicationWillTerminate();
    EXPECT_TRUE(pinWindows().empty());
    EXPECT_EQ(editingToolbar(), nullptr);
    delegate.reset();
    queue->runPending();
    EXPECT_TRUE(pinWindows().empty());
    EXPECT_EQ(editingToolbar(), nullptr);
}

TEST_F(PinWiringTest, PinsGoBeneathCapturesSaveDialogUntilItIsAnswered)
{
    moduleOf<PinsModule>(*delegate)->pinToDesktop({picturePayload(displayPicture, u"one"_qs)});
    ASSERT_EQ(pinWindows().size(), 1u);
    QWidget* pin = pinWindows().front();
    PinnedWindowLevels& levels = moduleOf<PinsModule>(*delegate)->levels();
    ASSERT_EQ(levels.level(pin), pinnedStickerWindowLevel);

    // The editor of a capture saves: its dialog asks where.
    moduleOf<ScreenCaptureModule>(*delegate)->annotateImage(displayPicture);
    ASSERT_TRUE(driveUntil([&] {
        return delegate->commands().find(editorview::EditorCommandIds::save) &&
               delegate->commands().trigger(editorview::EditorCommandIds::save);
    }));
    const auto saveDialog = []() -> QFileDialog* {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    };
    ASSERT_TRUE(driveUntil([&] { return saveDialog() != nullptr; })) << "no save dialog";
    EXPECT_EQ(levels.level(pin), pinnedStickerLoweredWindowLevel) << "a pin covers the dialog";

    // Another of our dialogs comes and goes meanwhile: the pin stays beneath the save dialog.
    prompts->pauseMinutes = [] { return std::optional<QString>(); };
    ASSERT_TRUE(delegate->commands().trigger(u"tray.pauseCustom"));
    EXPECT_EQ(levels.level(pin), pinnedStickerLoweredWindowLevel);

    saveDialog()->reject();
    EXPECT_TRUE(driveUntil([&] { return levels.level(pin) == pinnedStickerWindowLevel; }))
        << "the pin stays beneath once the dialog is answered";
}

} // namespace tulvo::testing
