#pragma once

// The keyboard and pointer shortcuts that work inside the clipboard panel, as one table grouped for
// display: the settings window shows it on its shortcuts page and feeds every row into its search.
// It is data only; the keys themselves are handled by the panel's key filter and its views.
//
// The table follows the build: rows of features the build does not offer are left out, a row whose
// key runs a command is shown only while that command is registered (when the registry is given),
// and rows whose action lands in another application explain, in a build that cannot post the paste
// key, that the clip is only copied. Key texts use this desktop's names (Command is Ctrl, Control
// is Super). Every read builds the table anew in the current interface language.

#include "localization/Localizer.h"
#include "product/BuildTarget.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace tulvo {

class CommandRegistry;

struct PanelShortcutsReference {
    struct Item {
        QString id;
        // The texts of "sc.<id>.title" and of the detail key.
        QString title;
        // The key or gesture as shown; not translated.
        QString keys;
        std::optional<QString> detail;

        bool operator==(const Item&) const = default;
    };

    struct Group {
        QString id;
        // The text of "sc.group.<id>".
        QString title;
        std::vector<Item> items;

        bool operator==(const Group&) const = default;
    };

    // The groups paste, clip, navigation, search, pointer and window, in that order. With
    // `commands`, the rows of commands it does not hold are left out; without, every row of the build.
    static std::vector<Group> inPanelGroups(const Localizer& texts,
                                            const BuildTarget& target = BuildTarget::current(),
                                            const CommandRegistry* commands = nullptr);
    // Whether the row `id` is shown with `commands` (see inPanelGroups): it runs no command, or one
    // `commands` holds.
    static bool offersRow(QStringView id, const CommandRegistry* commands);

    // "sc.<id>.detail", or "sc.<id>.detail.manual" for the rows whose action lands in another
    // application when the build cannot post the paste key.
    static QString detailKey(QStringView id, const BuildTarget& target = BuildTarget::current());
};

} // namespace tulvo
