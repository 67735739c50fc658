#include "hotkeys/HotkeyRecorderWidget.h"

#include "hotkeys/HotkeyBinding.h"
#include "hotkeys/HotkeySettings.h"
#include "platform/SyntheticEvents.h"

#include "fakes/ShippedLocalization.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>

namespace tulvo::hotkey_recorder_widget_test {

using B = GlobalHotkeyBinding;

// The keys the tests press, by the key codes of the bindings; anything else is unknown.
std::optional<std::uint16_t> tableKeyCode(const QKeyEvent& event)
{
    static const std::map<int, std::uint16_t> table = {{Qt::Key_K, 40},
                                                       {Qt::Key_V, 9},
                                                       {Qt::Key_Space, KeyCodes::space},
                                                       {Qt::Key_Escape, KeyCodes::escape}};
    const auto found = table.find(event.key());
    if (found == table.end()) return std::nullopt;
    return found->second;
}

// A window with the recorder and a text field that has the keyboard, and a window shortcut that
// must not fire while the recorder records.
class HotkeyRecorderWidgetTest : public ::testing::Test {
protected:
    HotkeyRecorderWidgetTest()
    {
        auto* layout = new QVBoxLayout(&window);
        recorderWidget = new HotkeyRecorderWidget(QStringLiteral("open"), group, *texts, tableKeyCode,
                                                  HotkeySettings::kDefaultOpenPanelHotkey, &window);
        field = new QLineEdit(&window);
        layout->addWidget(recorderWidget);
        layout->addWidget(field);
        auto* shortcut = new QAction(&window);
        shortcut->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
        shortcut->setShortcutContext(Qt::WindowShortcut);
        window.addAction(shortcut);
        QObject::connect(shortcut, &QAction::triggered, [this] { ++shortcutFired; });
        QObject::connect(&recorderWidget->recorder(), &HotkeyRecorder::bindingEdited,
                         [this](std::optional<B> binding) { edits.push_back(binding); });
        recorderWidget->recorder().setBinding(HotkeySettings::kDefaultOpenPanelHotkey);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        field->setFocus();
    }

    QString text(const char* key) const { return texts->string(QString::fromLatin1(key)); }
    HotkeyRecorder& recorder() { return recorderWidget->recorder(); }
    void startRecording()
    {
        recorderWidget->pill()->click();
        ASSERT_TRUE(recorder().isRecording());
        field->setFocus();
    }

    // Kept for the life of the process and never destroyed: the input devices that showing windows
    // registers are torn down with Qt's own statics, before a static application would be.
    static QApplication* application()
    {
        static int argc = 1;
        static char name[] = "tulvo_hotkeys_tests";
        static char* argv[] = {name, nullptr};
        static QApplication* app = QCoreApplication::instance()
                                       ? qobject_cast<QApplication*>(QCoreApplication::instance())
                                       : new QApplication(argc, argv);
        return app;
    }
    QApplication* app = application();
    std::unique_ptr<LocalizationManager> texts = testing::shippedLocalization();
    HotkeyRecorderGroup group;
    QWidget window;
    HotkeyRecorderWidget* recorderWidget = nullptr;
    QLineEdit* field = nullptr;
    int shortcutFired = 0;
    std::vector<std::optional<B>> edits;
};

TEST_F(HotkeyRecorderWidgetTest, RecordsACombinationAndSwallowsItsKeys)
{
    EXPECT_EQ(recorderWidget->pill()->text(),
              hotkey_binding::spaced(hotkey_binding::displayName(HotkeySettings::kDefaultOpenPanelHotkey)));
    startRecording();
    EXPECT_EQ(recorderWidget->pill()->text(), text("hotkey.recording.short"));
    EXPECT_TRUE(recorderWidget->trailingButton()->isHidden());

    QTest::keyPress(field, Qt::Key_Control);
    EXPECT_EQ(recorderWidget->pill()->text(), "Ctrl+");
    QTest::keyPress(field, Qt::Key_Shift, Qt::ControlModifier);
    EXPECT_EQ(recorderWidget->pill()->text(), "Ctrl+Shift+");
    QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);

