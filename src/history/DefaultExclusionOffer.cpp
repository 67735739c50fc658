#include "history/DefaultExclusionOffer.h"

#include "core/BackgroundExecutor.h"
#include "core/MainQueue.h"
#include "history/ClipboardCaptureSettings.h"
#include "settings/ExcludedApplications.h"
#include "settings/SettingsService.h"

#include <algorithm>

namespace tulvo {

DefaultExclusionOffer::DefaultExclusionOffer(SettingsService& settings,
                                             std::shared_ptr<InstalledApplications> installed,
                                             BackgroundExecutor& executor,
                                             std::shared_ptr<MainQueue> mainQueue)
    : m_settings(settings), m_installed(std::move(installed)), m_executor(executor),
      m_mainQueue(std::move(mainQueue))
{
}

void DefaultExclusionOffer::start()
{
    if (m_settings.current<ClipboardCaptureSettings>().blockedAppsSeeded || !m_installed) return;
    auto offer =
        m_lifetime.bind([this](std::vector<BlockedAppEntry> entries) { this->offer(std::move(entries)); });
    m_executor.post([installed = m_installed, mainQueue = m_mainQueue, offer]() mutable {
        std::vector<BlockedAppEntry> entries = DefaultAppExclusions::installedEntries(*installed);
        mainQueue->async([offer, entries = std::move(entries)]() mutable { offer(std::move(entries)); });
    });
}

void DefaultExclusionOffer::offer(std::vector<BlockedAppEntry> entries)
{
    if (m_settings.current<ClipboardCaptureSettings>().blockedAppsSeeded) return;
    m_settings.set(&ClipboardCaptureSettings::blockedAppsSeeded, true);
    if (entries.empty()) return;
    // The service saves the list and tells the capture record's followers.
    m_settings.update<ClipboardCaptureSettings>([&entries](ClipboardCaptureSettings& settings) {
        for (auto& entry : entries) {
            const bool listed = std::ranges::any_of(settings.blockedApps, [&](const BlockedAppEntry& kept) {
                return kept.bundleID == entry.bundleID;
            });
            if (!listed) settings.blockedApps.push_back(std::move(entry));
        }
    });
}

} // namespace tulvo
