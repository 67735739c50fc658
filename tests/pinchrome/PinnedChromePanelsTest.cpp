#include "pinchrome/PinChromeRig.h"
#include "pinchrome/PinnedChromeModePanels.h"
#include "pinchrome/PinnedChromeValuePanels.h"

#include "fakes/FakeMediaPlayer.h"
#include "ui/MediaPlayback.h"

#include <gtest/gtest.h>

#include <functional>

namespace tulvo {

using testing::click;
using testing::describe;

class PinnedChromePanelsTest : public ::testing::Test {
protected:
    testing::PinChromeRig rig;
    QStringList calls;
    std::function<void()> record(const char* name)
    {
        return [this, name] { calls << QString::fromLatin1(name); };
    }
};

TEST_F(PinnedChromePanelsTest, actionsPanelShowsCopyAndCloseLocalizedAndTheOptionalOnesFirst)
{
    PinnedImageActionsView bare(rig.texts, record("copy"), record("close"));
    EXPECT_EQ(describe(bare.buttons()), (QStringList{"doc.on.doc|menu.copy|off", "xmark|sticker.close|off"}));
    for (PinnedImageChromeIconButton* button : bare.buttons())
        click(*button);
    EXPECT_EQ(calls, (QStringList{"copy", "close"}));

    calls.clear();
    PinnedImageActionsView full(rig.texts, record("copy"), record("close"), record("edit"),
                                new PinnedFontSizeToggleButton(rig.session, rig.texts, record("fontSize")));
    EXPECT_EQ(describe(full.buttons()), (QStringList{"textformat.size|preview.fontSize|off",
                                                     "pencil.tip.crop.circle|sticker.edit.help|off",
                                                     "doc.on.doc|menu.copy|off", "xmark|sticker.close|off"}));
    for (PinnedImageChromeIconButton* button : full.buttons())
        click(*button);
    EXPECT_EQ(calls, (QStringList{"fontSize", "edit", "copy", "close"}));
}

TEST_F(PinnedChromePanelsTest, transformPanelFollowsTextSelectionMadeElsewhere)
{
    PinnedImageTransformControlsView rotateOnly(rig.session, rig.texts, record("rotate"), record("select"),
                                                false);
    EXPECT_EQ(describe(rotateOnly.buttons()), (QStringList{"rotate.right|sticker.rotate90.help|off"}));

    PinnedImageTransformControlsView panel(rig.session, rig.texts, record("rotate"), record("select"), true);
    EXPECT_EQ(describe(panel.buttons()), (QStringList{"rotate.right|sticker.rotate90.help|off",
                                                      "text.viewfinder|sticker.selectText.help|off"}));
    rig.session.beginImageTextSelection();
    EXPECT_EQ(describe(panel.buttons())[1], QStringLiteral("checkmark|sticker.finishSelecting.help|on"));
    rig.session.finishImageTextSelection();
    EXPECT_EQ(describe(panel.buttons())[1], QStringLiteral("text.viewfinder|sticker.selectText.help|off"));

    for (PinnedImageChromeIconButton* button : panel.buttons())
        click(*button);
    EXPECT_EQ(calls, (QStringList{"rotate", "select"}));
}

struct ModePanelCase {
    const char* name;
    std::function<PinnedChromeCapsule*(PinnedImageSessionController&, const Localizer&,
                                       std::function<void()>)>
        make;
    std::function<void(PinnedImageSessionController&, bool)> setMode;
    const char* off;
    const char* on;
};

class PinnedChromeModePanelTest : public ::testing::TestWithParam<ModePanelCase> {};

TEST_P(PinnedChromeModePanelTest, showsCheckmarkWhileTheModeIsOnAndTogglesThroughOneCallback)
{
    testing::PinChromeRig rig;
    const ModePanelCase& c = GetParam();
    int toggles = 0;
    std::unique_ptr<PinnedChromeCapsule> panel(c.make(rig.session, rig.texts, [&toggles] { ++toggles; }));
    ASSERT_EQ(panel->buttons().size(), 1u);
    EXPECT_EQ(describe(panel->buttons()), QStringList{QString::fromLatin1(c.off)});
    c.setMode(rig.session, true);
    EXPECT_EQ(describe(panel->buttons()), QStringList{QString::fromLatin1(c.on)});
    click(*panel->buttons()[0]);
    c.setMode(rig.session, false);
    EXPECT_EQ(describe(panel->buttons()), QStringList{QString::fromLatin1(c.off)});
    click(*panel->buttons()[0]);
    EXPECT_EQ(toggles, 2);

    // One 20-point button in the capsule: 32 by 32.
    EXPECT_EQ(panel->sizeHint(), QSize(32, 32));
}

const ModePanelCase kModePanelCases[] = {
    {"textEdit",
     [](PinnedImageSessionController& s, const Localizer& t, std::function<void()> toggle)
         -> PinnedChromeCapsule* { return new PinnedTextEditView(s, t, std::move(toggle)); },
     [](PinnedImageSessionController& s, bool on) { on ? s.beginTextEditing() : s.finishTextEditing(); },
     "square.and.pencil|sticker.editText.help|off", "checkmark|sticker.finishEditing.help|on"},
    {"browse",
     [](PinnedImageSessionController& s, const Localizer& t, std::function<void()> toggle)
         -> PinnedChromeCapsule* { return new PinnedBrowseToggleView(s, t, std::move(toggle)); },
     [](PinnedImageSessionController& s, bool on) { s.setBrowsingContent(on); },
     "cursorarrow.click.2|sticker.browse.help|off", "checkmark|sticker.finishBrowsing.help|on"},
};

INSTANTIATE_TEST_SUITE_P(Panels, PinnedChromeModePanelTest, ::testing::ValuesIn(kModePanelCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PinnedChromePanelsTest, fontSizeToggleIsHighlightedWhileTheSliderShows)
{
    PinnedFontSizeToggleButton toggle(rig.session, rig.texts, record("toggle"));
    EXPECT_FALSE(toggle.isActive());
    rig.session.setShowsFontSizeSlider(true);
    EXPECT_TRUE(toggle.isActive());
    EXPECT_EQ(toggle.systemSymbolName(), QStringLiteral("textformat.size"));
}

TEST_F(PinnedChromePanelsTest, opacityPanelWritesTheSliderAndShowsThePublishedValue)
{
    PinnedImageOpacityControlView panel(rig.session, rig.texts);
    EXPECT_EQ(panel.toolTip(), QStringLiteral("preview.opacity"));
    EXPECT_EQ(panel.valueText(), QStringLiteral("100%"));
    EXPECT_EQ(panel.slider().sliderPosition(), PinnedChromeSlider::resolution);

    panel.slider().setValue(PinnedChromeSlider::resolution / 2);
    EXPECT_DOUBLE_EQ(rig.session.opacity(), 0.5);
    EXPECT_EQ(panel.valueText(), QStringLiteral("50%"));

    rig.session.setOpacity(0.335);
    EXPECT_EQ(panel.valueText(), QStringLiteral("34%")) << "rounded, not truncated";
    EXPECT_DOUBLE_EQ(panel.slider().value(), 0.335);

    panel.slider().setValue(0);
    EXPECT_DOUBLE_EQ(rig.session.opacity(), 0) << "the slider reaches 0";
    EXPECT_EQ(panel.valueText(), QStringLiteral("0%"));
}

TEST_F(PinnedChromePanelsTest, fontSizePanelRangeIsTheControllersClamp)
{
    PinnedTextFontSizeControlView panel(rig.session, rig.texts);
    EXPECT_EQ(panel.valueText(), QStringLiteral("15px"));
    panel.slider().setValue(0);
    EXPECT_DOUBLE_EQ(rig.session.textFontSize(), 10);
    EXPECT_EQ(panel.valueText(), QStringLiteral("10px"));
    panel.slider().setValue(PinnedChromeSlider::resolution);
    EXPECT_DOUBLE_EQ(rig.session.textFontSize(), 100);
    EXPECT_EQ(panel.valueText(), QStringLiteral("100px"));
    rig.session.setTextFontSize(22.5);
    EXPECT_EQ(panel.valueText(), QStringLiteral("23px"));
}

TEST_F(PinnedChromePanelsTest, centrePanelSwitchesWithTheFontSizeToggleAtOnce)
{
    PinnedTextCenterControlView centre(rig.session, rig.texts);
    centre.show();
    EXPECT_EQ(&centre.current(), static_cast<PinnedChromeSliderPanel*>(&centre.opacityPanel()));
    EXPECT_TRUE(centre.opacityPanel().isVisible());
    EXPECT_FALSE(centre.fontSizePanel().isVisible());

    rig.session.setShowsFontSizeSlider(true);
    EXPECT_EQ(&centre.current(), static_cast<PinnedChromeSliderPanel*>(&centre.fontSizePanel()));
    EXPECT_TRUE(centre.fontSizePanel().isVisible());
    EXPECT_FALSE(centre.opacityPanel().isVisible());

    rig.session.setShowsFontSizeSlider(false);
    EXPECT_TRUE(centre.opacityPanel().isVisible());
}

class PinnedVideoControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto owned = std::make_unique<testing::FakeMediaPlayer>();
        player = owned.get();
        playback = std::make_unique<MediaPlayback>(QStringLiteral("/tmp/tulvo-test/clip.mp4"), false, true,
                                                   false, true, std::move(owned), access);
        player->length = 75;
        player->tick(0);
        view = std::make_unique<PinnedVideoControlsView>(*playback, rig.texts);
    }

