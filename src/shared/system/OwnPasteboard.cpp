#include "shared/system/OwnPasteboard.h"

#include "core/UTI.h"
#include "shared/BuildTarget.h"

#include <algorithm>

namespace tulvo::OwnPasteboard {

std::vector<Marker> markers(OwnPasteboardWrite kind, bool stampsSource,
                            const std::optional<QString>& bundleID)
{
    std::vector<Marker> list;
    if (stampsSource && bundleID) list.emplace_back(UTI::source, bundleID->toUtf8());
    if (kind == OwnPasteboardWrite::transient) list.emplace_back(UTI::transient, QByteArray());
    return list;
}

bool write(GeneralPasteboard& pasteboard, std::vector<GeneralPasteboard::Item> items, OwnPasteboardWrite kind,
           OwnPasteboardLedger& ledger, bool stampsSource)
{
    if (!items.empty()) {
        auto& first = items.front();
        for (auto& [type, data] : markers(kind, stampsSource, BuildTarget::current().bundleIdentifier())) {
            // Setting a type the item already carries replaces its data, as on any item.
            const auto existing = std::ranges::find(first, type, &Representation::uti);
            if (existing != first.end())
                existing->data = std::move(data);
            else
                first.push_back(Representation{type, std::move(data)});
        }
    }
    // The ledger learns the change count before the new content becomes visible, so a poll of the
    // monitor that sees the count always finds the entry.
    const auto written = pasteboard.write(
        items, [&ledger, kind](int changeCount) { ledger.registerChange(changeCount, kind); });
    return written.has_value();
}

bool writeFileURLs(GeneralPasteboard& pasteboard, const std::vector<QUrl>& urls, OwnPasteboardWrite kind,
                   OwnPasteboardLedger& ledger)
{
    std::vector<GeneralPasteboard::Item> items;
    items.reserve(urls.size());
    for (const QUrl& url : urls)
        items.push_back({Representation{UTI::fileURL, url.toEncoded()}});
    return write(pasteboard, std::move(items), kind, ledger);
}

} // namespace tulvo::OwnPasteboard
