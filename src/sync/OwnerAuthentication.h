#pragma once

// Asking the owner of the session to prove who they are before something that cannot be undone
// (erasing the history stored in the cloud) or lets the history leave (exporting it). Only a confirmed
// authentication lets the action go ahead: a refusal, a cancel, and every case where the question cannot
// be asked at all (no authorization service, no agent, an unknown action) stop it, and say which it was.
//
// PolkitOwnerAuthentication asks polkit through `pkcheck` for this process, with user interaction,
// for one of the program's actions (resources/polkit/app.tulvo.policy: the user's own password); each
// action has its own message in the agent's prompt.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tulvo {

// How an owner check ended. Only `confirmed` lets the guarded action go ahead; the others after
// `refused` say why the question could not be asked at all, so the user can set that right.
enum class OwnerCheck {
    confirmed,
    refused,       // a wrong password, a refusal or a cancel
    noChecker,     // the check's program (pkcheck) is not installed or did not run
    noAuthority,   // the authorization service (polkitd) cannot be reached
    unknownAction, // the program's polkit action is not installed
    noAgent,       // no authentication agent runs to ask for the password
};

class OwnerAuthentication {
public:
    virtual ~OwnerAuthentication() = default;
    // `done` is called once, on the main thread.
    virtual void check(const QString& reason, std::function<void(OwnerCheck)> done) = 0;
    // True only for a confirmed check.
    void authenticate(const QString& reason, std::function<void(bool)> done)
    {
        check(reason, [done = std::move(done)](OwnerCheck answer) { done(answer == OwnerCheck::confirmed); });
    }

protected:
    OwnerAuthentication() = default;
    OwnerAuthentication(const OwnerAuthentication&) = default;
    OwnerAuthentication& operator=(const OwnerAuthentication&) = default;
};

class PolkitOwnerAuthentication final : public OwnerAuthentication {
public:
    static constexpr auto kEraseCloudDataAction = "app.tulvo.sync.erase-cloud-data";
    static constexpr auto kExportHistoryAction = "app.tulvo.history.export";

    // How a program ended: its exit code and what it wrote to standard error, or no exit code when
    // it could not be started or did not end normally.
    struct Ended {
        std::optional<int> exitCode;
        QString errorOutput;
    };
    // Runs a program with arguments and calls back, on the main thread, with how it ended.
    using Runner = std::function<void(const QString& program, const QStringList& arguments,
                                      std::function<void(Ended)> done)>;

    // `runner`: none runs the program as a child process.
    explicit PolkitOwnerAuthentication(QString actionID, Runner runner = {});

    void check(const QString& reason, std::function<void(OwnerCheck)> done) override;

    // pkcheck's answer: 0 authorized, 1 not authorized, 2 no agent to ask, 3 dismissed, other codes
    // an error it names on standard error (126 and 127: no authority, or an action it does not know).
    static OwnerCheck outcome(const Ended& ended);

private:
    QString m_actionID;
    Runner m_runner;
};

} // namespace tulvo
