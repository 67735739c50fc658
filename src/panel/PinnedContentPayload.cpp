#include "panel/PinnedContentPayload.h"

#include "core/FileURLPathDecoder.h"
#include "core/UTI.h"

#include <array>

namespace tulvo {

namespace {

const Representation* find(const std::vector<Representation>& item, const QString& uti)
{
    for (const Representation& representation : item)
        if (representation.uti == uti && !representation.data.isEmpty()) return &representation;
    return nullptr;
}

} // namespace

const Representation* bestImageRepresentation(const std::vector<Representation>& item)
{
    for (const QString* uti : std::array{&UTI::png, &UTI::tiff, &UTI::jpeg, &UTI::gif})
        if (const Representation* found = find(item, *uti)) return found;
    for (const Representation& representation : item)
        if (UTI::isImage(representation.uti) && !representation.data.isEmpty()) return &representation;
    return nullptr;
}

std::vector<PinnedContentPayload>
PinnedContentPayload::resolve(const std::vector<std::vector<Representation>>& items)
{
    std::vector<PinnedContentPayload> payloads;
    for (const auto& item : items) {
        if (const auto paths = FileURLPathDecoder::paths(item); !paths.empty()) {
            for (const QString& path : paths)
                payloads.push_back({File{path}});
            continue;
        }
        if (const Representation* image = bestImageRepresentation(item)) {
            payloads.push_back({Image{image->data, image->uti}});
            continue;
        }
        if (const Representation* url = find(item, UTI::url)) {
            const QUrl link(QString::fromUtf8(url->data).trimmed(), QUrl::StrictMode);
            if (link.isValid() && !link.scheme().isEmpty()) {
                payloads.push_back({Link{link}});
                continue;
            }
        }
        if (const Representation* text = find(item, UTI::plainText)) {
            const QString string = QString::fromUtf8(text->data);
            if (!string.trimmed().isEmpty()) payloads.push_back({Text{string}});
        }
    }
    return payloads;
}

} // namespace tulvo
