// What the cloud engine sends and how it reads what comes back: addresses, prompts, bodies and
// headers of the three protocols, statuses, reply shapes, the string array of a language model's
// answer and the events of a stream.

#include "translation/CloudWireFormat.h"

#include "fakes/KeyLocalizer.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace tulvo {

namespace cloud_wire_format_test {

using Json = nlohmann::json;
using Chat = CloudTranslationProvider::ChatCompletions;
using Messages = CloudTranslationProvider::MessagesAPI;

const KeyLocalizer texts;

Json parsed(const QByteArray& body)
{
    return Json::parse(body.toStdString());
}

std::vector<TranslationRequest> requests(const std::vector<QString>& texts)
{
    std::vector<TranslationRequest> batch;
    for (std::size_t index = 0; index < texts.size(); ++index)
        batch.push_back({QString::number(index), texts[index]});
    return batch;
}

QByteArray header(const HttpRequest& request, const QByteArray& name)
{
    for (const auto& [key, value] : request.headers) {
        if (key == name) return value;
    }
    return "<none>";
}

HttpResponse response(int status, QByteArray body)
{
    return {status, {}, std::move(body)};
}

TEST(CloudWireFormatTest, EndpointsBecomeURLsWithTheirSuffixOnce)
{
    struct Case {
        QString endpoint;
        std::optional<QString> chat;
        std::optional<QString> messages;
    };
    const std::vector<Case> cases = {
        {u"api.example.com/v1//"_qs, u"https://api.example.com/v1/chat/completions"_qs,
         u"https://api.example.com/v1/messages"_qs},
        {u"  https://api.example.com/v1/chat/completions \n"_qs,
         u"https://api.example.com/v1/chat/completions"_qs,
         u"https://api.example.com/v1/chat/completions/messages"_qs},
        {u"https://api.example.com/v1/messages"_qs,
         u"https://api.example.com/v1/messages/chat/completions"_qs,
         u"https://api.example.com/v1/messages"_qs},
        {u"http://localhost:8080/v1"_qs, u"http://localhost:8080/v1/chat/completions"_qs,
         u"http://localhost:8080/v1/messages"_qs},
        {u"   "_qs, std::nullopt, std::nullopt},
        {QString(), std::nullopt, std::nullopt},
        {u"https://exa mple.com/v1"_qs, std::nullopt, std::nullopt},
    };
    for (const Case& testCase : cases) {
        const auto chat = CloudWireFormat::chatCompletionsURL(testCase.endpoint);
        const auto messages = CloudWireFormat::messagesURL(testCase.endpoint);
        EXPECT_EQ(chat ? std::optional(chat->toString()) : std::nullopt, testCase.chat)
            << testCase.endpoint.toStdString();
        EXPECT_EQ(messages ? std::optional(messages->toString()) : std::nullopt, testCase.messages)
            << testCase.endpoint.toStdString();
    }
}

TEST(CloudWireFormatTest, TheKeyIsSentOnlyOverHttpsOrToThisMachine)
{
    struct Case {
        QString endpoint;
        bool sent;
    };
    const std::vector<Case> cases = {
        {u"api.example.com/v1"_qs, true},
        {u"http://127.0.0.1:9000/v1"_qs, true},
        {u"http://api.example.com/v1"_qs, false},
        {u"ftp://api.example.com/v1"_qs, false},
        {u"https://user:pass@api.example.com/v1"_qs, false},
        {u" "_qs, false},
    };
    const auto batch = requests({u"Hello"_qs});
    for (const Case& testCase : cases) {
        const auto chat = CloudWireFormat::chatCompletionsRequest({testCase.endpoint, u"m"_qs}, batch,
                                                                  std::nullopt, u"de"_qs, u"key"_qs, texts);
        const auto messages = CloudWireFormat::messagesRequest({testCase.endpoint, u"m"_qs}, batch,
                                                               std::nullopt, u"de"_qs, u"key"_qs, texts);
        const auto stream = CloudWireFormat::streamingRequest(Chat{testCase.endpoint, u"m"_qs}, u"Hello"_qs,
                                                              std::nullopt, u"de"_qs, u"key"_qs, texts);
        for (const bool built : {chat.has_value(), messages.has_value(), stream.has_value()})
            EXPECT_EQ(built, testCase.sent) << testCase.endpoint.toStdString();
        if (!testCase.sent) {
            EXPECT_EQ(chat.error(), TranslationError::provider(u"translate.error.badEndpoint"_qs));
        }
    }
    const auto cleartextHost = CloudWireFormat::documentTranslationRequest(
        QUrl(u"http://api.example.com"_qs), batch, std::nullopt, u"de"_qs, u"key"_qs, texts);
    EXPECT_EQ(cleartextHost.error(), TranslationError::provider(u"translate.error.badEndpoint"_qs));
}

TEST(CloudWireFormatTest, PromptsNameTheLanguagesInEnglish)
{
    EXPECT_EQ(
        CloudWireFormat::batchSystemPrompt(u"fr"_qs, u"de"_qs),
        u"You are a professional translator. Translate each string in the user's JSON array from French into "
        "German. Preserve line breaks, numbers, code, URLs, product names and placeholders exactly. Do not "
        "add "
        "explanations or notes. Reply with ONLY a JSON array of strings, the same length and order as the "
        "input."_qs);
    EXPECT_EQ(
        CloudWireFormat::batchSystemPrompt(std::nullopt, u"de"_qs).section(u'.', 0, 1),
        u"You are a professional translator. Translate each string in the user's JSON array into German"_qs);
    EXPECT_EQ(CloudWireFormat::streamingSystemPrompt(u"zh-Hans"_qs, u"en"_qs),
              u"You are a professional translator. Translate the user's text from Chinese (Simplified) into "
              u"English. "
              "Preserve line breaks, numbers, code, URLs, product names and placeholders exactly. Reply with "
              "ONLY the "
              "translation — no quotes, no JSON, no explanations, no notes."_qs);
    EXPECT_EQ(CloudWireFormat::languageName(u"qqx"_qs), u"qqx"_qs);
}

TEST(CloudWireFormatTest, AChatCompletionsBatchIsTheModelTheTwoMessagesAndTheBearerKey)
{
    const auto batch = requests({u"Hello"_qs, u"a/b \"q\" é"_qs});
    const auto request = CloudWireFormat::chatCompletionsRequest(
        {u"https://api.example.com/v1"_qs, u" gpt "_qs}, batch, u"en"_qs, u"de"_qs, u"sk-1"_qs, texts);

    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->method, "POST");
    EXPECT_EQ(request->url.toString(), u"https://api.example.com/v1/chat/completions"_qs);
    EXPECT_EQ(header(*request, "Content-Type"), "application/json");
    EXPECT_EQ(header(*request, "Authorization"), "Bearer sk-1");
    const Json expected = {
        {"model", " gpt "},
        {"temperature", 0},
        {"messages",
         Json::array({{{"role", "system"},
                       {"content", CloudWireFormat::batchSystemPrompt(u"en"_qs, u"de"_qs).toStdString()}},
                      {{"role", "user"}, {"content", "[\"Hello\",\"a/b \\\"q\\\" é\"]"}}})}};
    EXPECT_EQ(parsed(request->body), expected);
}

