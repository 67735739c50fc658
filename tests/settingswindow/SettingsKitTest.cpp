#include "SettingsWindowFixture.h"

#include "settingswindow/SettingsKit.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace tulvo {

class SettingsKitTest : public SettingsWindowFixture {
protected:
    SettingsNavigator navigator{mainQueue};
};

TEST_F(SettingsKitTest, AJumpRowShowsItsKeyAndOpensItsTargetOncePerPress)
{
    const SettingsTarget target{SettingsSection::shortcuts,
                                {},
                                {},
                                SettingsAnchor::shortcutsGlobal,
                                QStringLiteral("audioRecording")};
    struct Case {
        bool isSet;
        std::optional<QString> secondary;
        int capsules;
        bool plainText;
    };
    const Case cases[] = {
        {true, QStringLiteral("Double-tap Alt"), 2, false},
        {false, std::nullopt, 0, true},
        {false, QStringLiteral("Double-tap Alt"), 1, false},
    };
    for (const Case& test : cases) {
        std::unique_ptr<SettingsRow> row(
            shortcutJumpRow(QStringLiteral("Record audio"), {}, QStringLiteral("Ctrl+Alt+A"), test.isSet,
                            test.secondary, target, navigator, QStringLiteral("Change")));
        EXPECT_EQ(row->control()->findChildren<KeyCapsule*>().size(), test.capsules);
        EXPECT_EQ(row->control()->findChild<QLabel*>() != nullptr, test.plainText);
        navigator.open({SettingsSection::general, {}, {}, {}, {}});
        QSignalSpy opened(&navigator, &SettingsNavigator::pendingShortcutIDChanged);
        row->control()->findChild<QPushButton*>()->click();
        EXPECT_EQ(opened.size(), 1);
        EXPECT_EQ(navigator.selection(), SettingsSection::shortcuts);
        EXPECT_EQ(navigator.pendingShortcutID(), QStringLiteral("audioRecording"));
    }
}

TEST_F(SettingsKitTest, SegmentedTabsLightOnlyTheSelectionAndReportEveryPick)
{
    SettingsSegmentedTabs tabs({QStringLiteral("Panel"), QStringLiteral("History with a long caption")});
    QSignalSpy picked(&tabs, &SettingsSegmentedTabs::picked);
    tabs.setSelection(std::nullopt);
    tabs.segment(1)->click();
    tabs.segment(1)->click();
    ASSERT_EQ(picked.size(), 2);
    EXPECT_EQ(picked[1][0].toInt(), 1);
    // A long caption widens its segment instead of being cut.
    EXPECT_GT(tabs.segment(1)->sizeHint().width(),
              QFontMetrics(settingskit::bodyFont())
                  .horizontalAdvance(QStringLiteral("History with a long caption")));
}

TEST_F(SettingsKitTest, GroupsLightOnlyForTheirOwnAnchor)
{
    SettingsGroupView anchored({}, {}, SettingsAnchor::generalBehavior, &navigator);
    SettingsGroupView plain(QStringLiteral("Header"), QStringLiteral("Footer"), std::nullopt, &navigator);
    navigator.flash(SettingsAnchor::generalBehavior);
    EXPECT_TRUE(anchored.isLit());
    EXPECT_FALSE(plain.isLit());
    anchored.addRow(new QLabel(QStringLiteral("one")));
    anchored.addRow(new QLabel(QStringLiteral("two")));
    anchored.addRow(new QLabel(QStringLiteral("three")), false);
    EXPECT_EQ(anchored.card()->findChildren<SettingsRowDivider*>().size(), 1);
}

TEST_F(SettingsKitTest, AFixedShortcutHintShowsItsKeyOnlyWhileHovered)
{
    auto* switchControl = new SettingsSwitch;
    std::unique_ptr<SettingsRow> row(
        SettingsRow::make(QStringLiteral("Display mode"), switchControl,
                          {{}, true, QStringLiteral("Ctrl+L"), QStringLiteral("Fixed: Ctrl+L")}));
    row->show();
    auto* hint = row->findChild<FixedShortcutHint*>();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->toolTip(), QStringLiteral("Fixed: Ctrl+L"));
    EXPECT_EQ(hint->bubble(), nullptr);
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(hint, &enter);
    ASSERT_NE(hint->bubble(), nullptr);
    EXPECT_TRUE(hint->bubble()->testAttribute(Qt::WA_TransparentForMouseEvents));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(hint, &leave);
    EXPECT_EQ(hint->bubble(), nullptr);
    EXPECT_EQ(row->layout()->contentsMargins().left(), settingskit::kIndentedRowLeading);
}

} // namespace tulvo
