#pragma once

// The installed password managers join the excluded applications once per user: which of them are
// installed is read from the desktop entries beside the main thread, and they are offered when the
// answer is back (a launch that ends before offers them at the next). Offered once, whatever
// happens next: a user's removal sticks.
//
// Main thread.

#include "core/Lifetime.h"

#include <memory>
#include <vector>

namespace tulvo {

class BackgroundExecutor;
class InstalledApplications;
class MainQueue;
class SettingsService;
struct BlockedAppEntry;

class DefaultExclusionOffer {
public:
    // `settings` and `executor` must outlive the offer.
    DefaultExclusionOffer(SettingsService& settings, std::shared_ptr<InstalledApplications> installed,
                          BackgroundExecutor& executor, std::shared_ptr<MainQueue> mainQueue);

    DefaultExclusionOffer(const DefaultExclusionOffer&) = delete;
    DefaultExclusionOffer& operator=(const DefaultExclusionOffer&) = delete;

    // Looks for the password managers unless they have been offered; nothing comes of it once the
    // offer is gone.
    void start();

private:
    void offer(std::vector<BlockedAppEntry> entries);

    SettingsService& m_settings;
    const std::shared_ptr<InstalledApplications> m_installed;
    BackgroundExecutor& m_executor;
    const std::shared_ptr<MainQueue> m_mainQueue;
    Lifetime m_lifetime;
};

} // namespace tulvo
