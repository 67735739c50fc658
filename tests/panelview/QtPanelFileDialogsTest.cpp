// The panel's file dialogs as the application shows them: on the panel window while it is up,
// answering with the chosen path or none, starting in the folder last chosen.

#include "panelview/QtPanelFileDialogs.h"
#include "fakes/WidgetTestApplication.h"

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class QtPanelFileDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::widgetApplication();
        nativeDialogsWereOff = QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs);
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        panel = std::make_unique<QWidget>();
        panel->resize(200, 100);
    }
    void TearDown() override
    {
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, nativeDialogsWereOff);
    }

    std::function<void(std::optional<QString>)> record()
    {
        return [this](std::optional<QString> path) { answers.push_back(std::move(path)); };
    }

    bool nativeDialogsWereOff = false;
    std::unique_ptr<QWidget> panel;
    QtPanelFileDialogs dialogs{[this]() -> QWindow* { return panel ? panel->windowHandle() : nullptr; }};
    std::vector<std::optional<QString>> answers;
    QTemporaryDir folder;
};

TEST_F(QtPanelFileDialogsTest, ASaveDialogStaysOnTheVisiblePanelAndAnswersWithTheChosenPath)
{
    panel->show();
    FileDialogRequest request;
    request.suggestedName = QStringLiteral("clip.txt");
    request.directory = folder.path();
    request.nameFilters = {QStringLiteral("Text (*.txt)")};
    dialogs.save(request, record());
    QFileDialog* dialog = dialogs.currentDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->windowHandle()->transientParent(), panel->windowHandle());
    EXPECT_TRUE(answers.empty()) << "the answer must wait for the user";

    const QString chosen = QDir(folder.path()).filePath(QStringLiteral("chosen.txt"));
    dialog->selectFile(chosen);
    static_cast<QDialog*>(dialog)->accept(); // QFileDialog's own, through the public base
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], chosen);
    EXPECT_EQ(dialogs.currentDialog(), nullptr);
}

TEST_F(QtPanelFileDialogsTest, EachDialogTakesTheProgramsLookAsItOpens)
{
    bool dark = true;
    QtPanelFileDialogs themed{[]() -> QWindow* { return nullptr; }, [&dark] { return PanelTheme(dark); }};
    FileDialogRequest request;
    request.directory = folder.path();
    themed.save(request, record());
    ASSERT_NE(themed.currentDialog(), nullptr);
    EXPECT_LT(themed.currentDialog()->palette().color(QPalette::Window).lightness(), 64);
    EXPECT_EQ(themed.currentDialog()->palette().color(QPalette::Text), PanelTheme(true).fgPrimary());
    themed.currentDialog()->reject();

    dark = false;
    themed.open(request, record());
    ASSERT_NE(themed.currentDialog(), nullptr);
    EXPECT_GT(themed.currentDialog()->palette().color(QPalette::Window).lightness(), 192);
    themed.currentDialog()->reject();
}

TEST_F(QtPanelFileDialogsTest, AFolderChoiceStartsWhereTheLastChoiceWasAndCancelAnswersNone)
{
    QDir(folder.path()).mkdir(QStringLiteral("sub"));
    const QString sub = QDir(folder.path()).filePath(QStringLiteral("sub"));
    FileDialogRequest request;
    request.chooseFolder = true;
    request.directory = folder.path();
    dialogs.open(request, record());
    ASSERT_NE(dialogs.currentDialog(), nullptr);
    EXPECT_EQ(dialogs.currentDialog()->fileMode(), QFileDialog::Directory);
    EXPECT_EQ(dialogs.currentDialog()->windowModality(), Qt::ApplicationModal) << "the panel is hidden";
    dialogs.currentDialog()->selectFile(sub);
    static_cast<QDialog*>(dialogs.currentDialog())->accept();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], sub);

    FileDialogRequest anywhere;
    anywhere.chooseFolder = true;
    dialogs.open(anywhere, record());
    ASSERT_NE(dialogs.currentDialog(), nullptr);
    EXPECT_EQ(QDir(dialogs.currentDialog()->directory()).canonicalPath(), QDir(sub).canonicalPath());
    dialogs.currentDialog()->reject();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1], std::nullopt);
}

} // namespace tulvo
