#include "pasteboard/SystemPasteboardSource.h"

#include "core/UTI.h"
#include "pasteboard/SourceAttribution.h"

#include <utility>

namespace tulvo {

SystemPasteboardSource::SystemPasteboardSource(std::shared_ptr<GeneralPasteboard> pasteboard,
                                               std::shared_ptr<Workspace> workspace, ReadCallback onRead)
    : pasteboard_(std::move(pasteboard)), workspace_(std::move(workspace)), onRead_(std::move(onRead))
{
}

int SystemPasteboardSource::changeCount() const
{
    return pasteboard_->changeCount();
}

RawPasteboard SystemPasteboardSource::read()
{
    const std::vector<std::vector<QString>> itemTypes = pasteboard_->itemTypes();

    // A marked clipboard costs a type listing only: none of its data is loaded.
    const auto& markers = UTI::doNotRecordMarkers();
    for (const auto& types : itemTypes) {
        for (const QString& uti : types) {
            if (markers.contains(uti)) {
                RawPasteboard marked;
                marked.changeCount = pasteboard_->changeCount();
                marked.representations.push_back(Representation{uti, QByteArray()});
                return marked;
            }
        }
    }

    RawPasteboard raw;
    // A type the owner cannot deliver is left out; the item's other types stay.
    auto items = pasteboard_->readItems(itemTypes, GeneralPasteboard::MissingData::leaveOut);
    for (auto& item : *items)
        for (auto& rep : item)
            raw.representations.push_back(std::move(rep));

    if (onRead_) onRead_(raw.representations);

    const std::optional<SourceApp> frontmost = sourceApp(workspace_->frontmostApplication());
    raw.frontmostBundleID = frontmost ? frontmost->bundleID : std::nullopt;

    std::optional<QByteArray> markerData;
    for (const Representation& rep : raw.representations) {
        if (rep.uti == UTI::source) {
            markerData = rep.data;
            break;
        }
    }
    raw.source = SourceAttribution::resolve(SourceAttribution::markerBundleID(markerData), frontmost,
                                            [this](const QString& bundleID) { return appName(bundleID); });

    raw.changeCount = pasteboard_->changeCount();
    return raw;
}

std::optional<QString> SystemPasteboardSource::appName(const QString& bundleID) const
{
    return workspace_->appName(bundleID);
}

} // namespace tulvo
