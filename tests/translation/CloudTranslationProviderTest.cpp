// The cloud engine against a loopback server through the program's HTTP client: batches of the
// three protocols, blank texts, batches in flight and the first failure, streamed translations with
// their partial texts, cancellation, and the key that never reaches a log or an error.

#include "translation/CloudTranslationProvider.h"

#include "fakes/FakeHttpServer.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/ManualClock.h"
#include "network/CurlHttpClient.h"
#include "translation/CloudWireFormat.h"
#include "translation/TranslationDiagnosticRuns.h"
#include "translation/TranslationProviderConfiguration.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <future>
#include <mutex>

namespace tulvo {

namespace cloud_provider_test {

using Json = nlohmann::json;
using Reply = FakeHttpServer::Reply;

constexpr auto kKey = "sk-very-secret-0123";

// A chat-completions reply whose content is the JSON array of the texts of the request, each
// prefixed "de:".
Reply chatEcho(const FakeHttpServer::Request& request)
{
    const Json body = Json::parse(request.body.toStdString());
    const Json texts = Json::parse(body["messages"][1]["content"].get<std::string>());
    Json translated = Json::array();
    for (const Json& text : texts)
        translated.push_back("de:" + text.get<std::string>());
    const Json reply = {
        {"choices", Json::array({{{"message", {{"role", "assistant"}, {"content", translated.dump()}}}}})}};
    return {200,  {{"Content-Type", "application/json"}}, QByteArray::fromStdString(reply.dump()), {}, false,
            false};
}

Reply sse(std::vector<FakeHttpServer::Piece> pieces, int status = 200)
{
    Reply reply;
    reply.status = status;
    reply.headers = {{"Content-Type", "text/event-stream"}};
    reply.pieces = std::move(pieces);
    return reply;
}

QByteArray chatDelta(const std::string& text)
{
    return QByteArray::fromStdString(
        Json{{"choices", Json::array({{{"delta", {{"content", text}}}}})}}.dump());
}

std::vector<TranslationRequest> requests(const std::vector<QString>& texts)
{
    std::vector<TranslationRequest> batch;
    for (std::size_t index = 0; index < texts.size(); ++index)
        batch.push_back({QString::number(index), texts[index]});
    return batch;
}

// Partial texts, from the engine's thread.
struct Partials {
    std::mutex mutex;
    std::condition_variable changed;
    QStringList texts;

    PartialTranslationHandler handler()
    {
        return [this](const QString& text) {
            const std::lock_guard lock(mutex);
            texts << text;
            changed.notify_all();
        };
    }
    bool waitFor(qsizetype count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return texts.size() >= count; });
    }
    QStringList taken()
    {
        const std::lock_guard lock(mutex);
        return texts;
    }
};

class CloudTranslationProviderTest : public ::testing::Test {
protected:
    CloudConnection connection()
    {
        return {http, server.url(u"/pro"_qs), server.url(u"/free"_qs), texts, clock, logFolder.path()};
    }
    CloudTranslationProvider chat(QString key = QString::fromLatin1(kKey))
    {
        return {CloudTranslationProvider::ChatCompletions{server.origin() + u"/v1"_qs, u"gpt"_qs},
                std::move(key), u"Chat"_qs, connection()};
    }
    CloudTranslationProvider messages()
    {
        return {CloudTranslationProvider::MessagesAPI{server.origin() + u"/v1"_qs, u"claude"_qs},
                QString::fromLatin1(kKey), u"Messages"_qs, connection()};
    }
    CloudTranslationProvider document(bool free)
    {
        return {CloudTranslationProvider::DocumentTranslation{free}, QString::fromLatin1(kKey), u"Docs"_qs,
                connection()};
    }