    EXPECT_FALSE(recorder().isRecording());
    EXPECT_EQ(recorder().binding(), (B{40, 0x0300}));
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0], (B{40, 0x0300}));
    EXPECT_EQ(recorderWidget->pill()->text(), "Ctrl+Shift+K");
    // The combination went to the recorder only: not to the field, not to the window's shortcut.
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(shortcutFired, 0);
    EXPECT_FALSE(recorderWidget->trailingButton()->isHidden());

    // Recording over, keys reach the program again.
    QTest::keyRelease(field, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyRelease(field, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(shortcutFired, 1);
    QTest::keyClicks(field, "ab");
    EXPECT_EQ(field->text(), "ab");
    EXPECT_EQ(edits.size(), 1u);
}

// The capsule is as wide as its text: the painted text is elided against the same width, and a
// width rounded down cut the end off some shortcuts.
TEST_F(HotkeyRecorderWidgetTest, TheCapsuleShowsEveryShortcutWhole)
{
    for (const B binding : {B{11, 0x0900}, B{40, 0x0300}, B{9, 0x0B00}, B{KeyCodes::space, 0x0200}}) {
        recorder().setBinding(binding);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        window.adjustSize();
        QAbstractButton* pill = recorderWidget->pill();
        const QString shown = pill->text();
        const int room = pill->width() - HotkeyRecorderWidget::kPillLeadingPadding -
                         HotkeyRecorderWidget::kPillTrailingPadding;
        EXPECT_EQ(QFontMetrics(pill->font()).elidedText(shown, Qt::ElideRight, room), shown)
            << shown.toStdString() << " in " << room << " px";
    }
}

TEST_F(HotkeyRecorderWidgetTest, EscapeCancelsWithoutChange)
{
    startRecording();
    QTest::keyPress(field, Qt::Key_Alt);
    EXPECT_EQ(recorderWidget->pill()->text(), "Alt+");
    QTest::keyRelease(field, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(recorderWidget->pill()->text(), text("hotkey.recording.short"));
    QTest::keyClick(field, Qt::Key_Escape, Qt::ControlModifier);

    EXPECT_FALSE(recorder().isRecording());
    EXPECT_EQ(recorder().binding(), HotkeySettings::kDefaultOpenPanelHotkey);
    EXPECT_TRUE(edits.empty());
    EXPECT_EQ(recorderWidget->pill()->text(),
              hotkey_binding::spaced(hotkey_binding::displayName(HotkeySettings::kDefaultOpenPanelHotkey)));
    QTest::keyClicks(field, "k");
    EXPECT_EQ(field->text(), "k");
}

TEST_F(HotkeyRecorderWidgetTest, ARefusedCombinationShowsTheRefusalAndRecordingGoesOn)
{
    startRecording();
    EXPECT_TRUE(recorderWidget->refusalLabel()->isHidden());
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case refused[] = {
        {"K alone", Qt::Key_K, Qt::NoModifier},
        {"Shift+Space", Qt::Key_Space, Qt::ShiftModifier},
    };
    for (const auto& c : refused) {
        QTest::keyClick(field, c.key, c.modifiers);
        EXPECT_TRUE(recorder().isRecording()) << c.name;
        EXPECT_FALSE(recorderWidget->refusalLabel()->isHidden()) << c.name;
        EXPECT_EQ(recorderWidget->refusalLabel()->text(), text("hotkey.needModifier")) << c.name;
        EXPECT_EQ(recorder().binding(), HotkeySettings::kDefaultOpenPanelHotkey) << c.name;
    }
    // A key the bindings cannot name is taken and changes nothing.
    QTest::keyClick(field, Qt::Key_F35, Qt::ControlModifier);
    EXPECT_TRUE(recorder().isRecording());
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(edits.empty());

    QTest::keyClick(field, Qt::Key_Space, Qt::MetaModifier);
    EXPECT_FALSE(recorder().isRecording());
    EXPECT_EQ(recorder().binding(), (B{KeyCodes::space, B::kControl}));
    EXPECT_TRUE(recorderWidget->refusalLabel()->isHidden());
}

TEST_F(HotkeyRecorderWidgetTest, TheTrailingButtonClearsThenRestoresTheDefault)
{
    QAbstractButton* trailing = recorderWidget->trailingButton();
    ASSERT_FALSE(trailing->isHidden());
    EXPECT_EQ(trailing->toolTip(), text("hotkey.clear"));
    trailing->click();
    EXPECT_EQ(recorder().binding(), std::nullopt);
    EXPECT_EQ(recorderWidget->pill()->text(), text("hotkey.notSet"));
    ASSERT_FALSE(trailing->isHidden());
    EXPECT_EQ(trailing->toolTip(), text("hotkey.reset"));

    trailing->click();
    EXPECT_EQ(recorder().binding(), HotkeySettings::kDefaultOpenPanelHotkey);
    EXPECT_EQ(trailing->toolTip(), text("hotkey.clear"));
    EXPECT_EQ(edits, (std::vector<std::optional<B>>{std::nullopt, HotkeySettings::kDefaultOpenPanelHotkey}));
}

TEST_F(HotkeyRecorderWidgetTest, OnlyTheRecordingRecorderOfAGroupTakesKeys)
{
    HotkeyRecorderWidget other(QStringLiteral("pin"), group, *texts, tableKeyCode);
    startRecording();
    other.pill()->click();
    ASSERT_TRUE(other.recorder().isRecording());
    EXPECT_FALSE(recorder().isRecording());
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(other.recorder().binding(), (B{9, B::kCommand}));
    EXPECT_EQ(recorder().binding(), HotkeySettings::kDefaultOpenPanelHotkey);
    EXPECT_EQ(field->text(), "");
}

// Light and dark, idle and recording with a refusal: the pill is drawn in the palette's colours.
// TULVO_RENDER_DIR names a folder to keep the pictures in.
TEST_F(HotkeyRecorderWidgetTest, PaintsWithTheLightAndTheDarkPalette)
{
    QPalette light;
    light.setColor(QPalette::Window, QColor(0xEC, 0xEC, 0xEC));
    light.setColor(QPalette::WindowText, QColor(0x1D, 0x1D, 0x1F));
    light.setColor(QPalette::PlaceholderText, QColor(0x86, 0x86, 0x8B));
    light.setColor(QPalette::Highlight, QColor(0x00, 0x7A, 0xFF));
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x1E, 0x1E, 0x1E));
    dark.setColor(QPalette::WindowText, QColor(0xF5, 0xF5, 0xF7));
    dark.setColor(QPalette::PlaceholderText, QColor(0x98, 0x98, 0x9D));
    dark.setColor(QPalette::Highlight, QColor(0x0A, 0x84, 0xFF));

    const QString keep = qEnvironmentVariable("TULVO_RENDER_DIR");
    struct Shot {
        QImage image;
        // Inside the capsule, before the text: the window colour under the capsule's tint.
        QColor capsule;
        QColor refusal;
    };
    std::map<QString, Shot> shots;
    const auto shoot = [&](const QString& name) {
        window.adjustSize();
        QApplication::processEvents();
        Shot shot{window.grab().toImage(), {}, {}};
        QAbstractButton* pill = recorderWidget->pill();
        shot.capsule = shot.image.pixelColor(pill->mapTo(&window, QPoint(8, pill->height() / 2)));
        QLabel* refusal = recorderWidget->refusalLabel();
        shot.refusal = refusal->palette().color(QPalette::WindowText);
        if (!keep.isEmpty()) {
            EXPECT_TRUE(shot.image.save(QDir(keep).filePath(name + ".png"))) << name.toStdString();
        }
        shots[name] = shot;
    };
    for (const auto& [name, colours] :
         {std::pair{QStringLiteral("light"), light}, {QStringLiteral("dark"), dark}}) {
        window.setPalette(colours);
        window.setAutoFillBackground(true);
        recorder().setBinding(HotkeySettings::kDefaultOpenPanelHotkey);
        shoot(name + "-idle");
        startRecording();
        QTest::keyClick(field, Qt::Key_K);
        ASSERT_FALSE(recorderWidget->refusalLabel()->isHidden());
        shoot(name + "-refused");
        QTest::keyClick(field, Qt::Key_Escape);
        recorderWidget->trailingButton()->click();
        ASSERT_EQ(recorder().binding(), std::nullopt);
        shoot(name + "-cleared");
    }
    for (const QString& name : {QStringLiteral("light"), QStringLiteral("dark")}) {
        const QPalette& colours = name == "light" ? light : dark;
        const Shot& idle = shots[name + "-idle"];
        const Shot& recording = shots[name + "-refused"];
        EXPECT_EQ(idle.image.pixelColor(1, 1), colours.color(QPalette::Window)) << name.toStdString();
        EXPECT_NE(idle.capsule, colours.color(QPalette::Window)) << name.toStdString();
        // Recording tints the capsule with the accent (blue) colour.
        EXPECT_GT(recording.capsule.blue() - recording.capsule.red(),
                  idle.capsule.blue() - idle.capsule.red())
            << name.toStdString();
        // The refusal is orange on either background.
        EXPECT_GT(recording.refusal.red(), recording.refusal.blue()) << name.toStdString();
    }
    EXPECT_LT(shots["dark-idle"].capsule.lightness(), 80) << shots["dark-idle"].capsule.name().toStdString();
    EXPECT_GT(shots["light-idle"].capsule.lightness(), 180)
        << shots["light-idle"].capsule.name().toStdString();
    EXPECT_NE(shots["dark-refused"].refusal, shots["light-refused"].refusal);
}

} // namespace tulvo::hotkey_recorder_widget_test
