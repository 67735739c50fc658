#pragma once

// Whether the desktop's on-device translation has the language data of one pair: checking, installed,
// downloadable, unsupported or failed. A desktop without on-device translation (Linux) answers
// unsupported at once and is never asked. Changing the pair starts a new check; the answer of a check
// for an earlier pair is dropped, so the row never shows the state of a pair it no longer names.
//
// Threads: main thread. The service's answer may take a while: it is asked on the background
// executor and its answer comes back on the main queue while the check lives.

#include "core/Lifetime.h"

#include <QObject>
#include <QString>

#include <memory>

namespace tulvo {

class BackgroundExecutor;
class MainQueue;
class OnDeviceTranslation;

class LanguagePackCheck final : public QObject {
    Q_OBJECT
public:
    enum class Status { checking, installed, downloadable, unsupported, failed };

    // `executor` must outlive the check.
    LanguagePackCheck(std::shared_ptr<OnDeviceTranslation> translation, BackgroundExecutor& executor,
                      std::shared_ptr<MainQueue> mainQueue, QObject* parent = nullptr);
    ~LanguagePackCheck() override;

    const QString& source() const { return m_source; }
    const QString& target() const { return m_target; }
    Status status() const { return m_status; }

    // Names the pair and checks it.
    void setPair(const QString& source, const QString& target);
    // Checks the pair again.
    void refresh();

    // The localization key of a status's description ("translate.pack.<status>").
    static QString descriptionKey(Status status);

Q_SIGNALS:
    void statusChanged();

private:
    void setStatus(Status status);

    std::shared_ptr<OnDeviceTranslation> m_translation;
    BackgroundExecutor& m_executor;
    std::shared_ptr<MainQueue> m_mainQueue;
    QString m_source;
    QString m_target;
    Status m_status = Status::checking;
    // Counts the checks started; only the last one's answer is taken.
    std::uint64_t m_generation = 0;
    // Last: ends first.
    Lifetime m_lifetime;
};

} // namespace tulvo
