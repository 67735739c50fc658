#include "shell/PanelKeyFilter.h"
#include "core/CommandRegistry.h"
#include "fakes/WidgetTestApplication.h"
#include "panel/PanelCommands.h"
#include "panel/PanelFeatureFixture.h"
#include "shell/PanelWindow.h"

#include <QKeyEvent>
#include <QKeySequence>

#include <gtest/gtest.h>

namespace tulvo::panel_testing {

// The panel's command keys run the registry's panel command of that shortcut, when it is registered
// and enabled; otherwise the key goes on.
class PanelKeyFilterTest : public PanelFeatureFixture {
protected:
    void SetUp() override { testing::widgetApplication(); }

    void make()
    {
        makeModel();
        panel = std::make_unique<PanelWindow>(PanelDisplayMode::window);
        filter = std::make_unique<PanelKeyFilter>(*model, *panel, PanelKeyActions{});
        settle();
    }

    // True when the panel took the key.
    bool press(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, QKeySequence(key).toString().toLower());
        return filter->handleKeyPress(event);
    }

    std::unique_ptr<PanelWindow> panel;
    std::unique_ptr<PanelKeyFilter> filter;
};

TEST_F(PanelKeyFilterTest, ARegisteredCommandsKeyRunsIt)
{
    store->add(clip(1, ClipKind::text));
    make();
    ASSERT_TRUE(model->selected());
    EXPECT_TRUE(press(Qt::Key_S, Qt::ControlModifier));
    settle();
    EXPECT_TRUE(store->item(1).value()->isSnippet) << "Ctrl+S did not toggle the snippet";
}

TEST_F(PanelKeyFilterTest, AKeyWhoseCommandIsNotRegisteredPassesThrough)
{
    store->add(clip(1, ClipKind::text));
    features = FakePanelRequests::allFeatures();
    features.remove(Feature::quickLook);
    features.remove(Feature::pinning);
    make();
    EXPECT_FALSE(press(Qt::Key_I, Qt::ControlModifier)) << "View without the preview window";
    EXPECT_FALSE(press(Qt::Key_H, Qt::MetaModifier)) << "hiding the pins without pinning";
    EXPECT_FALSE(press(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier)) << "translation is not built";
    EXPECT_EQ(requests.quickLookToggles, 0);

    // Another part of the program that answers the key gets it through the registry.
    int runs = 0;
    Command pins;
    pins.id = QStringLiteral("test.pins");
    pins.scope = CommandScope::panel;
    pins.defaultShortcut = QStringLiteral("Meta+H");
    pins.run = [&runs] { ++runs; };
    const Subscription held = model->commands().registry().add(std::move(pins));
    EXPECT_TRUE(press(Qt::Key_H, Qt::MetaModifier));
    EXPECT_EQ(runs, 1);
}

TEST_F(PanelKeyFilterTest, ADisabledCommandsKeyPassesThrough)
{
    // A file is neither edited in place nor annotated: Ctrl+E has nothing to do.
    store->add(clip(1, ClipKind::fileURL));
    make();
    ASSERT_TRUE(model->selected());
    const Command* edit = model->commands().registry().find(panel_command::edit);
    ASSERT_TRUE(edit);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(press(Qt::Key_E, Qt::ControlModifier));
}

} // namespace tulvo::panel_testing
