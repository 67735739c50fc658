#include "AppGraphFixture.h"
#include "AppModules.h"
#include "panel/PanelCommands.h"
#include "pinchrome/PinnedCardInteraction.h"
#include "pincolor/PinnedColorView.h"
#include "pinfile/PinnedAudioView.h"
#include "pinfile/PinnedFileView.h"
#include "pins/PinsModule.h"
#include "pinwindow/PinnedImagePanel.h"
#include "shell/PanelWindow.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>

#include <algorithm>

namespace tulvo::testing {

// Files, audio files and colours copied in other applications are pinned from the panel over the
// real application graph, each into the card of its kind.
class PinFileKindsWiringTest : public AppGraphTest {
protected:
    void SetUp() override
    {
        AppGraphTest::SetUp();
        platform->displays->setScreens({app_graph_test::oneDisplay()});
        launch();
        ASSERT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
        ASSERT_NE(moduleOf<PinsModule>(*delegate), nullptr);
        ASSERT_NE(moduleOf<PinsModule>(*delegate)->manager(), nullptr);
    }

    PinnedImageManager& pins() { return *moduleOf<PinsModule>(*delegate)->manager(); }
    // The snapshot of the pin opened last, kept by the fixture so its payload outlives the call.
    const PinnedStickerSnapshot& lastPinned()
    {
        snapshots = pins().snapshots();
        return snapshots.back();
    }
    std::vector<PinnedStickerSnapshot> snapshots;

    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }

    // Another application copies `representations`; the panel opens with that clip selected and its
    // Pin is triggered. The pinned content's window, once it shows.
    PinnedImagePanel* pinFromPanel(const std::vector<Representation>& representations)
    {
        const std::int64_t before = clipCount();
        platform->pasteboard->setItems({representations});
        pollClipboard();
        EXPECT_EQ(clipCount(), before + 1);
        PanelWindowController& window = *panelWindowOf(*delegate);
        window.openPanel();
        EXPECT_TRUE(comesOnScreen(window));
        ClipboardPanelViewModel& model = *viewModelOf(*delegate);
        EXPECT_TRUE(driveUntil([&] { return model.items().size() == std::size_t(before + 1); }));
        if (model.items().empty()) return nullptr;
        const ClipItem clip = model.items().front();
        model.selectionRules().setSelectedID(clip.id);
        const int pinned = pins().stickerCount();
        {
            const PanelCommands::Subject scope(model.commands(), clip);
            EXPECT_TRUE(model.commands().registry().trigger(panel_command::pin));
        }
        EXPECT_TRUE(driveUntil([&] { return pins().stickerCount() == pinned + 1; }));
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* pin = qobject_cast<PinnedImagePanel*>(widget);
                pin && pin->isVisible() && pin->windowTitle() == pins().snapshots().back().payload.title())
                return pin;
        return nullptr;
    }

    static std::vector<Representation> fileURL(const QString& path)
    {
        return {{UTI::fileURL, QUrl::fromLocalFile(path).toEncoded()}};
    }
};

TEST_F(PinFileKindsWiringTest, aFileFromThePanelBecomesAFileCardThatOpensOnADoubleClick)
{
    const QString letter = file(u"letter.odt"_qs, "PK\x03\x04");
    PinnedImagePanel* pin = pinFromPanel(fileURL(letter));
    ASSERT_NE(pin, nullptr);
    const auto* payload = lastPinned().payload.as<PinnedFilePayload>();
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(payload->path, letter);
    EXPECT_EQ(pin->size(), QSize(260, 250));
    auto* card = qobject_cast<PinnedFileView*>(pin->content());
    ASSERT_NE(card, nullptr);

    QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(130, 120), pin->mapToGlobal(QPointF(130, 120)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&card->interaction(), &event);
    EXPECT_EQ(platform->files->opened, std::vector<QUrl>{QUrl::fromLocalFile(letter)});
}

TEST_F(PinFileKindsWiringTest, anAudioFileFromThePanelBecomesAnAudioCard)
{
    const QString song = file(u"song.mp3"_qs, "ID3");
    PinnedImagePanel* pin = pinFromPanel(fileURL(song));
    ASSERT_NE(pin, nullptr);
    ASSERT_NE(lastPinned().payload.as<PinnedAudioPayload>(), nullptr);
    EXPECT_EQ(pin->size(), QSize(340, 132));
    auto* card = qobject_cast<PinnedAudioView*>(pin->content());
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(driveUntil([&] { return card->waveformLoaded(); }))
        << "the waveform is read in the background";
}

TEST_F(PinFileKindsWiringTest, aColourFromThePanelBecomesASwatchThatCopiesItsCode)
{
    PinnedImagePanel* pin = pinFromPanel({{UTI::plainText, "sky: #3366ff"}});
    ASSERT_NE(pin, nullptr);
    const auto* payload = lastPinned().payload.as<PinnedColorPayload>();
    ASSERT_NE(payload, nullptr);
    ASSERT_EQ(payload->colors.size(), 1U);
    EXPECT_EQ(payload->colors.front().name, u"sky"_qs);
    EXPECT_EQ(pin->size(), QSize(220, 180));
    auto* swatch = qobject_cast<PinnedColorView*>(pin->content());
    ASSERT_NE(swatch, nullptr);

    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(110, 90), pin->mapToGlobal(QPointF(110, 90)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&swatch->interaction(), &event);
    }
    const std::vector<GeneralPasteboard::Item> items = platform->pasteboard->items();
    ASSERT_FALSE(items.empty());
    const auto text = std::ranges::find(items.front(), UTI::plainText, &Representation::uti);
    ASSERT_NE(text, items.front().end());
    EXPECT_EQ(text->data, QByteArray("#3366FF")) << "the code alone, never the name";
}

} // namespace tulvo::testing