TEST(CloudWireFormatTest, AMessagesBatchHasItsTokenBudgetSystemPromptAndKeyHeaders)
{
    const auto batch = requests({QString(300, u'x')});
    const auto request = CloudWireFormat::messagesRequest({u"https://api.example.com/v1/"_qs, u"claude"_qs},
                                                          batch, std::nullopt, u"ja"_qs, u"sk-2"_qs, texts);

    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->url.toString(), u"https://api.example.com/v1/messages"_qs);
    EXPECT_EQ(header(*request, "x-api-key"), "sk-2");
    EXPECT_EQ(header(*request, "anthropic-version"), "2023-06-01");
    EXPECT_EQ(header(*request, "Authorization"), "<none>");
    const Json expected = {
        {"model", "claude"},
        {"max_tokens", 1200},
        {"temperature", 0},
        {"system", CloudWireFormat::batchSystemPrompt(std::nullopt, u"ja"_qs).toStdString()},
        {"messages", Json::array({{{"role", "user"}, {"content", "[\"" + std::string(300, 'x') + "\"]"}}})}};
    EXPECT_EQ(parsed(request->body), expected);
}

TEST(CloudWireFormatTest, ADocumentTranslationBatchSendsARealArrayAndTheServiceCodes)
{
    const auto batch = requests({u"Hello"_qs, u"World"_qs});
    const QUrl host(u"https://api-free.example.com/"_qs);

    const auto withSource =
        CloudWireFormat::documentTranslationRequest(host, batch, u"zh-Hant"_qs, u"pt"_qs, u"dk"_qs, texts);
    const auto detecting =
        CloudWireFormat::documentTranslationRequest(host, batch, std::nullopt, u"en"_qs, u"dk"_qs, texts);

    ASSERT_TRUE(withSource.has_value());
    EXPECT_EQ(withSource->url.toString(), u"https://api-free.example.com/v2/translate"_qs);
    EXPECT_EQ(header(*withSource, "Authorization"), "DeepL-Auth-Key dk");
    EXPECT_EQ(parsed(withSource->body),
              (Json{{"text", {"Hello", "World"}}, {"target_lang", "PT-BR"}, {"source_lang", "ZH"}}));
    ASSERT_TRUE(detecting.has_value());
    EXPECT_EQ(parsed(detecting->body), (Json{{"text", {"Hello", "World"}}, {"target_lang", "EN-US"}}));
}

