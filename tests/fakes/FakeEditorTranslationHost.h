#pragma once

// The editor's translation host answered by the test: engines, readiness and the target language
// are plain fields; texts are spelled out so a test can tell them apart ("unsupported" ->
// "error:<log description>"); look-ups wait until the test answers them; the log
// goes to a folder the test names.

#include "editor/EditorTranslation.h"
#include "ocr/TranslationDiagnostics.h"
#include "translation/TranslationDiagnosticRuns.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <memory>
#include <set>
#include <vector>

namespace tulvo {

class FakeEditorTranslationHost final : public editor::EditorTranslationHost {
public:
    struct LookUp {
        QString text;
        LookUpDone done;
    };

    FakeEditorTranslationHost(std::shared_ptr<const Clock> clock, QString logFolder)
        : m_clock(std::move(clock)), m_logFolder(std::move(logFolder))
    {
    }

    std::vector<TranslationProviderConfiguration> providers() const override { return engines; }
    std::optional<TranslationProviderConfiguration> provider(const QString& id) const override
    {
        for (const auto& engine : engines)
            if (engine.id == id) return engine;
        return std::nullopt;
    }
    bool isAvailable() const override { return available; }
    bool isReady(const TranslationProviderConfiguration& configuration) const override
    {
        return readyIDs.contains(configuration.id);
    }
    QString displayName(const TranslationProviderConfiguration& configuration) const override
    {
        return configuration.name.isEmpty() ? configuration.id : configuration.name;
    }
    QString unavailableMessage() const override { return QStringLiteral("unavailable-message"); }
    QString errorMessage(const TranslationError& error) const override
    {
        return QStringLiteral("error:") + error.logDescription();
    }
    QString pairLabel(const TranslationLanguagePair& pair) const override
    {
        return pair.source.value_or(QStringLiteral("?")) + QStringLiteral(" → ") + pair.target;
    }
    QString languageName(const QString& code) const override { return QStringLiteral("name:") + code; }
    QString text(const QString& key, const std::vector<QString>& arguments) const override
    {
        QStringList parts(arguments.begin(), arguments.end());
        return arguments.empty() ? key
                                 : key + QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    QString targetLanguage() const override { return storedTarget; }
    void makeDefaultTarget(const QString& code) override { storedTarget = code; }
    void setSessionTargetOverride(const QString& code) override { sessionOverride = code; }
    std::shared_ptr<TranslationDiagnostics::Run> beginDiagnostics(const QString& label) override
    {
        return TranslationDiagnostics::begin(label, {}, {m_clock, m_logFolder});
    }
    void note(const QString& text) override { TranslationDiagnostics::note(text, m_logFolder, *m_clock); }
    void lookUpWord(const QString& text, LookUpDone done) override
    {
        lookUps.push_back({text, std::move(done)});
    }

    // The log's lines, time stamps cut off.
    QStringList logLines() const
    {
        QFile file(QDir(m_logFolder).filePath(QString::fromLatin1(TranslationDiagnostics::kFileName)));
        if (!file.open(QIODevice::ReadOnly)) return {};
        QStringList lines;
        for (const QString& line :
             QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (!line.startsWith(QStringLiteral("==="))) lines.append(line.mid(24));
        return lines;
    }

    std::vector<TranslationProviderConfiguration> engines;
    std::set<QString> readyIDs;
    bool available = true;
    QString storedTarget = QStringLiteral("de");
    std::optional<QString> sessionOverride;
    std::vector<LookUp> lookUps;

private:
    std::shared_ptr<const Clock> m_clock;
    QString m_logFolder;
};

} // namespace tulvo
