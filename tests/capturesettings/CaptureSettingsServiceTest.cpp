#include "capturesettings/CaptureSettingsService.h"

#include "core/ModuleLoader.h"
#include "fakes/FakeFileWorkspace.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"
#include "multimedia/LoadedMultimedia.h"
#include "platform/ModuleOCREngine.h"
#include "presentationsettings/PresentationSettingsPage.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tulvo::capture_settings_service_test {

// The service over a manual main queue and executor, so each test decides when the background work
// and the answers run; nothing runs inside a call.
class CaptureSettingsServiceTest : public ::testing::Test {
protected:
    std::unique_ptr<CaptureSettingsService> make(std::shared_ptr<LoadedMultimedia> multimedia = nullptr,
                                                 std::shared_ptr<OCREngine> recognition = nullptr)
    {
        return std::make_unique<CaptureSettingsService>(CaptureSettingsService::Deps{
            .mainQueue = mainQueue,
            .executor = executor,
            .texts = texts,
            .multimedia = std::move(multimedia),
            .recognition = std::move(recognition),
            .files = files,
            .saveFolder = CaptureSaveFolder([] { return QStringLiteral("/nonexistent/Tulvo"); }),
            .presentation = &presentation,
        });
    }
    // Runs the background work, then the answers it sent to the main queue.
    void settle()
    {
        while (executor->runNext()) {
        }
        mainQueue->runPending();
    }
    std::optional<QString> check(CaptureSettingsService& service, const QString& path)
    {
        std::optional<std::optional<QString>> answer;
        service.checkFolder(QUrl::fromLocalFile(path),
                            [&](std::optional<QString> problem) { answer = problem; });
        EXPECT_FALSE(answer) << "answered inside the call";
        settle();
        EXPECT_TRUE(answer) << path.toStdString();
        return answer.value_or(std::nullopt);
    }

    std::shared_ptr<ManualMainQueue> mainQueue =
        std::make_shared<ManualMainQueue>(std::make_shared<ManualClock>());
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    std::shared_ptr<FakeFileWorkspace> files = std::make_shared<FakeFileWorkspace>();
    // The sentences are checked as the user reads them.
    std::unique_ptr<LocalizationManager> english = testing::shippedLocalization();
    const Localizer& texts = *english;
    struct PresentationRecord final : PresentationSettingsRequests {
        void setScope(PresentationScope) override {}
        void setBackdrop(LiveAnnotationBackdrop) override {}
        void settingsDidChange() override { ++changes; }
        int changes = 0;
    } presentation;
};

TEST_F(CaptureSettingsServiceTest, FolderCheckMakesAMissingFolderAndRefusesOnesThatCannotTakeFiles)
{
    auto service = make();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());

    const QString nested = root.filePath(QStringLiteral("a/b/Captures"));
    EXPECT_EQ(check(*service, nested), std::nullopt);
    EXPECT_TRUE(QFileInfo(nested).isDir());
    EXPECT_TRUE(QDir(nested).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        << "the probe file is removed";
    EXPECT_EQ(check(*service, nested), std::nullopt) << "an existing folder is fine too";

    // A folder cannot be made under a file; the reason is the file system's.
    QFile file(root.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString underFile = root.filePath(QStringLiteral("plain/Captures"));
    EXPECT_EQ(check(*service, underFile), u"%1 cannot be created: Not a directory."_qs.arg(underFile));
    EXPECT_FALSE(QFileInfo::exists(underFile));

    // Folders that exist but take no file: one without write permission (which binds every user but
    // the superuser) and the kernel's, which binds the superuser too.
    QStringList readOnly{QStringLiteral("/sys")};
    if (::geteuid() != 0) {
        const QString locked = root.filePath(QStringLiteral("locked"));
        ASSERT_TRUE(QDir().mkdir(locked));
        ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0555), 0);
        readOnly << locked;
    }
    for (const QString& folder : readOnly)
        EXPECT_EQ(check(*service, folder), u"%1 is not writable."_qs.arg(folder));
}

TEST_F(CaptureSettingsServiceTest, AnswersDropWhenTheServiceEndsFirst)
{
    bool answered = false;
    {
        auto service = make();
        service->checkFolder(QUrl::fromLocalFile(QDir::tempPath()),
                             [&](std::optional<QString>) { answered = true; });
        service->listDevices(CaptureDeviceKind::audio, [&](std::vector<CaptureDevice>) { answered = true; });
        service->installedRecognitionLanguages([&](std::optional<QStringList>) { answered = true; });
    }
    settle();
    EXPECT_FALSE(answered);
}

TEST_F(CaptureSettingsServiceTest, WithoutMultimediaOrRecognitionTheAnswersSayNone)
{
    QTemporaryDir noModules;
    const std::shared_ptr<LoadedMultimedia> absent[] = {
        nullptr, std::make_shared<LoadedMultimedia>(std::make_shared<ModuleLoader>(noModules.path()))};
    for (const auto& multimedia : absent) {
        auto service = make(multimedia);
        std::optional<std::vector<CaptureDevice>> microphones;
        std::optional<bool> camera;
        std::optional<std::optional<QStringList>> languages;
        service->listDevices(CaptureDeviceKind::audio,
                             [&](std::vector<CaptureDevice> d) { microphones = d; });
        service->prepareCamera([&](bool usable) { camera = usable; });
        service->installedRecognitionLanguages([&](std::optional<QStringList> l) { languages = l; });
        EXPECT_FALSE(microphones || camera || languages) << "answered inside the call";
        settle();
        EXPECT_EQ(microphones, std::vector<CaptureDevice>{});
        EXPECT_EQ(camera, false);
        ASSERT_TRUE(languages);
        EXPECT_EQ(*languages, std::nullopt);
    }
}

