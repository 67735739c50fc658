#include "SettingsWindowFixture.h"

#include "settingswindow/SettingsSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace tulvo {

class SettingsSheetTest : public SettingsWindowFixture {};

// Return presses the default button from any field of the sheet and from a button that is not the
// default one; Escape is Cancel.
TEST_F(SettingsSheetTest, ReturnPressesTheDefaultButtonAndEscapeCancels)
{
    SettingsSheet sheet(QStringLiteral("Export"));
    auto* line = new QLineEdit(&sheet);
    auto* combo = new QComboBox(&sheet);
    combo->addItems({QStringLiteral("All"), QStringLiteral("Last week")});
    auto* check = new QCheckBox(QStringLiteral("Images"), &sheet);
    for (QWidget* field :
         {static_cast<QWidget*>(line), static_cast<QWidget*>(combo), static_cast<QWidget*>(check)})
        sheet.contentLayout()->addWidget(field);
    QPushButton* restore = sheet.addLeadingFooterButton(QStringLiteral("Restore"));
    QPushButton* cancel = sheet.addFooterButton(QStringLiteral("Cancel"));
    QPushButton* start = sheet.addFooterButton(QStringLiteral("Export…"), true);
    int starts = 0;
    int others = 0;
    QObject::connect(start, &QPushButton::clicked, [&starts] { ++starts; });
    QObject::connect(cancel, &QPushButton::clicked, [&others] { ++others; });
    QObject::connect(restore, &QPushButton::clicked, [&others] { ++others; });
    QObject::connect(cancel, &QPushButton::clicked, &sheet, &QDialog::reject);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));

    const std::vector<std::pair<const char*, QWidget*>> focused{{"a text field", line},
                                                                {"a menu", combo},
                                                                {"a check box", check},
                                                                {"Cancel", cancel},
                                                                {"Restore", restore}};
    for (const auto& [name, widget] : focused) {
        SCOPED_TRACE(name);
        const int before = starts;
        widget->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), widget);
        QTest::keyClick(widget, Qt::Key_Return);
        EXPECT_EQ(starts, before + 1);
        EXPECT_TRUE(sheet.isVisible());
    }
    EXPECT_EQ(others, 0);

    line->setFocus();
    QTest::keyClick(line, Qt::Key_Escape);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
}

} // namespace tulvo
