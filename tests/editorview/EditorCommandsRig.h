#pragma once

// The editor's commands over a registry of their own, with pinning running or not, for the tests of
// the toolbar, the canvas and the editor window.

#include "core/CommandRegistry.h"
#include "editorview/EditorCommands.h"

namespace tulvo::editorview_testing {

struct EditorCommandsRig {
    explicit EditorCommandsRig(bool withPinning = false)
        : pinning(withPinning ? registry.provide(Feature::pinning) : Subscription()), commands(registry, true)
    {
    }

    CommandRegistry registry;
    Subscription pinning;
    editorview::EditorCommands commands;
};

} // namespace tulvo::editorview_testing
