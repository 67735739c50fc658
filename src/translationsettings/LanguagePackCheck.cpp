#include "translationsettings/LanguagePackCheck.h"

#include "core/BackgroundExecutor.h"
#include "core/MainQueue.h"
#include "translation/OnDeviceTranslationProvider.h"

namespace tulvo {

LanguagePackCheck::LanguagePackCheck(std::shared_ptr<OnDeviceTranslation> translation,
                                     BackgroundExecutor& executor, std::shared_ptr<MainQueue> mainQueue,
                                     QObject* parent)
    : QObject(parent), m_translation(std::move(translation)), m_executor(executor),
      m_mainQueue(std::move(mainQueue))
{
}

LanguagePackCheck::~LanguagePackCheck() = default;

void LanguagePackCheck::setPair(const QString& source, const QString& target)
{
    m_source = source;
    m_target = target;
    refresh();
}

void LanguagePackCheck::refresh()
{
    const std::uint64_t generation = ++m_generation;
    if (!m_translation || !m_translation->isSupported()) {
        setStatus(Status::unsupported);
        return;
    }
    setStatus(Status::checking);
    auto answer = onMainThread<Status>(m_mainQueue, m_lifetime, [this, generation](Status status) {
        if (generation == m_generation) setStatus(status);
    });
    // The service is shared with the check and outlives the work that asks it.
    m_executor.post(
        [translation = m_translation, source = m_source, target = m_target, answer = std::move(answer)] {
            switch (translation->status(source, target)) {
            case OnDeviceTranslation::PackStatus::installed: answer(Status::installed); return;
            case OnDeviceTranslation::PackStatus::supported: answer(Status::downloadable); return;
            case OnDeviceTranslation::PackStatus::unsupported: answer(Status::unsupported); return;
            }
            answer(Status::unsupported);
        });
}

void LanguagePackCheck::setStatus(Status status)
{
    if (status == m_status) return;
    m_status = status;
    Q_EMIT statusChanged();
}

QString LanguagePackCheck::descriptionKey(Status status)
{
    switch (status) {
    case Status::checking: return QStringLiteral("translate.pack.checking");
    case Status::installed: return QStringLiteral("translate.pack.installed");
    case Status::downloadable: return QStringLiteral("translate.pack.downloadable");
    case Status::unsupported: return QStringLiteral("translate.pack.unsupported");
    case Status::failed: return QStringLiteral("translate.pack.failed");
    }
    return {};
}

} // namespace tulvo
