// Every command the running program registers, triggered over the whole application graph with
// fake platform services, with the effect it must have. A command registered without a check here
// fails the test, and so does a check whose command is not registered: adding a command means adding
// its row below (its id and a check that triggers it and asserts what the user would see happen).
//
// Some commands exist only while their surface is up (the selection overlay of a capture, the
// editor, a capture's card): the registry is listed again with each surface up, so theirs need a
// row too.

#include "AppGraphFixture.h"
#include "AppModules.h"
#include "capture/ScreenCaptureSettings.h"
#include "presentation/PresentationController.h"
#include "presentationview/PresentationModule.h"

#include "annotation/AnnotationTool.h"
#include "audiorecording/AudioRecordingController.h"
#include "audiorecording/AudioRecordingSession.h"
#include "capture/CaptureCardController.h"
#include "capture/CaptureCoordinator.h"
#include "core/CommandRegistry.h"
#include "core/SearchQuery.h"
#include "editor/AnnotationEditorController.h"
#include "editor/AnnotationElementClipboard.h"
#include "editorview/AnnotationCanvasView.h"
#include "editorview/AnnotationEditorWindow.h"
#include "editorview/AnnotationToolbar.h"
#include "editorview/EditorCommands.h"
#include "fakes/FakeHttpServer.h"
#include "fakes/PNGBuilder.h"
#include "fakes/TemporaryHome.h"
#include "history/ClipboardCaptureSettings.h"
#include "panel/PanelCommands.h"
#include "panelview/ClipRowContextMenu.h"
#include "panelview/ClipRowMenuModel.h"
#include "pastequeueui/PasteQueueController.h"
#include "pastequeueui/PasteQueueModule.h"
#include "pins/PinsModule.h"
#include "platform/WindowListing.h"
#include "quicklook/QuickLookController.h"
#include "recordingchrome/AudioRecordingHUD.h"
#include "recording/AudioRecordingModule.h"
#include "recordingtargets/RecordingSettings.h"
#include "screencapture/ScreenCaptureModule.h"
#include "screenshotoverlay/CaptureModeShortcuts.h"
#include "screenshotoverlay/ScreenshotOverlaySettings.h"
#include "screenshotoverlay/ScreenshotOverlayState.h"
#include "screenshotoverlay/ScreenshotOverlayView.h"
#include "screenshotoverlay/ScreenshotSelectionGeometry.h"
#include "scrollcapture/ScrollCaptureController.h"
#include "scrollcaptureview/ScrollCaptureModule.h"
#include "settingswindow/SettingsNavigator.h"
#include "settingswindow/SettingsWindowController.h"
#include "settingswindow/SettingsWindowModule.h"
#include "shell/PanelWindow.h"
#include "system/CaptureSharingSettings.h"
#include "translation/TranslationProviderConfiguration.h"
#include "translation/TranslationSettings.h"
#include "traymenu/StatusMenu.h"
#include "ui/FloatingToast.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRandomGenerator>

#include <functional>
#include <map>
#include <set>

namespace tulvo::testing {

namespace command_wiring_test {

// The surfaces a command is reached on, in the order the test brings them up; the desktop is none
// (the tray and the global shortcuts).
enum class Surface { desktop, panel, card, editor, overlay };

constexpr Surface kSurfaces[] = {Surface::desktop, Surface::panel, Surface::card, Surface::editor,
                                 Surface::overlay};

Surface surfaceOf(CommandScope scope)
{
    switch (scope) {
    case CommandScope::global:
    case CommandScope::tray: return Surface::desktop;
    case CommandScope::panel: return Surface::panel;
    case CommandScope::captureCard: return Surface::card;
    case CommandScope::editor: return Surface::editor;
    case CommandScope::overlay: return Surface::overlay;
    }
    return Surface::desktop;
}

const char* nameOf(Surface surface)
{
    switch (surface) {
    case Surface::desktop: return "the desktop";
    case Surface::panel: return "the panel";
    case Surface::card: return "a capture's card";
    case Surface::editor: return "the editor";
    case Surface::overlay: return "the selection overlay";
    }
    return "";
}

// The key press a command's portable shortcut text stands for, with the text the key types.
QKeyEvent keyPress(const QString& shortcut)
{
    const QKeySequence sequence(shortcut, QKeySequence::PortableText);
    const QKeyCombination combination = sequence[0];
    const Qt::Key key = combination.key();
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    QString text;
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        text = u"\r"_qs;
    else if (key == Qt::Key_Escape)
        text = QString(QChar(0x1b));
    else if (key >= 0x20 && key <= 0x7e && !modifiers.testFlag(Qt::ControlModifier))
        text = QString(QChar(key)).toLower();
    return QKeyEvent(QEvent::KeyPress, key, modifiers, text);
}

// The items of the entries in the order app_graph_test::collectActions lists a menu made of them.
void flattenItems(const std::vector<ClipMenuEntry>& entries, std::vector<const ClipMenuEntry*>& into)
{
    for (const ClipMenuEntry& entry : entries) {
        if (entry.kind == ClipMenuEntry::Kind::submenu)
            flattenItems(entry.children, into);
        else if (entry.kind == ClipMenuEntry::Kind::item)
            into.push_back(&entry);
    }
}

// A chat-completions engine at the loopback server that answers every text with `translated`:
// streamed when the request streams, else as the JSON array of the translations.
FakeHttpServer::Reply chatTranslating(const FakeHttpServer::Request& request, const QByteArray& translated)
{
    FakeHttpServer::Reply reply;
    if (request.body.contains("\"stream\":true")) {
        reply.headers = {{"Content-Type", "text/event-stream"}};
        reply.pieces = {
            {serverSentEvents({R"({"choices":[{"delta":{"content":")" + translated + R"("}}]})", "[DONE]"}),
             false}};
        return reply;
    }
    reply.headers = {{"Content-Type", "application/json"}};
    reply.body = R"({"choices":[{"message":{"role":"assistant","content":"[\")" + translated + R"(\"]"}}]})";
    return reply;
}

} // namespace command_wiring_test

class CommandWiringTest : public AppGraphTest {
protected:
    using Check = std::function<void(CommandWiringTest&, const Command&)>;
    using Surface = command_wiring_test::Surface;

    // Every clip index the paste shortcuts Ctrl+1 ... Ctrl+9 can name.
    static constexpr std::size_t kListedClips = panel_command::kPasteItemCount;

    void SetUp() override
    {
        AppGraphTest::SetUp();
        showOneDisplay();
        recognizeTextEverywhere();
        // A category clips are filed under by hand.
        const FilterCategory folder = FilterCategory::newManual(u"Filed"_qs, u"folder"_qs, std::nullopt);
        manualCategory = folder.id;
        settings_testing::storeRecord<PanelSettings>(
            defaults, [&](PanelSettings& settings) { settings.categories.push_back(folder); });
        // Every global shortcut on a key of its own, so each command's row can be pressed.
        settings_testing::storeRecord<HotkeySettings>(defaults, [](HotkeySettings& shortcuts) {
            shortcuts.openPanel = GlobalHotkeyBinding{101, GlobalHotkeyBinding::kCommand};
            shortcuts.screenshot = GlobalHotkeyBinding{103, GlobalHotkeyBinding::kCommand};
            shortcuts.pasteQueue = GlobalHotkeyBinding{112, GlobalHotkeyBinding::kCommand};
            shortcuts.captureText = GlobalHotkeyBinding{104, GlobalHotkeyBinding::kCommand};
            shortcuts.delayedScreenshot = GlobalHotkeyBinding{113, GlobalHotkeyBinding::kCommand};
            shortcuts.audioRecording = GlobalHotkeyBinding{109, GlobalHotkeyBinding::kCommand};
            shortcuts.audioRecordingPause = GlobalHotkeyBinding{111, GlobalHotkeyBinding::kCommand};
            shortcuts.presentation = GlobalHotkeyBinding{114, GlobalHotkeyBinding::kCommand};
            shortcuts.presentationAnnotate = GlobalHotkeyBinding{115, GlobalHotkeyBinding::kCommand};
            shortcuts.recording = GlobalHotkeyBinding{116, GlobalHotkeyBinding::kCommand};
            shortcuts.recordingPause = GlobalHotkeyBinding{117, GlobalHotkeyBinding::kCommand};
        });
        // Recordings start at once, without their countdown.
        settings_testing::storeRecord<RecordingSettings>(
            defaults, [](RecordingSettings& recording) { recording.countdown = 0; });
        launch();
        ASSERT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
    }

    void TearDown() override
    {
        rowMenu.reset();
        AppGraphTest::TearDown();
    }

    // ---- Surfaces

    // Brings `surface` up unless it is up already.
    void bringUp(Surface surface)
    {
        switch (surface) {
        case Surface::desktop: return;
        case Surface::panel: return panelUp();
        case Surface::card: return cardUp();
        case Surface::editor: return editorUp();
        case Surface::overlay: return overlayUp();
        }
    }

    // Takes `surface` off the screen, so the next one starts from a quiet desktop.
    void putAway(Surface surface)
    {
        switch (surface) {
        case Surface::desktop: return;
        case Surface::panel:
            if (window().isPanelVisible()) window().hide();
            return;
        case Surface::card:
            if (CaptureCardController* cards = moduleOf<ScreenCaptureModule>(*delegate)->cards())
                cards->dismiss(false);
            return;
        case Surface::editor:
            while (editorview::AnnotationEditorWindow* editor = editorWindow()) {
                editor->close();
                // An editor with marks asks first: putting it away discards them.
                if (QMessageBox* question = editor->closeQuestion())
                    for (QAbstractButton* button : question->buttons())
                        if (question->buttonRole(button) == QMessageBox::DestructiveRole) button->click();
                if (!driveUntil([&] { return editorWindow() != editor; })) FAIL() << "the editor stays";
            }
            return;
        case Surface::overlay:
            if (ScreenshotOverlayView* overlay = overlayView()) overlay->state().cancel();
            ASSERT_TRUE(driveUntil([&] { return overlayView() == nullptr; }));
            return;
        }
    }

    ClipboardPanelViewModel& model() { return *viewModelOf(*delegate); }
    PanelWindowController& window() { return *panelWindowOf(*delegate); }

    // The panel on screen over the editor application, listing at least kListedClips clips of text
    // and one picture, one of them selected.
    void panelUp()
    {
        if (!hasImageClip) {
            const QSize size = clipPicture().size();
            platform->pasteboard->setItems({{Representation{
                UTI::png, png_builder::blankPNG(quint32(size.width()), quint32(size.height()))}}});
            pollClipboard();
            hasImageClip = true;
        }
        while (clipCount() < std::int64_t(kListedClips) + 1)
            ASSERT_TRUE(copyIsRecorded(u"text %1 copied"_qs.arg(++copies)));
        // A panel on its way out no longer takes keys: it is let go, then opened again.
        ASSERT_TRUE(driveUntil([&] { return !window().panelIsHiding(); }));
        if (!window().isPanelVisible()) {
            platform->applications->bringToFront(platform->editor.processID);
            window().openPanel();
            ASSERT_TRUE(comesOnScreen(window()));
        }
        ASSERT_TRUE(driveUntil([&] { return model().items().size() >= kListedClips; }));
        if (!model().selected()) model().selectionRules().setSelectedID(model().items().front().id);
    }

    // The listed text clip `index` (counting text clips only), selected alone.
    ClipItem selectText(std::size_t index)
    {
        std::vector<ClipItem> texts;
        for (const ClipItem& clip : model().items())
            if (clip.kind == ClipKind::text) texts.push_back(clip);
        EXPECT_GT(texts.size(), index);
        const ClipItem clip = texts.at(std::min(index, texts.size() - 1));
        model().selectionRules().clearMultiSelection();
        model().selectionRules().setSelectedID(clip.id);
        return clip;
    }

    // The listed picture clip, selected alone.
    ClipItem selectImage()
    {
        const auto image = std::ranges::find(model().items(), ClipKind::image, &ClipItem::kind);
        EXPECT_NE(image, model().items().end());
        model().selectionRules().clearMultiSelection();
        model().selectionRules().setSelectedID(image->id);
        return *image;
    }

    // Two text clips selected together, in this order.
    std::vector<ClipID> selectTwo()
    {
        const std::vector<ClipID> two{selectText(1).id, selectText(2).id};
        model().selectionRules().setMultiSelectionOrder(two);
        return two;
    }

