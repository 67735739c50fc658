#pragma once

// The picture on the clipboard, for annotating it: the local picture file it names, or the encoded
// data of its picture (PNG first, then TIFF, then any other image type the clipboard offers), taken
// as copied and imported as a dropped picture's are.
//
// Reading waits for the clipboard's owner to deliver: these calls are for a reading queue, never the
// main thread.

#include <QByteArray>
#include <QString>

#include <optional>

namespace tulvo {

class GeneralPasteboard;

namespace ClipboardImageReader {

// The encoded bytes of the clipboard's picture, as the clipboard holds them: the first data of a
// picture type whose header names a picture size (nothing is decoded). Blocks until the owner has
// answered (or timed out).
std::optional<QByteArray> currentImageData(GeneralPasteboard& pasteboard);

// The first local file the clipboard names whose name is a picture's (judged by the name alone: the
// file is opened only when it is used). Blocks like currentImageData().
std::optional<QString> currentImageFile(GeneralPasteboard& pasteboard);

} // namespace ClipboardImageReader
} // namespace tulvo
