#pragma once

// Which kinds of pinned content a pin window has a view for. A pin of a kind without one would close
// as soon as it opened, so nothing offers to pin it: the panel's Pin, the resolved payloads handed to
// the pin manager and the clipboard's pin all ask here. A new content view turns its kind on with
// its own line below.

#include "core/ClipKind.h"
#include "pin/PinnedContentPayload.h"

namespace tulvo::PinnedContentViews {

template <typename Record> inline constexpr bool hasView = false;
template <> inline constexpr bool hasView<PinnedImagePayload> = true;
template <> inline constexpr bool hasView<PinnedTextPayload> = true;
template <> inline constexpr bool hasView<PinnedLinkPayload> = true;
template <> inline constexpr bool hasView<PinnedPDFPayload> = true;
template <> inline constexpr bool hasView<PinnedFilePayload> = true;
template <> inline constexpr bool hasView<PinnedAudioPayload> = true;
template <> inline constexpr bool hasView<PinnedDocumentPayload> = true;
template <> inline constexpr bool hasView<PinnedColorPayload> = true;

// Whether a pin can show `payload`.
bool shows(const PinnedContentPayload& payload);

// Whether a stored clip of `kind` and `subkind` becomes content a pin can show: a text as a text, an
// image or a file of pictures or movies as an image, a link as a web page, a colour as a swatch and
// any other file as a file card.
bool showsClip(ClipKind kind, ClipSubkind subkind);

} // namespace tulvo::PinnedContentViews
