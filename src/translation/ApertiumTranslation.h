#pragma once

// On-device translation on Apertium, the offline translator Debian packages one language pair at a
// time (apertium-eng-spa: English and Spanish). The pairs offered are the installed ones, read from
// the mode files of the data folder at every question, so a package installed or removed meanwhile
// counts at once; a pair Debian packages but this system lacks is one to install; any other pair is
// unsupported.
//
// The texts of a request are translated by one run of the apertium program with arguments (never
// through a shell), the texts on its standard input as paragraphs of one input, on the calling
// thread, which is never the GUI thread: the provider is asked on the background executor.
// ApertiumRunning is that runner; ApertiumProcess is the real one.

#include "translation/OnDeviceTranslationProvider.h"

#include <QString>

#include <chrono>
#include <expected>
#include <memory>
#include <stop_token>

namespace tulvo {

// Runs Apertium on one text. Blocks; any thread but the GUI thread.
class ApertiumRunning {
public:
    struct Failure {
        enum class Kind {
            // The program could not be started, failed, or answered in a way that cannot be read.
            failed,
            // It ran past its time limit and was stopped.
            timedOut,
            // The caller's stop token fired; the run was stopped.
            cancelled,
        };
        Kind kind = Kind::failed;
        // What went wrong, for the log and the error shown.
        QString description;
    };

    virtual ~ApertiumRunning() = default;

    // Whether the apertium program is on this system.
    virtual bool isInstalled() const = 0;
    // `text` translated in `mode` ("eng-spa") with the data of `dataFolder`.
    virtual std::expected<QString, Failure> translate(const QString& dataFolder, const QString& mode,
                                                      const QString& text, std::stop_token stop) = 0;

protected:
    ApertiumRunning() = default;
    ApertiumRunning(const ApertiumRunning&) = default;
    ApertiumRunning& operator=(const ApertiumRunning&) = default;
};

// Runs the apertium program as a child process, its arguments given one by one, the text on its
// standard input; a run past `timeLimit` or asked to stop is killed.
class ApertiumProcess final : public ApertiumRunning {
public:
    static constexpr auto kProgram = "apertium";

    explicit ApertiumProcess(QString program = QString::fromLatin1(kProgram),
                             std::chrono::milliseconds timeLimit = std::chrono::seconds(10));

    bool isInstalled() const override;
    std::expected<QString, Failure> translate(const QString& dataFolder, const QString& mode,
                                              const QString& text, std::stop_token stop) override;

private:
    // The program's path, or empty when it is not found.
    QString resolved() const;

    QString m_program;
    std::chrono::milliseconds m_timeLimit;
};

class ApertiumTranslation final : public OnDeviceTranslation {
public:
    // Debian's data folder: its modes/ holds one mode file per installed direction.
    static constexpr auto kDataFolder = "/usr/share/apertium";

    explicit ApertiumTranslation(std::shared_ptr<ApertiumRunning> runner,
                                 QString dataFolder = QString::fromLatin1(kDataFolder));

    // Whether the apertium program is installed.
    bool isSupported() const override;
    // installed: the direction's mode is installed; supported: Debian packages the pair;
    // unsupported otherwise.
    PackStatus status(const QString& source, const QString& target) override;
    // Apertium cannot tell a text's language: without a source the translation fails with
    // unableToIdentifyLanguage. Every text is translated in one run, each as it would be alone; a run
    // that does not give back one translation per text fails. The answers carry the program's codes
    // of the direction used.
    std::expected<std::vector<Response>, Failure> translate(const std::vector<Request>& requests,
                                                            const std::optional<QString>& source,
                                                            const QString& target, bool allowsDownloadPrompt,
                                                            std::stop_token stop) override;
    std::optional<QString> packageName(const QString& source, const QString& target) const override;
    // The directions of the installed mode files, in the program's codes.
    std::vector<std::pair<QString, QString>> installedPairs() const override;

private:
    std::shared_ptr<ApertiumRunning> m_runner;
    QString m_dataFolder;
};

} // namespace tulvo