TEST(CloudWireFormatTest, DocumentTranslationCodes)
{
    const std::vector<std::tuple<QString, bool, QString>> cases = {
        {u"en"_qs, true, u"EN-US"_qs},        {u"en"_qs, false, u"EN"_qs},
        {u"zh-Hans"_qs, true, u"ZH-HANS"_qs}, {u"zh"_qs, true, u"ZH-HANS"_qs},
        {u"zh-Hant"_qs, true, u"ZH-HANT"_qs}, {u"zh-Hant"_qs, false, u"ZH"_qs},
        {u"pt"_qs, true, u"PT-BR"_qs},        {u"pt"_qs, false, u"PT"_qs},
        {u"de"_qs, true, u"DE"_qs},           {u"de"_qs, false, u"DE"_qs},
        {u"pt-BR"_qs, true, u"PT-BR"_qs},
    };
    for (const auto& [code, isTarget, expected] : cases)
        EXPECT_EQ(CloudWireFormat::documentTranslationCode(code, isTarget), expected)
            << code.toStdString() << (isTarget ? " as target" : " as source");
}

TEST(CloudWireFormatTest, TheTokenBudgetCountsCharactersAsPeopleSeeThem)
{
    EXPECT_EQ(CloudWireFormat::messagesMaxTokens(requests({QString(100, u'a')})), 1024);
    EXPECT_EQ(CloudWireFormat::messagesMaxTokens(requests({QString(100, u'a'), QString(200, u'b')})), 1200);
    EXPECT_EQ(CloudWireFormat::messagesMaxTokens(requests({QString(5000, u'a')})), 8192);
    // 300 letters each with a combining accent (600 code units) and 300 flags (1200): 600 characters.
    QString accented;
    QString flags;
    for (int index = 0; index < 300; ++index) {
        accented += u"e\u0301"_qs;
        flags += u"🇩🇪"_qs;
    }
    EXPECT_EQ(CloudWireFormat::messagesMaxTokens(requests({accented, flags})), 2400);
}

TEST(CloudWireFormatTest, StatusesBecomeProviderErrors)
{
    const QByteArray html = "<html>" + QByteArray(400, 'x') + "</html>";
    const std::vector<std::pair<HttpResponse, std::optional<QString>>> cases = {
        {response(200, "anything"), std::nullopt},
        {response(204, ""), std::nullopt},
        {response(401, R"({"error":{"message":"bad key"}})"), u"translate.error.unauthorized"_qs},
        {response(403, ""), u"translate.error.unauthorized"_qs},
        {response(429, ""), u"translate.error.quota"_qs},
        {response(456, ""), u"translate.error.quota"_qs},
        {response(500, R"({"error":{"message":"overloaded"}})"), u"HTTP 500: overloaded"_qs},
        {response(400, R"({"message":"Value for 'target_lang' not supported."})"),
         u"HTTP 400: Value for 'target_lang' not supported."_qs},
        {response(502, html), u"HTTP 502: "_qs + QString::fromUtf8(html.left(300))},
        {response(307, ""), u"HTTP 307: "_qs},
        // A character cut at byte 300 is replaced, not dropped or passed on broken.
        {response(500, QByteArray(299, 'a') + "\xc3\xa9"),
         u"HTTP 500: "_qs + QString(299, u'a') + QChar(0xFFFD)},
    };
    for (const auto& [reply, expected] : cases) {
        const auto checked = CloudWireFormat::checkStatus(reply, texts);
        if (!expected) {
            EXPECT_TRUE(checked.has_value()) << reply.status;
            continue;
        }
        ASSERT_FALSE(checked.has_value()) << reply.status;
        EXPECT_EQ(checked.error(), TranslationError::provider(*expected)) << reply.status;
    }
}