    // The clip as stored now; none once deleted.
    std::optional<ClipItem> stored(ClipID id)
    {
        auto item = store().item(id);
        return item ? *item : std::nullopt;
    }

    // A capture's card on screen, offering the text read in it.
    void cardUp()
    {
        ScreenCaptureModule& capture = *moduleOf<ScreenCaptureModule>(*delegate);
        if (!capture.cards() || capture.cards()->visibleCount() == 0) {
            putAway(Surface::panel);
            ASSERT_TRUE(delegate->commands().trigger(tray_command::captureFullScreen));
            ASSERT_TRUE(driveUntil([&] { return capture.cards() && capture.cards()->visibleCount() == 1; }));
        }
        ASSERT_TRUE(driveUntil([&] {
            const Command* copyText = delegate->commands().find(u"captureCard.copyText");
            return copyText && copyText->isEnabled();
        }));
    }

    editorview::AnnotationEditorWindow* editorWindow() const
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<editorview::AnnotationEditorWindow*>(widget);
                found && found->isVisible())
                return found;
        return nullptr;
    }

    // The editor's window on a picture of the clip.
    void editorUp()
    {
        if (editorWindow()) return;
        moduleOf<ScreenCaptureModule>(*delegate)->annotateImage(clipPicture());
        ASSERT_TRUE(driveUntil([&] { return editorWindow() != nullptr; }));
    }

    editor::AnnotationEditorController& editorController() { return editorWindow()->controller(); }

    // A region capture's selection overlay on the frozen display, waiting for a region. The
    // overlay's retries at taking the keyboard run on the hand-driven clock, which stands still
    // while the overlay's commands are checked.
    void overlayUp()
    {
        if (ScreenshotOverlayView* overlay = overlayView()) {
            if (overlay->state().phase() == ScreenshotOverlayState::Phase::drawing) return;
            putAway(Surface::overlay);
        }
        putAway(Surface::editor);
        putAway(Surface::panel);
        ASSERT_TRUE(delegate->commands().trigger(u"capture.region"));
        ASSERT_TRUE(driveUntil([&] {
            const ScreenshotOverlayView* overlay = overlayView();
            return overlay && overlay->state().hasFrozen();
        }));
    }

    static QImage clipPicture()
    {
        QImage picture(120, 90, QImage::Format_RGB32);
        picture.fill(QColor(210, 210, 210));
        return picture;
    }

    // ---- Triggering

    // Runs `command` the way a user reaches it: a tray row through the tray's menu, a global
    // shortcut through the desktop's key grab, a key of the panel, the editor or the overlay
    // through that window's key handling, an editor's finishing command through its toolbar button,
    // a panel command without a key through the clip's row menu where it is offered there; the rest
    // (the card's buttons, the panel's bars) through the registry, their surface up.
    void trigger(const Command& command)
    {
        switch (command.scope) {
        case CommandScope::tray: {
            delegate->rebuildTray();
            QAction* row = trayRow(command.id);
            ASSERT_NE(row, nullptr) << "no tray row";
            ASSERT_TRUE(row->isEnabled());
            row->trigger();
            return;
        }
        case CommandScope::global: {
            // A shortcut is grabbed under its action's number, which is not its row's place.
            std::optional<std::uint32_t> found;
            for (std::uint32_t action = 1; action <= 13; ++action)
                if (GlobalHotkeys::commandID(HotkeyAction(action)) == command.id) found = action;
            ASSERT_TRUE(found) << "no global shortcut row";
            const std::uint32_t grab = *found;
            ASSERT_TRUE(platform->hotKeys->held().contains(grab)) << "its key is not grabbed";
            ASSERT_TRUE(platform->hotKeys->press(grab));
            return;
        }
        case CommandScope::panel:
            if (!command.defaultShortcut.isEmpty()) {
                // The previous check's late work may have closed the panel just after it came up
                // (a busy machine): a key the panel never saw is pressed again with the panel up.
                if (press(panelKeyReceiver(), command.defaultShortcut)) return;
                panelUp();
                ASSERT_TRUE(press(panelKeyReceiver(), command.defaultShortcut))
                    << "the panel let its key pass";
                return;
            }
            if (QAction* item = rowMenuItem(command.id, std::nullopt)) {
                item->trigger();
                return;
            }
            break;
        case CommandScope::editor:
            if (QAbstractButton* button = editorButton(command); button && button->isVisible()) {
                ASSERT_TRUE(button->isEnabled()) << "its button is off";
                button->click();
                return;
            }
            if (!command.defaultShortcut.isEmpty()) {
                auto* canvas = editorWindow()->findChild<editorview::AnnotationCanvasView*>();
                ASSERT_NE(canvas, nullptr);
                ASSERT_TRUE(press(canvas, command.defaultShortcut)) << "the editor let its key pass";
                return;
            }
            break;
        case CommandScope::overlay:
            if (!command.defaultShortcut.isEmpty()) {
                ASSERT_TRUE(press(overlayView(), command.defaultShortcut)) << "the overlay let its key pass";
                return;
            }
            break;
        case CommandScope::captureCard: break;
        }
        ASSERT_TRUE(delegate->commands().trigger(command.id)) << "not enabled";
    }

    // The editor toolbar's button of a finishing command (named by the id's last part); null for
    // the tools, whose buttons also turn a tool off, and for what has no button.
    QAbstractButton* editorButton(const Command& command) const
    {
        if (editorview::EditorCommands::toolOfCommand(command.id)) return nullptr;
        auto* toolbar = editorWindow()->findChild<editorview::AnnotationToolbar*>();
        return toolbar ? toolbar->findChild<QAbstractButton*>(command.id.section(u'.', -1)) : nullptr;
    }

    // A key press delivered to `receiver` as typed; true when something took it.
    static bool press(QWidget* receiver, const QString& shortcut)
    {
        if (!receiver) return false;
        QKeyEvent event = command_wiring_test::keyPress(shortcut);
        return QCoreApplication::sendEvent(receiver, &event) && event.isAccepted();
    }

    // Where Qt delivers a key typed into the panel: the widget with the focus (its search field once
    // the panel was activated, which on a busy machine comes before or after this), else the panel.
    QWidget* panelKeyReceiver()
    {
        QWidget* focus = QApplication::focusWidget();
        return focus && focus->window() == window().panel() ? focus : window().panel();
    }

    // The item of the selected clip's row menu that runs `id` (for a move, into `category`); null
    // when the menu does not offer it.
    QAction* rowMenuItem(const QString& id, const std::optional<QString>& category)
    {
        const std::optional<ClipItem> clip = model().selected();
        if (!clip) return nullptr;
        std::vector<ClipMenuEntry> entries;
        {
            const PanelCommands::Subject subject(model().commands(), *clip);
            entries = ClipRowMenuModel::entries(ClipRowMenuModel::facts(model(), *clip),
                                                model().commands().registry());
        }
        rowMenu = ClipRowContextMenu::make(model(), *clip);
        std::vector<QAction*> actions;
        app_graph_test::collectActions(*rowMenu, actions);
        std::vector<const ClipMenuEntry*> items;
        command_wiring_test::flattenItems(entries, items);
        EXPECT_EQ(actions.size(), items.size());
        for (std::size_t index = 0; index < std::min(actions.size(), items.size()); ++index) {
            if (items[index]->commandID != id) continue;
            if (category && items[index]->categoryID != category) continue;
            return actions[index];
        }
        return nullptr;
    }

    // The tray menu's action that triggers `id` (submenus included).
    QAction* trayRow(const QString& id)
    {
        const StatusMenuState state{BuildTarget::current(),
                                    delegate->settingsService().current<HotkeySettings>(),
                                    delegate->settingsService().current<CaptureSharingSettings>()};
        std::vector<StatusMenuEntry> entries =
            StatusMenu::entries(state, delegate->commands(), delegate->localization());
        const QList<QAction*> actions = delegate->shell()->menu()->actions();
        for (const StatusMenuEntry& entry : entries) {
            const auto action = std::ranges::find_if(actions, [&](QAction* candidate) {
                return candidate->text().section(u'\t', 0, 0) == entry.title;
            });
            if (action == actions.end()) continue;
            if (entry.command == id) return *action;
            QMenu* submenu = (*action)->menu();
            if (!submenu) continue;
            for (const StatusMenuEntry& inner : entry.submenu) {
                if (inner.command != id) continue;
                for (QAction* candidate : submenu->actions())
                    if (candidate->text() == inner.title) return candidate;
            }
        }
        return nullptr;
    }

    // ---- What a user sees

    QString clipboardText() const
    {
        const auto items = platform->pasteboard->items();
        if (items.empty()) return {};
        const auto text = std::ranges::find(items.front(), UTI::plainText, &Representation::uti);
        return text == items.front().end() ? QString() : QString::fromUtf8(text->data);
    }

    // The picture on the clipboard; null when it holds none.
    QImage clipboardPicture() const
    {
        const auto items = platform->pasteboard->items();
        if (items.empty()) return {};
        const auto png = std::ranges::find(items.front(), UTI::png, &Representation::uti);
        return png == items.front().end() ? QImage()
                                          : QImage::fromData(png->data).convertToFormat(QImage::Format_RGB32);
    }

    // How many times the paste key went to the application in front.
    std::size_t pasteKeysPosted() const
    {
        return std::ranges::count_if(platform->posting->posted(), [](const PostedKeyEvent& key) {
            return key.event.isKeyDown && key.event.keyCode == KeyCodes::v &&
                   (key.event.flags & KeyFlags::command) != 0;
        });
    }

    QFileDialog* fileDialog() const
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }

    // A save dialog comes up and is answered with `name` in the test's folder; the path answered.
    QString answerSaveDialog(const QString& name)
    {
        QFileDialog* dialog = nullptr;
        EXPECT_TRUE(driveUntil([&] { return (dialog = fileDialog()) != nullptr; })) << "no save dialog";
        if (!dialog) return {};
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        const QString path = folder.filePath(name);
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept");
        return path;
    }

    QString text(const char* key) const { return delegate->localization().text(QString::fromLatin1(key)); }

    // ---- Checks: the tray and the global shortcuts

    // The panel opens, then closes on the second trigger.
    static void togglesThePanel(CommandWiringTest& test, const Command& command)
    {
        test.putAway(Surface::panel);
        test.trigger(command);
        ASSERT_TRUE(test.comesOnScreen(test.window()));
        test.trigger(command);
        ASSERT_TRUE(test.driveUntil(
            [&] { return !test.window().isPanelVisible() && !test.window().panelIsHiding(); }));
    }

    // The paste queue is asked to start collecting: the fake desktop offers no catch of the paste
    // key, so the queue does not run and the toast says what it needs.
    static void togglesThePasteQueue(CommandWiringTest& test, const Command& command)
    {
        PasteQueueModule& queue = *moduleOf<PasteQueueModule>(*test.delegate);
        FloatingToast& toast = *test.delegate->floatingToast();
        // A sentinel on screen: the command's toast takes its place.
        toast.show(u"sentinel"_qs, 60);
        ASSERT_EQ(toast.visibleText(), u"sentinel"_qs);
        test.trigger(command);
        EXPECT_TRUE(test.driveUntil(
            [&] { return toast.visibleText() == test.text("pasteQueue.toast.needsAccessibility"); }));
        EXPECT_FALSE(queue.existing() && queue.existing()->isRunning());
        if (command.scope == CommandScope::tray) {
            EXPECT_EQ(test.trayRow(command.id)->text().section(u'\t', 0, 0), u"Start Paste Queue"_qs);
        }
    }

    // A region capture session freezes the display: its grab is the sentinel that it started.
    static void startsARegionCapture(CommandWiringTest& test, const Command& command)
    {
        const int grabsBefore = test.platform->displays->grabCalls();
        test.trigger(command);
        ASSERT_TRUE(test.driveUntil([&] { return test.platform->displays->grabCalls() > grabsBefore; }));
        restartCapture(test);
    }

    // The capture's session ends with its module, so the next check starts from a quiet desktop;
    // the module comes back with its commands.
    static void restartCapture(CommandWiringTest& test)
    {
        FakeGlobalHotKeyGrabbing* shortcuts = test.platform->hotKeys;
        moduleOf<ScreenCaptureModule>(*test.delegate)->stop();
        moduleOf<ScreenCaptureModule>(*test.delegate)->start();
        // The module's own Escape grab is not the global shortcuts' grab.
        test.platform->hotKeys = shortcuts;
    }

    QWidget* countdownPanel() const
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == u"captureCountdown"_qs && widget->isVisible()) return widget;
        return nullptr;
    }

    // The countdown comes up over the screen and the display is grabbed only once it has run out.
    static void startsADelayedRegionCapture(CommandWiringTest& test, const Command& command)
    {
        const int grabsBefore = test.platform->displays->grabCalls();
        test.trigger(command);
        ASSERT_TRUE(test.driveUntil([&] { return test.countdownPanel() != nullptr; }));
        EXPECT_EQ(test.platform->displays->grabCalls(), grabsBefore) << "the capture did not wait";
        test.clock->advance(
            double(test.delegate->settingsService().current<ScreenCaptureSettings>().screenshotDelaySeconds));
        ASSERT_TRUE(test.driveUntil([&] { return test.platform->displays->grabCalls() > grabsBefore; }));
        EXPECT_EQ(test.countdownPanel(), nullptr);
        restartCapture(test);
    }

    // A text capture's overlay comes up; the region picked in it is read and its text copied.
    static void capturesText(CommandWiringTest& test, const Command& command)
    {
        test.putAway(Surface::panel);
        test.trigger(command);
        ASSERT_TRUE(test.driveUntil([&] {
            const ScreenshotOverlayView* overlay = test.overlayView();
            return overlay && overlay->state().hasFrozen();
        }));
        ScreenshotOverlayState& overlay = test.overlayView()->state();
        EXPECT_EQ(overlay.mode(), ScreenshotOverlay::Mode::captureText);
        overlay.pressed(QPointF(2, 2), false);
        overlay.dragged(QPointF(50, 34), false);
        overlay.released(QPointF(50, 34), false);
        ASSERT_TRUE(
            test.driveUntil([&] { return test.clipboardText() == QString::fromUtf16(kRecognizedText); }));
        EXPECT_TRUE(test.driveUntil([&] { return test.overlayView() == nullptr; }));
        restartCapture(test);
    }

    // No engine is ready on a fresh desktop (no on-device engine here, no cloud key): the toast says
    // why, and no overlay comes up.
    static void translatesNoRegionWithoutAnEngine(CommandWiringTest& test, const Command& command)
    {
        test.putAway(Surface::panel);
        FloatingToast& toast = *test.delegate->floatingToast();
        // A sentinel on screen: the command's toast takes its place.
        toast.show(u"sentinel"_qs, 60);
        ASSERT_EQ(toast.visibleText(), u"sentinel"_qs);
        test.trigger(command);
        ASSERT_TRUE(test.driveUntil(
            [&] { return toast.visibleText() == test.text("translate.unavailable.needsOS15orCloud"); }));
        EXPECT_EQ(test.overlayView(), nullptr);
    }

    // A recording starts with its panel shown and the tray row saying it stops it; the next press
    // ends it, and the panel and the row follow.
    static void togglesAnAudioRecording(CommandWiringTest& test, const Command& command)
    {
        const AudioRecordingSession& audio = *moduleOf<ScreenCaptureModule>(*test.delegate)->audioRecording();
        const AudioRecordingHUD& panel = moduleOf<AudioRecordingModule>(*test.delegate)->hud();
        const Command& row = *test.delegate->commands().find(tray_command::toggleAudioRecording);
        const LocalizationManager& texts = test.delegate->localization();
        ASSERT_EQ(audio.state(), AudioRecorder::State::idle);
        EXPECT_EQ(row.title(), texts.text(u"menu.recordAudio"_qs));
        test.trigger(command);
        EXPECT_EQ(audio.state(), AudioRecorder::State::recording);
        EXPECT_TRUE(panel.isVisible());
        EXPECT_EQ(row.title(), texts.text(u"menu.recordAudioStop"_qs));
        test.trigger(command);
        EXPECT_EQ(audio.state(), AudioRecorder::State::idle);
        EXPECT_FALSE(panel.isVisible());
        EXPECT_EQ(row.title(), texts.text(u"menu.recordAudio"_qs));
        // The fake desktop makes no audio file: the kept recording's end is told in a toast.
        EXPECT_TRUE(test.driveUntil([&] {
            return test.delegate->floatingToast()->visibleText() == test.text("audio.recordingFailed");
        }));
        // Gone before the next command's toast.
        EXPECT_TRUE(test.driveUntil([&] { return test.delegate->floatingToast()->visibleText().isEmpty(); }));
    }

    // The running recording pauses, its panel with it, and resumes on the next press.
    static void pausesTheAudioRecording(CommandWiringTest& test, const Command& command)
    {
        AudioRecordingSession& audio = *moduleOf<ScreenCaptureModule>(*test.delegate)->audioRecording();
        AudioRecordingHUD& panel = moduleOf<AudioRecordingModule>(*test.delegate)->hud();
        audio.toggle();
        test.trigger(command);
        EXPECT_EQ(audio.state(), AudioRecorder::State::paused);
        EXPECT_TRUE(panel.model().isPaused());
        test.trigger(command);
        EXPECT_EQ(audio.state(), AudioRecorder::State::recording);
        EXPECT_FALSE(panel.model().isPaused());
        moduleOf<AudioRecordingModule>(*test.delegate)->controller().stop(AudioRecorder::Ending::discard);
        EXPECT_FALSE(panel.isVisible());
    }

    // The overlay comes up in record mode; a region picked and started there records, with the tray
    // row saying it stops it, and the next press stops the recording.
    static void togglesAScreenRecording(CommandWiringTest& test, const Command& command)
    {
        test.putAway(Surface::panel);
        CaptureCoordinator& coordinator = *moduleOf<ScreenCaptureModule>(*test.delegate)->coordinator();
        const Command& row = *test.delegate->commands().find(tray_command::toggleRecording);
        ASSERT_EQ(coordinator.recordingState(), CaptureSession::State::idle);
        EXPECT_EQ(row.title(), test.text("menu.record"));
        test.trigger(command);
        ASSERT_TRUE(test.driveUntil([&] {
            const ScreenshotOverlayView* overlay = test.overlayView();
            return overlay && overlay->state().hasFrozen();
        }));
        ScreenshotOverlayState& overlay = test.overlayView()->state();
        EXPECT_EQ(overlay.mode(), ScreenshotOverlay::Mode::record);
        overlay.pressed(QPointF(2, 2), false);
        overlay.dragged(QPointF(50, 34), false);
        overlay.released(QPointF(50, 34), false);
        EXPECT_TRUE(overlay.keyPressed(Qt::Key_Return));
        ASSERT_TRUE(test.driveUntil(
            [&] { return coordinator.recordingState() == CaptureSession::State::capturing; }));
        EXPECT_EQ(row.title(), test.text("menu.recordStop"));
        test.trigger(command);
        ASSERT_TRUE(
            test.driveUntil([&] { return coordinator.recordingState() == CaptureSession::State::idle; }));
        EXPECT_EQ(row.title(), test.text("menu.record"));
        restartCapture(test);
    }

    // The whole display under the pointer records at once, without the overlay's pick; the recording
    // shortcut stops it.
    static void recordsTheWholeScreen(CommandWiringTest& test, const Command& command)
    {
        test.putAway(Surface::panel);
        CaptureCoordinator& coordinator = *moduleOf<ScreenCaptureModule>(*test.delegate)->coordinator();
        ASSERT_EQ(coordinator.recordingState(), CaptureSession::State::idle);
        test.trigger(command);
        ASSERT_TRUE(test.driveUntil(
            [&] { return coordinator.recordingState() == CaptureSession::State::capturing; }));
        EXPECT_EQ(test.overlayView(), nullptr) << "nothing to pick";
        coordinator.toggleRecording();
        EXPECT_TRUE(
            test.driveUntil([&] { return coordinator.recordingState() == CaptureSession::State::idle; }));
    }

    // The running screen recording pauses and resumes on the next press.
    static void pausesTheScreenRecording(CommandWiringTest& test, const Command& command)
    {
        CaptureCoordinator& coordinator = *moduleOf<ScreenCaptureModule>(*test.delegate)->coordinator();
        coordinator.recordFullScreen();
        ASSERT_TRUE(test.driveUntil(
            [&] { return coordinator.recordingState() == CaptureSession::State::capturing; }));
        test.trigger(command);
        EXPECT_EQ(coordinator.recordingState(), CaptureSession::State::paused);
        test.trigger(command);
        EXPECT_EQ(coordinator.recordingState(), CaptureSession::State::capturing);
        coordinator.toggleRecording();
        EXPECT_TRUE(
            test.driveUntil([&] { return coordinator.recordingState() == CaptureSession::State::idle; }));
    }

    // The overlay comes up in scrolling mode; the region picked in it is streamed, and what was
    // stitched when the session finishes is one new capture in the history.
    static void capturesByScrolling(CommandWiringTest& test, const Command& command)
    {
        test.putAway(Surface::panel);
        const std::int64_t before = test.clipCount();
        test.trigger(command);
        ASSERT_TRUE(test.driveUntil([&] {
            const ScreenshotOverlayView* overlay = test.overlayView();
            return overlay && overlay->state().hasFrozen();
        }));
        ScreenshotOverlayState& overlay = test.overlayView()->state();
        EXPECT_EQ(overlay.mode(), ScreenshotOverlay::Mode::scrollCapture);
        overlay.pressed(QPointF(2, 2), false);
        overlay.dragged(QPointF(50, 34), false);
        overlay.released(QPointF(50, 34), false);
        ASSERT_TRUE(test.driveUntil([&] { return !test.platform->streaming->requests().empty(); }));
        EXPECT_TRUE(test.driveUntil([&] { return test.overlayView() == nullptr; }));
        ScrollCaptureController& session = moduleOf<ScrollCaptureModule>(*test.delegate)->controller();
        ASSERT_TRUE(session.isActive());

        const QRect pixels = test.platform->streaming->requests().back().pixels;
        RegionFrame frame;
        frame.width = pixels.width();
        frame.height = pixels.height();
        frame.bytesPerRow = frame.width * 4;
        frame.pixels.resize(static_cast<std::size_t>(frame.bytesPerRow) * frame.height);
        for (std::size_t i = 0; i < frame.pixels.size(); ++i)
            frame.pixels[i] =
                (i % 4 == 3) ? 255 : static_cast<std::uint8_t>(i / frame.bytesPerRow * 7 + i % 13);
        ASSERT_TRUE(test.platform->streaming->deliver(frame));
        ASSERT_TRUE(test.driveUntil([&] { return session.hudModel().capturedPoints() > 0; }));
        session.finish(true);
        ASSERT_TRUE(test.driveUntil([&] { return test.clipCount() == before + 1; }));
        EXPECT_FALSE(test.platform->streaming->isRunning());
        // The panel's checks count on the clips of text they made: the capture goes again.
        const auto newest = test.store().page(SearchQuery{}, std::nullopt, false, 1, std::nullopt);
        ASSERT_TRUE(newest && newest->items.size() == 1u);
        EXPECT_EQ(newest->items[0].subkind, ClipSubkind::screenshot);
        ASSERT_TRUE(test.store().hardDelete({newest->items[0].id}));
        restartCapture(test);
    }

    // The settings window comes up on `place` (its section, and the clipboard section's tab).
    static Check opensSettingsOn(NavLocation place)
    {
        return [place](CommandWiringTest& test, const Command& command) {
            SettingsWindowController& settings =
                *moduleOf<SettingsWindowModule>(*test.delegate)->controller();
            settings.hide();
            test.bringUp(command_wiring_test::surfaceOf(command.scope));
            test.trigger(command);
            ASSERT_TRUE(test.driveUntil([&] { return settings.isVisible(); }));
            const NavLocation shown = settings.navigator()->currentLocation();
            EXPECT_EQ(shown.section, place.section);
            if (place.section == SettingsSection::clipboard) {
                EXPECT_EQ(shown.clipboard, place.clipboard);
            }
            settings.hide();
        };
    }

    // Pausing for `minutes` (none: until resumed) writes the capture group; resuming restores it.
    static Check pauses(std::optional<std::int64_t> minutes)
    {
        return [minutes](CommandWiringTest& test, const Command& command) {
            ASSERT_FALSE(test.delegate->settingsService().current<ClipboardCaptureSettings>().paused);
            test.trigger(command);
            EXPECT_TRUE(test.delegate->settingsService().current<ClipboardCaptureSettings>().paused);
            EXPECT_TRUE(test.delegate->shell()->showsPause());
            const std::optional<double> until =
                minutes ? std::optional<double>(test.clock->now() + double(*minutes) * 60) : std::nullopt;
            EXPECT_EQ(test.delegate->settingsService().current<ClipboardCaptureSettings>().pausedUntil,
                      until);
            EXPECT_EQ(SettingsStore(test.defaults).load<ClipboardCaptureSettings>().pausedUntil, until);
            test.delegate->capturePause()->resume();
        };
    }

    // The application is asked to quit.
    static void quits(CommandWiringTest& test, const Command& command)
    {
        test.bringUp(command_wiring_test::surfaceOf(command.scope));
        QSignalSpy quit(test.delegate.get(), &AppDelegate::quitRequested);
        test.trigger(command);
        // Once the modules have finished what was under way, on a later turn.
        EXPECT_TRUE(test.driveUntil([&] { return quit.count() > 0; }));
        EXPECT_EQ(quit.count(), 1);
    }

    // ---- Checks: the panel

    // The selected text clip goes to the clipboard and the paste key to the application in front.
    static void pastesTheSelectedClip(CommandWiringTest& test, const Command& command)
    {
        test.panelUp();
        const ClipItem clip = test.selectText(1);
        const std::size_t pastedBefore = test.pasteKeysPosted();
        test.trigger(command);
        ASSERT_TRUE(test.driveUntil([&] { return test.pasteKeysPosted() > pastedBefore; }));
        EXPECT_EQ(test.clipboardText(), clip.preview);
    }

    // Ctrl+<digit> pastes the listed clip of that number.
    static void pastesTheListedClipOfItsNumber(CommandWiringTest& test, const Command& command)
    {
        test.panelUp();
        const int digit = command.id.back().digitValue();
        ASSERT_GE(digit, 1);
        const ClipItem clip = test.model().items().at(std::size_t(digit - 1));
        const int writesBefore = test.platform->pasteboard->changeCount();
        const std::size_t pastedBefore = test.pasteKeysPosted();
        test.trigger(command);
        ASSERT_TRUE(test.driveUntil([&] { return test.pasteKeysPosted() > pastedBefore; }));
        EXPECT_GT(test.platform->pasteboard->changeCount(), writesBefore);
        if (clip.kind == ClipKind::image) {
            EXPECT_FALSE(test.clipboardPicture().isNull());
        } else {
            // A preview leaves out the white space around the text (the text copied from a
            // picture's reading keeps it).
            EXPECT_EQ(test.clipboardText().trimmed(), clip.preview);
        }
    }

    // The two selected clips are pasted together, in the order they were selected.
    static void pastesTheSelectedClips(CommandWiringTest& test, const Command& command)
    {
        test.panelUp();
        const ClipItem first = test.selectText(1);
        const ClipItem second = test.selectText(2);
        test.model().selectionRules().setMultiSelectionOrder({first.id, second.id});
        const std::size_t pastedBefore = test.pasteKeysPosted();
        test.trigger(command);
        ASSERT_TRUE(test.driveUntil([&] { return test.pasteKeysPosted() > pastedBefore; }));
        const QString pasted = test.clipboardText();
        EXPECT_TRUE(pasted.contains(first.preview)) << pasted.toStdString();
        EXPECT_TRUE(pasted.contains(second.preview)) << pasted.toStdString();
        EXPECT_LT(pasted.indexOf(first.preview), pasted.indexOf(second.preview)) << pasted.toStdString();
    }

    // The selected clips go to the paste queue, which the fake desktop cannot run: the panel's toast
    // says why.
    static void queuesTheSelectedClips(CommandWiringTest& test, const Command& command)
    {
        test.panelUp();
        test.selectTwo();
        ASSERT_NE(test.model().toast(), test.text("pasteQueue.toast.needsAccessibility"));
        test.trigger(command);
        EXPECT_TRUE(test.driveUntil(
            [&] { return test.model().toast() == test.text("pasteQueue.toast.needsAccessibility"); }));
    }

    static void clearsTheMultiSelection(CommandWiringTest& test, const Command& command)
    {
        test.panelUp();
        test.selectTwo();
        ASSERT_EQ(test.model().state().selection.multiSelectedIDs.size(), 2u);
        test.trigger(command);
        EXPECT_TRUE(test.model().state().selection.multiSelectedIDs.empty());
    }

    // The selected clip goes to the clipboard, and the panel says so.
    static void copiesTheSelectedClip(CommandWiringTest& test, const Command& command)
    {
        test.panelUp();
        const ClipItem clip = test.selectText(2);
        const int writesBefore = test.platform->pasteboard->changeCount();
        test.trigger(command);
        ASSERT_TRUE(test.driveUntil([&] {
            return test.platform->pasteboard->changeCount() > writesBefore &&
                   test.clipboardText() == clip.preview;
        }));
        EXPECT_TRUE(test.driveUntil([&] { return test.model().toast().has_value(); }));
    }

    // An inline editor opens on the selected clip: its name, or its abbreviation.
    static Check opensAnInlineEditor(std::optional<ClipID> PanelEditingState::*editing)
    {
        return [editing](CommandWiringTest& test, const Command& command) {
            test.panelUp();
            const ClipItem clip = test.selectText(0);
            test.trigger(command);
            EXPECT_EQ(test.model().state().editing.*editing, clip.id);
            test.model().clipEditing().dismissInlineEditors();
        };
    }

    // Off without a ready engine; with a keyed cloud engine answering from a loopback server, the
    // selected text clip's translation comes into the preview's pane.
    static void translatesTheSelectedClip(CommandWiringTest& test, const Command& command)
    {
        test.panelUp();
        const ClipItem clip = test.selectText(0);
        EXPECT_FALSE(command.isEnabled()) << "no engine is ready";
        FakeHttpServer server;
        server.route("/v1/chat/completions", [](const FakeHttpServer::Request& request) {
            return command_wiring_test::chatTranslating(request, "Hallo");
        });
        TranslationProviderConfiguration engine =
            makeConfiguration(TranslationProviderTemplate::openAI, u"wiring"_qs);
        engine.endpoint = server.origin() + u"/v1"_qs;
        test.platform->secrets->put(engine.keychainAccount, u"sk-wiring"_qs);
        test.delegate->settingsService().update<TranslationSettings>([&engine](TranslationSettings& s) {
            s.providers = QJsonDocument(QJsonArray{engine.toJson()}).toJson(QJsonDocument::Compact);
            s.keyFlags[engine.keychainAccount] = true;
            // The clips are in English.
            s.targetLanguage = u"de"_qs;
        });
        ASSERT_TRUE(test.driveUntil([&] { return command.isEnabled(); }));
        test.trigger(command);
        const ClipTranslations& translations = test.model().clipTranslations();
        EXPECT_TRUE(translations.state().belongsTo(clip.id));
        ASSERT_TRUE(test.driveUntil([&] { return translations.state().ready() != nullptr; }));
        EXPECT_EQ(translations.state().ready()->itemID, clip.id);
        EXPECT_EQ(translations.state().ready()->translation, u"Hallo"_qs);
        test.model().clipTranslations().dismissTranslation();
        test.delegate->settingsService().update<TranslationSettings>([](TranslationSettings& settings) {
            settings.providers.reset();
            settings.keyFlags.clear();
            settings.targetLanguage.reset();
        });
    }

    // The row menu of the picture copies the text read in it, and the panel says so.
    static void copiesTheTextReadInThePicture(CommandWiringTest& test, const Command& command)
    {
        test.panelUp();
        const ClipItem picture = test.selectImage();
        ASSERT_TRUE(test.store().setOCRResult(picture.id, u" Read in the picture\n"_qs, OCRStatus::done));
        std::optional<QString> read;
        ASSERT_TRUE(test.driveUntil([&] {
            const std::optional<ClipItem> selected = test.model().selected();
            if (selected && selected->id == picture.id) read = selected->ocrText;
            return read && !read->trimmed().isEmpty();
        })) << "the list shows the text read";
        test.trigger(command);
        ASSERT_TRUE(test.driveUntil([&] { return test.clipboardText() == *read; }))
            << test.clipboardText().toStdString() << " for " << read->toStdString();
        EXPECT_EQ(test.model().toast(), std::optional(test.text("card.toast.textCopied")));
    }

    // The row menu's category item files the clip under the category.
    static void filesTheClipUnderTheCategory(CommandWiringTest& test, const Command&)
    {
        test.panelUp();
        const ClipItem clip = test.selectText(3);
        ASSERT_EQ(clip.manualCategoryID, std::nullopt);
        QAction* item = test.rowMenuItem(panel_command::moveToCategory.toString(), test.manualCategory);
        ASSERT_NE(item, nullptr) << "the row menu offers no category";
        item->trigger();
        ASSERT_TRUE(test.driveUntil([&] {
            const auto filed = test.stored(clip.id);
            return filed && filed->manualCategoryID == test.manualCategory;
        }));
    }

    // The row menu takes a filed clip out of its category.
    static void takesTheClipOutOfItsCategory(CommandWiringTest& test, const Command& command)
    {
        test.panelUp();
        const ClipItem clip = test.selectText(4);
        test.model().moveItems({clip.id}, test.manualCategory);
        ASSERT_TRUE(test.driveUntil([&] {
            const auto selected = test.model().selected();
            return selected && selected->id == clip.id && selected->manualCategoryID == test.manualCategory;
        }));
        test.trigger(command);
        ASSERT_TRUE(test.driveUntil([&] {
            const auto filed = test.stored(clip.id);
            return filed && !filed->manualCategoryID;
        }));
    }

    static void asksForANewCategory(CommandWiringTest& test, const Command& command)
    {
        test.panelUp();
        test.selectText(0);
        test.trigger(command);
        EXPECT_TRUE(test.model().state().categories.categoryCreatePrompt.has_value());
        test.model().categoryEditing().dismissCategoryPrompt();
    }

    // The selected clip becomes a snippet in the store.
    static void makesTheClipASnippet(CommandWiringTest& test, const Command& command)
    {
        test.panelUp();
        const ClipItem clip = test.selectText(5);
        ASSERT_FALSE(clip.isSnippet);
        test.trigger(command);
        ASSERT_TRUE(test.driveUntil([&] {
            const auto snippet = test.stored(clip.id);
            return snippet && snippet->isSnippet;
        }));
    }

    // The preview window shows the selected clip.
    static void previewsTheClip(CommandWiringTest& test, const Command& command)
    {
        test.panelUp();
        test.selectText(0);
        const auto preview = [&] { return test.delegate->services().quickLookPanels().existing(); };
        ASSERT_FALSE(preview() && preview()->isPanelVisible());
        test.trigger(command);
        ASSERT_TRUE(test.driveUntil([&] { return preview() && preview()->isPanelVisible(); }));
        preview()->orderOut();
    }

    // A save dialog asks where, and the clip's text is written there.
    static void savesTheClipToAFile(CommandWiringTest& test, const Command& command)
    {
        test.panelUp();
        const ClipItem clip = test.selectText(0);
        test.trigger(command);
        const QString path = test.answerSaveDialog(u"saved clip.txt"_qs);
        ASSERT_TRUE(test.driveUntil([&] { return QFile::exists(path) && !test.model().savePanelOpen(); }));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(file.readAll()), clip.preview);
    }

    // The selected clip leaves the store.
    static void deletesTheClip(CommandWiringTest& test, const Command& command)
    {
        test.panelUp();
        const ClipItem clip = test.selectText(6);
        test.trigger(command);
        ASSERT_TRUE(test.driveUntil([&] { return !test.stored(clip.id); }));
    }

    // A clip deleted by hand comes back.
    static void bringsTheDeletedClipBack(CommandWiringTest& test, const Command& command)
    {
        test.panelUp();
        const ClipItem clip = test.selectText(6);
        test.model().deleteSelected();
        ASSERT_TRUE(test.driveUntil([&] { return !test.stored(clip.id); }));
        test.trigger(command);
        ASSERT_TRUE(test.driveUntil([&] { return test.stored(clip.id).has_value(); }));
    }

    // Ctrl+E on a text clip opens the preview's content editor on it.
    static void editsTheClipsContent(CommandWiringTest& test, const Command& command)
    {
        test.panelUp();
        test.selectText(0);
        const int before = test.model().state().content.contentEditRequestToken;
        test.trigger(command);
        EXPECT_GT(test.model().state().content.contentEditRequestToken, before);
        EXPECT_TRUE(test.driveUntil([&] { return test.model().isEditingPreviewContent(); }));
    }

    // The editor opens on the selected picture clip.
    static void annotatesThePictureClip(CommandWiringTest& test, const Command& command)
    {
        test.putAway(Surface::editor);
        test.panelUp();
        test.selectImage();
        test.trigger(command);
        ASSERT_TRUE(test.driveUntil([&] { return test.editorWindow() != nullptr; }));
        EXPECT_EQ(test.editorController().document->base.size(), clipPicture().size());
        test.putAway(Surface::editor);
    }

    // The preview side shows or hides, and the choice is stored; the second trigger restores it.
    static void togglesThePreviewSide(CommandWiringTest& test, const Command& command)
    {
        test.panelUp();
        const bool before = test.model().settings().previewVisible;
        test.trigger(command);
        EXPECT_EQ(test.model().settings().previewVisible, !before);
        EXPECT_EQ(SettingsStore(test.defaults).load<PanelSettings>().previewVisible, !before);
        test.model().togglePreviewVisible();
    }

    // The search is cleared and the panel leaves the screen.
    static void closesThePanel(CommandWiringTest& test, const Command& command)
    {
        test.panelUp();
        test.trigger(command);
        ASSERT_TRUE(test.driveUntil([&] { return !test.window().isPanelVisible(); }));
    }

    // The panel becomes a bar, stored; toggled back it is a window again.
    static void togglesTheDisplayMode(CommandWiringTest& test, const Command& command)
    {
        test.panelUp();
        ASSERT_EQ(test.model().settings().panelDisplayMode, PanelDisplayMode::window);
        test.trigger(command);
        ASSERT_TRUE(test.driveUntil([&] { return isBar(test.model().settings().panelDisplayMode); }));
        EXPECT_TRUE(isBar(SettingsStore(test.defaults).load<PanelSettings>().panelDisplayMode));
        test.model().setDisplayMode(PanelDisplayMode::window);
        test.putAway(Surface::panel);
    }

    // ---- Checks: the pins

    PinnedImageManager& pins() { return *moduleOf<PinsModule>(*delegate)->manager(); }

    // The picture the first open pin shows.
    QImage firstPinnedPicture()
    {
        const std::vector<PinnedStickerSnapshot> open = pins().snapshots();
        return open.empty() ? QImage() : pinnedPictureOf(open.front());
    }

    // Every pin closes, so the next check starts without one.
    void closeEveryPin()
    {
        pins().closeAll();
        ASSERT_TRUE(driveUntil([&] { return pins().stickerCount() == 0; }));
    }

    // While the panel is closed, the picture on the clipboard opens as a pin.
    static void pinsTheClipboardPicture(CommandWiringTest& test, const Command& command)
    {
        test.putAway(Surface::panel);
        const QSize size = clipPicture().size();
        test.platform->pasteboard->setItems({{Representation{
            UTI::png, png_builder::blankPNG(quint32(size.width()), quint32(size.height()))}}});
        test.trigger(command);
        ASSERT_TRUE(test.driveUntil([&] { return test.pins().stickerCount() == 1; }));
        EXPECT_EQ(test.firstPinnedPicture().size(), size);
        test.closeEveryPin();
    }

    // The selected picture clip opens as a pin, which takes the panel's place.
    static void pinsThePictureClip(CommandWiringTest& test, const Command& command)
    {
        test.panelUp();
        test.selectImage();
        test.trigger(command);
        ASSERT_TRUE(test.driveUntil([&] { return test.pins().stickerCount() == 1; }));
        EXPECT_EQ(test.firstPinnedPicture().size(), clipPicture().size());
        EXPECT_TRUE(test.driveUntil([&] { return !test.window().isPanelVisible(); }));
        test.closeEveryPin();
    }

    // Every open pin hides, then shows again on the second trigger.
    static void hidesAndShowsEveryPin(CommandWiringTest& test, const Command& command)
    {
        if (command.scope == CommandScope::panel) test.panelUp();
        PinnedImagePayload picture;
        picture.image = clipPicture();
        picture.pasteboardType = UTI::png;
        moduleOf<PinsModule>(*test.delegate)->pinToDesktop({PinnedContentPayload(picture)});
        ASSERT_EQ(test.pins().visibilityState(), PinnedStickerVisibilityState::someVisible);
        test.trigger(command);
        EXPECT_EQ(test.pins().visibilityState(), PinnedStickerVisibilityState::allHidden);
        test.trigger(command);
        EXPECT_EQ(test.pins().visibilityState(), PinnedStickerVisibilityState::someVisible);
        test.closeEveryPin();
    }

    // The capture opens as a pin, and the card leaves.
    static void pinsTheCapture(CommandWiringTest& test, const Command& command)
    {
        test.cardUp();
        test.trigger(command);
        ASSERT_TRUE(test.driveUntil([&] { return test.pins().stickerCount() == 1; }));
        EXPECT_EQ(test.firstPinnedPicture(), test.displayPicture);
        EXPECT_TRUE(test.driveUntil(
            [&] { return moduleOf<ScreenCaptureModule>(*test.delegate)->cards()->visibleCount() == 0; }));
        test.closeEveryPin();
    }

    // The picture in the editor opens as a pin, and the editor closes.
    static void pinsTheMarkedUpPicture(CommandWiringTest& test, const Command& command)
    {
        test.editorUp();
        test.trigger(command);
        ASSERT_TRUE(test.driveUntil([&] { return test.pins().stickerCount() == 1; }));
        EXPECT_EQ(test.firstPinnedPicture().size(), clipPicture().size());
        EXPECT_TRUE(test.driveUntil([&] { return test.editorWindow() == nullptr; }));
        test.closeEveryPin();
    }

    // ---- Checks: a capture's card

    // The capture's picture goes to the clipboard, and the toast says so.
    static void copiesTheCapture(CommandWiringTest& test, const Command& command)
    {
        test.cardUp();
        ASSERT_TRUE(test.copyIsRecorded(u"before the card's copy"_qs));
        test.trigger(command);
        ASSERT_TRUE(test.driveUntil([&] { return test.clipboardPicture() == test.displayPicture; }));
        EXPECT_EQ(test.delegate->floatingToast()->visibleText(), test.text("card.toast.copied"));
    }

    // The text read in the capture goes to the clipboard, and the toast says so.
    static void copiesTheCapturesText(CommandWiringTest& test, const Command& command)
    {
        test.cardUp();
        ASSERT_TRUE(test.copyIsRecorded(u"before the card's text copy"_qs));
        test.trigger(command);
        ASSERT_TRUE(
            test.driveUntil([&] { return test.clipboardText() == QString::fromUtf16(kRecognizedText); }));
        EXPECT_EQ(test.delegate->floatingToast()->visibleText(), test.text("card.toast.textCopied"));
    }

    // Without a ready engine the card offers no translate; with a cloud engine whose key is stored,
    // it leaves for the editor, open on the capture and translating it.
    static void translatesTheCapture(CommandWiringTest& test, const Command& command)
    {
        test.putAway(Surface::editor);
        test.cardUp();
        EXPECT_FALSE(command.isEnabled()) << "no engine is ready";
        EXPECT_FALSE(test.delegate->commands().trigger(command.id));
        EXPECT_EQ(test.editorWindow(), nullptr);

        const TranslationProviderConfiguration engine =
            makeConfiguration(TranslationProviderTemplate::openAI, u"wiring"_qs);
        test.platform->secrets->put(engine.keychainAccount, u"sk-wiring"_qs);
        test.delegate->settingsService().update<TranslationSettings>([&engine](TranslationSettings& s) {
            s.providers = QJsonDocument(QJsonArray{engine.toJson()}).toJson(QJsonDocument::Compact);
            s.keyFlags[engine.keychainAccount] = true;
        });
        // A new capture's card, now that an engine is ready.
        moduleOf<ScreenCaptureModule>(*test.delegate)->cards()->dismiss(false);
        test.cardUp();
        ASSERT_TRUE(test.driveUntil([&] { return command.isEnabled(); }));
        test.trigger(command);
        ASSERT_TRUE(test.driveUntil([&] { return test.editorWindow() != nullptr; }));
        EXPECT_TRUE(test.editorController().translateMode());
        test.delegate->settingsService().update<TranslationSettings>([](TranslationSettings& settings) {
            settings.providers.reset();
            settings.keyFlags.clear();
        });
        test.putAway(Surface::editor);
    }

    // The card leaves for the editor, open on the capture.
    static void editsTheCapture(CommandWiringTest& test, const Command& command)
    {
        test.putAway(Surface::editor);
        test.cardUp();
        test.trigger(command);
        ASSERT_TRUE(test.driveUntil([&] { return test.editorWindow() != nullptr; }));
        EXPECT_EQ(test.editorController().document->base.size(), test.displayPicture.size());
        EXPECT_TRUE(test.driveUntil(
            [&] { return moduleOf<ScreenCaptureModule>(*test.delegate)->cards()->visibleCount() == 0; }));
        test.putAway(Surface::editor);
    }

    // ---- Checks: the editor

    // The tool the command names becomes the editor's tool.
    static void selectsItsTool(CommandWiringTest& test, const Command& command)
    {
        test.editorUp();
        const std::optional<annotation::AnnotationTool> tool =
            editorview::EditorCommands::toolOfCommand(command.id);
        ASSERT_TRUE(tool.has_value());
        editor::AnnotationEditorController& editor = test.editorController();
        // Another tool first, so the change is the command's.
        editor.setTool(*tool == annotation::AnnotationTool::arrow ? annotation::AnnotationTool::line
                                                                  : annotation::AnnotationTool::arrow);
        test.trigger(command);
        EXPECT_EQ(editor.tool(), *tool);
        EXPECT_TRUE(command.isChecked());
    }

    // The marked-up picture goes to the clipboard and into the history; the editor closes.
    static void copiesTheMarkedUpPicture(CommandWiringTest& test, const Command& command)
    {
        test.editorUp();
        // An arrow across the picture, so the copy is a picture of its own.
        editor::AnnotationEditorController& editor = test.editorController();
        drawArrow(editor, {10, 10}, {100, 70});
        ASSERT_EQ(editor.document->elements.size(), 1u);
        const std::int64_t before = test.clipCount();
        const int writesBefore = test.platform->pasteboard->changeCount();
        test.trigger(command);
        // The clip is stored first and the clipboard written after: both are waited for.
        ASSERT_TRUE(test.driveUntil([&] {
            // Greater: a derived copy of an earlier check may still be recorded meanwhile.
            return test.clipCount() > before && test.platform->pasteboard->changeCount() > writesBefore;
        })) << "clips "
            << test.clipCount() << " (before " << before << "), clipboard writes "
            << test.platform->pasteboard->changeCount() << " (before " << writesBefore << ")";
        const QImage copied = test.clipboardPicture();
        EXPECT_EQ(copied.size(), clipPicture().size());
        EXPECT_NE(copied, clipPicture().convertToFormat(QImage::Format_RGB32));
        EXPECT_TRUE(test.driveUntil([&] { return test.editorWindow() == nullptr; }));
    }

    // The OCR mode is for editors that read their picture's text (a pin marked up in place): the
    // capture's editor window neither shows nor enters it.
    // The editor offers translate, but no engine is ready on a fresh desktop: the button says why and
    // the command does nothing.
    static void translatesOnlyWithAnEngine(CommandWiringTest& test, const Command& command)
    {
        test.editorUp();
        EXPECT_FALSE(command.enabled && command.enabled());
        EXPECT_FALSE(test.delegate->commands().trigger(command.id));
        EXPECT_FALSE(test.editorController().translateMode());
        const QAbstractButton* translate = test.editorWindow()->findChild<QAbstractButton*>(u"translate"_qs);
        ASSERT_NE(translate, nullptr);
        EXPECT_TRUE(translate->isVisible());
        EXPECT_FALSE(translate->isEnabled());
    }

    static void offersNoOCRInTheCaptureEditor(CommandWiringTest& test, const Command& command)
    {
        test.editorUp();
        EXPECT_FALSE(command.enabled && command.enabled());
        EXPECT_FALSE(test.delegate->commands().trigger(command.id));
        EXPECT_FALSE(test.editorController().ocrMode());
        const QAbstractButton* ocr = test.editorWindow()->findChild<QAbstractButton*>(u"ocr"_qs);
        EXPECT_TRUE(ocr == nullptr || !ocr->isVisible());
    }

    // A save dialog asks where, and the picture is written there as PNG.
    static void savesThePicture(CommandWiringTest& test, const Command& command)
    {
        test.editorUp();
        test.trigger(command);
        const QString path = test.answerSaveDialog(u"marked up.png"_qs);
        ASSERT_TRUE(test.driveUntil([&] { return QFile::exists(path); }));
        EXPECT_EQ(QImage(path).size(), clipPicture().size());
    }

    // The editor closes, and nothing reaches the clipboard or the history.
    static void closesTheEditorUnsaved(CommandWiringTest& test, const Command& command)
    {
        test.editorUp();
        const std::int64_t before = test.clipCount();
        const int writesBefore = test.platform->pasteboard->changeCount();
        test.trigger(command);
        ASSERT_TRUE(test.driveUntil([&] { return test.editorWindow() == nullptr; }));
        EXPECT_EQ(test.clipCount(), before);
        EXPECT_EQ(test.platform->pasteboard->changeCount(), writesBefore);
    }

    // The capture editor's window offers no switch of the capture. The selection overlay's editor,
    // over the region just picked, shows the switch and its key hands the region on, the editor gone
    // without its picture: a recording is armed over the region, or a scrolling capture streams it.
    static void switchesThePickedRegionsCapture(CommandWiringTest& test, const Command& command)
    {
        const QString name = command.id.section(u'.', -1);
        test.editorUp();
        EXPECT_FALSE(command.isEnabled());
        const QAbstractButton* offered = test.editorButton(command);
        EXPECT_TRUE(offered == nullptr || !offered->isVisible());

        test.overlayUp();
        if (::testing::Test::HasFatalFailure()) return;
        const std::int64_t before = test.clipCount();
        ScreenshotOverlayState& overlay = test.overlayState();
        overlay.pressed(QPointF(2, 2), false);
        overlay.dragged(QPointF(50, 34), false);
        overlay.released(QPointF(50, 34), false);
        editorview::AnnotationCanvasView* canvas = nullptr;
        ASSERT_TRUE(test.driveUntil([&] {
            canvas = test.overlayView()->findChild<editorview::AnnotationCanvasView*>();
            return overlay.phase() == ScreenshotOverlayState::Phase::annotating && canvas;
        })) << "the region is not marked up in place";
        auto* toolbar = test.overlayView()->findChild<editorview::AnnotationToolbar*>();
        ASSERT_NE(toolbar, nullptr);
        const auto* button = toolbar->findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->isHidden());
        EXPECT_TRUE(command.isEnabled());
        const QRectF region = *overlay.committedSelection();
        ASSERT_TRUE(press(canvas, command.defaultShortcut)) << "the in-place editor let its key pass";

        if (name == u"switchRecord") {
            ASSERT_TRUE(test.driveUntil([&] { return overlay.isArmed(); }));
            EXPECT_EQ(overlay.mode(), ScreenshotOverlay::Mode::record);
            EXPECT_EQ(overlay.committedSelection(), region);
            EXPECT_EQ(test.overlayView()->findChild<editorview::AnnotationCanvasView*>(), nullptr);
            test.putAway(Surface::overlay);
        } else {
            ASSERT_TRUE(test.driveUntil([&] { return !test.platform->streaming->requests().empty(); }));
            EXPECT_TRUE(test.driveUntil([&] { return test.overlayView() == nullptr; }));
            ScrollCaptureController& session = moduleOf<ScrollCaptureModule>(*test.delegate)->controller();
            ASSERT_TRUE(session.isActive());
            session.finish(false);
            EXPECT_TRUE(test.driveUntil([&] { return !session.isActive(); }));
        }
        EXPECT_EQ(test.clipCount(), before);
    }

    // ---- Checks: the selection overlay

    // The overlay switches to the mode of the command's key (from the other one).
    static void switchesTheOverlayMode(CommandWiringTest& test, const Command& command)
    {
        test.overlayUp();
        std::optional<ScreenshotOverlay::Mode> mode;
        for (const CaptureModeShortcut& row : CaptureModeShortcuts::all().rows())
            if (row.commandId() == command.id) mode = overlayMode(row.target);
        ASSERT_TRUE(mode.has_value());
        ScreenshotOverlayState& overlay = test.overlayView()->state();
        overlay.switchMode(*mode == ScreenshotOverlay::Mode::annotate ? ScreenshotOverlay::Mode::captureText
                                                                      : ScreenshotOverlay::Mode::annotate);
        test.trigger(command);
        EXPECT_EQ(overlay.mode(), *mode);
    }

    // The key closes the overlay and starts its feature: an audio recording, or presentation mode.
    static void leavesTheOverlayForItsFeature(CommandWiringTest& test, const Command& command)
    {
        AudioRecordingSession& audio = *moduleOf<ScreenCaptureModule>(*test.delegate)->audioRecording();
        PresentationController* presentation =
            moduleOf<PresentationModule>(*test.delegate)->presentationController();
        ASSERT_NE(presentation, nullptr);
        ASSERT_EQ(audio.state(), AudioRecorder::State::idle);
        ASSERT_FALSE(presentation->isActive());
        test.overlayUp();
        if (::testing::Test::HasFatalFailure()) return;
        test.trigger(command);
        EXPECT_TRUE(test.driveUntil([&] { return test.overlayView() == nullptr; }));
        const bool audioKey =
            command.id == CaptureModeShortcuts::all().shortcut(CaptureModeTarget::audio)->commandId();
        EXPECT_EQ(audio.state() == AudioRecorder::State::recording, audioKey);
        EXPECT_EQ(presentation->isActive(), !audioKey);
        if (audio.state() != AudioRecorder::State::idle) audio.toggle();
        presentation->stop();
        EXPECT_TRUE(test.driveUntil([&] { return test.delegate->floatingToast()->visibleText().isEmpty(); }));
    }

    // ---- Checks: the editor's elements

    // An arrow drawn across the editor's picture from `from` to `to`; the new arrow is selected.
    static void drawArrow(editor::AnnotationEditorController& editor, annotation::Point from,
                          annotation::Point to)
    {
        editor.setTool(annotation::AnnotationTool::arrow);
        editor.pointerDown(from, false, false, false);
        editor.pointerDragged(to, false, false);
        editor.pointerUp();
    }

    // The editor up on a picture with `count` arrows, the last one drawn selected.
    static editor::AnnotationEditorController& withArrows(CommandWiringTest& test, int count)
    {
        test.putAway(Surface::editor);
        test.editorUp();
        editor::AnnotationEditorController& editor = test.editorController();
        for (int index = 0; index < count; ++index)
            drawArrow(editor, {10.0 + 20 * index, 10}, {30.0 + 20 * index, 60});
        EXPECT_EQ(editor.document->elements.size(), std::size_t(count));
        EXPECT_TRUE(editor.selectedID().has_value());
        return editor;
    }

    static std::vector<QUuid> elementOrder(const editor::AnnotationEditorController& editor)
    {
        std::vector<QUuid> order;
        for (const annotation::AnnotationElement& element : editor.document->elements)
            order.push_back(element.id);
        return order;
    }

    // The element count after the command, from an editor with `arrows` arrows (prepared by
    // `prepare`, if given).
    static Check leavesElements(int arrows, std::size_t expected,
                                std::function<void(editor::AnnotationEditorController&)> prepare = {})
    {
        return [arrows, expected, prepare](CommandWiringTest& test, const Command& command) {
            editor::AnnotationEditorController& editor = withArrows(test, arrows);
            if (prepare) prepare(editor);
            test.trigger(command);
            EXPECT_EQ(editor.document->elements.size(), expected);
        };
    }

    static void selectsEveryElement(CommandWiringTest& test, const Command& command)
    {
        editor::AnnotationEditorController& editor = withArrows(test, 2);
        editor.clearSelection();
        test.trigger(command);
        std::set<QUuid> selected = editor.coSelectedIDs();
        if (editor.selectedID()) selected.insert(*editor.selectedID());
        EXPECT_EQ(selected.size(), 2u);
    }

    // The selected arrow is copied (or cut) for a paste: the next paste inserts it.
    static Check putsTheElementOnTheEditorsClipboard(std::size_t left)
    {
        return [left](CommandWiringTest& test, const Command& command) {
            editor::AnnotationEditorController& editor = withArrows(test, 1);
            test.trigger(command);
            EXPECT_EQ(editor.document->elements.size(), left);
            const editor::EditorServices& services = editor.services();
            EXPECT_EQ(services.elementClipboard->choice(*services.clipboard),
                      editor::AnnotationElementClipboard::Choice::elements);
        };
    }

    // The selected arrow moves in the stacking order, from the top (or the bottom) of two to
    // `expectedIndex`.
    static Check restacksTheSelection(bool startsOnTop, std::size_t expectedIndex)
    {
        return [startsOnTop, expectedIndex](CommandWiringTest& test, const Command& command) {
            editor::AnnotationEditorController& editor = withArrows(test, 2);
            if (!startsOnTop) editor.moveSelectedToEdge(false);
            const QUuid selected = *editor.selectedID();
            test.trigger(command);
            const std::vector<QUuid> order = elementOrder(editor);
            ASSERT_EQ(order.size(), 2u);
            EXPECT_EQ(order[expectedIndex], selected);
        };
    }

    // ---- Checks: the selection overlay's keys

    ScreenshotOverlayState& overlayState() { return overlayView()->state(); }

    // The overlay closes and nothing is captured.
    static void cancelsTheCapture(CommandWiringTest& test, const Command& command)
    {
        test.overlayUp();
        const std::int64_t before = test.clipCount();
        test.trigger(command);
        ASSERT_TRUE(test.driveUntil([&] { return test.overlayView() == nullptr; }));
        EXPECT_EQ(test.clipCount(), before);
    }

    // The overlay remembers `region` as the last one taken.
    void rememberLastRegion(QRectF region)
    {
        delegate->settingsService().set(&ScreenshotOverlaySettings::lastRegionGlobal,
                                        ScreenshotSelectionGeometry::regionText(region));
    }

    // The region the key offers becomes the overlay's candidate.
    static Check offersARegion(std::optional<QRectF> lastRegion)
    {
        return [lastRegion](CommandWiringTest& test, const Command& command) {
            // A fresh overlay: the candidate is the key's.
            test.putAway(Surface::overlay);
            test.overlayUp();
            if (lastRegion) test.rememberLastRegion(*lastRegion);
            ASSERT_FALSE(test.overlayState().keyboardCandidate().has_value());
            test.trigger(command);
            EXPECT_EQ(test.overlayState().keyboardCandidate(),
                      lastRegion.value_or(QRectF(QPointF(0, 0), QSizeF(test.displayPicture.size()))));
        };
    }

    // The region is taken: the overlay is done choosing it.
    static Check takesARegion(std::function<void(CommandWiringTest&)> prepare)
    {
        return [prepare](CommandWiringTest& test, const Command& command) {
            test.overlayUp();
            prepare(test);
            ScreenshotOverlayState& overlay = test.overlayState();
            ASSERT_EQ(overlay.phase(), ScreenshotOverlayState::Phase::drawing);
            test.trigger(command);
            EXPECT_NE(overlay.phase(), ScreenshotOverlayState::Phase::drawing);
            test.putAway(Surface::overlay);
        };
    }

    // The hint panel's hidden state flips and is kept.
    static void togglesTheHints(CommandWiringTest& test, const Command& command)
    {
        test.overlayUp();
        SettingsService& settings = test.delegate->settingsService();
        const bool before = settings.current<ScreenshotOverlaySettings>().hintPanelHidden;
        test.trigger(command);
        EXPECT_EQ(settings.current<ScreenshotOverlaySettings>().hintPanelHidden, !before);
        settings.set(&ScreenshotOverlaySettings::hintPanelHidden, before);
    }

    // ---- Checks: a capture kept as a file

    // Pixels enough that a picture of noise makes a PNG of more than 20 MiB, which is kept as a file.
    static constexpr QSize kFileCaptureSize{3200, 2400};

    // A picture that does not compress: every pixel of its own colour.
    static QImage noise(QSize size)
    {
        QImage picture(size, QImage::Format_RGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < size.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(picture.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                line[x] = 0xFF000000u | (random.generate() & 0xFFFFFFu);
        }
        return picture;
    }

    // The file on the clipboard; empty when it holds none.
    QUrl clipboardFile() const
    {
        const auto items = platform->pasteboard->items();
        if (items.empty()) return {};
        const auto file = std::ranges::find(items.front(), UTI::fileURL, &Representation::uti);
        return file == items.front().end() ? QUrl() : QUrl(QString::fromUtf8(file->data));
    }

    // A capture's card in front for a screenshot kept as a file (one of 20 MiB or more, saved in the
    // capture folder instead of the history); the file. The display is a large one for that capture
    // only.
    QUrl fileCardUp()
    {
        const Command* reveal = delegate->commands().find(u"captureCard.reveal");
        if (reveal && reveal->isEnabled() && !fileCapture.isEmpty()) return fileCapture;
        putAway(Surface::panel);
        const CaptureScreen screen = app_graph_test::oneDisplay();
        CaptureScreen large = screen;
        large.frame = QRect(QPoint(0, 0), kFileCaptureSize);
        large.pixelFrame = large.frame;
        platform->displays->setScreens({large});
        platform->displays->setImage(large.displayID, noise(kFileCaptureSize));
        const std::int64_t before = clipCount();
        EXPECT_TRUE(delegate->commands().trigger(tray_command::captureFullScreen));
        // Its clip is waited for too: made from a large file, it can land in the history long after
        // the card, while a later check counts clips.
        EXPECT_TRUE(driveUntil([&] {
            reveal = delegate->commands().find(u"captureCard.reveal");
            return reveal && reveal->isEnabled() && clipboardFile().isLocalFile() && clipCount() > before;
        })) << "no card and clip for a capture kept as a file";
        platform->displays->setScreens({screen});
        platform->displays->setImage(screen.displayID, displayPicture);
        fileCapture = clipboardFile();
        EXPECT_TRUE(fileCapture.toLocalFile().startsWith(home.filePath(u"Pictures/"_qs)))
            << fileCapture.toString().toStdString();
        EXPECT_GE(QFileInfo(fileCapture.toLocalFile()).size(), 20 * 1024 * 1024);
        return fileCapture;
    }

    // The file manager is asked to show the capture's file.
    static void revealsTheCapturesFile(CommandWiringTest& test, const Command& command)
    {
        const QUrl file = test.fileCardUp();
        ASSERT_TRUE(QFile::exists(file.toLocalFile()));
        FakeFileWorkspace& files = *test.platform->files;
        files.shown.clear();
        test.trigger(command);
        ASSERT_EQ(files.shown.size(), 1u);
        EXPECT_EQ(files.shown.front(), std::vector<QUrl>{file});
    }

    // The deletion is confirmed, and the capture's file goes to the trash.
    static void trashesTheCapturesFile(CommandWiringTest& test, const Command& command)
    {
        const QUrl file = test.fileCardUp();
        const QString path = file.toLocalFile();
        ASSERT_TRUE(QFile::exists(path));
        test.trigger(command);
        QMessageBox* confirmation = nullptr;
        ASSERT_TRUE(test.driveUntil([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                    confirmation = box;
            return confirmation != nullptr;
        })) << "no confirmation";
        EXPECT_TRUE(QFile::exists(path)) << "deleted before it was confirmed";
        const QList<QAbstractButton*> buttons = confirmation->buttons();
        const auto trash = std::ranges::find_if(buttons, [&](QAbstractButton* button) {
            return button->text() == test.text("delete.confirm.trash");
        });
        ASSERT_NE(trash, buttons.end());
        (*trash)->click();
        ASSERT_TRUE(test.driveUntil([&] { return !QFile::exists(path); }));
        EXPECT_TRUE(QFile::exists(test.home.filePath(u".local/share/Trash/files/"_qs) + file.fileName()));
        test.fileCapture.clear();
    }

    // ---- Checks: the overlay's elements and loupe

    // The pointer moves over the overlay (`local`, its own coordinates) with `modifiers` held.
    void movePointer(QPointF local, Qt::KeyboardModifiers modifiers = {})
    {
        ScreenshotOverlayView* overlay = overlayView();
        ASSERT_NE(overlay, nullptr);
        QMouseEvent move(QEvent::MouseMove, local, overlay->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                         modifiers);
        QCoreApplication::sendEvent(overlay, &move);
    }

    // The loupe over the overlay at `local`, in the mode that reads colours.
    void loupeAt(QPointF local)
    {
        overlayUp();
        overlayState().switchMode(ScreenshotOverlay::Mode::annotate);
        movePointer(local);
        ASSERT_EQ(overlayState().loupePoint(), std::optional<QPointF>(local));
    }

    // In the editor application's window, which covers the display: a button inside a pane.
    static constexpr QRectF kPane{4, 4, 48, 36};
    static constexpr QRectF kButton{10, 10, 20, 12};

    // A fresh overlay over the editor's window, element mode on (the pointer over the button with
    // Ctrl held), offering the button.
    void elementsUnderThePointer()
    {
        putAway(Surface::overlay);
        const std::int64_t pid = platform->editor.processID;
        WindowDescription window;
        window.layer = WindowLevel::normal;
        window.ownerPID = pid;
        window.number = 501;
        window.alpha = 1.0;
        window.bounds = QRectF(QPointF(0, 0), QSizeF(displayPicture.size()));
        window.title = u"Editor"_qs;
        platform->windows->setWindows({window});
        FakeElement pane;
        pane.role = u"pane"_qs;
        pane.frame = kPane;
        FakeElement button;
        button.role = u"button"_qs;
        button.frame = kButton;
        button.parent = platform->elements->add(pid, pane);
        platform->elements->add(pid, button);
        overlayUp();
        // The window list is the one the overlay took when it opened: only its own overlay has it.
        platform->windows->setWindows({});
        movePointer(kButton.center(), Qt::ControlModifier);
        ASSERT_TRUE(overlayState().isElementModeActive());
        ASSERT_TRUE(driveUntil([&] { return overlayState().elementRect() == kButton; }));
    }

    // The element level steps out from the button to its pane, or back in.
    static Check stepsTheElementLevel(bool outwards)
    {
        return [outwards](CommandWiringTest& test, const Command& command) {
            test.elementsUnderThePointer();
            if (!outwards) {
                test.overlayState().perform(OverlayKeyAction::largerElement);
                ASSERT_EQ(test.overlayState().elementRect(), kPane);
            }
            test.trigger(command);
            EXPECT_EQ(test.overlayState().elementRect(), outwards ? kPane : kButton);
            test.putAway(Surface::overlay);
        };
    }

    // The colour under the loupe goes to the clipboard as `text`, and the capture ends.
    static Check copiesTheColour(QString text)
    {
        return [text](CommandWiringTest& test, const Command& command) {
            test.loupeAt(QPointF(20, 20));
            ASSERT_EQ(test.displayPicture.pixelColor(20, 20), QColor(Qt::darkCyan));
            test.trigger(command);
            ASSERT_TRUE(test.driveUntil([&] { return test.clipboardText() == text; }))
                << test.clipboardText().toStdString();
            EXPECT_TRUE(test.driveUntil([&] { return test.overlayView() == nullptr; }));
        };
    }

    // The loupe zooms in (or out, from a zoom with room for it), and the zoom is kept.
    static Check zoomsTheLoupe(bool in)
    {
        return [in](CommandWiringTest& test, const Command& command) {
            test.loupeAt(QPointF(30, 24));
            ScreenshotOverlayState& overlay = test.overlayState();
            if (!in) overlay.perform(OverlayKeyAction::loupeZoomIn);
            const double before = overlay.loupeZoom();
            test.trigger(command);
            const double after = overlay.loupeZoom();
            if (in)
                EXPECT_GT(after, before);
            else
                EXPECT_LT(after, before);
            EXPECT_EQ(test.delegate->settingsService().current<ScreenshotOverlaySettings>().loupeZoom,
                      std::optional(after));
        };
    }

    // Presentation mode covers the displays, and the same command ends it.
    static void togglesPresentation(CommandWiringTest& test, const Command& command)
    {
        PresentationController* presentation =
            moduleOf<PresentationModule>(*test.delegate)->presentationController();
        ASSERT_NE(presentation, nullptr);
        ASSERT_FALSE(presentation->isActive());
        test.trigger(command);
        EXPECT_TRUE(presentation->isActive());
        EXPECT_FALSE(presentation->orderedSurfaces().empty());
        test.trigger(command);
        EXPECT_FALSE(presentation->isActive());
        EXPECT_TRUE(presentation->orderedSurfaces().empty());
    }

    // Drawing starts presentation mode drawing, and the same command lets clicks through again.
    static void drawsInPresentation(CommandWiringTest& test, const Command& command)
    {
        PresentationController* presentation =
            moduleOf<PresentationModule>(*test.delegate)->presentationController();
        ASSERT_NE(presentation, nullptr);
        test.trigger(command);
        ASSERT_TRUE(presentation->isActive());
        EXPECT_EQ(presentation->mode(), PresentationInputMode::annotate);
        test.trigger(command);
        EXPECT_EQ(presentation->mode(), PresentationInputMode::passthrough);
        presentation->stop();
    }

    // ---- The table

    // Every command, and its check.
    static const std::map<QString, Check>& checks()
    {
        static const std::map<QString, Check> table = [] {
            std::map<QString, Check> rows{
                {u"panel.toggle"_qs, &togglesThePanel},
                {u"tray.togglePanel"_qs, &togglesThePanel},
                {u"pasteQueue.toggle"_qs, &togglesThePasteQueue},
                {u"tray.togglePasteQueue"_qs, &togglesThePasteQueue},
                {u"capture.region"_qs, &startsARegionCapture},
                {u"tray.captureRegion"_qs, &startsARegionCapture},
                {u"capture.regionAfterDelay"_qs, &startsADelayedRegionCapture},
                {u"tray.captureRegionAfterDelay"_qs, &startsADelayedRegionCapture},
                {u"capture.text"_qs, &capturesText},
                {u"tray.captureText"_qs, &capturesText},
                {u"translation.region"_qs, &translatesNoRegionWithoutAnEngine},
                {u"tray.translateRegion"_qs, &translatesNoRegionWithoutAnEngine},
                {u"tray.scrollCapture"_qs, &capturesByScrolling},
                {u"tray.toggleAudioRecording"_qs, &togglesAnAudioRecording},
                {u"audioRecording.toggle"_qs, &togglesAnAudioRecording},
                {u"audioRecording.togglePause"_qs, &pausesTheAudioRecording},
                {u"tray.toggleRecording"_qs, &togglesAScreenRecording},
                {u"recording.toggle"_qs, &togglesAScreenRecording},
                {u"recording.togglePause"_qs, &pausesTheScreenRecording},
                {u"tray.recordFullScreen"_qs, &recordsTheWholeScreen},
                {u"tray.togglePresentation"_qs, &togglesPresentation},
                {u"presentation.toggle"_qs, &togglesPresentation},
                {u"presentation.toggleAnnotate"_qs, &drawsInPresentation},
                {u"tray.captureFullScreen"_qs,
                 [](CommandWiringTest& test, const Command& command) {
                     const std::int64_t before = test.clipCount();
                     test.trigger(command);
                     ASSERT_TRUE(test.driveUntil([&] { return test.clipCount() == before + 1; }));
                 }},
                {u"tray.openSettings"_qs, opensSettingsOn({SettingsSection::general})},
                {u"panel.openSettings"_qs, opensSettingsOn({SettingsSection::general})},
                {u"panel.manageCategories"_qs,
                 opensSettingsOn({SettingsSection::clipboard, ClipboardSubTab::categories})},
                {u"tray.pauseIndefinitely"_qs, pauses(std::nullopt)},
                {u"tray.pauseFor1Minute"_qs, pauses(1)},
                {u"tray.pauseFor2Minutes"_qs, pauses(2)},
                {u"tray.pauseFor5Minutes"_qs, pauses(5)},
                {u"tray.pauseFor15Minutes"_qs, pauses(15)},
                {u"tray.pauseFor30Minutes"_qs, pauses(30)},
                {u"tray.pauseFor1Hour"_qs, pauses(60)},
                {u"tray.pauseFor3Hours"_qs, pauses(180)},
                {u"tray.pauseFor8Hours"_qs, pauses(480)},
                {u"tray.pauseCustom"_qs,
                 [](CommandWiringTest& test, const Command& command) {
                     test.prompts->pauseMinutes = [] { return std::optional<QString>(u"7"_qs); };
                     pauses(7)(test, command);
                 }},
                {u"tray.resume"_qs,
                 [](CommandWiringTest& test, const Command& command) {
                     test.delegate->capturePause()->pause(std::nullopt);
                     ASSERT_FALSE(test.copyIsRecorded(u"paused"_qs));
                     test.trigger(command);
                     EXPECT_FALSE(
                         test.delegate->settingsService().current<ClipboardCaptureSettings>().paused);
                     EXPECT_FALSE(test.delegate->shell()->showsPause());
                     EXPECT_TRUE(test.copyIsRecorded(u"resumed"_qs));
                 }},
                {u"tray.quit"_qs, &quits},
                {u"pinning.pinFirstItem"_qs, &pinsTheClipboardPicture},
                {u"tray.toggleAllStickers"_qs, &hidesAndShowsEveryPin},
                {u"panel.pin"_qs, &pinsThePictureClip},
                {u"panel.toggleAllPins"_qs, &hidesAndShowsEveryPin},
                {u"captureCard.pin"_qs, &pinsTheCapture},
                {u"editor.pin"_qs, &pinsTheMarkedUpPicture},

                {u"panel.paste"_qs, &pastesTheSelectedClip},
                {u"panel.pasteAsText"_qs, &pastesTheSelectedClip},
                {u"panel.pasteAll"_qs, &pastesTheSelectedClips},
                {u"panel.startPasteQueue"_qs, &queuesTheSelectedClips},
                {u"panel.clearSelection"_qs, &clearsTheMultiSelection},
                {u"panel.copy"_qs, &copiesTheSelectedClip},
                {u"panel.rename"_qs, opensAnInlineEditor(&PanelEditingState::renamingItemID)},
                {u"panel.editAbbreviation"_qs,
                 opensAnInlineEditor(&PanelEditingState::abbreviationEditingItemID)},
                {u"panel.moveToCategory"_qs, &filesTheClipUnderTheCategory},
                {u"panel.removeFromCategory"_qs, &takesTheClipOutOfItsCategory},
                {u"panel.newCategoryWithSelection"_qs, &asksForANewCategory},
                {u"panel.toggleSnippet"_qs, &makesTheClipASnippet},
                {u"panel.quickLook"_qs, &previewsTheClip},
                {u"panel.save"_qs, &savesTheClipToAFile},
                {u"panel.delete"_qs, &deletesTheClip},
                {u"panel.undoDelete"_qs, &bringsTheDeletedClipBack},
                {u"panel.edit"_qs, &editsTheClipsContent},
                {u"panel.annotate"_qs, &annotatesThePictureClip},
                {u"panel.togglePreview"_qs, &togglesThePreviewSide},
                {u"panel.translate"_qs, &translatesTheSelectedClip},
                {u"panel.copyRecognizedText"_qs, &copiesTheTextReadInThePicture},
                {u"panel.close"_qs, &closesThePanel},
                {u"panel.quit"_qs, &quits},
                {u"panel.toggleDisplayMode"_qs, &togglesTheDisplayMode},

                {u"captureCard.copy"_qs, &copiesTheCapture},
                {u"captureCard.copyText"_qs, &copiesTheCapturesText},
                {u"captureCard.edit"_qs, &editsTheCapture},
                {u"captureCard.translate"_qs, &translatesTheCapture},
                {u"captureCard.reveal"_qs, &revealsTheCapturesFile},
                {u"captureCard.delete"_qs, &trashesTheCapturesFile},

                {u"editor.copy"_qs, &copiesTheMarkedUpPicture},
                {u"editor.save"_qs, &savesThePicture},
                {u"editor.ocr"_qs, &offersNoOCRInTheCaptureEditor},
                {u"editor.translate"_qs, &translatesOnlyWithAnEngine},
                {u"editor.cancel"_qs, &closesTheEditorUnsaved},
                {u"editor.switchRecord"_qs, &switchesThePickedRegionsCapture},
                {u"editor.switchScroll"_qs, &switchesThePickedRegionsCapture},

                {u"editor.undo"_qs, leavesElements(1, 0)},
                {u"editor.redo"_qs, leavesElements(1, 1,
                                                   [](editor::AnnotationEditorController& editor) {
                                                       editor.performUndo();
                                                       EXPECT_TRUE(editor.document->elements.empty());
                                                   })},
                {u"editor.selectAll"_qs, &selectsEveryElement},
                {u"editor.duplicate"_qs, leavesElements(1, 2)},
                {u"editor.copyElement"_qs, putsTheElementOnTheEditorsClipboard(1)},
                {u"editor.cutElement"_qs, putsTheElementOnTheEditorsClipboard(0)},
                {u"editor.paste"_qs, leavesElements(1, 2,
                                                    [](editor::AnnotationEditorController& editor) {
                                                        EXPECT_TRUE(editor.copySelected());
                                                    })},
                {u"editor.delete"_qs, leavesElements(1, 0)},
                {u"editor.bringForward"_qs, restacksTheSelection(false, 1)},
                {u"editor.sendBackward"_qs, restacksTheSelection(true, 0)},
                {u"editor.bringToFront"_qs, restacksTheSelection(false, 1)},
                {u"editor.sendToBack"_qs, restacksTheSelection(true, 0)},

                {u"overlay.cancel"_qs, &cancelsTheCapture},
                {u"overlay.wholeScreen"_qs, offersARegion(std::nullopt)},
                {u"overlay.lastRegion"_qs, offersARegion(QRectF(8, 6, 30, 20))},
                {u"overlay.take"_qs, takesARegion([](CommandWiringTest& test) {
                     test.overlayState().perform(OverlayKeyAction::wholeScreen);
                 })},
                {u"overlay.takeLastRegion"_qs, takesARegion([](CommandWiringTest& test) {
                     test.rememberLastRegion(QRectF(8, 6, 30, 20));
                 })},
                {u"overlay.toggleHints"_qs, &togglesTheHints},
                {u"overlay.largerElement"_qs, stepsTheElementLevel(true)},
                {u"overlay.smallerElement"_qs, stepsTheElementLevel(false)},
                {u"overlay.copy"_qs, copiesTheColour(u"#008080"_qs)},
                {u"overlay.copyRGB"_qs, copiesTheColour(u"rgb(0, 128, 128)"_qs)},
                {u"overlay.copyHSL"_qs, copiesTheColour(u"hsl(180, 100%, 25%)"_qs)},
                {u"overlay.loupeZoomIn"_qs, zoomsTheLoupe(true)},
                {u"overlay.loupeZoomOut"_qs, zoomsTheLoupe(false)},
            };
            for (int digit = 1; digit <= panel_command::kPasteItemCount; ++digit)
                rows.emplace(panel_command::pasteItem(digit), &pastesTheListedClipOfItsNumber);
            // The highlighter has no key and no button of its own, and the editor does not offer
            // the live-only tools: no command.
            for (const auto& tool : annotation::kAnnotationToolNames.cases)
                if (tool.value != annotation::AnnotationTool::highlighter &&
                    !editor::editorTool(tool.value).liveOnly)
                    rows.emplace(editorview::EditorCommands::toolCommandId(tool.value), &selectsItsTool);
            for (const CaptureModeShortcut& row : CaptureModeShortcuts::all().rows())
                rows.emplace(row.commandId(), overlayMode(row.target) ? &switchesTheOverlayMode
                                                                      : &leavesTheOverlayForItsFeature);
            return rows;
        }();
        return table;
    }

    // The ids registered now, each with the surface it is reached on.
    std::vector<std::pair<QString, Surface>> registered() const
    {
        std::vector<std::pair<QString, Surface>> ids;
        for (const Command* command : delegate->commands().all())
            ids.emplace_back(command->id, command_wiring_test::surfaceOf(command->scope));
        return ids;
    }

    // The capture folder and the trash are in a home of the test's own.
    TemporaryHome home;
    // The file of the capture kept as a file, while its card is up.
    QUrl fileCapture;
    QString manualCategory;
    bool hasImageClip = false;
    int copies = 0;
    std::unique_ptr<QMenu> rowMenu;
};

