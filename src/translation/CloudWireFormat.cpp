#include "translation/CloudWireFormat.h"

#include "core/TextRules.h"
#include "localization/LanguageDisplayName.h"
#include "localization/Localizer.h"
#include "network/HttpEndpoint.h"
#include "translation/TranslationLanguagePolicy.h"

#include <QLocale>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tulvo {

namespace cloud_wire_detail {

using Json = nlohmann::ordered_json;

constexpr auto kBadEndpointKey = "translate.error.badEndpoint";
constexpr auto kMalformedKey = "translate.error.malformed";
constexpr auto kUnauthorizedKey = "translate.error.unauthorized";
constexpr auto kQuotaKey = "translate.error.quota";

std::string utf8(const QString& text)
{
    return text.toStdString();
}

QString fromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

QByteArray written(const Json& json)
{
    // Text from QString is always valid UTF-8; replace keeps the writer from ever throwing.
    return QByteArray::fromStdString(json.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::optional<Json> parsedObject(QByteArrayView bytes)
{
    Json json = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    return json;
}

// The "message" string of an "error" object, when there is one.
std::optional<QString> serviceErrorMessage(const Json& object)
{
    const auto error = object.find("error");
    if (error == object.end() || !error->is_object()) return std::nullopt;
    const auto message = error->find("message");
    if (message == error->end() || !message->is_string()) return std::nullopt;
    return fromUtf8(message->get<std::string>());
}

std::optional<QUrl> modelURL(const QString& endpoint, QStringView suffix)
{
    QString text = endpoint.trimmed();
    if (text.isEmpty()) return std::nullopt;
    if (!text.contains(u"://")) text.prepend(u"https://");
    while (text.endsWith(u'/'))
        text.chop(1);
    if (!text.endsWith(suffix)) text += suffix;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
    return url;
}

// The URL when it may carry the key, else the bad-endpoint error.
std::expected<QUrl, TranslationError> credentialURL(const std::optional<QUrl>& url, const Localizer& texts)
{
    if (!url || !HttpEndpoint::mayCarryCredentials(*url))
        return std::unexpected(CloudWireFormat::badEndpoint(texts));
    return *url;
}

Json textsArray(const std::vector<TranslationRequest>& batch)
{
    Json array = Json::array();
    for (const TranslationRequest& request : batch)
        array.push_back(utf8(request.text));
    return array;
}

HttpRequest jsonPost(const QUrl& url, const Json& body)
{
    HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = url;
    request.headers = {{"Content-Type", "application/json"}};
    request.body = written(body);
    request.bodyLimit = CloudWireFormat::kReplyBodyBytes;
    return request;
}

QString systemPrompt(QStringView opening, QStringView closing, const std::optional<QString>& source,
                     const QString& target)
{
    QString prompt = opening.toString();
    if (source) prompt += QStringLiteral("from ") + CloudWireFormat::languageName(*source) + u' ';
    prompt += QStringLiteral("into ") + CloudWireFormat::languageName(target);
    prompt += closing;
    return prompt;
}

bool isQuote(QChar character)
{
    return character == u'"' || character == QChar(0x201C) || character == QChar(0x201D);
}

} // namespace cloud_wire_detail

using namespace cloud_wire_detail;

namespace CloudWireFormat {

TranslationError badEndpoint(const Localizer& texts)
{
    return TranslationError::provider(texts.text(kBadEndpointKey));
}

TranslationError malformed(const Localizer& texts)
{
    return TranslationError::provider(texts.text(kMalformedKey));
}

std::optional<QUrl> chatCompletionsURL(const QString& endpoint)
{
    return modelURL(endpoint, u"/chat/completions");
}

std::optional<QUrl> messagesURL(const QString& endpoint)
{
    return modelURL(endpoint, u"/messages");
}

std::optional<QUrl> documentTranslationURL(const QUrl& host)
{
    QString text = host.toString();
    while (text.endsWith(u'/'))
        text.chop(1);
    const QUrl url(text + QStringLiteral("/v2/translate"), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
    return url;
}

QString languageName(const QString& code)
{
    return LanguageDisplayName::of(code, QLocale(QLocale::English, QLocale::UnitedStates));
}

QString batchSystemPrompt(const std::optional<QString>& source, const QString& target)
{
    return systemPrompt(
        u"You are a professional translator. Translate each string in the user's JSON array ",
        u". Preserve line breaks, numbers, code, URLs, product names and placeholders exactly. Do "
        u"not add explanations or notes. Reply with ONLY a JSON array of strings, the same length "
        u"and order as the input.",
        source, target);
}

QString streamingSystemPrompt(const std::optional<QString>& source, const QString& target)
{
    return systemPrompt(
        u"You are a professional translator. Translate the user's text ",
        u". Preserve line breaks, numbers, code, URLs, product names and placeholders exactly. "
        u"Reply with ONLY the translation \u2014 no quotes, no JSON, no explanations, no notes.",
        source, target);
}

QString textsPayload(const std::vector<TranslationRequest>& batch)
{
    return QString::fromUtf8(written(textsArray(batch)));
}

int messagesMaxTokens(const std::vector<TranslationRequest>& batch)
{
    qsizetype characters = 0;
    for (const TranslationRequest& request : batch)
        characters += text::graphemeCount(request.text);
    return int(std::clamp<qsizetype>(4 * characters, kMinimumMaxTokens, kMaximumMaxTokens));
}

QString documentTranslationCode(const QString& code, bool isTarget)
{
    const QString normalized = TranslationLanguagePolicy::normalized(code);
    const QString lower = normalized.toLower();
    if (lower == u"zh-hans" || lower == u"zh")
        return isTarget ? QStringLiteral("ZH-HANS") : QStringLiteral("ZH");
    if (lower == u"zh-hant") return isTarget ? QStringLiteral("ZH-HANT") : QStringLiteral("ZH");
    if (lower == u"en") return isTarget ? QStringLiteral("EN-US") : QStringLiteral("EN");
    if (lower == u"pt") return isTarget ? QStringLiteral("PT-BR") : QStringLiteral("PT");
    return normalized.toUpper();
}

std::expected<HttpRequest, TranslationError>
chatCompletionsRequest(const CloudTranslationProvider::ChatCompletions& backend,
                       const std::vector<TranslationRequest>& batch, const std::optional<QString>& source,
                       const QString& target, const QString& apiKey, const Localizer& texts)
{
    const auto url = credentialURL(chatCompletionsURL(backend.endpoint), texts);
    if (!url) return std::unexpected(url.error());
    Json body = {
        {"model", utf8(backend.model)},
        {"temperature", 0},
        {"messages", Json::array({{{"role", "system"}, {"content", utf8(batchSystemPrompt(source, target))}},
                                  {{"role", "user"}, {"content", utf8(textsPayload(batch))}}})}};
    HttpRequest request = jsonPost(*url, body);
    request.headers.emplace_back("Authorization", "Bearer " + apiKey.toUtf8());
    return request;
}

std::expected<HttpRequest, TranslationError>
messagesRequest(const CloudTranslationProvider::MessagesAPI& backend,
                const std::vector<TranslationRequest>& batch, const std::optional<QString>& source,
                const QString& target, const QString& apiKey, const Localizer& texts)
{
    const auto url = credentialURL(messagesURL(backend.endpoint), texts);
    if (!url) return std::unexpected(url.error());
    Json body = {{"model", utf8(backend.model)},
                 {"max_tokens", messagesMaxTokens(batch)},
                 {"temperature", 0},
                 {"system", utf8(batchSystemPrompt(source, target))},
                 {"messages", Json::array({{{"role", "user"}, {"content", utf8(textsPayload(batch))}}})}};
    HttpRequest request = jsonPost(*url, body);
    request.headers.emplace_back("x-api-key", apiKey.toUtf8());
    request.headers.emplace_back("anthropic-version", kMessagesAPIVersion);
    return request;
}

std::expected<HttpRequest, TranslationError>
documentTranslationRequest(const QUrl& host, const std::vector<TranslationRequest>& batch,
                           const std::optional<QString>& source, const QString& target, const QString& apiKey,
                           const Localizer& texts)
{
    const auto url = credentialURL(documentTranslationURL(host), texts);
    if (!url) return std::unexpected(url.error());
    Json body = {{"text", textsArray(batch)}, {"target_lang", utf8(documentTranslationCode(target, true))}};
    if (source) body["source_lang"] = utf8(documentTranslationCode(*source, false));
    HttpRequest request = jsonPost(*url, body);
    request.headers.emplace_back("Authorization", "DeepL-Auth-Key " + apiKey.toUtf8());
    return request;
}

std::expected<HttpRequest, TranslationError>
streamingRequest(const CloudTranslationProvider::Backend& backend, const QString& text,
                 const std::optional<QString>& source, const QString& target, const QString& apiKey,
                 const Localizer& texts)
{
    const QString prompt = streamingSystemPrompt(source, target);
    HttpRequest request;
    if (const auto* chat = std::get_if<CloudTranslationProvider::ChatCompletions>(&backend)) {
        const auto url = credentialURL(chatCompletionsURL(chat->endpoint), texts);
        if (!url) return std::unexpected(url.error());
        Json body = {{"model", utf8(chat->model)},
                     {"temperature", 0},
                     {"messages", Json::array({{{"role", "system"}, {"content", utf8(prompt)}},
                                               {{"role", "user"}, {"content", utf8(text)}}})},
                     {"stream", true}};
        request = jsonPost(*url, body);
        request.headers.emplace_back("Accept", "text/event-stream");
        request.headers.emplace_back("Authorization", "Bearer " + apiKey.toUtf8());
    } else if (const auto* messages = std::get_if<CloudTranslationProvider::MessagesAPI>(&backend)) {
        const auto url = credentialURL(messagesURL(messages->endpoint), texts);
        if (!url) return std::unexpected(url.error());
        Json body = {{"model", utf8(messages->model)},
                     {"max_tokens", messagesMaxTokens({TranslationRequest{QString(), text}})},
                     {"system", utf8(prompt)},
                     {"messages", Json::array({{{"role", "user"}, {"content", utf8(text)}}})},
                     {"stream", true}};
        request = jsonPost(*url, body);
        request.headers.emplace_back("Accept", "text/event-stream");
        request.headers.emplace_back("x-api-key", apiKey.toUtf8());
        request.headers.emplace_back("anthropic-version", kMessagesAPIVersion);
    } else {
        return std::unexpected(malformed(texts));
    }
    request.errorBodyLimit = kStreamErrorBodyBytes;
    return request;
}

std::expected<void, TranslationError> checkStatus(const HttpResponse& response, const Localizer& texts)
{
    if (response.isSuccess()) return {};
    QString detail = QString::fromUtf8(response.body.left(kStatusDetailBytes));
    if (const auto object = parsedObject(response.body)) {
        if (const auto message = serviceErrorMessage(*object)) {
            detail = *message;
        } else if (const auto top = object->find("message"); top != object->end() && top->is_string()) {
            detail = fromUtf8(top->get<std::string>());
        }
    }
    switch (response.status) {
    case 401:
    case 403: return std::unexpected(TranslationError::provider(texts.text(kUnauthorizedKey)));
    case 429:
    case 456: return std::unexpected(TranslationError::provider(texts.text(kQuotaKey)));
    default:
        return std::unexpected(
            TranslationError::provider(QStringLiteral("HTTP %1: %2").arg(response.status).arg(detail)));
    }
}

TranslationError transportError(const HttpError& error)
{
    if (error.kind == HttpError::Kind::cancelled) return TranslationError::cancelled();
    return TranslationError::network(error.description);
}

std::expected<QString, TranslationError> chatContent(const QByteArray& body, const Localizer& texts)
{
    const auto object = parsedObject(body);
    if (!object) return std::unexpected(malformed(texts));
    if (const auto message = serviceErrorMessage(*object))
        return std::unexpected(TranslationError::provider(*message));
    const auto choices = object->find("choices");
    if (choices == object->end() || !choices->is_array() || choices->empty())
        return std::unexpected(malformed(texts));
    const Json& first = choices->front();
    if (!first.is_object()) return std::unexpected(malformed(texts));
    const auto message = first.find("message");
    if (message == first.end() || !message->is_object()) return std::unexpected(malformed(texts));
    const auto content = message->find("content");
    if (content == message->end() || !content->is_string()) return std::unexpected(malformed(texts));
    return fromUtf8(content->get<std::string>());
}

std::expected<QString, TranslationError> messagesContent(const QByteArray& body, const Localizer& texts)
{
    const auto object = parsedObject(body);
    if (!object) return std::unexpected(malformed(texts));
    if (const auto message = serviceErrorMessage(*object))
        return std::unexpected(TranslationError::provider(*message));
    const auto content = object->find("content");
    if (content == object->end() || !content->is_array()) return std::unexpected(malformed(texts));
    QString text;
    for (const Json& block : *content) {
        if (!block.is_object()) continue;
        const auto type = block.find("type");
        const auto blockText = block.find("text");
        if (type == block.end() || !type->is_string() || type->get<std::string>() != "text") continue;
        if (blockText == block.end() || !blockText->is_string()) continue;
        text += fromUtf8(blockText->get<std::string>());
    }
    if (text.isEmpty()) return std::unexpected(malformed(texts));
    return text;
}

QStringList parseStringArray(const QString& reply, int expectedCount)
{
    QString text = reply.trimmed();
    if (text.startsWith(u"```")) {
        QStringList lines = text.split(u'\n');
        lines.removeFirst();
        text = lines.join(u'\n');
        if (const qsizetype fence = text.lastIndexOf(u"```"); fence >= 0) text.truncate(fence);
    }
    const qsizetype open = text.indexOf(u'[');
    const qsizetype close = text.lastIndexOf(u']');
    if (open >= 0 && close >= 0 && open < close) {
        const QByteArray slice = text.sliced(open, close - open + 1).toUtf8();
        const Json json = Json::parse(slice.begin(), slice.end(), nullptr, false);
        if (!json.is_discarded() && json.is_array()) {
            QStringList strings;
            for (const Json& element : json)
                strings.append(element.is_string()
                                   ? fromUtf8(element.get<std::string>())
                                   : fromUtf8(element.dump(-1, ' ', false, Json::error_handler_t::replace)));
            if (strings.size() == expectedCount) return strings;
        }
    }
    if (expectedCount != 1) return {};
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isQuote(text[start]))
        ++start;
    while (end > start && isQuote(text[end - 1]))
        --end;
    return {text.sliced(start, end - start).trimmed()};
}

std::expected<std::vector<TranslationResult>, TranslationError>
resultsFromStrings(const std::vector<TranslationRequest>& batch, const QStringList& strings,
                   const std::optional<QString>& source, const QString& target, const Localizer& texts)
{
    if (strings.size() != qsizetype(batch.size())) return std::unexpected(malformed(texts));
    std::vector<TranslationResult> results;
    results.reserve(batch.size());
    for (std::size_t index = 0; index < batch.size(); ++index)
        results.push_back({batch[index].id, batch[index].text, strings[qsizetype(index)], source, target});
    return results;
}

std::expected<std::vector<TranslationResult>, TranslationError>
documentTranslationResults(const std::vector<TranslationRequest>& batch, const QByteArray& body,
                           const std::optional<QString>& source, const QString& target,
                           const Localizer& texts)
{
    const auto object = parsedObject(body);
    if (!object) return std::unexpected(malformed(texts));
    const auto translations = object->find("translations");
    if (translations == object->end() || !translations->is_array() || translations->size() != batch.size())
        return std::unexpected(malformed(texts));
    std::vector<TranslationResult> results;
    results.reserve(batch.size());
    for (std::size_t index = 0; index < batch.size(); ++index) {
        const Json& translation = (*translations)[index];
        if (!translation.is_object()) return std::unexpected(malformed(texts));
        TranslationResult result{batch[index].id, batch[index].text, batch[index].text, source, target};
        if (const auto text = translation.find("text"); text != translation.end() && text->is_string())
            result.targetText = fromUtf8(text->get<std::string>());
        if (!source) {
            const auto detected = translation.find("detected_source_language");
            if (detected != translation.end() && detected->is_string())
                result.sourceLanguage = fromUtf8(detected->get<std::string>()).toLower();
        }
        results.push_back(std::move(result));
    }
    return results;
}

std::optional<QByteArray> eventData(QByteArrayView line)
{
    if (!line.startsWith("data:")) return std::nullopt;
    QByteArrayView data = line.sliced(5);
    const auto blank = [](char byte) { return byte == ' ' || byte == '\t'; };
    while (!data.isEmpty() && blank(data.front()))
        data = data.sliced(1);
    while (!data.isEmpty() && blank(data.back()))
        data.chop(1);
    return data.toByteArray();
}

std::optional<QString> streamDelta(QByteArrayView data, const CloudTranslationProvider::Backend& backend,
                                   const std::function<void(const QString&)>& onServiceError)
{
    const auto object = parsedObject(data);
    if (!object) return std::nullopt;
    if (const auto message = serviceErrorMessage(*object)) {
        if (onServiceError) onServiceError(*message);
        return std::nullopt;
    }
    if (std::holds_alternative<CloudTranslationProvider::ChatCompletions>(backend)) {
        const auto choices = object->find("choices");
        if (choices == object->end() || !choices->is_array() || choices->empty() ||
            !choices->front().is_object())
            return std::nullopt;
        const Json& first = choices->front();
        const auto delta = first.find("delta");
        if (delta == first.end() || !delta->is_object()) return std::nullopt;
        const auto content = delta->find("content");
        if (content == delta->end() || !content->is_string()) return std::nullopt;
        return fromUtf8(content->get<std::string>());
    }
    if (std::holds_alternative<CloudTranslationProvider::MessagesAPI>(backend)) {
        const auto type = object->find("type");
        if (type == object->end() || !type->is_string() || type->get<std::string>() != "content_block_delta")
            return std::nullopt;
        const auto delta = object->find("delta");
        if (delta == object->end() || !delta->is_object()) return std::nullopt;
        const auto deltaType = delta->find("type");
        if (deltaType == delta->end() || !deltaType->is_string() ||
            deltaType->get<std::string>() != "text_delta")
            return std::nullopt;
        const auto text = delta->find("text");
        if (text == delta->end() || !text->is_string()) return std::nullopt;
        return fromUtf8(text->get<std::string>());
    }
    return std::nullopt;
}

} // namespace CloudWireFormat

} // namespace tulvo
