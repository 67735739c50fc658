// Saving clips to files: the file operations on a real folder, and the panel's save road with the
// dialogs answered by the test.

#include "panel/ClipFileSaving.h"
#include "ContentFixture.h"
#include "FeedbackFixture.h"
#include "core/UTI.h"
#include "diagnostics/TulvoLog.h"
#include "fakes/FakePanelFileDialogs.h"
#include "fakes/TestFiles.h"
#include "panel/PreviewFileExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tulvo::panel_testing {

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The names in the folder, sorted, hidden ones included.
QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(UniqueDestinationTest, TakenNamesGetTheNextFreeNumber)
{
    struct Case {
        QString name;
        QStringList taken;
        QString expected;
    };
    const std::vector<Case> cases{
        {u"report.pdf"_qs, {}, u"report.pdf"_qs},
        {u"report.pdf"_qs, {u"report.pdf"_qs}, u"report 2.pdf"_qs},
        {u"report.pdf"_qs, {u"report.pdf"_qs, u"report 2.pdf"_qs}, u"report 3.pdf"_qs},
        {u"Makefile"_qs, {u"Makefile"_qs}, u"Makefile 2"_qs},
        {u"archive.tar.gz"_qs, {u"archive.tar.gz"_qs}, u"archive.tar 2.gz"_qs},
        {u".profile"_qs, {u".profile"_qs}, u".profile 2"_qs},
    };
    for (const Case& c : cases) {
        QTemporaryDir each;
        for (const QString& name : c.taken)
            writeFile(QDir(each.path()).filePath(name), "x");
        EXPECT_EQ(PreviewFileExport::uniqueDestinationPath(each.path(), c.name),
                  QDir(each.path()).filePath(c.expected))
            << c.name.toStdString() << " with " << c.taken.join(u',').toStdString();
    }
}

class FileCopyTest : public ::testing::Test {
protected:
    QString at(const QString& relative) const { return QDir(root.path()).filePath(relative); }
    QTemporaryDir root;
};

TEST_F(FileCopyTest, CopyingAFileOntoItselfWritesAFreeNameBesideIt)
{
    writeFile(at(u"docs/report.pdf"_qs), "original");
    // The same file under its own path, and under a link to its folder.
    QFile::link(at(u"docs"_qs), at(u"alias"_qs));
    for (const QString& destination : {at(u"docs/report.pdf"_qs), at(u"alias/report.pdf"_qs)}) {
        const auto copied = ClipFileSaving::copyFile(at(u"docs/report.pdf"_qs), destination);
        ASSERT_TRUE(copied.has_value()) << copied.error().description().toStdString();
        EXPECT_EQ(readFile(at(u"docs/report.pdf"_qs)), "original") << "the source was touched";
        EXPECT_EQ(readFile(*copied), "original");
    }
    EXPECT_EQ(namesIn(at(u"docs"_qs)),
              (QStringList{u"report 2.pdf"_qs, u"report 3.pdf"_qs, u"report.pdf"_qs}));
}

TEST_F(FileCopyTest, ADestinationIsReplacedOnlyByACompleteCopy)
{
    writeFile(at(u"a/notes.txt"_qs), "new");
    writeFile(at(u"b/notes.txt"_qs), "old");
    const auto copied = ClipFileSaving::copyFile(at(u"a/notes.txt"_qs), at(u"b/notes.txt"_qs));
    ASSERT_TRUE(copied.has_value()) << copied.error().description().toStdString();
    EXPECT_EQ(readFile(at(u"b/notes.txt"_qs)), "new");

    // A failing copy (the source is gone) keeps the destination as it was, and leaves no scrap.
    writeFile(at(u"b/keep.txt"_qs), "keep me");
    EXPECT_EQ(ClipFileSaving::copyFile(at(u"a/missing.txt"_qs), at(u"b/keep.txt"_qs)),
              std::unexpected(FileSaveFailure{FileSaveError::sourceMissing}));
    EXPECT_EQ(readFile(at(u"b/keep.txt"_qs)), "keep me");
    EXPECT_EQ(namesIn(at(u"b"_qs)), (QStringList{u"keep.txt"_qs, u"notes.txt"_qs}));
}

