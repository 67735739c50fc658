#include "pasteboard/SystemPasteboardSource.h"

#include "core/UTI.h"
#include "pasteboard/SourceAttribution.h"
#include "product/BuildTarget.h"

#include <utility>

namespace tulvo {

namespace {

// The first do-not-record marker among the types, if any.
std::optional<QString> doNotRecordMarker(const std::vector<std::vector<QString>>& itemTypes)
{
    const auto& markers = UTI::doNotRecordMarkers();
    for (const auto& types : itemTypes) {
        for (const QString& uti : types) {
            if (markers.contains(uti)) return uti;
        }
    }
    return std::nullopt;
}

} // namespace

SystemPasteboardSource::SystemPasteboardSource(std::shared_ptr<GeneralPasteboard> pasteboard,
                                               std::shared_ptr<Workspace> workspace, ReadCallback onRead)
    : m_pasteboard(std::move(pasteboard)), m_workspace(std::move(workspace)), m_onRead(std::move(onRead))
{
}

int SystemPasteboardSource::changeCount() const
{
    return m_pasteboard->changeCount();
}

Subscription SystemPasteboardSource::observeChanges(std::function<void()> onChange)
{
    return m_pasteboard->observeChanges(std::move(onChange));
}

RawPasteboard SystemPasteboardSource::read()
{
    ContentRead read = readContent();
    if (read.attribute) read.attribute(read.raw);
    return std::move(read.raw);
}

ContentRead SystemPasteboardSource::readContent()
{
    // The origin belongs to the copy whose count this is; asked before the data, whose reading takes
    // time in which the user may switch windows.
    const std::optional<CopyOrigin> origin = m_pasteboard->copyOrigin(m_pasteboard->changeCount());
    const std::vector<std::vector<QString>> itemTypes = m_pasteboard->itemTypes();

    // A marked clipboard costs a type listing only: none of its data is loaded.
    std::vector<GeneralPasteboard::Item> items;
    if (const std::optional<QString> marker = doNotRecordMarker(itemTypes)) {
        items = {{Representation{*marker, QByteArray()}}};
    } else {
        // A type the owner cannot deliver is left out; the item's other types stay.
        items = std::move(*m_pasteboard->readItems(itemTypes, GeneralPasteboard::MissingData::leaveOut));
    }
    return contentOf(std::move(items), m_pasteboard->changeCount(), origin);
}

std::optional<ContentRead> SystemPasteboardSource::readContent(int changeCount)
{
    std::optional<std::vector<GeneralPasteboard::Item>> items = m_pasteboard->keptItems(changeCount);
    if (!items) return std::nullopt;
    return contentOf(std::move(*items), changeCount, m_pasteboard->copyOrigin(changeCount));
}

ContentRead SystemPasteboardSource::contentOf(std::vector<GeneralPasteboard::Item> items, int changeCount,
                                              const std::optional<CopyOrigin>& origin)
{
    ContentRead read;
    read.raw.changeCount = changeCount;
    std::vector<std::vector<QString>> itemTypes;
    for (const auto& item : items) {
        auto& types = itemTypes.emplace_back();
        for (const Representation& rep : item)
            types.push_back(rep.uti);
    }
    // A marked clipboard is answered with its marker alone, and attributed to nobody.
    if (const std::optional<QString> marker = doNotRecordMarker(itemTypes)) {
        read.raw.representations.push_back(Representation{*marker, QByteArray()});
        return read;
    }
    for (auto& item : items)
        for (auto& rep : item)
            read.raw.representations.push_back(std::move(rep));

    // Without an origin the copy is the front application's, as it is while the data is read.
    std::optional<std::optional<RunningApplication>> frontmost;
    if (!origin) frontmost = m_workspace->frontmostApplication();
    read.attribute = [this, origin, frontmost](RawPasteboard& raw) {
        if (m_onRead) m_onRead(raw.representations);

        const std::optional<SourceApp> copier =
            sourceApp(frontmost ? *frontmost : copyingApplication(*origin));
        raw.frontmostBundleID = copier ? copier->bundleID : std::nullopt;

        std::optional<QByteArray> markerData;
        for (const Representation& rep : raw.representations) {
            if (rep.uti == UTI::source) {
                markerData = rep.data;
                break;
            }
        }
        raw.source =
            SourceAttribution::resolve(SourceAttribution::markerBundleID(markerData), copier,
                                       [this](const QString& bundleID) { return appName(bundleID); });
        // The program's own copies (its captures) carry its name, also where no desktop entry of it
        // is installed to give one.
        const BuildTarget& self = BuildTarget::current();
        if (raw.source && !raw.source->name && raw.source->bundleID == self.bundleIdentifier())
            raw.source->name = self.displayName();
    };
    return read;
}

std::optional<RunningApplication> SystemPasteboardSource::copyingApplication(const CopyOrigin& origin)
{
    if (origin.processID > 0) {
        if (auto app = m_workspace->applicationOfProcess(origin.processID); sourceApp(app)) return app;
    }
    if (origin.activeWindowID != 0) {
        if (auto app = m_workspace->applicationOfWindow(origin.activeWindowID); sourceApp(app)) return app;
    }
    // Never the application in front now: the user may have left the copying one since.
    return std::nullopt;
}

std::optional<QString> SystemPasteboardSource::appName(const QString& bundleID) const
{
    return m_workspace->appName(bundleID);
}

} // namespace tulvo
