#pragma once

// The translation engine of the cloud services, over three protocols:
//   - chat-completions compatible: any server that speaks the chat-completions protocol, at the
//     endpoint the user gives;
//   - messages API: the messages protocol, at the endpoint the user gives;
//   - document translation API v2: the translate call of version 2 of a document-translation
//     service, on its paid or free-plan host.
// Texts go in batches (up to four at once, two for document translation); a single text for a
// language model can be streamed, its growing translation handed on as it arrives.
//
// The API key travels only over https, or over http to a loopback host; any other endpoint is a bad
// endpoint and nothing is sent. The key is never logged and never part of an error's text.
//
// Threads: the calls block and are made off the GUI thread; one provider may serve several calls
// at once. Cancelling the stop token aborts the exchanges in flight (the answer is `cancelled`).

#include "network/HttpClient.h"
#include "translation/TranslationTypes.h"

#include <QString>
#include <QUrl>

#include <memory>
#include <variant>

namespace tulvo {

class Clock;
class Localizer;
struct TranslationProviderConfiguration;

// What every cloud engine of the program shares: the HTTP client, the hosts of the document
// translation service (tests point them at a loopback server), the texts and the clock. The
// application makes one and hands it to whatever builds cloud engines.
struct CloudConnection {
    std::shared_ptr<HttpClient> http;
    QUrl documentTranslationProHost = QUrl(QStringLiteral("https://api.deepl.com"));
    QUrl documentTranslationFreeHost = QUrl(QStringLiteral("https://api-free.deepl.com"));
    // The texts of the errors and of the fallback names.
    std::shared_ptr<const Localizer> texts;
    // Times the exchanges and spaces the partial translations of a stream.
    std::shared_ptr<const Clock> clock;
};

class CloudTranslationProvider final : public TranslationProviding {
public:
    // The service family and its settings. Endpoint and model are as stored, untrimmed.
    struct ChatCompletions {
        QString endpoint;
        QString model;
        bool operator==(const ChatCompletions&) const = default;
    };
    struct MessagesAPI {
        QString endpoint;
        QString model;
        bool operator==(const MessagesAPI&) const = default;
    };
    struct DocumentTranslation {
        bool usesFreePlanHost = false;
        bool operator==(const DocumentTranslation&) const = default;
    };
    using Backend = std::variant<ChatCompletions, MessagesAPI, DocumentTranslation>;

    // The backend follows the configuration's kind (the on-device kind counts as chat-completions
    // compatible); the name is the configuration's display name.
    CloudTranslationProvider(TranslationProviderConfiguration configuration, QString apiKey,
                             CloudConnection connection);
    CloudTranslationProvider(Backend backend, QString apiKey, QString providerName,
                             CloudConnection connection);

    // "chat-completions", "messages-api" or "document-translation-v2", after the backend.
    QString id() const override;
    // The provider's name when it has one; else a name derived from the backend.
    QString displayName() const override;

    // One result per request, in request order; blank texts are not sent and come back unchanged.
    TranslationAnswer translate(const std::vector<TranslationRequest>& requests,
                                const std::optional<QString>& source, const QString& target,
                                std::stop_token stop) override;
    // With a handler and exactly one non-blank text for a language model, the text is streamed and
    // the answer is that one result; otherwise the batch translation above, the handler never called.
    TranslationAnswer translate(const std::vector<TranslationRequest>& requests,
                                const std::optional<QString>& source, const QString& target,
                                const PartialTranslationHandler& onPartial, std::stop_token stop) override;

    const Backend& backend() const { return m_backend; }

private:
    Backend m_backend;
    QString m_apiKey;
    QString m_providerName;
    CloudConnection m_connection;
};

} // namespace tulvo