TEST_F(CommandWiringTest, EveryRegisteredCommandHasItsEffect)
{
    using command_wiring_test::nameOf;
    // Each surface comes up in turn and the registry is listed again with it up: a command that
    // exists only while its surface is up needs its row too. Each command is checked with the
    // surface it is reached on up; by id, since a check may restart a module, which registers its
    // commands anew.
    std::set<QString> checked;
    for (const Surface surface : command_wiring_test::kSurfaces) {
        SCOPED_TRACE(nameOf(surface));
        bringUp(surface);
        if (HasFatalFailure()) return;
        const auto ids = registered();
        ASSERT_FALSE(ids.empty());
        for (const auto& [id, reachedOn] : ids) {
            if (checked.contains(id)) continue;
            SCOPED_TRACE(id.toStdString());
            const auto check = checks().find(id);
            ASSERT_NE(check, checks().end()) << "command " << id.toStdString() << " has no effect check";
            if (reachedOn > surface) continue;
            bringUp(reachedOn);
            if (HasFatalFailure()) return;
            const Command* command = delegate->commands().find(id);
            ASSERT_NE(command, nullptr) << "gone before its turn";
            check->second(*this, *command);
            if (HasFatalFailure()) return;
            checked.insert(id);
        }
        putAway(surface);
        if (HasFatalFailure()) return;
    }
}