    // The translation log's lines of the runs this test began.
    QString log() const
    {
        QFile file(QDir(logFolder.path()).filePath(u"translation.log"_qs));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    std::shared_ptr<TranslationDiagnostics::Run> beginRun()
    {
        return TranslationDiagnostics::begin(u"test"_qs,
                                             {u"chat"_qs, u"openAICompatible"_qs, u"de"_qs, std::nullopt},
                                             {clock, logFolder.path()});
    }

    QTemporaryDir logFolder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<const Localizer> texts = std::make_shared<KeyLocalizer>();
    FakeHttpServer server;
    std::shared_ptr<HttpClient> http = std::make_shared<CurlHttpClient>(clock);
};

TEST_F(CloudTranslationProviderTest, IdentityAndNamesFollowTheBackend)
{
    struct Case {
        CloudTranslationProvider::Backend backend;
        QString name;
        QString id;
        QString displayName;
    };
    const std::vector<Case> cases = {
        {CloudTranslationProvider::ChatCompletions{u"https://api.deepseek.com/v1"_qs, u"m"_qs},
         {},
         u"chat-completions"_qs,
         u"DeepSeek"_qs},
        {CloudTranslationProvider::ChatCompletions{u"https://api.openai.com/v1"_qs, u"m"_qs},
         {},
         u"chat-completions"_qs,
         u"OpenAI"_qs},
        {CloudTranslationProvider::ChatCompletions{u"https://llm.example.com"_qs, u"m"_qs},
         {},
         u"chat-completions"_qs,
         u"m"_qs},
        {CloudTranslationProvider::ChatCompletions{u"https://llm.example.com"_qs, {}},
         {},
         u"chat-completions"_qs,
         u"translate.kind.openai"_qs},
        {CloudTranslationProvider::MessagesAPI{{}, u"claude-x"_qs}, {}, u"messages-api"_qs, u"claude-x"_qs},
        {CloudTranslationProvider::MessagesAPI{{}, {}},
         {},
         u"messages-api"_qs,
         u"translate.kind.anthropic"_qs},
        {CloudTranslationProvider::DocumentTranslation{true},
         {},
         u"document-translation-v2"_qs,
         u"translate.kind.deepl"_qs},
        {CloudTranslationProvider::DocumentTranslation{true}, u" Mine "_qs, u"document-translation-v2"_qs,
         u" Mine "_qs},
    };
    for (const Case& testCase : cases) {
        const CloudTranslationProvider provider(testCase.backend, u"k"_qs, testCase.name, connection());
        EXPECT_EQ(provider.id(), testCase.id);
        EXPECT_EQ(provider.displayName(), testCase.displayName);
    }
}

TEST_F(CloudTranslationProviderTest, AConfigurationGivesItsBackendAndName)
{
    const auto make = [&](TranslationProviderKind kind, QString name) {
        return CloudTranslationProvider(
            TranslationProviderConfiguration::make(u"id"_qs, std::move(name), kind,
                                                   u"https://e.example.com"_qs, u"m"_qs, false),
            u"k"_qs, connection());
    };
    EXPECT_EQ(make(TranslationProviderKind::messagesAPI, u"Claude"_qs).backend(),
              CloudTranslationProvider::Backend(
                  CloudTranslationProvider::MessagesAPI{u"https://e.example.com"_qs, u"m"_qs}));
    EXPECT_EQ(make(TranslationProviderKind::documentTranslation, {}).backend(),
              CloudTranslationProvider::Backend(CloudTranslationProvider::DocumentTranslation{false}));
    EXPECT_EQ(make(TranslationProviderKind::onDevice, {}).backend(),
              CloudTranslationProvider::Backend(
                  CloudTranslationProvider::ChatCompletions{u"https://e.example.com"_qs, u"m"_qs}));
    EXPECT_EQ(make(TranslationProviderKind::messagesAPI, u"  Claude "_qs).displayName(), u"Claude"_qs);
    EXPECT_EQ(make(TranslationProviderKind::documentTranslation, {}).displayName(),
              u"translate.kind.deepl"_qs);
}

TEST_F(CloudTranslationProviderTest, ABatchComesBackInRequestOrderWithBlankTextsEchoed)
{
    server.route("/v1/chat/completions", chatEcho);
    auto provider = chat();

    const auto answer = provider.translate(requests({u"A"_qs, u" \n "_qs, u"B "_qs}), u"en"_qs, u"de"_qs, {});

    ASSERT_TRUE(answer.has_value()) << answer.error().text.toStdString();
    EXPECT_EQ(*answer,
              (std::vector<TranslationResult>{{u"0"_qs, u"A"_qs, u"de:A"_qs, u"en"_qs, u"de"_qs},
                                              {u"1"_qs, u" \n "_qs, u" \n "_qs, u"en"_qs, u"de"_qs},
                                              {u"2"_qs, u"B "_qs, u"de:B "_qs, u"en"_qs, u"de"_qs}}));
    const auto sent = server.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header("Authorization"), QByteArray("Bearer ") + kKey);
    // The blank text was not sent.
    EXPECT_EQ(Json::parse(sent[0].body.toStdString())["messages"][1]["content"], "[\"A\",\"B \"]");
}

