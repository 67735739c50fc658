#pragma once

// The preview body's content views: each route of the dispatch becomes the content view of its kind
// (text, rich text, image, colour, link, paths, audio, video, animated image, synced clip), and a
// later route of the same kind is fed to the view already on screen.

#include "panelview/PreviewBody.h"

namespace tulvo {

class ClipboardPanelViewModel;
struct PreviewActions;
struct PreviewServices;

namespace PreviewContentViews {

// Installs the maker and the updater of every content view on `body`. `services` and `model` outlive
// the body; `actions` are the shared path and colour callbacks.
void install(PreviewBody& body, ClipboardPanelViewModel& model, PreviewServices& services,
             const PreviewActions& actions);

} // namespace PreviewContentViews

} // namespace tulvo
