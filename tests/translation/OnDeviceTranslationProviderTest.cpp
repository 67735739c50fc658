#include "translation/OnDeviceTranslationProvider.h"
#include "fakes/FakeOnDeviceTranslation.h"
#include "fakes/FakeTranslationProvider.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/ManualClock.h"
#include "translation/TranslationDiagnosticRuns.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tulvo::testing {

namespace on_device_provider_test {

using PackStatus = OnDeviceTranslation::PackStatus;
using FailureKind = OnDeviceTranslation::Failure::Kind;

std::vector<TranslationRequest>
requests(std::initializer_list<std::pair<const char16_t*, const char16_t*>> items)
{
    std::vector<TranslationRequest> made;
    for (const auto& [id, text] : items)
        made.push_back({QString::fromUtf16(id), QString::fromUtf16(text)});
    return made;
}

} // namespace on_device_provider_test

using namespace on_device_provider_test;

class OnDeviceTranslationProviderTest : public ::testing::Test {
protected:
    OnDeviceTranslationProvider provider(bool allowsDownloadPrompt = false)
    {
        return OnDeviceTranslationProvider(service, allowsDownloadPrompt, texts, clock);
    }
    QString log() const
    {
        QFile file(QDir(root.path()).filePath(u"translation.log"_qs));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir root;
    KeyLocalizer texts;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<FakeOnDeviceTranslation> service = std::make_shared<FakeOnDeviceTranslation>();
};

TEST_F(OnDeviceTranslationProviderTest, NamesItselfTheBuiltInEngine)
{
    const auto engine = provider(true);
    EXPECT_EQ(engine.id(), u"apple"_qs);
    EXPECT_EQ(engine.displayName(), u"translate.kind.apple"_qs);
    EXPECT_TRUE(engine.allowsDownloadPrompt());
}

TEST_F(OnDeviceTranslationProviderTest, BlankRequestsAreNotSentAndComeBackAsTheyWere)
{
    auto engine = provider();
    const auto answer = engine.translate(requests({{u"a", u" Hello "}, {u"b", u" \n\t"}, {u"c", u"World"}}),
                                         u"en"_qs, u"de"_qs, {});
    ASSERT_TRUE(answer) << static_cast<int>(answer.error().kind);
    const std::vector<TranslationResult> expected{
        {u"a"_qs, u" Hello "_qs, u"de: Hello "_qs, u"en"_qs, u"de"_qs},
        {u"b"_qs, u" \n\t"_qs, u" \n\t"_qs, u"en"_qs, u"de"_qs},
        {u"c"_qs, u"World"_qs, u"de:World"_qs, u"en"_qs, u"de"_qs},
    };
    EXPECT_EQ(*answer, expected);
    ASSERT_EQ(service->calls().size(), 1u);
    EXPECT_EQ(service->calls()[0].requests,
              (std::vector<OnDeviceTranslation::Request>{{u" Hello "_qs, u"a"_qs}, {u"World"_qs, u"c"_qs}}))
        << "kept texts are sent untrimmed";
}

TEST_F(OnDeviceTranslationProviderTest, NothingToTranslateAsksTheServiceNothing)
{
    auto engine = provider();
    EXPECT_EQ(engine.translate(requests({{u"a", u"  "}, {u"b", u"\n"}}), u"en"_qs, u"de"_qs, {}),
              std::unexpected(TranslationError::nothingToTranslate()));
    EXPECT_EQ(engine.translate({}, std::nullopt, u"de"_qs, {}),
              std::unexpected(TranslationError::nothingToTranslate()));
    EXPECT_TRUE(service->statusQueries().empty());
    EXPECT_TRUE(service->calls().empty());
}

TEST_F(OnDeviceTranslationProviderTest, AGivenPairIsCheckedBeforeAnythingIsSent)
{
    struct Case {
        PackStatus status;
        bool allowsDownloadPrompt;
        std::optional<TranslationError> error;
    };
    const Case cases[] = {
        {PackStatus::supported, false, TranslationError::languagePackMissing(u"en-GB"_qs, u"zh-Hans"_qs)},
        {PackStatus::supported, true, TranslationError::languagePackMissing(u"en-GB"_qs, u"zh-Hans"_qs)},
        {PackStatus::unsupported, true, TranslationError::unsupportedPair(u"en-GB"_qs, u"zh-Hans"_qs)},
        {PackStatus::installed, false, std::nullopt},
    };
    for (const Case& c : cases) {
        service = std::make_shared<FakeOnDeviceTranslation>();
        service->statuses[{u"en-GB"_qs, u"zh-Hans"_qs}] = c.status;
        auto engine = provider(c.allowsDownloadPrompt);
        const auto answer = engine.translate(requests({{u"0", u"Hi"}}), u"en-GB"_qs, u"zh-Hans"_qs, {});
        EXPECT_EQ(service->statusQueries(),
                  (std::vector<std::pair<QString, QString>>{{u"en-GB"_qs, u"zh-Hans"_qs}}));
        if (c.error) {
            EXPECT_EQ(answer, std::unexpected(*c.error)) << static_cast<int>(c.status);
            EXPECT_TRUE(service->calls().empty()) << "the caller's codes, nothing sent";
        } else {
            EXPECT_TRUE(answer);
            ASSERT_EQ(service->calls().size(), 1u);
            EXPECT_EQ(service->calls()[0].allowsDownloadPrompt, c.allowsDownloadPrompt);
        }
    }
}

TEST_F(OnDeviceTranslationProviderTest, TheRunShowsThePackCheckOrItsSkip)
{
    const auto run = TranslationDiagnostics::begin(
        u"device"_qs, {u"apple"_qs, u"appleOnDevice"_qs, u"de"_qs, {}}, {clock, root.path()});
    TranslationDiagnostics::Binding bind(run);
    auto engine = provider();
    ASSERT_TRUE(engine.translate(requests({{u"0", u"Hola"}}), std::nullopt, u"de"_qs, {}));
    EXPECT_TRUE(service->statusQueries().empty()) << "with no source the service detects it";
    ASSERT_EQ(service->calls().size(), 1u);
    EXPECT_EQ(service->calls()[0].source, std::nullopt);

    service->answer = [](const FakeOnDeviceTranslation::Call&, std::stop_token) {
        return std::expected<std::vector<OnDeviceTranslation::Response>, OnDeviceTranslation::Failure>{};
    };
    service->statuses[{u"es"_qs, u"de"_qs}] = PackStatus::installed;
    ASSERT_TRUE(engine.translate(requests({{u"0", u"Hola"}}), u"es"_qs, u"de"_qs, {}));

    const QString logged = log();
    EXPECT_TRUE(logged.contains(
        u"apple.packStatus           +      0ms  \u0394      0ms  skipped \u2014 source unknown, "
        u"engine will detect\n"_qs))
        << logged.toStdString();
    EXPECT_TRUE(logged.contains(u"  installed (0ms)\n"_qs)) << logged.toStdString();
}

TEST_F(OnDeviceTranslationProviderTest, AnswersAreMatchedByIdentifierAndTheirLanguagesNormalised)
{
    service->answer = [](const FakeOnDeviceTranslation::Call&, std::stop_token) {
        using Response = OnDeviceTranslation::Response;
        return std::expected<std::vector<Response>, OnDeviceTranslation::Failure>(std::vector<Response>{
            {u"b"_qs, u"first b"_qs, u"ja"_qs, u"en"_qs},
            {std::nullopt, u"stray"_qs, u"ja"_qs, u"en"_qs},
            {u"b"_qs, u"later b"_qs, u"zh_Hant_TW"_qs, u"en-US"_qs},
            {u"x"_qs, u"unasked"_qs, u"ja"_qs, u"en"_qs},
        });
    };
    auto engine = provider();
    const auto answer =
        engine.translate(requests({{u"a", u"one"}, {u"b", u"two"}}), std::nullopt, u"en"_qs, {});
    ASSERT_TRUE(answer);
    const std::vector<TranslationResult> expected{
        {u"a"_qs, u"one"_qs, u"one"_qs, std::nullopt, u"en"_qs},
        {u"b"_qs, u"two"_qs, u"later b"_qs, u"zh-Hant"_qs, u"en"_qs},
    };
    EXPECT_EQ(*answer, expected);
}

TEST_F(OnDeviceTranslationProviderTest, FailuresOfTheServiceBecomeTranslationErrorsForTheCallersCodes)
{
    const std::optional<QString> source = u"fr"_qs;
    const QString target = u"ko"_qs;
    const std::pair<OnDeviceTranslation::Failure, TranslationError> cases[] = {
        {{FailureKind::unsupportedLanguagePairing, u"x"_qs},
         TranslationError::unsupportedPair(source, target)},
        {{FailureKind::unableToIdentifyLanguage, u"x"_qs}, TranslationError::languageUndetermined()},
        {{FailureKind::nothingToTranslate, u"x"_qs}, TranslationError::nothingToTranslate()},
        {{FailureKind::notInstalled, u"x"_qs}, TranslationError::languagePackMissing(source, target)},
        {{FailureKind::alreadyCancelled, u"x"_qs}, TranslationError::cancelled()},
        {{FailureKind::cancelled, {}}, TranslationError::cancelled()},
        {{FailureKind::unavailable, {}}, TranslationError::unavailable()},
        {{FailureKind::other, u"The model crashed."_qs},
         TranslationError::provider(u"The model crashed."_qs)},
    };
    for (const auto& [failure, error] : cases) {
        service->answer = [failure](const FakeOnDeviceTranslation::Call&, std::stop_token) {
            return std::expected<std::vector<OnDeviceTranslation::Response>, OnDeviceTranslation::Failure>(
                std::unexpected(failure));
        };
        auto engine = provider();
        EXPECT_EQ(engine.translate(requests({{u"0", u"Salut"}}), source, target, {}), std::unexpected(error))
            << static_cast<int>(failure.kind);
    }
}

TEST_F(OnDeviceTranslationProviderTest, AStoppedCallerGetsCancelled)
{
    std::stop_source stop;
    stop.request_stop();
    auto engine = provider();
    EXPECT_EQ(engine.translate(requests({{u"0", u"Hi"}}), u"en"_qs, u"de"_qs, stop.get_token()),
              std::unexpected(TranslationError::cancelled()));
    EXPECT_TRUE(service->calls().empty());

    // A stop while the service works reaches it through the token.
    std::stop_source later;
    service->answer = [](const FakeOnDeviceTranslation::Call&, std::stop_token token) {
        std::mutex lock;
        std::condition_variable_any woken;
        std::unique_lock held(lock);
        woken.wait(held, token, [] { return false; });
        return std::expected<std::vector<OnDeviceTranslation::Response>, OnDeviceTranslation::Failure>(
            std::unexpected(OnDeviceTranslation::Failure{FailureKind::cancelled, {}}));
    };
    TranslationAnswer answer;
    std::thread caller([&] {
        answer = engine.translate(requests({{u"0", u"Hi"}}), u"en"_qs, u"de"_qs, later.get_token());
    });
    while (service->calls().empty())
        std::this_thread::yield();
    later.request_stop();
    caller.join();
    EXPECT_EQ(answer, std::unexpected(TranslationError::cancelled()));
}

TEST(OnDeviceTranslationOnLinux, ReportsItselfUnavailable)
{
    UnavailableOnDeviceTranslation onLinux;
    EXPECT_FALSE(onLinux.isSupported());
    EXPECT_EQ(onLinux.status(u"en"_qs, u"de"_qs), OnDeviceTranslation::PackStatus::unsupported);
    KeyLocalizer texts;
    OnDeviceTranslationProvider engine(std::make_shared<UnavailableOnDeviceTranslation>(), false, texts,
                                       std::make_shared<ManualClock>());
    EXPECT_EQ(engine.translate(requests({{u"0", u"Hi"}}), std::nullopt, u"de"_qs, {}),
              std::unexpected(TranslationError::unavailable()));
}

TEST(OnDeviceTranslationProviderLacksPair, OnlyAMissingPairOrLanguageHandsTheTextOn)
{
    EXPECT_TRUE(
        OnDeviceTranslationProvider::lacksPair(TranslationError::unsupportedPair(u"en"_qs, u"de"_qs)));
    EXPECT_TRUE(
        OnDeviceTranslationProvider::lacksPair(TranslationError::languagePackMissing(u"en"_qs, u"gl"_qs)));
    EXPECT_TRUE(OnDeviceTranslationProvider::lacksPair(TranslationError::languageUndetermined()));
    EXPECT_FALSE(OnDeviceTranslationProvider::lacksPair(TranslationError::provider(u"pipe broke"_qs)));
    EXPECT_FALSE(OnDeviceTranslationProvider::lacksPair(TranslationError::cancelled()));
    EXPECT_FALSE(OnDeviceTranslationProvider::lacksPair(TranslationError::unavailable()));
}

} // namespace tulvo::testing