TEST_F(CloudTranslationProviderTest, NothingIsSentWithoutAKeyOrWithoutText)
{
    auto keyless = chat(QString());
    auto provider = chat();
    const PartialTranslationHandler never = [](const QString&) { ADD_FAILURE() << "no partial expected"; };

    EXPECT_EQ(keyless.translate(requests({u"A"_qs}), std::nullopt, u"de"_qs, {}).error(),
              TranslationError::missingCredentials());
    EXPECT_EQ(keyless.translate(requests({u"A"_qs}), std::nullopt, u"de"_qs, never, {}).error(),
              TranslationError::missingCredentials());
    EXPECT_EQ(provider.translate(requests({u" "_qs, QString()}), std::nullopt, u"de"_qs, {}).error(),
              TranslationError::nothingToTranslate());
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(CloudTranslationProviderTest, AnEndpointThatWouldSendTheKeyInClearTextIsRefusedBeforeSending)
{
    CloudTranslationProvider provider(
        CloudTranslationProvider::ChatCompletions{u"http://192.0.2.1/v1"_qs, u"m"_qs},
        QString::fromLatin1(kKey), u"Chat"_qs, connection());

    const auto answer = provider.translate(requests({u"A"_qs}), std::nullopt, u"de"_qs, {});

    EXPECT_EQ(answer.error(), TranslationError::provider(u"translate.error.badEndpoint"_qs));
}

TEST_F(CloudTranslationProviderTest, ReplyFailuresFailTheCall)
{
    struct Case {
        const char* name;
        Reply reply;
        TranslationError error;
    };
    const Json threeStrings = {
        {"choices", Json::array({{{"message", {{"content", "[\"a\",\"b\",\"c\"]"}}}}})}};
    const std::vector<Case> cases = {
        {"another count",
         {200, {}, QByteArray::fromStdString(threeStrings.dump()), {}, false, false},
         TranslationError::provider(u"translate.error.malformed"_qs)},
        {"a refused key",
         {401, {}, R"({"error":{"message":"invalid key"}})", {}, false, false},
         TranslationError::provider(u"translate.error.unauthorized"_qs)},
        {"an overloaded service",
         {500, {}, R"({"error":{"message":"overloaded"}})", {}, false, false},
         TranslationError::provider(u"HTTP 500: overloaded"_qs)},
        {"a redirect is not followed",
         {307, {{"Location", "/elsewhere"}}, {}, {}, false, false},
         TranslationError::provider(u"HTTP 307: "_qs)},
    };
    auto provider = chat();
    for (const Case& testCase : cases) {
        server.route("/v1/chat/completions", testCase.reply);
        const auto answer = provider.translate(requests({u"A"_qs, u"B"_qs}), std::nullopt, u"de"_qs, {});
        ASSERT_FALSE(answer.has_value()) << testCase.name;
        EXPECT_EQ(answer.error(), testCase.error) << testCase.name;
    }
    for (const auto& request : server.requests())
        EXPECT_EQ(request.path, "/v1/chat/completions");
}

TEST_F(CloudTranslationProviderTest, MessagesBatchesReadTheTextBlocks)
{
    server.route("/v1/messages", [](const FakeHttpServer::Request& request) {
        EXPECT_EQ(request.header("x-api-key"), kKey);
        EXPECT_FALSE(request.hasHeader("Authorization"));
        const Json reply = {{"content", Json::array({{{"type", "text"}, {"text", "```json\n[\"Hallo\","}},
                                                     {{"type", "text"}, {"text", "\"Welt\"]\n```"}}})}};
        return Reply{200, {}, QByteArray::fromStdString(reply.dump()), {}, false, false};
    });
    auto provider = messages();

    const auto answer = provider.translate(requests({u"Hello"_qs, u"World"_qs}), std::nullopt, u"de"_qs, {});

    ASSERT_TRUE(answer.has_value()) << answer.error().text.toStdString();
    EXPECT_EQ(answer->at(0).targetText, u"Hallo"_qs);
    EXPECT_EQ(answer->at(1).targetText, u"Welt"_qs);
    EXPECT_EQ(answer->at(1).sourceLanguage, std::nullopt);
}

TEST_F(CloudTranslationProviderTest, DocumentTranslationGoesToTheChosenHostTwoBatchesAtATime)
{
    server.route("/free/v2/translate", [](const FakeHttpServer::Request& request) {
        const Json body = Json::parse(request.body.toStdString());
        Json translations = Json::array();
        for (const Json& text : body["text"])
            translations.push_back(
                {{"detected_source_language", "EN"}, {"text", "de:" + text.get<std::string>()}});
        Reply reply{200, {},   QByteArray::fromStdString(Json{{"translations", translations}}.dump()),
                    {},  true, false};
        return reply;
    });
    std::vector<QString> texts;
    for (int index = 0; index < 120; ++index)
        texts.push_back(u"t"_qs + QString::number(index));
    auto provider = document(true);

    auto translating = std::async(
        std::launch::async, [&] { return provider.translate(requests(texts), std::nullopt, u"de"_qs, {}); });
    ASSERT_TRUE(server.waitForOpenRequests(2));
    server.releaseReply();
    ASSERT_TRUE(server.waitForRequests(3));
    server.releaseReply();
    server.releaseReply();
    const auto answer = translating.get();

    ASSERT_TRUE(answer.has_value()) << answer.error().text.toStdString();
    ASSERT_EQ(answer->size(), 120u);
    EXPECT_EQ(answer->at(119), (TranslationResult{u"119"_qs, u"t119"_qs, u"de:t119"_qs, u"en"_qs, u"de"_qs}));
    EXPECT_EQ(server.maxConcurrent(), 2);
    std::vector<std::size_t> sizes;
    for (const auto& request : server.requests()) {
        EXPECT_EQ(request.header("Authorization"), QByteArray("DeepL-Auth-Key ") + kKey);
        sizes.push_back(Json::parse(request.body.toStdString())["text"].size());
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{20, 50, 50}));
}

