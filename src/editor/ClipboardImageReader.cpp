#include "editor/ClipboardImageReader.h"

#include "annotation/AnnotationImage.h"
#include "core/FileURLPathDecoder.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "core/SerialQueue.h"
#include "core/UTI.h"
#include "platform/GeneralPasteboard.h"

#include <QFileInfo>
#include <QString>

#include <cstddef>
#include <vector>

namespace tulvo::ClipboardImageReader {

namespace {

// The data of `uti` from each item that offers it, in item order, until one decodes.
std::optional<QImage> decodedType(GeneralPasteboard& pasteboard,
                                  const std::vector<std::vector<QString>>& itemTypes, const QString& uti)
{
    for (std::size_t item = 0; item < itemTypes.size(); ++item) {
        if (std::ranges::find(itemTypes[item], uti) == itemTypes[item].end()) continue;
        const std::optional<QByteArray> data = pasteboard.data(item, uti);
        if (!data) continue;
        if (std::optional<QImage> image = annotation::AnnotationImageDecodeCache::decode(*data)) return image;
    }
    return std::nullopt;
}

} // namespace

std::optional<QImage> currentImage(GeneralPasteboard& pasteboard)
{
    const std::vector<std::vector<QString>> itemTypes = pasteboard.itemTypes();
    for (const QString& preferred : {UTI::png, UTI::tiff})
        if (std::optional<QImage> image = decodedType(pasteboard, itemTypes, preferred)) return image;

    // Then any other picture the clipboard offers, in the order it offers them.
    std::vector<QString> others;
    for (const std::vector<QString>& types : itemTypes)
        for (const QString& uti : types)
            if (uti != UTI::png && uti != UTI::tiff && UTI::isImage(uti) &&
                std::ranges::find(others, uti) == others.end())
                others.push_back(uti);
    for (const QString& uti : others)
        if (std::optional<QImage> image = decodedType(pasteboard, itemTypes, uti)) return image;
    return std::nullopt;
}

std::optional<QString> currentImageFile(GeneralPasteboard& pasteboard)
{
    const std::vector<std::vector<QString>> itemTypes = pasteboard.itemTypes();
    std::vector<Representation> urls;
    for (std::size_t item = 0; item < itemTypes.size(); ++item) {
        if (std::ranges::find(itemTypes[item], UTI::fileURL) == itemTypes[item].end()) continue;
        if (std::optional<QByteArray> data = pasteboard.data(item, UTI::fileURL))
            urls.push_back(Representation{UTI::fileURL, std::move(*data)});
    }
    for (const QString& path : FileURLPathDecoder::paths(urls))
        if (UTI::isImageFileExtension(QFileInfo(path).suffix())) return path;
    return std::nullopt;
}

void readLater(GeneralPasteboard& pasteboard, SerialQueue& readQueue, MainQueue& mainQueue,
               const Lifetime& owner, Read done)
{
    // Bound here, on the calling thread: the read may outlive the owner.
    auto deliver = owner.bind(std::move(done));
    readQueue.async([&pasteboard, &mainQueue, deliver]() mutable {
        std::optional<QImage> image = currentImage(pasteboard);
        mainQueue.async([deliver, image = std::move(image)]() mutable { deliver(std::move(image)); });
    });
}

} // namespace tulvo::ClipboardImageReader
