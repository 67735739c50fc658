#pragma once

// Asking the owner of the session to prove who they are before something that cannot be undone
// (erasing the history stored in the cloud) or lets the history leave (exporting it). The answer is true only
// for a confirmed authentication: a refusal, a cancel, and every case where the question cannot be asked at
// all (no authorization service, no agent, an unknown action) answer false.
//
// PolkitOwnerAuthentication asks polkit through `pkcheck` for this process, with user interaction,
// for one of the program's actions (resources/polkit/app.tulvo.policy: the user's own password); each
// action has its own message in the agent's prompt.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tulvo {

class OwnerAuthentication {
public:
    virtual ~OwnerAuthentication() = default;
    // `done` is called once, on the main thread.
    virtual void authenticate(const QString& reason, std::function<void(bool)> done) = 0;

protected:
    OwnerAuthentication() = default;
    OwnerAuthentication(const OwnerAuthentication&) = default;
    OwnerAuthentication& operator=(const OwnerAuthentication&) = default;
};

class PolkitOwnerAuthentication final : public OwnerAuthentication {
public:
    static constexpr auto kEraseCloudDataAction = "app.tulvo.sync.erase-cloud-data";
    static constexpr auto kExportHistoryAction = "app.tulvo.history.export";

    // Runs a program with arguments and calls back, on the main thread, with its exit code, or
    // none when it could not be started or did not end normally.
    using Runner = std::function<void(const QString& program, const QStringList& arguments,
                                      std::function<void(std::optional<int> exitCode)> done)>;

    // `runner`: none runs the program as a child process.
    explicit PolkitOwnerAuthentication(QString actionID, Runner runner = {});

    void authenticate(const QString& reason, std::function<void(bool)> done) override;

    // pkcheck answers 0 for an authorized process; everything else is no.
    static bool authorized(std::optional<int> exitCode) { return exitCode == 0; }

private:
    QString m_actionID;
    Runner m_runner;
};

} // namespace tulvo