TEST_F(CloudTranslationProviderTest, FourLanguageModelBatchesFlyAtOnceAndTheFirstFailureEndsTheCall)
{
    // Twenty texts make five batches; the one holding "t5" fails at once, the others wait.
    server.route("/v1/chat/completions", [](const FakeHttpServer::Request& request) {
        if (request.body.contains("t5"))
            return Reply{500, {}, R"({"error":{"message":"batch two broke"}})", {}, false, false};
        Reply held = chatEcho(request);
        held.held = true;
        return held;
    });
    std::vector<QString> texts;
    for (int index = 0; index < 20; ++index)
        texts.push_back(u"t"_qs + QString::number(index));
    auto provider = chat();

    const auto answer = provider.translate(requests(texts), std::nullopt, u"de"_qs, {});

    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), TranslationError::provider(u"HTTP 500: batch two broke"_qs));
    // The held batches were given up: none stays open at the server.
    EXPECT_TRUE(server.waitUntilIdle());
    EXPECT_LE(server.maxConcurrent(), 4);
}

TEST_F(CloudTranslationProviderTest, StoppingTheCallCancelsItsExchanges)
{
    server.route("/v1/chat/completions", [](const FakeHttpServer::Request& request) {
        Reply held = chatEcho(request);
        held.held = true;
        return held;
    });
    auto provider = chat();
    std::stop_source stop;

    auto translating = std::async(std::launch::async, [&] {
        return provider.translate(requests({u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs, u"e"_qs}), std::nullopt,
                                  u"de"_qs, stop.get_token());
    });
    ASSERT_TRUE(server.waitForOpenRequests(2));
    stop.request_stop();

    EXPECT_EQ(translating.get().error(), TranslationError::cancelled());
}

TEST_F(CloudTranslationProviderTest, OneTextStreamsItsGrowingTranslation)
{
    server.route(
        "/v1/chat/completions",
        sse({{": keep-alive\n\nevent: x\n" + serverSentEvents({chatDelta("Hal")}), false},
             {serverSentEvents({chatDelta("lo"), chatDelta(" "), "[DONE]", chatDelta("ignored")}), true}}));
    auto provider = chat();
    Partials partials;

    auto translating = std::async(std::launch::async, [&] {
        return provider.translate(requests({u" \t"_qs, u"Hello"_qs}), u"en"_qs, u"de"_qs, partials.handler(),
                                  {});
    });
    // The first delta is handed on at once.
    ASSERT_TRUE(partials.waitFor(1));
    EXPECT_EQ(partials.taken(), QStringList{u"Hal"_qs});
    clock->advance(0.06);
    server.releasePiece();
    const auto answer = translating.get();

    ASSERT_TRUE(answer.has_value()) << answer.error().text.toStdString();
    EXPECT_EQ(*answer,
              (std::vector<TranslationResult>{{u"1"_qs, u"Hello"_qs, u"Hallo"_qs, u"en"_qs, u"de"_qs}}));
    // Untrimmed while it grows, the trimmed whole at the end.
    EXPECT_EQ(partials.taken(), (QStringList{u"Hal"_qs, u"Hallo"_qs, u"Hallo"_qs}));
    const auto sent = server.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header("Accept"), "text/event-stream");
    const Json body = Json::parse(sent[0].body.toStdString());
    EXPECT_EQ(body["stream"], true);
    EXPECT_EQ(body["messages"][1]["content"], "Hello");
    EXPECT_EQ(body["messages"][0]["content"],
              CloudWireFormat::streamingSystemPrompt(u"en"_qs, u"de"_qs).toStdString());
}

