#include "translation/TranslationKeychain.h"
#include "diagnostics/TulvoLog.h"
#include "fakes/FakeSecretStore.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/SettingsRig.h"
#include "settings/UserDefaults.h"
#include "translation/TranslationDiagnosticRuns.h"
#include "translation/TranslationSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>

namespace tulvo::testing {

class TranslationKeychainTest : public ::testing::Test {
protected:
    TranslationKeychainTest()
    {
        TulvoLog::setSink([this](const QString& line) {
            std::lock_guard lock(m_logLock);
            m_systemLog << line;
        });
    }
    ~TranslationKeychainTest() override { TulvoLog::setSink({}); }

    // A keychain as a new process makes it: nothing cached.
    std::unique_ptr<TranslationKeychain> relaunched()
    {
        return std::make_unique<TranslationKeychain>(store, *settings.service, mainQueue, texts, clock,
                                                     root.path());
    }

    // The account's flag as the settings file holds it, once the flag writes queued so far have run.
    bool storedFlag(const QString& account)
    {
        mainQueue->runPending();
        const auto value = settings.reread().persistentObjectForKey(u"translation.hasKey."_qs + account);
        return value && UserDefaults::boolValue(*value);
    }

    // Starts again over settings in which an earlier run left the account's flag set.
    void relaunchFlagged(const QString& account)
    {
        keychain.reset();
        settings.defaults->setBool(u"translation.hasKey."_qs + account, true);
        settings.reopen();
        keychain = relaunched();
    }

