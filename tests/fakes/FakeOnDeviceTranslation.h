#pragma once

// An on-device translation service that translates: each text comes back as "<target>:<text>", its
// source the given one (or "en" when detected), unless the test sets its own answer. It records every
// status query and translation call. A pair's package is the one the test names.

#include "translation/OnDeviceTranslationProvider.h"

#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace tulvo {

class FakeOnDeviceTranslation final : public OnDeviceTranslation {
public:
    struct Call {
        std::vector<Request> requests;
        std::optional<QString> source;
        QString target;
        bool allowsDownloadPrompt = false;
    };
    using Answer = std::function<std::expected<std::vector<Response>, Failure>(const Call&, std::stop_token)>;

    bool isSupported() const override { return true; }

    PackStatus status(const QString& source, const QString& target) override
    {
        std::lock_guard lock(m_lock);
        m_statusQueries.emplace_back(source, target);
        const auto found = statuses.find({source, target});
        return found == statuses.end() ? PackStatus::installed : found->second;
    }

    std::expected<std::vector<Response>, Failure> translate(const std::vector<Request>& requests,
                                                            const std::optional<QString>& source,
                                                            const QString& target, bool allowsDownloadPrompt,
                                                            std::stop_token stop) override
    {
        Call call{requests, source, target, allowsDownloadPrompt};
        Answer custom;
        {
            std::lock_guard lock(m_lock);
            m_calls.push_back(call);
            custom = answer;
        }
        if (custom) return custom(call, stop);
        std::vector<Response> responses;
        for (const Request& request : requests)
            responses.push_back({request.clientIdentifier, target + u':' + request.sourceText,
                                 source.value_or(QStringLiteral("en")), target});
        return responses;
    }

    std::optional<QString> packageName(const QString& source, const QString& target) const override
    {
        const auto found = packages.find({source, target});
        return found == packages.end() ? std::nullopt : std::optional<QString>(found->second);
    }

    std::vector<std::pair<QString, QString>> statusQueries() const
    {
        std::lock_guard lock(m_lock);
        return m_statusQueries;
    }
    std::vector<Call> calls() const
    {
        std::lock_guard lock(m_lock);
        return m_calls;
    }

    // By (source, target); a pair not listed is installed.
    std::map<std::pair<QString, QString>, PackStatus> statuses;
    // The package providing a pair, by (source, target); a pair not listed has none.
    std::map<std::pair<QString, QString>, QString> packages;
    Answer answer;

private:
    mutable std::mutex m_lock;
    std::vector<std::pair<QString, QString>> m_statusQueries;
    std::vector<Call> m_calls;
};

} // namespace tulvo
