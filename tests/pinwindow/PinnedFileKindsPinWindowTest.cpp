#include "pinwindow/PinWindowRig.h"
#include "pinwindow/PinnedImageWindowController.h"

#include "fakes/FakeFileWorkspace.h"
#include "pinchrome/PinnedCardInteraction.h"
#include "pinfile/PinnedAudioView.h"
#include "pinfile/PinnedFileView.h"
#include "pinsession/PinnedImageSessionController.h"
#include "pinwindow/PinnedImagePanel.h"
#include "system/SecurityScopedFileAccess.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <string>

namespace tulvo::file_kinds_pin_window_test {

using testing::PinWindowRig;

struct CardLayoutCase {
    const char* name;
    PinnedContentPayload payload;
    // Centred on the rig's screen (middle at 720, 462.5; halves round away from zero).
    QRectF frame;
    QSizeF initialSize;
    QSizeF minimumSize;
    bool isAudio;
};

const CardLayoutCase kCardLayouts[] = {
    {"file", PinnedFilePayload{u"/tmp/a.bin"_qs}, QRectF(590, 338, 260, 250), QSizeF(260, 250),
     QSizeF(160, 90), false},
    {"audio", PinnedAudioPayload{u"/tmp/a.mp3"_qs}, QRectF(550, 397, 340, 132), QSizeF(340, 132),
     QSizeF(240, 96), true},
    {"slides", PinnedDocumentPayload{u"/tmp/talk.PPTX"_qs}, QRectF(320, 213, 800, 500), QSizeF(800, 500),
     QSizeF(160, 90), false},
    // 800 is more than 90 % of the 875 visible: the page is as tall as 787.5 allows.
    {"page", PinnedDocumentPayload{u"/tmp/letter.docx"_qs}, QRectF(410, 69, 620, 788), QSizeF(620, 787.5),
     QSizeF(160, 90), false},
};

class CardPinLayoutTest : public ::testing::TestWithParam<CardLayoutCase> {};

TEST_P(CardPinLayoutTest, opensAtItsKindsSizeCentredWithItsCard)
{
    const CardLayoutCase& c = GetParam();
    PinWindowRig rig;
    const SecurityScopedFileAccess access;
    PinnedImageWindowDeps deps = rig.deps();
    deps.fileAccess = &access;
    PinnedImageWindowController controller(c.payload, std::nullopt, std::nullopt, {}, deps);
    EXPECT_EQ(QRectF(controller.panel().geometry()), c.frame);
    EXPECT_EQ(controller.sessionController().initialSize(), c.initialSize);
    EXPECT_EQ(controller.sessionController().scale(), 1);
    EXPECT_EQ(controller.sessionController().minimumResizeSize(), c.minimumSize);
    QWidget* content = controller.panel().content();
    if (c.isAudio)
        EXPECT_NE(qobject_cast<PinnedAudioView*>(content), nullptr);
    else
        EXPECT_NE(qobject_cast<PinnedFileView*>(content), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, CardPinLayoutTest, ::testing::ValuesIn(kCardLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileKindsPinWindowTest, aDoubleClickOnTheCardReachesTheDesktopThroughThePinsWorkspace)
{
    PinWindowRig rig;
    const SecurityScopedFileAccess access;
    FakeFileWorkspace workspace;
    PinnedImageWindowDeps deps = rig.deps();
    deps.fileAccess = &access;
    deps.files = &workspace;
    PinnedImageWindowController controller(PinnedFilePayload{u"/tmp/some-letter.odt"_qs}, std::nullopt,
                                           std::nullopt, {}, deps);
    controller.show(false);
    auto* card = qobject_cast<PinnedFileView*>(controller.panel().content());
    ASSERT_NE(card, nullptr);
    QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(130, 125), QPointF(720, 462), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&card->interaction(), &event);
    EXPECT_EQ(workspace.opened, std::vector<QUrl>{QUrl::fromLocalFile(u"/tmp/some-letter.odt"_qs)});
}

TEST(FileKindsPinWindowTest, withoutFileAccessAFilePinClosesAtOnce)
{
    PinWindowRig rig;
    const auto controller = rig.make(PinnedFilePayload{u"/tmp/a.bin"_qs});
    controller->show(false);
    EXPECT_EQ(rig.closes, 1);
}

} // namespace tulvo::file_kinds_pin_window_test