TEST_F(FileCopyTest, AFolderIsCopiedWholeButNeverIntoItself)
{
    writeFile(at(u"src/tree/one.txt"_qs), "1");
    writeFile(at(u"src/tree/sub/two.txt"_qs), "2");
    writeFile(at(u"out/tree/stale.txt"_qs), "stale");
    ASSERT_TRUE(ClipFileSaving::copyFile(at(u"src/tree"_qs), at(u"out/tree"_qs)).has_value());
    EXPECT_EQ(readFile(at(u"out/tree/sub/two.txt"_qs)), "2");
    EXPECT_FALSE(QFileInfo::exists(at(u"out/tree/stale.txt"_qs)))
        << "the old folder was merged, not replaced";
    EXPECT_EQ(namesIn(at(u"out"_qs)), QStringList{u"tree"_qs});

    EXPECT_EQ(ClipFileSaving::copyFile(at(u"src/tree"_qs), at(u"src/tree/sub/tree"_qs)),
              std::unexpected(FileSaveFailure{FileSaveError::copyIntoItself}));
    EXPECT_EQ(namesIn(at(u"src/tree/sub"_qs)), QStringList{u"two.txt"_qs});

    // Replacing a folder that holds the source would delete the source with it.
    EXPECT_EQ(ClipFileSaving::copyFile(at(u"src/tree/sub"_qs), at(u"src/tree"_qs)),
              std::unexpected(FileSaveFailure{FileSaveError::destinationHoldsSource}));
    EXPECT_EQ(readFile(at(u"src/tree/sub/two.txt"_qs)), "2");
    EXPECT_EQ(namesIn(at(u"src"_qs)), QStringList{u"tree"_qs});
    // A file does not replace a folder and everything in it.
    EXPECT_EQ(ClipFileSaving::copyFile(at(u"src/tree/one.txt"_qs), at(u"out/tree"_qs)),
              std::unexpected(FileSaveFailure{FileSaveError::folderInTheWay}));
    EXPECT_EQ(readFile(at(u"out/tree/sub/two.txt"_qs)), "2");
}

TEST_F(FileCopyTest, SeveralFilesGetFreeNamesAndStopAtTheFirstFailure)
{
    writeFile(at(u"x/a.txt"_qs), "from x");
    writeFile(at(u"y/a.txt"_qs), "from y");
    writeFile(at(u"y/Makefile"_qs), "make");
    QDir().mkpath(at(u"out"_qs));
    const auto copied = ClipFileSaving::copyFiles(
        {at(u"x/a.txt"_qs), at(u"y/a.txt"_qs), at(u"y/Makefile"_qs)}, at(u"out"_qs));
    ASSERT_TRUE(copied.has_value()) << copied.error().description().toStdString();
    EXPECT_EQ(namesIn(at(u"out"_qs)), (QStringList{u"Makefile"_qs, u"a 2.txt"_qs, u"a.txt"_qs}));
    EXPECT_EQ(readFile(at(u"out/a 2.txt"_qs)), "from y");

    const auto failed = ClipFileSaving::copyFiles(
        {at(u"x/a.txt"_qs), at(u"x/gone.txt"_qs), at(u"y/Makefile"_qs)}, at(u"out"_qs));
    EXPECT_EQ(failed, std::unexpected(FileSaveFailure{FileSaveError::sourceMissing}));
    EXPECT_EQ(namesIn(at(u"out"_qs)),
              (QStringList{u"Makefile"_qs, u"a 2.txt"_qs, u"a 3.txt"_qs, u"a.txt"_qs}))
        << "the copy before the failure stays, none after it is made";
}

TEST_F(FileCopyTest, DataIsWrittenWholeOrNotAtAll)
{
    ASSERT_TRUE(ClipFileSaving::writeData("bytes", at(u"clip.txt"_qs)).has_value());
    EXPECT_EQ(readFile(at(u"clip.txt"_qs)), "bytes");
    EXPECT_EQ(ClipFileSaving::writeData("bytes", at(u"no/such/folder/clip.txt"_qs)),
              std::unexpected(FileSaveFailure{FileSaveError::writeFailed}));
}

class SaveToFileTest : public FeedbackFixture {
protected:
    void SetUp() override
    {
        adjustServices = [this](PanelServices& services) { services.fileDialogs = dialogs; };
        makeFeedbackModel();
        QObject::connect(model.get(), &ClipboardPanelViewModel::windowFlagsChanged,
                         [this] { openFlags.push_back(model->savePanelOpen()); });
    }
    void addClip(ClipID id, ClipKind kind, std::vector<Representation> representations)
    {
        ClipItem clip = newestClip(id);
        clip.kind = kind;
        clip.preview = QStringLiteral("clip %1").arg(id);
        clip.lastUsedAt = 1000.0 + static_cast<double>(id);
        store->add(clip);
        store->setRepresentations(id, std::move(representations));
        settle();
        model->selectionRules().setSelectedID(id);
    }
    QString at(const QString& relative) const { return QDir(files.path()).filePath(relative); }

    std::shared_ptr<FakePanelFileDialogs> dialogs = std::make_shared<FakePanelFileDialogs>();
    std::vector<bool> openFlags;
    QTemporaryDir files;
};

TEST_F(SaveToFileTest, ATextClipIsWrittenWhereTheUserChooses)
{
    addClip(1, ClipKind::text, {{UTI::plainText, "hello"}});
    dialogs->answersAtOnce = false;
    dialogs->answer = at(u"chosen.txt"_qs);
    model->saveSelectedToFile();
    settle();
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_TRUE(dialogs->shown[0].save);
    EXPECT_EQ(dialogs->shown[0].request.suggestedName, u"clip 1.txt"_qs);
    EXPECT_TRUE(model->savePanelOpen()) << "the panel must know a dialog is up";

    bool openWhenAnswered = true;
    QObject::connect(model.get(), &ClipboardPanelViewModel::toastChanged,
                     [&] { openWhenAnswered = model->savePanelOpen(); });
    dialogs->answerHeld();
    EXPECT_FALSE(openWhenAnswered) << "the flag is cleared before the answer is used";
    EXPECT_EQ(readFile(at(u"chosen.txt"_qs)), "hello");
    EXPECT_EQ(shownToasts, std::vector<QString>{u"toast.saved"_qs});
    EXPECT_EQ(openFlags, (std::vector<bool>{true, false}));
}

