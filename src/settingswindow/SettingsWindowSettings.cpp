#include "settingswindow/SettingsWindowSettings.h"

#include "product/BuildTarget.h"
#include "settings/StoredFieldKinds.h"

#include <QByteArray>

#include <vector>

namespace tulvo {

namespace {

// The settings window's frame is kept under the product's name ("tulvoSettingsWindow").
const QByteArray& frameKey()
{
    static const QByteArray key =
        (rawName(BuildTarget::current().product) + QStringLiteral("SettingsWindow")).toLatin1();
    return key;
}

} // namespace

std::span<const StoredField<SettingsWindowSettings>> SettingsWindowSettings::storedFields()
{
    using namespace stored_field;
    static const std::vector<StoredField<SettingsWindowSettings>> fields{
        kept<OptionalText>(&SettingsWindowSettings::frame, frameKey().constData()),
        kept<OptionalReal>(&SettingsWindowSettings::snippetFolderColumnWidth,
                           "settings.snippets.folderColumnWidth"),
    };
    return fields;
}

} // namespace tulvo