TEST_F(CloudTranslationProviderTest, DeltasArrivingTogetherGiveOnePartialAndTheFinalText)
{
    std::vector<QByteArray> events;
    for (int index = 0; index < 20; ++index)
        events.push_back(chatDelta("w" + std::to_string(index) + " "));
    server.route("/v1/chat/completions", sse({{serverSentEvents(events), false}}));
    auto provider = chat();
    Partials partials;

    // No "[DONE]": the end of the body ends the stream.
    const auto answer =
        provider.translate(requests({u"Hello"_qs}), std::nullopt, u"de"_qs, partials.handler(), {});

    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->front().targetText.startsWith(u"w0 w1 "_qs));
    EXPECT_TRUE(answer->front().targetText.endsWith(u"w19"_qs));
    EXPECT_EQ(partials.taken(), (QStringList{u"w0 "_qs, answer->front().targetText}));
}

TEST_F(CloudTranslationProviderTest, AMessagesStreamTakesOnlyTextDeltas)
{
    const auto event = [](const Json& json) { return QByteArray::fromStdString(json.dump()); };
    server.route(
        "/v1/messages",
        sse({{serverSentEvents({event({{"type", "message_start"}, {"message", {{"content", "no"}}}}),
                                event({{"type", "content_block_delta"},
                                       {"delta", {{"type", "text_delta"}, {"text", "Bon"}}}}),
                                event({{"type", "content_block_delta"},
                                       {"delta", {{"type", "input_json_delta"}, {"partial_json", "x"}}}}),
                                event({{"type", "content_block_delta"},
                                       {"delta", {{"type", "text_delta"}, {"text", "jour"}}}}),
                                event({{"type", "message_stop"}})}),
              false}}));
    auto provider = messages();
    Partials partials;

    const auto answer =
        provider.translate(requests({u"Hello"_qs}), std::nullopt, u"fr"_qs, partials.handler(), {});

    ASSERT_TRUE(answer.has_value()) << answer.error().text.toStdString();
    EXPECT_EQ(answer->front().targetText, u"Bonjour"_qs);
    const Json body = Json::parse(server.requests().front().body.toStdString());
    EXPECT_FALSE(body.contains("temperature"));
    EXPECT_EQ(body["max_tokens"], 1024);
    EXPECT_EQ(body["stream"], true);
}

TEST_F(CloudTranslationProviderTest, StreamFailures)
{
    struct Case {
        const char* name;
        Reply reply;
        TranslationError error;
    };
    const std::vector<Case> cases = {
        {"only empty deltas", sse({{serverSentEvents({chatDelta(""), chatDelta("  "), "[DONE]"}), false}}),
         TranslationError::provider(u"translate.error.malformed"_qs)},
        {"a refused key", sse({{R"({"error":{"message":"invalid key"}})", false}}, 401),
         TranslationError::provider(u"translate.error.unauthorized"_qs)},
        {"a service failure", sse({{R"({"error":{"message":"overloaded"}})", false}}, 503),
         TranslationError::provider(u"HTTP 503: overloaded"_qs)},
    };
    auto provider = chat();
    for (const Case& testCase : cases) {
        server.route("/v1/chat/completions", testCase.reply);
        Partials partials;
        const auto answer =
            provider.translate(requests({u"Hello"_qs}), std::nullopt, u"de"_qs, partials.handler(), {});
        ASSERT_FALSE(answer.has_value()) << testCase.name;
        EXPECT_EQ(answer.error(), testCase.error) << testCase.name;
        // Nothing of a failed reply is handed on as a translation.
        if (testCase.reply.status != 200) {
            EXPECT_TRUE(partials.taken().isEmpty()) << testCase.name;
        }
    }

    Reply dropped = sse({{serverSentEvents({chatDelta("Hal")}), false}});
    dropped.dropsAfterPieces = true;
    server.route("/v1/chat/completions", dropped);
    const auto answer =
        provider.translate(requests({u"Hello"_qs}), std::nullopt, u"de"_qs, [](const QString&) {}, {});
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error().kind, TranslationError::Kind::network);
}