TEST_F(CommandWiringTest, EveryCheckHasItsCommandAndEveryCommandItsPlace)
{
    // What is registered at launch and with each surface up.
    std::set<QString> registered;
    for (const Surface surface : command_wiring_test::kSurfaces) {
        bringUp(surface);
        if (HasFatalFailure()) return;
        for (const Command* command : delegate->commands().all()) {
            registered.insert(command->id);
            // Its name is in the tables: the localizer shows a missing one as its bare key.
            if (!command->labelKey.isEmpty()) {
                EXPECT_NE(delegate->localization().text(command->labelKey), command->labelKey)
                    << command->id.toStdString() << " is named by " << command->labelKey.toStdString()
                    << ", which no table has";
            }
        }
        putAway(surface);
    }
    for (const auto& [id, check] : checks())
        EXPECT_TRUE(registered.contains(id)) << "stale check: " << id.toStdString() << " is not registered";
    // A tray or global command that no layout or shortcut row names could never be reached.
    const std::vector<QStringView> trayRows = StatusMenu::commandIDs();
    const std::vector<QStringView> shortcutRows = GlobalHotkeys::commandIDs();
    for (const Command* command : delegate->commands().all()) {
        if (command->scope == CommandScope::tray) {
            EXPECT_NE(std::ranges::find(trayRows, QStringView(command->id)), trayRows.end())
                << command->id.toStdString();
        }
        if (command->scope == CommandScope::global) {
            EXPECT_NE(std::ranges::find(shortcutRows, QStringView(command->id)), shortcutRows.end())
                << command->id.toStdString();
        }
    }
}