TEST(CloudWireFormatTest, TransportFailures)
{
    EXPECT_EQ(CloudWireFormat::transportError({HttpError::Kind::cancelled, u"x"_qs}),
              TranslationError::cancelled());
    EXPECT_EQ(CloudWireFormat::transportError({HttpError::Kind::timedOut, u"slow"_qs}),
              TranslationError::network(u"slow"_qs));
    EXPECT_EQ(CloudWireFormat::transportError({HttpError::Kind::transport, u"refused"_qs}),
              TranslationError::network(u"refused"_qs));
}

TEST(CloudWireFormatTest, ReplyTextsOfBothLanguageModelProtocols)
{
    const TranslationError malformed = TranslationError::provider(u"translate.error.malformed"_qs);
    const std::vector<std::tuple<QByteArray, std::expected<QString, TranslationError>>> chatCases = {
        {R"({"choices":[{"message":{"content":"[\"Hallo\"]"}}]})", u"[\"Hallo\"]"_qs},
        {R"({"error":{"message":"model not found"}})",
         std::unexpected(TranslationError::provider(u"model not found"_qs))},
        {R"({"choices":[{"message":{"content":null}}]})", std::unexpected(malformed)},
        {R"({"choices":[]})", std::unexpected(malformed)},
        {R"([1,2])", std::unexpected(malformed)},
        {"not json", std::unexpected(malformed)},
    };
    for (const auto& [body, expected] : chatCases)
        EXPECT_EQ(CloudWireFormat::chatContent(body, texts), expected) << body.toStdString();

    const std::vector<std::tuple<QByteArray, std::expected<QString, TranslationError>>> messagesCases = {
        {R"({"content":[{"type":"text","text":"[\"Hal"},{"type":"tool_use","text":"x"},{"type":"text","text":"lo\"]"}]})",
         u"[\"Hallo\"]"_qs},
        {R"({"content":[{"type":"tool_use","id":"1"}]})", std::unexpected(malformed)},
        {R"({"content":"text"})", std::unexpected(malformed)},
        {R"({"error":{"type":"overloaded_error","message":"Overloaded"}})",
         std::unexpected(TranslationError::provider(u"Overloaded"_qs))},
    };
    for (const auto& [body, expected] : messagesCases)
        EXPECT_EQ(CloudWireFormat::messagesContent(body, texts), expected) << body.toStdString();
}

TEST(CloudWireFormatTest, TheStringArrayOfALanguageModelsReply)
{
    struct Case {
        const char* name;
        QString reply;
        int expected;
        QStringList strings;
    };
    const std::vector<Case> cases = {
        {"plain array", u"[\"Hallo\",\"Welt\"]"_qs, 2, {u"Hallo"_qs, u"Welt"_qs}},
        {"code fence", u"```json\n[\"Hallo\", \"Welt\"]\n```"_qs, 2, {u"Hallo"_qs, u"Welt"_qs}},
        {"words around", u"Here you go:\n[\"Hallo\", \"Welt\"]\nEnjoy!"_qs, 2, {u"Hallo"_qs, u"Welt"_qs}},
        {"a bracket in the words spoils it", u"Note [1]: [\"Hallo\", \"Welt\"]"_qs, 2, {}},
        {"too many strings", u"[\"a\",\"b\",\"c\"]"_qs, 2, {}},
        {"too few strings", u"[\"a\",\"b\"]"_qs, 3, {}},
        {"numbers as text", u"[1, 2]"_qs, 2, {u"1"_qs, u"2"_qs}},
        {"one text in typographic quotes", u" “Bonjour” "_qs, 1, {u"Bonjour"_qs}},
        {"one text in straight quotes", u"\"\"Hej\"\""_qs, 1, {u"Hej"_qs}},
        {"one text that is an array of another count", u"[\"a\",\"b\"]"_qs, 1, {u"[\"a\",\"b\"]"_qs}},
        {"one text in an array", u"[\"Ciao\"]"_qs, 1, {u"Ciao"_qs}},
        {"nothing for two", u"Bonjour"_qs, 2, {}},
    };
    for (const Case& testCase : cases)
        EXPECT_EQ(CloudWireFormat::parseStringArray(testCase.reply, testCase.expected), testCase.strings)
            << testCase.name;
}