TEST_F(CloudTranslationProviderTest, ServiceErrorEventsAreNotedAndTheStreamGoesOn)
{
    server.route("/v1/chat/completions",
                 sse({{serverSentEvents({chatDelta("Hal"),
                                         "{\"error\":{\"message\":\"slow down, " + QByteArray(kKey) + "\"}}",
                                         chatDelta("lo")}),
                       false}}));
    auto provider = chat();

    const auto answer =
        provider.translate(requests({u"Hello"_qs}), std::nullopt, u"de"_qs, [](const QString&) {}, {});

    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->front().targetText, u"Hallo"_qs);
    EXPECT_TRUE(log().contains(u"note  stream error: slow down, [key removed]"_qs)) << log().toStdString();
    EXPECT_FALSE(log().contains(QString::fromLatin1(kKey)));
}

TEST_F(CloudTranslationProviderTest, AHandlerIsUsedOnlyForOneTextToALanguageModel)
{
    server.route("/v1/chat/completions", chatEcho);
    server.route("/pro/v2/translate",
                 Reply{200, {}, R"({"translations":[{"text":"Hallo"}]})", {}, false, false});
    const PartialTranslationHandler never = [](const QString&) { ADD_FAILURE() << "no partial expected"; };
    auto languageModel = chat();
    auto documents = document(false);

    const auto two = languageModel.translate(requests({u"A"_qs, u"B"_qs}), std::nullopt, u"de"_qs, never, {});
    const auto withBlank =
        documents.translate(requests({u"Hello"_qs, u" "_qs}), u"en"_qs, u"de"_qs, never, {});

    ASSERT_TRUE(two.has_value());
    EXPECT_EQ(two->size(), 2u);
    ASSERT_TRUE(withBlank.has_value()) << withBlank.error().text.toStdString();
    EXPECT_EQ(*withBlank,
              (std::vector<TranslationResult>{{u"0"_qs, u"Hello"_qs, u"Hallo"_qs, u"en"_qs, u"de"_qs},
                                              {u"1"_qs, u" "_qs, u" "_qs, u"en"_qs, u"de"_qs}}));
    for (const auto& request : server.requests())
        EXPECT_FALSE(request.body.contains("\"stream\""));
}

TEST_F(CloudTranslationProviderTest, TheRunGetsTheStagesOfEveryBatchAndNeverTheKeyOrTheTexts)
{
    server.route("/v1/chat/completions", [](const FakeHttpServer::Request& request) {
        // A service whose error page repeats the request's credential.
        if (request.body.contains("t5"))
            return Reply{500, {}, "bad request with Bearer " + QByteArray(kKey), {}, false, false};
        return chatEcho(request);
    });
    std::vector<QString> texts;
    for (int index = 0; index < 5; ++index)
        texts.push_back(u"t"_qs + QString::number(index));
    auto provider = chat();
    const auto run = beginRun();
    const TranslationDiagnostics::Binding binding(run);

    const auto answer = provider.translate(requests(texts), std::nullopt, u"de"_qs, {});
    texts.push_back(u"t5"_qs);
    const auto failed = provider.translate(requests(texts), std::nullopt, u"de"_qs, {});

    ASSERT_TRUE(answer.has_value());
    ASSERT_FALSE(failed.has_value());
    EXPECT_TRUE(failed.error().text.startsWith(u"HTTP 500: bad request with Bearer "_qs));
    EXPECT_FALSE(failed.error().text.contains(QString::fromLatin1(kKey)));
    const QString logged = log();
    EXPECT_TRUE(logged.contains(u"cloud.plan"_qs) && logged.contains(u"2 batch(es), up to 4 in flight"_qs))
        << logged.toStdString();
    EXPECT_TRUE(logged.contains(u"cloud.batch.1/2"_qs) &&
                logged.contains(u"4 segment(s), 8 char(s) — sending"_qs));
    EXPECT_TRUE(logged.contains(u"cloud.batch.2/2"_qs) && logged.contains(u"answered in 0ms"_qs));
    EXPECT_TRUE(logged.contains(u"cloud.http"_qs) && logged.contains(u"127.0.0.1 "_qs) &&
                logged.contains(u"status=500"_qs));
    EXPECT_FALSE(logged.contains(QString::fromLatin1(kKey)));
    EXPECT_FALSE(logged.contains(u"de:t0"_qs));
    EXPECT_FALSE(logged.contains(u"\"t0\""_qs));
}

} // namespace cloud_provider_test

} // namespace tulvo
