#include "capture/CaptureDeletion.h"

#include "capture/CaptureFileSettings.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/SettingsRig.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/TemporaryHome.h"
#include "system/SecurityScopedFileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

namespace tulvo::testing {

namespace capture_deletion_test {

// Records each confirmation and keeps its answer for the test to give.
class RecordingAsker final : public CaptureDeletion::Confirming {
public:
    void confirm(const CaptureDeletion::Confirmation& confirmation,
                 std::function<void(CaptureDeletion::Reply)> answer) override
    {
        asked.push_back(confirmation);
        pending = std::move(answer);
    }

    void answer(CaptureDeletion::Reply reply)
    {
        ASSERT_TRUE(pending) << "nothing was asked";
        auto answer = std::exchange(pending, {});
        answer(reply);
    }

    std::vector<CaptureDeletion::Confirmation> asked;
    std::function<void(CaptureDeletion::Reply)> pending;
};

} // namespace capture_deletion_test

// Files in a fresh home (whose trash is $XDG_DATA_HOME/Trash), a hand-run executor and main queue.
class CaptureDeletionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(home.isValid()); }
    void TearDown() override { clock->close(); }

    QUrl makeFile(const QString& name)
    {
        const QString path = home.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("png");
        return QUrl::fromLocalFile(path);
    }
    bool inTrash(const QString& name) const
    {
        return QFileInfo::exists(home.filePath(u".local/share/Trash/files/"_qs + name));
    }
    // Runs the move and brings its result back; the completion's value, or nothing when it was
    // not called.
    std::optional<bool> finish()
    {
        while (executor.runNext()) {
        }
        mainQueue.runPending();
        return std::exchange(completed, std::nullopt);
    }
    CaptureDeletion::Completion completion()
    {
        return [this](bool moved) { completed = moved; };
    }

    TemporaryHome home;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    ManualMainQueue mainQueue{clock};
    ManualExecutor executor;
    SecurityScopedFileAccess fileAccess;
    std::unique_ptr<LocalizationManager> texts = shippedLocalization();
    settings_testing::SettingsRig settings{home.filePath(u".config/Tulvo/settings.json"_qs)};
    UserDefaults& defaults = *settings.defaults;
    std::unique_ptr<CaptureDeletion> deletion =
        std::make_unique<CaptureDeletion>(fileAccess, executor, mainQueue, *texts);
    capture_deletion_test::RecordingAsker asker;
    std::optional<bool> completed;
};

TEST_F(CaptureDeletionTest, TheConfirmationNamesOneFileOrCountsSeveral)
{
    const QUrl one =
        QUrl::fromLocalFile(u"/home/me/Pictures/Tulvo/Tulvo Screenshot 2024-05-01 at 09.30.12.png"_qs);
    const QUrl two = QUrl::fromLocalFile(u"/home/me/Movies/take.mp4"_qs);
    const CaptureDeletion::Confirmation single = deletion->confirmation({one});
    EXPECT_EQ(single.message, u"Move “Tulvo Screenshot 2024-05-01 at 09.30.12.png” to the Trash?"_qs);
    EXPECT_EQ(single.informativeText, texts->string(u"delete.confirm.body"_qs));
    EXPECT_EQ(single.trashButton, u"Move to Trash"_qs);
    EXPECT_EQ(single.cancelButton, u"Cancel"_qs);
    EXPECT_EQ(single.suppressionLabel, u"Do not ask again"_qs);
    EXPECT_EQ(deletion->confirmation({one, two}).message, u"Move 2 files to the Trash?"_qs);
}

TEST_F(CaptureDeletionTest, TheAnswerDecidesTheMoveAndTheCheckBoxCountsEitherWay)
{
    using Reply = CaptureDeletion::Reply;
    const QString key = u"capture.delete.skipConfirmation"_qs;
    struct Case {
        const char* what;
        Reply reply;
        bool moved;
    };
    const Case cases[] = {
        {"trash", {true, false}, true},
        {"cancel", {false, false}, false},
        {"trash, do not ask again", {true, true}, true},
        {"cancel, do not ask again", {false, true}, false},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.service->set(&CaptureFileSettings::deleteSkipsConfirmation, false);
        defaults.removeObject(key);
        const QString name = u"shot "_qs + QString::number(++number) + u".png"_qs;
        const QUrl file = makeFile(name);
        const std::size_t askedBefore = asker.asked.size();

        deletion->trash({file}, asker, *settings.service, completion());
        ASSERT_EQ(asker.asked.size(), askedBefore + 1);
        EXPECT_EQ(asker.asked.back().message, u"Move “"_qs + name + u"” to the Trash?"_qs);
        asker.answer(c.reply);
        EXPECT_EQ(finish(), c.moved);
        EXPECT_EQ(QFileInfo::exists(file.toLocalFile()), !c.moved);
        EXPECT_EQ(inTrash(name), c.moved);
        EXPECT_EQ(CaptureDeletion::isConfirmationSuppressed(settings.service->current<CaptureFileSettings>()),
                  c.reply.suppressFutureConfirmations);
        EXPECT_EQ(defaults.persistentObjectForKey(key).has_value(), c.reply.suppressFutureConfirmations);
    }
}

TEST_F(CaptureDeletionTest, OnceConfirmationsAreOffNothingIsAsked)
{
    // As the file holds it.
    defaults.setBool(u"capture.delete.skipConfirmation"_qs, true);
    settings.reopen();
    const QUrl first = makeFile(u"a.png"_qs);
    const QUrl second = makeFile(u"b.mov"_qs);
    deletion->trash({first, second}, asker, *settings.service, completion());
    EXPECT_TRUE(asker.asked.empty());
    EXPECT_EQ(finish(), true);
    EXPECT_TRUE(inTrash(u"a.png"_qs));
    EXPECT_TRUE(inTrash(u"b.mov"_qs));
}

TEST_F(CaptureDeletionTest, NothingToMoveOrAFileThatIsGoneCompletesWithFalse)
{
    // No files: false at once, without asking.
    deletion->trash({}, asker, *settings.service, completion());
    EXPECT_EQ(completed, false);
    EXPECT_TRUE(asker.asked.empty());
    completed.reset();
    deletion->trashWithoutAsking({}, completion());
    EXPECT_EQ(completed, false);
    completed.reset();

    // A file no longer there: false; the one beside it still goes.
    const QUrl present = makeFile(u"present.png"_qs);
    deletion->trashWithoutAsking({QUrl::fromLocalFile(home.filePath(u"gone.png"_qs)), present}, completion());
    EXPECT_EQ(completed, std::nullopt) << "completed before the move";
    EXPECT_EQ(finish(), false);
    EXPECT_TRUE(inTrash(u"present.png"_qs));
}

TEST_F(CaptureDeletionTest, ADeletionGoneBeforeTheAnswerOrTheMoveReportsNothing)
{
    const QUrl answered = makeFile(u"answered.png"_qs);
    deletion->trash({answered}, asker, *settings.service, completion());
    deletion->trashWithoutAsking({makeFile(u"moving.png"_qs)}, completion());
    deletion.reset();
    asker.answer({true, true});
    EXPECT_EQ(finish(), std::nullopt);
    // The answer came too late to count: the file stays, the setting is not stored.
    EXPECT_TRUE(QFileInfo::exists(answered.toLocalFile()));
    EXPECT_FALSE(defaults.persistentObjectForKey(u"capture.delete.skipConfirmation"_qs).has_value());
}

} // namespace tulvo::testing
