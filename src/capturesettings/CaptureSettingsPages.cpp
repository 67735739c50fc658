#include "capturesettings/CaptureSettingsPages.h"

#include "capturesettings/CaptureSettingsSearchEntries.h"
#include "capturesettings/SettingsAudioPage.h"
#include "capturesettings/SettingsPinPage.h"
#include "capturesettings/SettingsRecordingPage.h"
#include "capturesettings/SettingsScreenshotPage.h"

#include <algorithm>

namespace tulvo {

CaptureSettingsPages::CaptureSettingsPages(CaptureSettingsRequests& requests) : m_requests(requests) {}

std::vector<SettingsPageContribution> CaptureSettingsPages::settingsPages()
{
    const auto page =
        [this]<typename Page>(std::type_identity<Page>) -> SettingsPageContribution::PageBuilder {
        return [this](SettingsRootView& root, SettingsSection) -> QWidget* {
            return new Page(root, m_requests);
        };
    };
    std::vector<SettingsPageContribution> pages{
        {.section = SettingsSection::screenshot, .page = page(std::type_identity<SettingsScreenshotPage>{})},
        {.section = SettingsSection::recording, .page = page(std::type_identity<SettingsRecordingPage>{})},
        {.section = SettingsSection::audio, .page = page(std::type_identity<SettingsAudioPage>{})},
        {.section = SettingsSection::pin, .page = page(std::type_identity<SettingsPinPage>{})},
        {.section = SettingsSection::translation},
    };
    // Every row goes with the section it opens; the build's conditions are applied again by the
    // search for the build it searches.
    for (SettingsSearchRow& row : captureSettingsSearchRows()) {
        const auto section = std::ranges::find(pages, row.target.section, &SettingsPageContribution::section);
        if (section != pages.end()) section->searchRows.push_back(std::move(row));
    }
    for (SettingsPageContribution& each : pages)
        each.leadsSearch = true;
    return pages;
}

} // namespace tulvo
