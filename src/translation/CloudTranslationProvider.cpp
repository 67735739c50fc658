#include "translation/CloudTranslationProvider.h"

#include "core/Clock.h"
#include "core/TextRules.h"
#include "localization/Localizer.h"
#include "ocr/TranslationDiagnostics.h"
#include "translation/CloudBatching.h"
#include "translation/CloudWireFormat.h"
#include "translation/TranslationDiagnosticRuns.h"
#include "translation/TranslationProviderConfiguration.h"

#include <QHash>

namespace tulvo {

namespace cloud_provider_detail {

using Run = TranslationDiagnostics::Run;
using BatchAnswer = std::expected<std::vector<TranslationResult>, TranslationError>;

CloudTranslationProvider::Backend backendOf(const TranslationProviderConfiguration& configuration)
{
    switch (configuration.kind) {
    case TranslationProviderKind::messagesAPI:
        return CloudTranslationProvider::MessagesAPI{configuration.endpoint, configuration.model};
    case TranslationProviderKind::documentTranslation:
        return CloudTranslationProvider::DocumentTranslation{configuration.usesFreePlanHost};
    case TranslationProviderKind::chatCompletions:
    case TranslationProviderKind::onDevice: break;
    }
    return CloudTranslationProvider::ChatCompletions{configuration.endpoint, configuration.model};
}

QString milliseconds(double seconds)
{
    return QString::number(seconds * 1000.0, 'f', 0);
}

bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

constexpr auto kRedacted = "[key removed]";

// A service's own words may repeat the request, key and all: the key never reaches an error's text
// or the log.
QString withoutKey(QString text, const QString& apiKey)
{
    if (!apiKey.isEmpty()) text.replace(apiKey, QLatin1String(kRedacted));
    return text;
}

TranslationError withoutKey(TranslationError error, const QString& apiKey)
{
    error.text = withoutKey(std::move(error.text), apiKey);
    return error;
}

} // namespace cloud_provider_detail

using namespace cloud_provider_detail;

CloudTranslationProvider::CloudTranslationProvider(TranslationProviderConfiguration configuration,
                                                   QString apiKey, CloudConnection connection)
    : m_backend(backendOf(configuration)), m_apiKey(std::move(apiKey)), m_connection(std::move(connection))
{
    const Localizer& texts = *m_connection.texts;
    m_providerName = configuration.displayName([&texts](const QString& key) { return texts.text(key); });
}

CloudTranslationProvider::CloudTranslationProvider(Backend backend, QString apiKey, QString providerName,
                                                   CloudConnection connection)
    : m_backend(std::move(backend)), m_apiKey(std::move(apiKey)), m_providerName(std::move(providerName)),
      m_connection(std::move(connection))
{
}

QString CloudTranslationProvider::id() const
{
    if (std::holds_alternative<MessagesAPI>(m_backend)) return QStringLiteral("messages-api");
    if (std::holds_alternative<DocumentTranslation>(m_backend))
        return QStringLiteral("document-translation-v2");
    return QStringLiteral("chat-completions");
}

QString CloudTranslationProvider::displayName() const
{
    if (!m_providerName.isEmpty()) return m_providerName;
    const Localizer& texts = *m_connection.texts;
    if (std::holds_alternative<DocumentTranslation>(m_backend))
        return texts.text(titleKey(TranslationProviderKind::documentTranslation));
    if (const auto* messages = std::get_if<MessagesAPI>(&m_backend)) {
        if (!messages->model.isEmpty()) return messages->model;
        return texts.text(titleKey(TranslationProviderKind::messagesAPI));
    }
    const auto& chat = std::get<ChatCompletions>(m_backend);
    // The service behind an endpoint the user named by its address.
    if (chat.endpoint.contains(u"deepseek")) return QStringLiteral("DeepSeek");
    if (chat.endpoint.contains(u"api.openai.com")) return QStringLiteral("OpenAI");
    if (!chat.model.isEmpty()) return chat.model;
    return texts.text(titleKey(TranslationProviderKind::chatCompletions));
}

namespace cloud_provider_detail {

// One request of a batch call, sent and read by the backend's rules.
BatchAnswer exchange(const CloudTranslationProvider::Backend& backend, const QString& apiKey,
                     const CloudConnection& connection, const CloudBatching::Batch& batch,
                     const std::optional<QString>& source, const QString& target,
                     const std::shared_ptr<Run>& run, std::stop_token stop)
{
    const Localizer& texts = *connection.texts;
    std::expected<HttpRequest, TranslationError> request;
    if (const auto* chat = std::get_if<CloudTranslationProvider::ChatCompletions>(&backend)) {
        request = CloudWireFormat::chatCompletionsRequest(*chat, batch, source, target, apiKey, texts);
    } else if (const auto* messages = std::get_if<CloudTranslationProvider::MessagesAPI>(&backend)) {
        request = CloudWireFormat::messagesRequest(*messages, batch, source, target, apiKey, texts);
    } else {
        const bool free = std::get<CloudTranslationProvider::DocumentTranslation>(backend).usesFreePlanHost;
        const QUrl& host =
            free ? connection.documentTranslationFreeHost : connection.documentTranslationProHost;
        request = CloudWireFormat::documentTranslationRequest(host, batch, source, target, apiKey, texts);
    }
    if (!request) return std::unexpected(request.error());

    const double started = connection.clock->uptime();
    const auto response = connection.http->send(*request, nullptr, std::move(stop));
    if (!response) return std::unexpected(CloudWireFormat::transportError(response.error()));
    if (run) {
        const QString host = request->url.host().isEmpty() ? QStringLiteral("?") : request->url.host();
        run->stage(QStringLiteral("cloud.http"), QStringLiteral("%1 %2→%3 bytes in %4ms status=%5")
                                                     .arg(host)
                                                     .arg(request->body.size())
                                                     .arg(response->body.size())
                                                     .arg(milliseconds(connection.clock->uptime() - started))
                                                     .arg(response->status));
    }
    if (const auto status = CloudWireFormat::checkStatus(*response, texts); !status)
        return std::unexpected(withoutKey(status.error(), apiKey));

    if (std::holds_alternative<CloudTranslationProvider::DocumentTranslation>(backend))
        return CloudWireFormat::documentTranslationResults(batch, response->body, source, target, texts);
    const auto content = std::holds_alternative<CloudTranslationProvider::ChatCompletions>(backend)
                             ? CloudWireFormat::chatContent(response->body, texts)
                             : CloudWireFormat::messagesContent(response->body, texts);
    if (!content) return std::unexpected(withoutKey(content.error(), apiKey));
    const QStringList strings = CloudWireFormat::parseStringArray(*content, int(batch.size()));
    return CloudWireFormat::resultsFromStrings(batch, strings, source, target, texts);
}

} // namespace cloud_provider_detail

TranslationAnswer CloudTranslationProvider::translate(const std::vector<TranslationRequest>& requests,
                                                      const std::optional<QString>& source,
                                                      const QString& target, std::stop_token stop)
{
    if (m_apiKey.isEmpty()) return std::unexpected(TranslationError::missingCredentials());
    std::vector<TranslationRequest> kept;
    for (const TranslationRequest& request : requests) {
        if (!isBlank(request.text)) kept.push_back(request);
    }
    if (kept.empty()) return std::unexpected(TranslationError::nothingToTranslate());

    const CloudBatching::BatchLimits limits = std::holds_alternative<DocumentTranslation>(m_backend)
                                                  ? CloudBatching::kDocumentTranslationLimits
                                                  : CloudBatching::kLanguageModelLimits;
    const std::vector<CloudBatching::Batch> batches = CloudBatching::split(kept, limits);
    const std::shared_ptr<Run> run = TranslationDiagnostics::current();
    if (run) {
        run->stage(
            QStringLiteral("cloud.plan"),
            QStringLiteral("%1 batch(es), up to %2 in flight").arg(batches.size()).arg(limits.maxInFlight));
    }

    const auto answer = CloudBatching::run(
        batches, limits.maxInFlight,
        [&](std::size_t index, const CloudBatching::Batch& batch, std::stop_token batchStop) -> BatchAnswer {
            // The batches log into the call's run, whichever thread they run on.
            const TranslationDiagnostics::Binding binding(run);
            const double started = m_connection.clock->uptime();
            const QString stage = QStringLiteral("cloud.batch.%1/%2").arg(index + 1).arg(batches.size());
            if (run) {
                qsizetype characters = 0;
                for (const TranslationRequest& request : batch)
                    characters += text::graphemeCount(request.text);
                run->stage(
                    stage,
                    QStringLiteral("%1 segment(s), %2 char(s) — sending").arg(batch.size()).arg(characters));
            }
            BatchAnswer results =
                exchange(m_backend, m_apiKey, m_connection, batch, source, target, run, std::move(batchStop));
            if (results && run)
                run->stage(stage, QStringLiteral("answered in %1ms")
                                      .arg(milliseconds(m_connection.clock->uptime() - started)));
            return results;
        },
        std::move(stop));
    if (!answer) return std::unexpected(answer.error());

    QHash<QString, TranslationResult> byID;
    for (const TranslationResult& result : *answer)
        byID.insert(result.id, result);
    std::vector<TranslationResult> results;
    results.reserve(requests.size());
    for (const TranslationRequest& request : requests) {
        if (const auto found = byID.constFind(request.id); found != byID.cend())
            results.push_back(*found);
        else
            results.push_back({request.id, request.text, request.text, source, target});
    }
    return results;
}

TranslationAnswer CloudTranslationProvider::translate(const std::vector<TranslationRequest>& requests,
                                                      const std::optional<QString>& source,
                                                      const QString& target,
                                                      const PartialTranslationHandler& onPartial,
                                                      std::stop_token stop)
{
    const TranslationRequest* single = nullptr;
    int kept = 0;
    for (const TranslationRequest& request : requests) {
        if (isBlank(request.text)) continue;
        ++kept;
        single = &request;
    }
    if (!onPartial || kept != 1 || std::holds_alternative<DocumentTranslation>(m_backend))
        return translate(requests, source, target, std::move(stop));
    if (m_apiKey.isEmpty()) return std::unexpected(TranslationError::missingCredentials());
    const auto translation = streamOne(single->text, source, target, onPartial, std::move(stop));
    if (!translation) return std::unexpected(translation.error());
    return std::vector<TranslationResult>{{single->id, single->text, *translation, source, target}};
}

std::expected<QString, TranslationError>
CloudTranslationProvider::streamOne(const QString& text, const std::optional<QString>& source,
                                    const QString& target, const PartialTranslationHandler& onPartial,
                                    std::stop_token stop)
{
    const Localizer& texts = *m_connection.texts;
    const Clock& clock = *m_connection.clock;
    const std::shared_ptr<Run> run = TranslationDiagnostics::current();
    const auto request = CloudWireFormat::streamingRequest(m_backend, text, source, target, m_apiKey, texts);
    if (!request) return std::unexpected(request.error());

    const double started = clock.uptime();
    bool seenDelta = false;
    bool done = false;
    QString accumulated;
    CloudBatching::PartialSpacing spacing;
    // "[DONE]" ends the reading: the exchange is stopped from here, or from outside with the call.
    std::stop_source reading;
    const std::stop_callback forward(stop, [&reading] { reading.request_stop(); });
    const auto onLine = [&](QByteArrayView line) {
        if (done) return;
        const auto data = CloudWireFormat::eventData(line);
        if (!data || data->isEmpty()) return;
        if (*data == "[DONE]") {
            done = true;
            reading.request_stop();
            return;
        }
        const auto delta = CloudWireFormat::streamDelta(*data, m_backend, [this](const QString& message) {
            const QString note = QStringLiteral("stream error: ") + withoutKey(message, m_apiKey);
            if (m_connection.logFolder.isEmpty())
                TranslationDiagnostics::note(note);
            else
                TranslationDiagnostics::note(note, m_connection.logFolder, *m_connection.clock);
        });
        if (!delta || delta->isEmpty()) return;
        if (!seenDelta) {
            seenDelta = true;
            if (run)
                run->stage(QStringLiteral("cloud.stream.first"),
                           QStringLiteral("%1ms to first token").arg(milliseconds(clock.uptime() - started)));
        }
        accumulated += *delta;
        if (spacing.shouldHandOn(clock.uptime())) onPartial(accumulated);
    };
    const auto response = m_connection.http->send(*request, onLine, reading.get_token());
    if (!response) {
        const bool endedByDone =
            done && response.error().kind == HttpError::Kind::cancelled && !stop.stop_requested();
        if (!endedByDone) return std::unexpected(CloudWireFormat::transportError(response.error()));
    } else if (const auto status = CloudWireFormat::checkStatus(*response, texts); !status) {
        return std::unexpected(withoutKey(status.error(), m_apiKey));
    }

    const QString translation = accumulated.trimmed();
    if (translation.isEmpty()) return std::unexpected(CloudWireFormat::malformed(texts));
    onPartial(translation);
    if (run) {
        run->stage(QStringLiteral("cloud.stream.done"), QStringLiteral("%1 char(s) in %2ms")
                                                            .arg(text::graphemeCount(translation))
                                                            .arg(milliseconds(clock.uptime() - started)));
    }
    return translation;
}

} // namespace tulvo
