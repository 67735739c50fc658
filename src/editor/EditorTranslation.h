#pragma once

// What the annotation editor's translate mode needs besides the translation pipeline: which engines
// there are and whether they can be used, the texts it shows (messages, language names, the pair's
// label), the session's target override, the translation log, the target preference and the
// dictionary. The application answers with ServiceEditorTranslationHost; tests with a fake.
//
// Also the state of a translation run as the toolbar shows it (TranslateState).
//
// Main thread only; every `done` is called once, on the main thread, later than the call.

#include "translation/DictionaryEntry.h"
#include "translation/TranslationLanguagePolicy.h"
#include "translation/TranslationProviderConfiguration.h"
#include "translation/TranslationTypes.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo::TranslationDiagnostics {
class Run;
}

namespace tulvo::editor {

// The state of the editor's translation run.
struct TranslateState {
    enum class Phase { idle, running, ready, needsLanguagePack, failed };

    Phase phase = Phase::idle;
    // ready: the translated elements inserted and the blocks whose translation did not fit.
    int count = 0;
    int overflow = 0;
    // ready: the pair's label and the engine's name.
    QString pairLabel;
    QString engine;
    // needsLanguagePack: the pair lacking its on-device data (no source: it was detected as none),
    // and the system package that provides it (empty: none known).
    std::optional<QString> source;
    QString target;
    QString package;
    // failed: the text shown, already in the user's words.
    QString message;

    static TranslateState idle() { return {}; }
    static TranslateState running() { return withPhase(Phase::running); }
    static TranslateState ready(int count, int overflow, QString pairLabel, QString engine)
    {
        TranslateState state = withPhase(Phase::ready);
        state.count = count;
        state.overflow = overflow;
        state.pairLabel = std::move(pairLabel);
        state.engine = std::move(engine);
        return state;
    }
    static TranslateState needsLanguagePack(std::optional<QString> source, QString target,
                                            QString package = {})
    {
        TranslateState state = withPhase(Phase::needsLanguagePack);
        state.source = std::move(source);
        state.target = std::move(target);
        state.package = std::move(package);
        return state;
    }
    static TranslateState failed(QString message)
    {
        TranslateState state = withPhase(Phase::failed);
        state.message = std::move(message);
        return state;
    }
    static TranslateState withPhase(Phase phase)
    {
        TranslateState state;
        state.phase = phase;
        return state;
    }

    bool operator==(const TranslateState&) const = default;
};

class EditorTranslationHost {
public:
    using LookUpDone = std::function<void(std::optional<DictionaryEntry>)>;

    virtual ~EditorTranslationHost() = default;

    // ---- Engines
    // The configured engines in the user's order.
    virtual std::vector<TranslationProviderConfiguration> providers() const = 0;
    // The first configured engine with `id`; none when no engine has it.
    virtual std::optional<TranslationProviderConfiguration> provider(const QString& id) const = 0;
    // At least one configured engine can be used now.
    virtual bool isAvailable() const = 0;
    // The engine can be used: the on-device one where the system has it, a cloud one that is
    // complete and has its key stored.
    virtual bool isReady(const TranslationProviderConfiguration& configuration) const = 0;
    // The engine's name as the user sees it.
    virtual QString displayName(const TranslationProviderConfiguration& configuration) const = 0;

    // ---- Texts
    // Why translation cannot be offered ("{appName}" filled in).
    virtual QString unavailableMessage() const = 0;
    // The user's words for a failure.
    virtual QString errorMessage(const TranslationError& error) const = 0;
    // "<source> → <target>" in the interface language, "?" for no source.
    virtual QString pairLabel(const TranslationLanguagePair& pair) const = 0;
    // A language's name in the interface language.
    virtual QString languageName(const QString& code) const = 0;
    // The text of a key, filled with its arguments.
    virtual QString text(const QString& key, const std::vector<QString>& arguments = {}) const = 0;

    // ---- Languages
    // The stored target language.
    virtual QString targetLanguage() const = 0;
    // Stores `code` as the target language.
    virtual void makeDefaultTarget(const QString& code) = 0;
    // Later translations of this process go into `code`.
    virtual void setSessionTargetOverride(const QString& code) = 0;

    // ---- Log
    // Begins a numbered run of the translation log.
    virtual std::shared_ptr<TranslationDiagnostics::Run> beginDiagnostics(const QString& label) = 0;
    // Writes a free note line to the translation log.
    virtual void note(const QString& text) = 0;

    // ---- The dictionary
    // The dictionary entry of a single word, none when there is no entry.
    virtual void lookUpWord(const QString& text, LookUpDone done) = 0;

protected:
    EditorTranslationHost() = default;
    EditorTranslationHost(const EditorTranslationHost&) = default;
    EditorTranslationHost& operator=(const EditorTranslationHost&) = default;
};

} // namespace tulvo::editor