    testing::PinChromeRig rig;
    SecurityScopedFileAccess access;
    testing::FakeMediaPlayer* player = nullptr;
    std::unique_ptr<MediaPlayback> playback;
    std::unique_ptr<PinnedVideoControlsView> view;
};

TEST_F(PinnedVideoControlsTest, showsElapsedTimeAndPlayState)
{
    EXPECT_EQ(view->timeText(), QStringLiteral("0:00"));
    EXPECT_EQ(describe({&view->playButton()}), QStringList{"play.fill|sticker.playVideo|off"});

    playback->setProgress(0.5);
    EXPECT_EQ(view->timeText(), QStringLiteral("0:38")) << "37.5 s rounds away from zero";

    click(view->playButton());
    EXPECT_TRUE(playback->isPlaying());
    EXPECT_EQ(describe({&view->playButton()}), QStringList{"pause.fill|sticker.pauseVideo|off"});
    click(view->playButton());
    EXPECT_FALSE(playback->isPlaying());
}

TEST_F(PinnedVideoControlsTest, draggingPausesForTheDragAndResumesOnlyWhatPlayed)
{
    playback->play();
    player->calls.clear();
    view->slider().setSliderDown(true);
    Q_EMIT view->slider().sliderPressed();
    view->slider().setValue(PinnedChromeSlider::resolution / 4);
    EXPECT_DOUBLE_EQ(playback->progress(), 0.25);
    EXPECT_FALSE(player->running) << "paused while scrubbing";
    Q_EMIT view->slider().sliderReleased();
    EXPECT_TRUE(player->running);

    playback->pause();
    Q_EMIT view->slider().sliderPressed();
    view->slider().setValue(PinnedChromeSlider::resolution / 2);
    Q_EMIT view->slider().sliderReleased();
    EXPECT_FALSE(player->running) << "a paused video stays paused";
}

} // namespace tulvo