TEST_F(CaptureSettingsServiceTest, DevicesComeFromTheMultimediaModuleOnTheMainThread)
{
    testing::widgetApplication();
    auto multimedia =
        std::make_shared<LoadedMultimedia>(std::make_shared<ModuleLoader>(QStringLiteral(TULVO_MODULE_DIR)));
    auto service = make(multimedia);
    std::optional<std::vector<CaptureDevice>> cameras;
    std::optional<bool> usable;
    service->listDevices(CaptureDeviceKind::video, [&](std::vector<CaptureDevice> d) { cameras = d; });
    service->prepareCamera([&](bool answer) { usable = answer; });
    EXPECT_FALSE(cameras || usable);
    EXPECT_FALSE(executor->runNext()) << "devices are not listed on the background executor";
    mainQueue->runPending();
    ASSERT_TRUE(cameras && usable);
    std::vector<CaptureDevice> expected;
    for (const MediaInputDevice& device : multimedia->videoInputs())
        expected.push_back({device.id, device.name});
    EXPECT_EQ(*cameras, expected);
    EXPECT_EQ(*usable, !expected.empty());
}

// The recognition module over a data folder of the test's own (Tesseract looks where
// TESSDATA_PREFIX says), asked on the background executor.
TEST_F(CaptureSettingsServiceTest, InstalledLanguagesAreTheDataFilesOfTheEngine)
{
    QTemporaryDir tessdata;
    for (const char* name : {"deu.traineddata", "chi_tra.traineddata", "osd.traineddata", "notes.txt"}) {
        QFile data(tessdata.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    }
    const QByteArray previous = qgetenv("TESSDATA_PREFIX");
    const bool hadPrevious = qEnvironmentVariableIsSet("TESSDATA_PREFIX");
    qputenv("TESSDATA_PREFIX", QFile::encodeName(tessdata.path() + QLatin1Char('/')));

    auto service = make(nullptr, std::make_shared<ModuleOCREngine>(
                                     std::make_shared<ModuleLoader>(QStringLiteral(TULVO_MODULE_DIR))));
    std::optional<std::optional<QStringList>> languages;
    service->installedRecognitionLanguages([&](std::optional<QStringList> l) { languages = l; });
    mainQueue->runPending();
    EXPECT_FALSE(languages) << "the engine is asked off the main thread";
    settle();

    if (hadPrevious)
        qputenv("TESSDATA_PREFIX", previous);
    else
        qunsetenv("TESSDATA_PREFIX");
    ASSERT_TRUE(languages);
    EXPECT_EQ(*languages, (QStringList{u"chi_tra"_qs, u"deu"_qs}));
}

TEST_F(CaptureSettingsServiceTest, FolderDialogIsModalToTheWindowAndAnswersOnce)
{
    testing::widgetApplication();
    QTemporaryDir root;
    const QString start = root.filePath(QStringLiteral("start"));
    const QString chosen = root.filePath(QStringLiteral("chosen"));
    ASSERT_TRUE(QDir().mkdir(start) && QDir().mkdir(chosen));
    auto service = make();

    QWidget window;
    auto* row = new QWidget(&window);
    window.show();

    struct Case {
        bool accept;
        std::optional<QUrl> expected;
    };
    for (const Case& c : {Case{true, QUrl::fromLocalFile(chosen)}, Case{false, std::nullopt}}) {
        int answers = 0;
        std::optional<QUrl> answer;
        service->chooseFolder(row, QUrl::fromLocalFile(start), [&](std::optional<QUrl> folder) {
            ++answers;
            answer = folder;
        });
        EXPECT_EQ(answers, 0) << "open() returns before the user answers";
        QPointer<QFileDialog> dialog = window.findChild<QFileDialog*>();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->parentWidget(), &window);
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(start).canonicalPath());
        if (c.accept) {
            dialog->selectUrl(QUrl::fromLocalFile(chosen));
            // As the dialog's own button does.
            QMetaObject::invokeMethod(dialog, "accept");
        } else {
            dialog->reject();
        }
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(answer.has_value(), c.expected.has_value());
        if (answer && c.expected) {
            EXPECT_EQ(QDir(answer->toLocalFile()).canonicalPath(),
                      QDir(c.expected->toLocalFile()).canonicalPath());
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(dialog) << "the dialog goes once answered";
    }
}

TEST_F(CaptureSettingsServiceTest, RevealAsksTheFileManagerOffTheMainThreadAndFallsBackToTheEnclosingFolder)
{
    auto service = make();
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/home/someone/Pictures/Tulvo"));
    for (const bool answers : {true, false}) {
        files->shown.clear();
        files->opened.clear();
        files->fileManagerAnswers = answers;
        service->revealFolder(folder);
        EXPECT_TRUE(files->shown.empty()) << "the bus call is not made on the main thread";
        settle();
        EXPECT_EQ(files->shown, std::vector<std::vector<QUrl>>{{folder}});
        EXPECT_EQ(files->opened,
                  answers ? std::vector<QUrl>{}
                          : std::vector<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home/someone/Pictures"))});
    }
    // Nothing but local folders.
    service->revealFolder(QUrl(QStringLiteral("https://example.com/folder")));
    settle();
    EXPECT_EQ(files->shown.size(), 1u);

    service->presentationSettingsDidChange();
    EXPECT_EQ(presentation.changes, 1);
}

} // namespace tulvo::capture_settings_service_test