// The features are those of the modules that run, and only their controls exist: no row, key or
// grab of a feature that is not built.
TEST_F(CommandWiringTest, TheFeaturesAreThoseOfTheRunningModules)
{
    const FeatureSet features = delegate->commands().features();
    for (const Feature built :
         {Feature::history, Feature::clipboardPanel, Feature::quickLook, Feature::settingsWindow,
          Feature::clipboardSettings, Feature::screenCapture, Feature::annotation, Feature::textCapture,
          Feature::scrollingCapture, Feature::pinning, Feature::audioRecording, Feature::presentation,
          Feature::screenRecording, Feature::translation})
        EXPECT_TRUE(features.has(built)) << rawName(built).toStdString();
    EXPECT_EQ(features.has(Feature::pasteQueue), BuildTarget::current().pasteQueueEnabled());
    EXPECT_EQ(features.has(Feature::textExpansion), BuildTarget::current().textExpansionEnabled());
    EXPECT_FALSE(features.has(Feature::sync));
    for (const Command* command : delegate->commands().all())
        EXPECT_TRUE(features.has(command->feature)) << command->id.toStdString();
    const auto pin = static_cast<std::uint32_t>(HotkeyAction::pinFirstItem);
    EXPECT_TRUE(platform->hotKeys->held().contains(pin)) << "Ctrl+Shift+P pins, now that pins run";

    // The modules stop: their commands and features go, and their keys are let go.
    delegate->applicationWillTerminate();
    EXPECT_TRUE(delegate->commands().all().empty());
    EXPECT_EQ(delegate->commands().features(), FeatureSet{});
}

} // namespace tulvo::testing
