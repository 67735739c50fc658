#pragma once

// An in-memory translation engine for tests. By default it answers every request with
// "<target>:<text>" and the source language it was set to report; a test may script the answer
// instead (a failure, fewer results, results out of order), have it tell partial texts first, or
// hold its calls until the test releases them. It records every call.
//
// A held call waits until release() or until its stop token fires (it then answers `cancelled`);
// waitForHeldCalls() is the sentinel that a call has arrived and is waiting, so tests never sleep.
// Calls may come from any thread.

#include "translation/TranslationTypes.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

namespace tulvo {

class FakeTranslationProvider final : public TranslationProviding {
public:
    struct Call {
        std::vector<TranslationRequest> requests;
        std::optional<QString> source;
        QString target;
        // A partial handler was passed.
        bool streams = false;
        // The call's stop token had fired by the time it answered.
        bool stopped = false;
    };
    using Script = std::function<TranslationAnswer(const Call&)>;

    explicit FakeTranslationProvider(QString id = QStringLiteral("fake"),
                                     QString displayName = QStringLiteral("Fake Engine"))
        : m_id(std::move(id)), m_displayName(std::move(displayName))
    {
    }

    QString id() const override { return m_id; }
    QString displayName() const override { return m_displayName; }

    TranslationAnswer translate(const std::vector<TranslationRequest>& requests,
                                const std::optional<QString>& source, const QString& target,
                                std::stop_token stop) override
    {
        return answer(requests, source, target, nullptr, std::move(stop));
    }
    TranslationAnswer translate(const std::vector<TranslationRequest>& requests,
                                const std::optional<QString>& source, const QString& target,
                                const PartialTranslationHandler& onPartial, std::stop_token stop) override
    {
        return answer(requests, source, target, onPartial, std::move(stop));
    }

    // The source language the default answer reports (none by default).
    void setReportedSource(std::optional<QString> source)
    {
        std::lock_guard lock(m_mutex);
        m_reportedSource = std::move(source);
    }
    // Answers with `script` instead of the default.
    void setScript(Script script)
    {
        std::lock_guard lock(m_mutex);
        m_script = std::move(script);
    }
    void failWith(TranslationError error)
    {
        setScript([error](const Call&) -> TranslationAnswer { return std::unexpected(error); });
    }
    // Told to the partial handler, in order, before answering (when a handler is passed).
    void setPartials(QStringList partials)
    {
        std::lock_guard lock(m_mutex);
        m_partials = std::move(partials);
    }

    // From now on calls wait until released (or stopped).
    void hold()
    {
        std::lock_guard lock(m_mutex);
        m_holding = true;
    }
    // Lets every waiting call answer, and later ones answer at once.
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_holding = false;
        }
        m_changed.notify_all();
    }
    // Blocks until `count` calls are waiting; false after a generous time.
    bool waitForHeldCalls(int count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_waiting >= count; });
    }

    int callCount() const
    {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(m_calls.size());
    }
    std::vector<Call> calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    TranslationAnswer answer(const std::vector<TranslationRequest>& requests,
                             const std::optional<QString>& source, const QString& target,
                             const PartialTranslationHandler& onPartial, std::stop_token stop)
    {
        Call call{requests, source, target, static_cast<bool>(onPartial), false};
        Script script;
        QStringList partials;
        std::optional<QString> reportedSource;
        std::size_t index = 0;
        {
            std::unique_lock lock(m_mutex);
            index = m_calls.size();
            m_calls.push_back(call);
            ++m_waiting;
            m_changed.notify_all();
            m_changed.wait(lock, stop, [&] { return !m_holding; });
            --m_waiting;
            call.stopped = stop.stop_requested();
            m_calls[index].stopped = call.stopped;
            script = m_script;
            partials = m_partials;
            reportedSource = m_reportedSource;
        }
        if (call.stopped) return std::unexpected(TranslationError::cancelled());
        if (onPartial)
            for (const QString& partial : partials)
                onPartial(partial);
        if (script) return script(call);
        std::vector<TranslationResult> results;
        for (const TranslationRequest& request : requests)
            results.push_back(
                {request.id, request.text, target + u':' + request.text, reportedSource, target});
        return results;
    }

    const QString m_id;
    const QString m_displayName;
    mutable std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::vector<Call> m_calls;
    Script m_script;
    QStringList m_partials;
    std::optional<QString> m_reportedSource;
    bool m_holding = false;
    int m_waiting = 0;
};

} // namespace tulvo