TEST_F(SaveToFileTest, CancellingWritesAndSaysNothing)
{
    addClip(1, ClipKind::text, {{UTI::plainText, "hello"}});
    dialogs->answer = std::nullopt;
    model->saveSelectedToFile();
    settle();
    EXPECT_EQ(dialogs->shown.size(), 1u);
    EXPECT_FALSE(model->savePanelOpen());
    EXPECT_TRUE(shownToasts.empty());
    EXPECT_TRUE(namesIn(files.path()).isEmpty());
}

TEST_F(SaveToFileTest, AFailedWriteIsReported)
{
    addClip(1, ClipKind::text, {{UTI::plainText, "hello"}});
    dialogs->answer = at(u"missing/folder/chosen.txt"_qs);
    model->saveSelectedToFile();
    settle();
    EXPECT_EQ(shownToasts, std::vector<QString>{u"toast.couldNotSave"_qs});
}

TEST_F(SaveToFileTest, OneFileIsCopiedToAChosenNameSeveralIntoAChosenFolder)
{
    writeFile(at(u"in/report.pdf"_qs), "pdf");
    writeFile(at(u"in/other/report.pdf"_qs), "other pdf");
    QDir().mkpath(at(u"out"_qs));

    addClip(1, ClipKind::fileURL, content_testing::fileURLs({at(u"in/report.pdf"_qs)}));
    dialogs->answer = at(u"in/report.pdf"_qs); // the file itself
    model->saveSelectedToFile();
    settle();
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].request.suggestedName, u"report.pdf"_qs);
    EXPECT_EQ(readFile(at(u"in/report.pdf"_qs)), "pdf");
    EXPECT_EQ(readFile(at(u"in/report 2.pdf"_qs)), "pdf");

    addClip(2, ClipKind::fileURL,
            content_testing::fileURLs({at(u"in/report.pdf"_qs), at(u"in/other/report.pdf"_qs)}));
    dialogs->answer = at(u"out"_qs);
    model->saveSelectedToFile();
    settle();
    ASSERT_EQ(dialogs->shown.size(), 2u);
    EXPECT_FALSE(dialogs->shown[1].save);
    EXPECT_TRUE(dialogs->shown[1].request.chooseFolder);
    EXPECT_EQ(namesIn(at(u"out"_qs)), (QStringList{u"report 2.pdf"_qs, u"report.pdf"_qs}));
    EXPECT_EQ(readFile(at(u"out/report 2.pdf"_qs)), "other pdf");
    EXPECT_EQ(shownToasts, (std::vector<QString>{u"toast.saved"_qs, u"toast.saved"_qs}));
}

TEST_F(SaveToFileTest, AFailedCopyIsLoggedAndReported)
{
    std::vector<QString> lines;
    TulvoLog::setSink([&](const QString& line) { lines.push_back(line); });
    model->fileSaving().presentFileCopyPanel({});
    EXPECT_TRUE(dialogs->shown.empty()) << "no dialog for nothing to copy";

    dialogs->answer = at(u"copy.txt"_qs);
    model->fileSaving().presentFileCopyPanel({at(u"gone.txt"_qs)});
    TulvoLog::setSink({});
    EXPECT_EQ(shownToasts, (std::vector<QString>{u"toast.couldNotSave"_qs, u"toast.couldNotSave"_qs}));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], u"[Tulvo][Save] copyFile failed source=%1 destination=%2 error=sourceMissing"_qs.arg(
                            at(u"gone.txt"_qs), at(u"copy.txt"_qs)));
}

TEST_F(SaveToFileTest, WithoutDialogsNothingIsAskedOrWritten)
{
    dialogs.reset();
    adjustServices = [](PanelServices&) {};
    makeFeedbackModel();
    addClip(1, ClipKind::text, {{UTI::plainText, "hello"}});
    model->saveSelectedToFile();
    settle();
    EXPECT_FALSE(model->savePanelOpen());
    EXPECT_TRUE(shownToasts.empty());
}

TEST(SaveNameFiltersTest, KnownTypesAreOfferedUnknownOnesAreNotRestricted)
{
    const QStringList png = ClipFileSaving::nameFiltersFor(u"png"_qs);
    ASSERT_EQ(png.size(), 1u);
    EXPECT_TRUE(png[0].endsWith(u" (*.png)"_qs)) << png[0].toStdString();
    EXPECT_TRUE(ClipFileSaving::nameFiltersFor(u"nosuchextension42"_qs).isEmpty());
    EXPECT_TRUE(ClipFileSaving::nameFiltersFor({}).isEmpty());
}

} // namespace tulvo::panel_testing
