#include "settingswindow/SettingsWindowDeps.h"

#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"

namespace tulvo {

void writeSetting(SettingsService& settings, std::string_view field,
                  const std::function<void(AppSettings&)>& edit)
{
    const SettingsStore::Field* descriptor = SettingsStore::field(field);
    Q_ASSERT_X(descriptor, "writeSetting", "no such settings field");
    if (!descriptor) return;
    settings.update(descriptor->group, edit);
}

} // namespace tulvo
