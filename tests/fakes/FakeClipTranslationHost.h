#pragma once

// The panel's translation host in the test's hands: translations, recognitions and dictionary
// look-ups wait until the test answers them (in any order), and every card, copy and run is
// recorded.

#include "panel/ClipTranslationHost.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <deque>
#include <map>

namespace tulvo::testing {

class FakeClipTranslationHost final : public ClipTranslationHost {
public:
    struct Translation {
        QString text;
        TranslationOptions options;
        TranslationService::Completion done;
    };
    struct Card {
        QString source;
        QString translation;
        TranslationLanguagePair pair;
        QString engine;
    };
    struct ImageCard {
        QImage image;
        QRectF rect;
    };

    FakeClipTranslationHost()
    {
        providerList = {onDevice(), cloud(QStringLiteral("cloud-a"), QStringLiteral("Cloud A"))};
    }

    static TranslationProviderConfiguration onDevice()
    {
        TranslationProviderConfiguration p;
        p.id = QStringLiteral("apple");
        p.name = QStringLiteral("On device");
        p.kind = TranslationProviderConfiguration::Kind::onDevice;
        return p;
    }
    static TranslationProviderConfiguration cloud(const QString& id, const QString& name)
    {
        TranslationProviderConfiguration p;
        p.id = id;
        p.name = name;
        p.kind = TranslationProviderConfiguration::Kind::chatCompletions;
        p.endpoint = QStringLiteral("https://example.invalid/v1");
        p.model = QStringLiteral("m");
        p.keychainAccount = id;
        return p;
    }

    // A success of one result per text, from `engine`.
    static TranslationService::Outcome outcome(const QStringList& targets,
                                               const QString& engine = QStringLiteral("apple"),
                                               std::optional<QString> source = QStringLiteral("fr"))
    {
        TranslationService::Outcome outcome;
        for (int i = 0; i < targets.size(); ++i)
            outcome.results.push_back(
                {QString::number(i), QStringLiteral("src"), targets[i], source, QStringLiteral("en")});
        outcome.pair = {source, QStringLiteral("en")};
        outcome.engineName = engine + QStringLiteral(" engine");
        outcome.providerID = engine;
        return outcome;
    }

    // Answers the oldest open translation.
    void answer(std::expected<TranslationService::Outcome, TranslationError> result)
    {
        Translation call = std::move(translations.front());
        translations.pop_front();
        call.done(std::move(result));
    }

    bool isAvailable() const override { return available; }
    std::vector<TranslationProviderConfiguration> providers() const override { return providerList; }
    TranslationProviderConfiguration selectedProvider() const override { return providerList.front(); }
    std::optional<TranslationProviderConfiguration> provider(const QString& id) const override
    {
        for (const auto& p : providerList)
            if (p.id == id) return p;
        return std::nullopt;
    }
    std::optional<TranslationProviderConfiguration> providerForNewTranslation() const override
    {
        return newTranslationProvider;
    }
    bool isReady(const TranslationProviderConfiguration& p) const override { return readyIDs.contains(p.id); }
    QString targetLanguage() const override { return target; }
    QStringList suggestedTargets(const QString& excluding, int limit) const override
    {
        QStringList out;
        for (const QString& code : {QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ja"),
                                    QStringLiteral("fr"), QStringLiteral("es")})
            if (code != excluding && out.size() < limit) out << code;
        return out;
    }
    std::optional<QString> detectLanguage(const QString& text) const override
    {
        const auto found = detected.find(text);
        return found == detected.end() ? std::nullopt : std::optional<QString>(found->second);
    }
    QString languageName(const QString& code) const override
    {
        return code.isEmpty() ? QStringLiteral("?") : code.toUpper();
    }
    QString pairLabel(const std::optional<QString>& source, const QString& to) const override
    {
        const auto name = [this](const QString& code) { return pairNames.value(code, code); };
        return name(source.value_or(QStringLiteral("auto"))) + QStringLiteral(" → ") + name(to);
    }
    QString errorMessage(const TranslationError& error) const override
    {
        return QStringLiteral("message: ") + error.logDescription();
    }
    std::optional<double> clipPaneHeight() const override { return paneHeight; }
    void setClipPaneHeight(std::optional<double> height) override { paneHeight = height; }
    std::shared_ptr<TranslationDiagnostics::Run> beginDiagnostics(const QString& label) override
    {
        labels.push_back(label);
        return TranslationDiagnostics::begin(label, {}, {nullptr, logFolder.path()});
    }
    void translate(const QString& text, TranslationOptions options,
                   TranslationService::Completion done) override
    {
        translations.push_back({text, std::move(options), std::move(done)});
    }
    void recognizeText(const QImage& image, std::function<void(QString)> done) override
    {
        recognitions.push_back({image, std::move(done)});
    }
    void lookUpWord(const QString& text, std::function<void(std::optional<DictionaryEntry>)> done) override
    {
        lookUps.push_back({text, std::move(done)});
    }
    void bilingualEntry(const DictionaryEntry& entry, const QString& to,
                        const std::optional<TranslationProviderConfiguration>& p,
                        std::function<void(DictionaryEntry)> done) override
    {
        bilinguals.push_back({entry, to, p, std::move(done)});
    }
    bool cardsHaveHostActions() const override { return hostActions; }
    void presentImageCard(const QImage& image, const QRectF& rect) override
    {
        imageCards.push_back({image, rect});
    }
    void presentTranslationCard(const QString& source, const QString& translation,
                                const TranslationLanguagePair& pair, const QString& engine) override
    {
        cards.push_back({source, translation, pair, engine});
    }
    void copyDerivedText(const QString& text) override { copied.push_back(text); }

    // The translation log's text so far.
    QString log() const
    {
        QString all;
        for (const QString& name : QDir(logFolder.path()).entryList(QDir::Files)) {
            QFile file(QDir(logFolder.path()).filePath(name));
            if (file.open(QIODevice::ReadOnly)) all += QString::fromUtf8(file.readAll());
        }
        return all;
    }

    struct Recognition {
        QImage image;
        std::function<void(QString)> done;
    };
    struct LookUp {
        QString text;
        std::function<void(std::optional<DictionaryEntry>)> done;
    };
    struct Bilingual {
        DictionaryEntry entry;
        QString target;
        std::optional<TranslationProviderConfiguration> provider;
        std::function<void(DictionaryEntry)> done;
    };

    bool available = true;
    bool hostActions = true;
    std::vector<TranslationProviderConfiguration> providerList;
    std::optional<TranslationProviderConfiguration> newTranslationProvider = onDevice();
    QSet<QString> readyIDs{QStringLiteral("apple"), QStringLiteral("cloud-a")};
    QString target = QStringLiteral("en");
    std::map<QString, QString> detected;
    // The names pairLabel gives language codes; a code without one is its own name.
    QHash<QString, QString> pairNames;
    QTemporaryDir logFolder;
    std::optional<double> paneHeight;

    std::deque<Translation> translations;
    std::deque<Recognition> recognitions;
    std::deque<LookUp> lookUps;
    std::deque<Bilingual> bilinguals;
    std::vector<Card> cards;
    std::vector<ImageCard> imageCards;
    std::vector<QString> copied;
    std::vector<QString> labels;
};

} // namespace tulvo::testing
