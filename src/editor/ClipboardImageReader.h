#pragma once

// The picture on the clipboard, for annotating it: its PNG data first, then its TIFF data, then any
// other image type the clipboard offers, each decoded under the program's image-decoding limits
// (annotation::AnnotationImageDecodeCache::decode). Data that is missing or does not decode passes
// on to the next choice; a clipboard without a picture gives nothing.
//
// Reading waits for the clipboard's owner to deliver, so the main thread never reads: readLater()
// reads and decodes on a serial queue and hands the picture back through the main queue.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

namespace tulvo {

class GeneralPasteboard;
class Lifetime;
class MainQueue;
class SerialQueue;

namespace ClipboardImageReader {

// Reads and decodes now; blocks until the owner has answered (or timed out): not for the main thread.
std::optional<QImage> currentImage(GeneralPasteboard& pasteboard);

// The encoded bytes of the picture currentImage() would take, as the clipboard holds them: the same
// order, but data only has to name a picture size in its header (nothing is decoded), so the bytes
// can be imported as a dropped picture's are. Blocks like currentImage().
std::optional<QByteArray> currentImageData(GeneralPasteboard& pasteboard);

// The first local file the clipboard names whose name is a picture's (judged by the name alone: the
// file is opened only when it is used). Blocks like currentImage().
std::optional<QString> currentImageFile(GeneralPasteboard& pasteboard);

// currentImage() on `readQueue`, its answer handed to `done` on the main queue unless `owner` has
// ended by then. Returns at once. The clipboard must outlive the queue's work.
using Read = std::function<void(std::optional<QImage> image)>;
void readLater(GeneralPasteboard& pasteboard, SerialQueue& readQueue, MainQueue& mainQueue,
               const Lifetime& owner, Read done);

} // namespace ClipboardImageReader
} // namespace tulvo
