#pragma once

// The overlay's mode commands over a registry of their own, with text capture and scrolling capture
// or without them, and the
// mode commands of features this program does not build, registered as their modules would.

#include "core/CommandRegistry.h"
#include "screenshotoverlay/OverlayCommands.h"

#include <QStringList>

namespace tulvo::overlay_testing {

struct ModeCommandsRig {
    explicit ModeCommandsRig(bool recognizesText, bool scrollCaptures = false, bool translates = false)
        : commands(registry, recognizesText, scrollCaptures, false, translates)
    {
    }

    // Registers stand-ins for "overlay.mode.<name>" of `names` (e.g. "audio"), until the rig goes.
    void addOtherModes(const QStringList& names)
    {
        std::vector<Command> others;
        for (const QString& name : names) {
            Command command;
            command.id = QStringLiteral("overlay.mode.") + name;
            command.scope = CommandScope::overlay;
            command.labelKey = QStringLiteral("capture.mode.") + name;
            command.symbol = name;
            command.run = [] {};
            others.push_back(std::move(command));
        }
        other = registry.add(std::move(others));
    }

    CommandRegistry registry;
    OverlayCommands commands;
    Subscription other;
};

} // namespace tulvo::overlay_testing
