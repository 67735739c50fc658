// Presentation mode as a user meets it on a real X display: its shortcut covers the display over
// another application's window, a drag draws a stroke, a snapshot with the screen behind lands on the
// clipboard (the stroke's colour at the stroke, the screen's own colours elsewhere), and the shortcut
// again takes every surface and its ink away.

#include "X11AppTest.h"
#include "hotkeys/HotkeyBinding.h"

#include <QTest>

#include <gtest/gtest.h>

namespace tulvo::testing {

namespace presentation_end_to_end_detail {

// Ctrl+Alt+P (the key codes of the shared vocabulary).
constexpr GlobalHotkeyBinding kShortcut{35, GlobalHotkeyBinding::kCommand | GlobalHotkeyBinding::kOption};
// The stroke: from its start to its end in steps, and a point it crosses.
constexpr QPoint kStrokeStart{200, 300};
constexpr QPoint kStrokeEnd{520, 380};
constexpr QPoint kOnStroke{360, 340};
// A point far from the stroke and from the toolbar.
constexpr QPoint kAwayFromInk{700, 600};

bool isInkRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 110 && qBlue(pixel) < 110;
}

} // namespace presentation_end_to_end_detail

class PresentationEndToEndTest : public X11AppProcessTest {};

TEST_F(PresentationEndToEndTest, TheShortcutDrawsOverTheScreenTakesASnapshotAndEndsWithoutATrace)
{
    using namespace presentation_end_to_end_detail;
    if (HasFatalFailure()) return;
    ASSERT_FALSE(startTarget().isEmpty());
    ASSERT_TRUE(startApplication({}, [](HotkeySettings& shortcuts) { shortcuts.presentation = kShortcut; }))
        << failureContext().toStdString();
    const QByteArray shortcut = hotkey_binding::displayName(kShortcut).toUtf8();
    ASSERT_TRUE(output.contains("presentation hotkey " + shortcut + " registered: true"))
        << failureContext().toStdString();
    const QImage before = screen();
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(applicationShowsAWindow());

    ASSERT_TRUE(xdotool({u"key"_qs, u"--clearmodifiers"_qs, u"ctrl+alt+p"_qs}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return applicationShowsAWindow(); }, 20000))
        << failureContext().toStdString();

    // A stroke, drawn as a hand would: pressed, moved in steps, let go. A window that has just been
    // mapped may not take the pointer yet on a busy machine: the same stroke is drawn again until its
    // ink shows.
    const auto drawStroke = [&] {
        if (!xdotool({u"mousemove"_qs, QString::number(kStrokeStart.x()), QString::number(kStrokeStart.y()),
                      u"mousedown"_qs, u"1"_qs}))
            return false;
        for (int step = 1; step <= 8; ++step) {
            const QPoint at = kStrokeStart + (kStrokeEnd - kStrokeStart) * step / 8;
            if (!xdotool({u"mousemove"_qs, QString::number(at.x()), QString::number(at.y())})) return false;
            QTest::qWait(20);
        }
        return xdotool({u"mouseup"_qs, u"1"_qs});
    };
    const auto inkShows = [&] {
        const QImage now = screen();
        return !now.isNull() && isInkRed(now.pixel(kOnStroke));
    };
    bool inked = false;
    for (int round = 0; round < 5 && !inked; ++round) {
        ASSERT_TRUE(drawStroke());
        inked = QTest::qWaitFor(inkShows, 4000);
    }
    ASSERT_TRUE(inked) << failureContext().toStdString();

    // The snapshot with the screen behind the ink.
    ASSERT_TRUE(xdotool({u"key"_qs, u"ctrl+s"_qs}));
    QImage snapshot;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            snapshot = clipboardImage();
            return snapshot.size() == before.size();
        },
        20000))
        << failureContext().toStdString();
    EXPECT_TRUE(isInkRed(snapshot.pixel(kOnStroke)));
    EXPECT_EQ(snapshot.pixel(kAwayFromInk) & 0xFFFFFF, before.pixel(kAwayFromInk) & 0xFFFFFF);

    // The shortcut ends it: no ink stays on the screen.
    ASSERT_TRUE(xdotool({u"key"_qs, u"--clearmodifiers"_qs, u"ctrl+alt+p"_qs}));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage now = screen();
            return !now.isNull() && now.pixel(kOnStroke) == before.pixel(kOnStroke);
        },
        10000))
        << failureContext().toStdString();
}

} // namespace tulvo::testing
