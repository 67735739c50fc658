#include "recordingchrome/RecordingCameraMenuPresenter.h"

#include "fakes/KeyLocalizer.h"
#include "fakes/WidgetTestApplication.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace tulvo::recordingchrome {
namespace recording_camera_menu_presenter_test {

using Action = RecordingCameraAction;

// The action items of a menu and its submenus, depth first, in the order they were added.
std::vector<QAction*> actionItems(const QMenu& menu)
{
    std::vector<QAction*> result;
    for (QAction* item : menu.actions()) {
        if (item->menu())
            for (QAction* inner : actionItems(*item->menu()))
                result.push_back(inner);
        else if (!item->isSeparator() && item->data().isValid())
            result.push_back(item);
    }
    return result;
}

QAction* itemTitled(const QMenu& menu, const QString& title)
{
    for (QAction* item : menu.actions())
        if (item->text() == title) return item;
    return nullptr;
}

class RecordingCameraMenuPresenterTest : public ::testing::Test {
protected:
    void SetUp() override { testing::widgetApplication(); }

    KeyLocalizer texts;
    std::vector<Action> chosen;
};

TEST_F(RecordingCameraMenuPresenterTest, BuildsTheTreeAndHandsOnTheChosenAction)
{
    RecordingCameraOptions options;
    options.zoom = 1.5;
    const RecordingCameraCapabilities capabilities({{u"a"_qs, u"Front"_qs}, {u"b"_qs, u"Back"_qs}}, 150,
                                                   false);
    const std::vector<RecordingCameraMenuNode> nodes =
        RecordingCameraMenu::nodes(options, capabilities, texts);

    RecordingCameraMenuPresenter presenter([this](const Action& action) { chosen.push_back(action); });
    const std::unique_ptr<QMenu> menu = presenter.menu(nodes);

    ASSERT_EQ(menu->actions().size(), static_cast<qsizetype>(nodes.size()));
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const QAction* item = menu->actions()[static_cast<qsizetype>(i)];
        EXPECT_EQ(item->isSeparator(), nodes[i].kind == RecordingCameraMenuNode::Kind::separator) << i;
        if (!item->isSeparator()) {
            EXPECT_EQ(item->text(), nodes[i].title) << i;
        }
        EXPECT_EQ(item->menu() != nullptr, nodes[i].kind == RecordingCameraMenuNode::Kind::submenu) << i;
    }

    // The size submenu: a disabled hint, then automatic and the presets; large is too big here.
    const QMenu* size = menu->actions()[0]->menu();
    ASSERT_NE(size, nullptr);
    ASSERT_EQ(size->actions().size(), 5);
    EXPECT_FALSE(size->actions()[0]->isEnabled());
    EXPECT_TRUE(size->actions()[1]->isChecked());
    EXPECT_FALSE(size->actions()[3]->isEnabled());

    // Tags count from 1 through the tree, one per action entry.
    const std::vector<QAction*> items = actionItems(*menu);
    ASSERT_EQ(items.size(), presenter.actions().size());
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i]->data().toInt(), static_cast<int>(i) + 1);

    const QMenu* zoom = menu->actions()[1]->menu();
    ASSERT_NE(zoom, nullptr);
    QAction* twice = itemTitled(*zoom, u"2x"_qs);
    ASSERT_NE(twice, nullptr);
    EXPECT_TRUE(itemTitled(*zoom, u"1.5x"_qs)->isChecked());
    twice->trigger();
    QAction* mirror = itemTitled(*menu, u"record.camera.mirror"_qs);
    ASSERT_NE(mirror, nullptr);
    mirror->trigger();
    QAction* back = itemTitled(*itemTitled(*menu, u"record.camera.device"_qs)->menu(), u"Back"_qs);
    ASSERT_NE(back, nullptr);
    back->trigger();
    EXPECT_EQ(chosen, (std::vector<Action>{Action::ofZoom(2), Action::of(Action::Kind::toggleMirror),
                                           Action::ofDevice(u"b"_qs)}));
}

TEST_F(RecordingCameraMenuPresenterTest, UnknownTagsAndGonePresentersDoNothing)
{
    auto presenter =
        std::make_unique<RecordingCameraMenuPresenter>([this](const Action& a) { chosen.push_back(a); });
    const std::unique_ptr<QMenu> menu = presenter->menu(RecordingCameraMenu::nodes({}, {}, texts));
    QAction stranger(u"stranger"_qs);
    stranger.setData(999);
    presenter->choose(stranger);
    QAction untagged(u"untagged"_qs);
    presenter->choose(untagged);
    EXPECT_TRUE(chosen.empty());

    QAction* mirror = itemTitled(*menu, u"record.camera.mirror"_qs);
    ASSERT_NE(mirror, nullptr);
    presenter.reset();
    mirror->trigger();
    EXPECT_TRUE(chosen.empty());
}

} // namespace recording_camera_menu_presenter_test
} // namespace tulvo::recordingchrome
