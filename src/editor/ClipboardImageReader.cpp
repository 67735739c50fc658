#include "editor/ClipboardImageReader.h"

#include "core/FileURLPathDecoder.h"
#include "core/UTI.h"
#include "platform/GeneralPasteboard.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace tulvo::ClipboardImageReader {

namespace {

// The picture types the clipboard offers, in the order they are tried: PNG, TIFF, then the others
// in the order the clipboard offers them.
std::vector<QString> pictureTypes(const std::vector<std::vector<QString>>& itemTypes)
{
    std::vector<QString> types{UTI::png, UTI::tiff};
    for (const std::vector<QString>& offered : itemTypes)
        for (const QString& uti : offered)
            if (UTI::isImage(uti) && std::ranges::find(types, uti) == types.end()) types.push_back(uti);
    return types;
}

// The first data of a picture type, in type order and then item order, that `take` makes something of.
template <typename Take>
auto firstTaken(GeneralPasteboard& pasteboard, Take take) -> decltype(take(QByteArray()))
{
    const std::vector<std::vector<QString>> itemTypes = pasteboard.itemTypes();
    for (const QString& uti : pictureTypes(itemTypes))
        for (std::size_t item = 0; item < itemTypes.size(); ++item) {
            if (std::ranges::find(itemTypes[item], uti) == itemTypes[item].end()) continue;
            const std::optional<QByteArray> data = pasteboard.data(item, uti);
            if (!data) continue;
            if (auto taken = take(*data)) return taken;
        }
    return std::nullopt;
}

// Whether the header of `data` names a picture of some size.
bool namesAPicture(const QByteArray& data)
{
    if (data.isEmpty()) return false;
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly)) return false;
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) return false;
    const QSize size = reader.size();
    return size.isValid() && !size.isEmpty();
}

} // namespace

std::optional<QByteArray> currentImageData(GeneralPasteboard& pasteboard)
{
    return firstTaken(pasteboard, [](const QByteArray& data) {
        return namesAPicture(data) ? std::optional<QByteArray>(data) : std::optional<QByteArray>();
    });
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

} // namespace tulvo::ClipboardImageReader
