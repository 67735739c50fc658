#pragma once

// The overlay's mode commands over a registry of their own, with text capture, scrolling capture,
// screen recording and translation or without them, and the features the A and P keys start, run
// as their modules would run them.

#include "core/CommandRegistry.h"
#include "screenshotoverlay/OverlayCommands.h"

#include <QStringList>

#include <utility>

namespace tulvo::overlay_testing {

struct ModeCommandsRig {
    explicit ModeCommandsRig(bool recognizesText, bool scrollCaptures = false, bool translates = false,
                             bool screenRecords = false)
        : commands(registry, recognizesText, scrollCaptures, screenRecords, translates)
    {
    }

    // Runs audio recording and presentation as their modules would: each feature and the command
    // that starts it, which counts its runs, until the rig goes.
    void runLeavingFeatures()
    {
        std::vector<Command> starts;
        for (auto [id, count] : {std::pair{OverlayCommandIds::startsAudioRecording, &audioStarts},
                                 std::pair{OverlayCommandIds::startsPresentation, &presentationStarts}}) {
            Command command;
            command.id = QString::fromUtf16(id);
            command.scope = CommandScope::global;
            command.run = [count] { ++*count; };
            starts.push_back(std::move(command));
        }
        other = registry.add(std::move(starts));
        audio = registry.provide(Feature::audioRecording);
        presentation = registry.provide(Feature::presentation);
    }

    CommandRegistry registry;
    OverlayCommands commands;
    Subscription other;
    Subscription audio;
    Subscription presentation;
    int audioStarts = 0;
    int presentationStarts = 0;
};

} // namespace tulvo::overlay_testing