    QStringList systemLog() const
    {
        std::lock_guard lock(m_logLock);
        return m_systemLog;
    }
    QString translationLog() const
    {
        QFile file(QDir(root.path()).filePath(u"translation.log"_qs));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir root;
    settings_testing::SettingsRig settings;
    KeyLocalizer texts;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Takes the flag writes; the tests run them.
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    std::shared_ptr<FakeSecretStore> store = std::make_shared<FakeSecretStore>();
    std::unique_ptr<TranslationKeychain> keychain = relaunched();

private:
    mutable std::mutex m_logLock;
    QStringList m_systemLog;
};

TEST_F(TranslationKeychainTest, SavedKeyIsTrimmedFlaggedAndServedWithoutReadingTheStoreAgain)
{
    ASSERT_TRUE(keychain->save(u"  sk-live-123 \n"_qs, u"deepl"_qs));
    EXPECT_EQ(store->item(u"deepl"_qs), u"sk-live-123"_qs);
    EXPECT_FALSE(settings.service->current<TranslationSettings>().keyFlags.contains(u"deepl"_qs))
        << "the flag is written on the main queue, not by the caller";
    EXPECT_TRUE(keychain->hasKey(u"deepl"_qs));
    EXPECT_TRUE(storedFlag(u"deepl"_qs));
    EXPECT_EQ(keychain->apiKey(u"deepl"_qs), u"sk-live-123"_qs);
    EXPECT_EQ(store->reads(), 0);

    // A new process reads the store once, then serves the key from memory.
    const auto later = relaunched();
    EXPECT_EQ(later->apiKey(u"deepl"_qs), u"sk-live-123"_qs);
    EXPECT_EQ(later->apiKey(u"deepl"_qs), u"sk-live-123"_qs);
    EXPECT_EQ(store->reads(), 1);
    later->invalidateCache();
    EXPECT_EQ(later->apiKey(u"deepl"_qs), u"sk-live-123"_qs);
    EXPECT_EQ(store->reads(), 2);
}

TEST_F(TranslationKeychainTest, ABlankKeyRemovesTheAccountsKey)
{
    store->put(u"openai"_qs, u"old"_qs);
    relaunchFlagged(u"openai"_qs);

    for (const QString& blank : {u"   "_qs, u"\n\t "_qs, QString()}) {
        ASSERT_TRUE(keychain->save(blank, u"openai"_qs)) << "also when there is no item";
        EXPECT_EQ(store->item(u"openai"_qs), std::nullopt);
        EXPECT_FALSE(storedFlag(u"openai"_qs));
        EXPECT_FALSE(keychain->hasKey(u"openai"_qs));
    }
    EXPECT_EQ(store->writes(), 0);
}

TEST_F(TranslationKeychainTest, AKeyRemovedOutsideIsNoticedAtTheFirstRead)
{
    ASSERT_TRUE(keychain->save(u"k"_qs, u"anthropic"_qs));
    mainQueue->runPending();
    store->erase(u"anthropic"_qs);

    const auto later = relaunched();
    EXPECT_TRUE(later->hasKey(u"anthropic"_qs)) << "the flag answers until the key is read";
    EXPECT_EQ(store->reads(), 0);
    EXPECT_EQ(later->apiKey(u"anthropic"_qs), std::nullopt);
    EXPECT_FALSE(storedFlag(u"anthropic"_qs));
    EXPECT_FALSE(later->hasKey(u"anthropic"_qs));

    // And a key stored outside with the flag off is found and flagged.
    store->put(u"other"_qs, u"k2"_qs);
    EXPECT_FALSE(later->hasKey(u"other"_qs));
    EXPECT_EQ(later->apiKey(u"other"_qs), u"k2"_qs);
    EXPECT_TRUE(storedFlag(u"other"_qs));
}

TEST_F(TranslationKeychainTest, AfterRemovalTheKeyIsGoneWithoutAReadAndOtherAccountsStay)
{
    ASSERT_TRUE(keychain->save(u"a"_qs, u"one"_qs));
    ASSERT_TRUE(keychain->save(u"b"_qs, u"two"_qs));
    ASSERT_TRUE(keychain->remove(u"one"_qs));
    ASSERT_TRUE(keychain->remove(u"never-stored"_qs));

    EXPECT_EQ(keychain->apiKey(u"one"_qs), std::nullopt);
    EXPECT_EQ(store->reads(), 0);
    EXPECT_FALSE(keychain->hasKey(u"one"_qs));
    EXPECT_EQ(store->item(u"two"_qs), u"b"_qs);
    EXPECT_FALSE(storedFlag(u"one"_qs));
    EXPECT_TRUE(storedFlag(u"two"_qs));
    EXPECT_EQ(keychain->apiKey(u"two"_qs), u"b"_qs);
}

TEST_F(TranslationKeychainTest, WithoutASecretServiceSavingFailsWithAMessageAndNeverLogsTheKey)
{
    store->writeFailure = u"The name org.freedesktop.secrets was not provided by any .service files"_qs;
    const auto saved = keychain->save(u"sk-secret-value"_qs, u"deepl"_qs);
    ASSERT_FALSE(saved);
    // The message says why, in the store's words, which never hold the key.
    EXPECT_EQ(saved.error(), u"translate.apiKey.saveFailed|The name org.freedesktop.secrets was not provided "
                             u"by any .service files"_qs);
    EXPECT_EQ(store->item(u"deepl"_qs), std::nullopt) << "nothing is kept anywhere else";
    EXPECT_EQ(systemLog(), QStringList{u"[Tulvo] translation keychain add failed for deepl: The name "
                                       u"org.freedesktop.secrets was not provided by any .service files"_qs});
    // The key serves this process until it ends.
    EXPECT_EQ(keychain->apiKey(u"deepl"_qs), u"sk-secret-value"_qs);

    store->removeFailure = u"locked"_qs;
    const auto removed = keychain->remove(u"deepl"_qs);
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error(), u"translate.apiKey.removeFailed"_qs);
    EXPECT_FALSE(keychain->hasKey(u"deepl"_qs));
    for (const QString& line : systemLog())
        EXPECT_FALSE(line.contains(u"sk-secret"_qs));
}

TEST_F(TranslationKeychainTest, AFailedReadCountsAsNoKeyOnce)
{
    relaunchFlagged(u"deepl"_qs);
    EXPECT_TRUE(keychain->hasKey(u"deepl"_qs));
    store->put(u"deepl"_qs, u"k"_qs);
    store->readFailure = u"access denied"_qs;
    EXPECT_EQ(keychain->apiKey(u"deepl"_qs), std::nullopt);
    EXPECT_FALSE(storedFlag(u"deepl"_qs));
    store->readFailure.reset();
    EXPECT_EQ(keychain->apiKey(u"deepl"_qs), std::nullopt) << "cached until invalidated";
    EXPECT_EQ(store->reads(), 1);
    EXPECT_EQ(keychain->readProblem(u"deepl"_qs), u"access denied"_qs) << "the reason is kept for the test";
    ASSERT_TRUE(keychain->save(u"k2"_qs, u"deepl"_qs));
    EXPECT_EQ(keychain->readProblem(u"deepl"_qs), std::nullopt) << "a saved key is no read problem";
}

TEST_F(TranslationKeychainTest, ReadsFeedTheRunSummaryAndSlowOnesAreNotedWithoutTheKey)
{
    store->put(u"fast"_qs, u"sk-fast-key"_qs);
    store->put(u"slow"_qs, u"sk-slow-key"_qs);
    const auto run = TranslationDiagnostics::begin(u"keys"_qs, {u"x"_qs, u"deepL"_qs, u"de"_qs, std::nullopt},
                                                   {clock, root.path()});
    store->onRead = [this] { clock->advance(0.010); };
    ASSERT_TRUE(keychain->apiKey(u"fast"_qs));
    store->onRead = [this] { clock->advance(0.030); };
    ASSERT_TRUE(keychain->apiKey(u"slow"_qs));
    run->end(u"ok"_qs);

    const QString log = translationLog();
    EXPECT_TRUE(log.contains(u"note  SLOW Keychain read 'slow': 30ms (found)\n"_qs)) << log.toStdString();
    EXPECT_FALSE(log.contains(u"'fast'"_qs));
    EXPECT_FALSE(log.contains(u"sk-"_qs));
    EXPECT_TRUE(log.contains(u"TOTAL      ok [keychainMs=40ms keychainReads=2]"_qs)) << log.toStdString();
}

} // namespace tulvo::testing