TEST(CloudWireFormatTest, ResultsPairRequestsWithStringsOnlyWhenTheCountsMatch)
{
    const auto batch = requests({u" Hello "_qs, u"World"_qs});

    const auto results =
        CloudWireFormat::resultsFromStrings(batch, {u"Hallo"_qs, u"Welt"_qs}, std::nullopt, u"de"_qs, texts);
    const auto short_ = CloudWireFormat::resultsFromStrings(batch, {u"Hallo"_qs}, u"en"_qs, u"de"_qs, texts);

    ASSERT_TRUE(results.has_value());
    EXPECT_EQ(*results,
              (std::vector<TranslationResult>{{u"0"_qs, u" Hello "_qs, u"Hallo"_qs, std::nullopt, u"de"_qs},
                                              {u"1"_qs, u"World"_qs, u"Welt"_qs, std::nullopt, u"de"_qs}}));
    EXPECT_EQ(short_.error(), TranslationError::provider(u"translate.error.malformed"_qs));
}

TEST(CloudWireFormatTest, DocumentTranslationReplies)
{
    const auto batch = requests({u"Hello"_qs, u"World"_qs});
    const QByteArray body =
        R"({"translations":[{"detected_source_language":"EN","text":"Hallo"},{"detected_source_language":"EN"}]})";

    const auto detected =
        CloudWireFormat::documentTranslationResults(batch, body, std::nullopt, u"de"_qs, texts);
    const auto given = CloudWireFormat::documentTranslationResults(batch, body, u"fr"_qs, u"de"_qs, texts);

    ASSERT_TRUE(detected.has_value());
    EXPECT_EQ(*detected,
              (std::vector<TranslationResult>{{u"0"_qs, u"Hello"_qs, u"Hallo"_qs, u"en"_qs, u"de"_qs},
                                              {u"1"_qs, u"World"_qs, u"World"_qs, u"en"_qs, u"de"_qs}}));
    ASSERT_TRUE(given.has_value());
    EXPECT_EQ(given->front().sourceLanguage, u"fr"_qs);
    for (const QByteArray& bad : {QByteArray(R"({"translations":[{"text":"Hallo"}]})"),
                                  QByteArray(R"({"translations":{}})"), QByteArray("[]"), QByteArray("oops")})
        EXPECT_EQ(
            CloudWireFormat::documentTranslationResults(batch, bad, std::nullopt, u"de"_qs, texts).error(),
            TranslationError::provider(u"translate.error.malformed"_qs))
            << bad.toStdString();
}

TEST(CloudWireFormatTest, StreamedEventLinesAndTheirDeltas)
{
    const std::vector<std::pair<QByteArray, std::optional<QByteArray>>> lines = {
        {"data: {\"a\":1}", "{\"a\":1}"},
        {"data:[DONE]", "[DONE]"},
        {"data: \t[DONE] \t", "[DONE]"},
        {"DATA: [DONE]", std::nullopt},
        {" data: [DONE]", std::nullopt},
        {"event: ping", std::nullopt},
        {": comment", std::nullopt},
        {"", std::nullopt},
        {"data:", ""},
    };
    for (const auto& [line, data] : lines)
        EXPECT_EQ(CloudWireFormat::eventData(line), data) << line.toStdString();

    const CloudTranslationProvider::Backend chat = Chat{};
    const CloudTranslationProvider::Backend messages = Messages{};
    const CloudTranslationProvider::Backend document = CloudTranslationProvider::DocumentTranslation{};
    QStringList serviceErrors;
    const auto noteError = [&](const QString& message) { serviceErrors << message; };
    const std::vector<std::tuple<QByteArray, CloudTranslationProvider::Backend, std::optional<QString>>>
        events = {
            {R"({"choices":[{"delta":{"content":"Hal"}}]})", chat, u"Hal"_qs},
            {R"({"choices":[{"delta":{"role":"assistant"}}]})", chat, std::nullopt},
            {R"({"choices":[]})", chat, std::nullopt},
            {R"({"type":"content_block_delta","delta":{"type":"text_delta","text":"lo"}})", messages,
             u"lo"_qs},
            {R"({"type":"content_block_delta","delta":{"type":"input_json_delta","partial_json":"x"}})",
             messages, std::nullopt},
            {R"({"type":"message_start","delta":{"type":"text_delta","text":"no"}})", messages, std::nullopt},
            {R"({"choices":[{"delta":{"content":"Hal"}}]})", messages, std::nullopt},
            {R"({"choices":[{"delta":{"content":"Hal"}}]})", document, std::nullopt},
            {R"({"error":{"message":"rate limited"}})", chat, std::nullopt},
            {"not json", chat, std::nullopt},
        };
    for (const auto& [data, backend, delta] : events)
        EXPECT_EQ(CloudWireFormat::streamDelta(data, backend, noteError), delta) << data.toStdString();
    EXPECT_EQ(serviceErrors, QStringList{u"rate limited"_qs});
}

} // namespace cloud_wire_format_test

} // namespace tulvo
