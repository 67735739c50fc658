#pragma once

// What the panel's clip translation asks of the rest of the program: the translation service and
// its preferences, text recognition of images, the dictionary, the floating translation cards and
// the clipboard. The application answers it over the real services; tests hand in a fake.
//
// Every call is made on the main thread and none of them may wait on the network, the secret store
// or a recogniser: work of that kind runs elsewhere and its `done` is called once, later, on the
// main thread (never from inside the call).

#include "translation/DictionaryEntry.h"
#include "translation/TranslationDiagnosticRuns.h"
#include "translation/TranslationLanguagePolicy.h"
#include "translation/TranslationProviderConfiguration.h"
#include "translation/TranslationService.h"
#include "translation/TranslationTypes.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class ClipTranslationHost {
public:
    virtual ~ClipTranslationHost() = default;

    // --- Availability and preferences (read without waiting)

    // Translation can be offered at all.
    virtual bool isAvailable() const = 0;
    // The configured engines in the user's order.
    virtual std::vector<TranslationProviderConfiguration> providers() const = 0;
    // The engine selected in the translation settings (the first of the list).
    virtual TranslationProviderConfiguration selectedProvider() const = 0;
    virtual std::optional<TranslationProviderConfiguration> provider(const QString& id) const = 0;
    // The engine a new translation without an explicit engine uses; none when none is ready.
    virtual std::optional<TranslationProviderConfiguration> providerForNewTranslation() const = 0;
    // The on-device engine: supported on this system. Any other: complete, and an API key is stored.
    virtual bool isReady(const TranslationProviderConfiguration& provider) const = 0;
    virtual QString targetLanguage() const = 0;
    virtual QStringList suggestedTargets(const QString& excluding, int limit) const = 0;
    // The dominant language of a short text, or none.
    virtual std::optional<QString> detectLanguage(const QString& text) const = 0;
    // A language's name in the interface language.
    virtual QString languageName(const QString& code) const = 0;
    // The label of a language pair as the panel shows it.
    virtual QString pairLabel(const std::optional<QString>& source, const QString& target) const = 0;
    // What a person reads for a failed translation.
    virtual QString errorMessage(const TranslationError& error) const = 0;
    // The height the user gave the preview's translation pane; none: it follows its content.
    virtual std::optional<double> clipPaneHeight() const = 0;
    virtual void setClipPaneHeight(std::optional<double> height) = 0;
    // Starts a diagnostics run of the translation log; none when nothing is logged.
    virtual std::shared_ptr<TranslationDiagnostics::Run> beginDiagnostics(const QString& label) = 0;

    // --- Work that answers later

    // Translates one text (see TranslationService::translateText); `onPartial` may be called with the
    // text so far while it streams, on the main thread, before `done`.
    virtual void translate(const QString& text, TranslationOptions options,
                           TranslationService::Completion done) = 0;
    // The text recognised in an image, grouped into blocks and laid out as one text (list markers and
    // indents); empty when none was found.
    virtual void recognizeText(const QImage& image, std::function<void(QString)> done) = 0;
    // The dictionary entry of a single-word text, or none.
    virtual void lookUpWord(const QString& text,
                            std::function<void(std::optional<DictionaryEntry>)> done) = 0;
    // The entry with its senses, examples and phrases translated; the entry itself when that fails.
    virtual void bilingualEntry(const DictionaryEntry& entry, const QString& target,
                                const std::optional<TranslationProviderConfiguration>& provider,
                                std::function<void(DictionaryEntry)> done) = 0;

    // --- Floating translation cards

    // The cards have a host that copies and pins for them (the capture side is there).
    virtual bool cardsHaveHostActions() const = 0;
    // A card that recognises and translates the image itself, next to `screenRect` (global
    // coordinates of the desktop, y down, as Qt has them).
    virtual void presentImageCard(const QImage& image, const QRectF& screenRect) = 0;
    // A card showing a finished translation.
    virtual void presentTranslationCard(const QString& source, const QString& translation,
                                        const TranslationLanguagePair& pair, const QString& engine) = 0;

    // --- Clipboard

    // Puts a text made by the program (a translation, a recognised text) on the clipboard so that the
    // history records it as a new copy.
    virtual void copyDerivedText(const QString& text) = 0;

protected:
    ClipTranslationHost() = default;
    ClipTranslationHost(const ClipTranslationHost&) = default;
    ClipTranslationHost& operator=(const ClipTranslationHost&) = default;
};

} // namespace tulvo
