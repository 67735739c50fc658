#pragma once

// What the cloud engine sends and reads, protocol by protocol: the addresses, the prompts, the
// request bodies and headers, the reading of replies and of streamed events, and the mapping of
// HTTP statuses and transport failures to TranslationError. Plain functions without state, callable
// from any thread.
//
// Texts are counted in user-perceived characters (grapheme clusters). No function here puts the API
// key anywhere but into the request headers it builds.

#include "network/HttpClient.h"
#include "translation/CloudTranslationProvider.h"
#include "translation/TranslationTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <expected>
#include <optional>
#include <vector>

namespace tulvo {

class Localizer;

namespace CloudWireFormat {

// The version header of the messages API.
inline constexpr auto kMessagesAPIVersion = "2023-06-01";
// How much of a failed reply's body describes the failure.
inline constexpr qsizetype kStatusDetailBytes = 300;
// How much of a failed streamed reply's body is read.
inline constexpr qint64 kStreamErrorBodyBytes = 2048;
// The most a translation's reply may hold, whole or streamed (a streamed one sends an event of a few
// hundred bytes per word): far beyond any text a capture or a clip holds.
inline constexpr qint64 kReplyBodyBytes = 4 << 20;
// The messages API's answer length: four tokens per character, within these bounds.
inline constexpr int kMinimumMaxTokens = 1024;
inline constexpr int kMaximumMaxTokens = 8192;

// The endpoint without blanks around it, "https://" in front when it names no scheme, trailing "/"
// removed, then the suffix ("/chat/completions" or "/messages") unless it already ends so. None for
// a blank endpoint or text that is no URL.
std::optional<QUrl> chatCompletionsURL(const QString& endpoint);
std::optional<QUrl> messagesURL(const QString& endpoint);
// "<host>/v2/translate".
std::optional<QUrl> documentTranslationURL(const QUrl& host);

// The English name of a language code ("French", "Chinese (Simplified)"); the code itself when no
// name is known.
QString languageName(const QString& code);

// The system prompts: the batch one asks for a JSON array of strings, the streaming one for the
// plain translation. "from <source> " only when a source is given.
QString batchSystemPrompt(const std::optional<QString>& source, const QString& target);
QString streamingSystemPrompt(const std::optional<QString>& source, const QString& target);

// The texts of a batch as one compact JSON array of strings.
QString textsPayload(const std::vector<TranslationRequest>& batch);

// 4 × the characters of the texts, within [1024, 8192].
int messagesMaxTokens(const std::vector<TranslationRequest>& batch);

// The document translation API's code of a language: "ZH-HANS"/"ZH-HANT"/"EN-US"/"PT-BR" as targets,
// "ZH"/"EN"/"PT" as sources, any other code upper-cased.
QString documentTranslationCode(const QString& code, bool isTarget);

// The request of one batch. Fails with the bad-endpoint error for an endpoint that gives no URL or
// one that may not carry the key (HttpEndpoint.h).
std::expected<HttpRequest, TranslationError>
chatCompletionsRequest(const CloudTranslationProvider::ChatCompletions& backend,
                       const std::vector<TranslationRequest>& batch, const std::optional<QString>& source,
                       const QString& target, const QString& apiKey, const Localizer& texts);
std::expected<HttpRequest, TranslationError>
messagesRequest(const CloudTranslationProvider::MessagesAPI& backend,
                const std::vector<TranslationRequest>& batch, const std::optional<QString>& source,
                const QString& target, const QString& apiKey, const Localizer& texts);
std::expected<HttpRequest, TranslationError>
documentTranslationRequest(const QUrl& host, const std::vector<TranslationRequest>& batch,
                           const std::optional<QString>& source, const QString& target, const QString& apiKey,
                           const Localizer& texts);
// The streamed request of one text for a language model; the document translation API has none
// (the malformed error).
std::expected<HttpRequest, TranslationError>
streamingRequest(const CloudTranslationProvider::Backend& backend, const QString& text,
                 const std::optional<QString>& source, const QString& target, const QString& apiKey,
                 const Localizer& texts);

// Passes a 2xx reply; any other status is a provider error: unauthorized (401, 403), quota (429,
// 456), else "HTTP <status>: <detail>" with the service's error message, or else the first 300
// bytes of the body.
std::expected<void, TranslationError> checkStatus(const HttpResponse& response, const Localizer& texts);

// A transport failure: cancelled stays cancelled, anything else is a network error with its
// description.
TranslationError transportError(const HttpError& error);

// The reply text of a chat-completions or messages reply: the service's own error message, or the
// malformed error when the reply is of another shape.
std::expected<QString, TranslationError> chatContent(const QByteArray& body, const Localizer& texts);
std::expected<QString, TranslationError> messagesContent(const QByteArray& body, const Localizer& texts);

// The strings of a language model's reply: the JSON array in it (code fences and words around it
// allowed) when it has `expectedCount` elements; for one text, the reply itself without quotes;
// otherwise none (an empty list).
QStringList parseStringArray(const QString& reply, int expectedCount);

// The results of one batch from a language model's strings, in batch order; the malformed error
// when the count differs.
std::expected<std::vector<TranslationResult>, TranslationError>
resultsFromStrings(const std::vector<TranslationRequest>& batch, const QStringList& strings,
                   const std::optional<QString>& source, const QString& target, const Localizer& texts);
// The results of one batch from a document translation reply.
std::expected<std::vector<TranslationResult>, TranslationError>
documentTranslationResults(const std::vector<TranslationRequest>& batch, const QByteArray& body,
                           const std::optional<QString>& source, const QString& target,
                           const Localizer& texts);

// The text delta of one streamed event's data, for the backend; none for anything else. An event
// carrying the service's error message gives none and hands the message to `onServiceError`.
std::optional<QString> streamDelta(QByteArrayView data, const CloudTranslationProvider::Backend& backend,
                                   const std::function<void(const QString&)>& onServiceError);

// The event data of one line of a server-sent event stream: the text after "data:" without spaces
// and tabs around it; none for any other line (other fields, comments, blank lines).
std::optional<QByteArray> eventData(QByteArrayView line);

// The provider errors of the wire, with their texts.
TranslationError badEndpoint(const Localizer& texts);
TranslationError malformed(const Localizer& texts);

} // namespace CloudWireFormat

} // namespace tulvo
