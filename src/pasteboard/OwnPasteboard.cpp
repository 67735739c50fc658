#include "pasteboard/OwnPasteboard.h"

#include "core/UTI.h"
#include "product/BuildTarget.h"

#include <algorithm>

namespace tulvo::own_pasteboard_detail {

// Puts `markers` on `item` after its own types; a type the item already carries gets the marker's
// data in its place, as setting data on any item does.
void addMarkers(GeneralPasteboard::Item& item, std::vector<OwnPasteboard::Marker> markers)
{
    for (auto& [type, data] : markers) {
        const auto existing = std::ranges::find(item, type, &Representation::uti);
        if (existing != item.end())
            existing->data = std::move(data);
        else
            item.push_back(Representation{type, std::move(data)});
    }
}

} // namespace tulvo::own_pasteboard_detail

namespace tulvo::OwnPasteboard {

std::vector<Marker> markers(OwnPasteboardWrite kind, bool stampsSource,
                            const std::optional<QString>& bundleID)
{
    std::vector<Marker> list;
    if (stampsSource && bundleID) list.emplace_back(UTI::source, bundleID->toUtf8());
    if (kind == OwnPasteboardWrite::transient) list.emplace_back(UTI::transient, QByteArray());
    return list;
}

namespace {

// Adds the markers of our writes to `items` and gives what registers the write in `ledger`. The
// ledger learns the change count before the new content becomes visible, so a poll of the monitor
// that sees the count always finds the entry.
std::function<void(int)> markedAsOwn(std::vector<GeneralPasteboard::Item>& items, OwnPasteboardWrite kind,
                                     OwnPasteboardLedger* ledger, bool stampsSource)
{
    if (!items.empty())
        own_pasteboard_detail::addMarkers(
            items.front(), markers(kind, stampsSource, BuildTarget::current().bundleIdentifier()));
    return [ledger, kind](int changeCount) {
        if (ledger) ledger->registerChange(changeCount, kind);
    };
}

} // namespace

std::optional<int> writeItems(GeneralPasteboard& pasteboard, std::vector<GeneralPasteboard::Item> items,
                              OwnPasteboardWrite kind, OwnPasteboardLedger* ledger, bool stampsSource)
{
    const auto registerWrite = markedAsOwn(items, kind, ledger, stampsSource);
    return pasteboard.write(items, registerWrite);
}

std::optional<int> writePromised(GeneralPasteboard& pasteboard, std::vector<GeneralPasteboard::Item> items,
                                 const QString& promisedType, std::shared_ptr<PromisedData> promised,
                                 OwnPasteboardWrite kind, OwnPasteboardLedger* ledger)
{
    const auto registerWrite = markedAsOwn(items, kind, ledger, true);
    return pasteboard.writePromised(items, promisedType, std::move(promised), registerWrite);
}

bool write(GeneralPasteboard& pasteboard, std::vector<GeneralPasteboard::Item> items, OwnPasteboardWrite kind,
           OwnPasteboardLedger* ledger, bool stampsSource)
{
    return writeItems(pasteboard, std::move(items), kind, ledger, stampsSource).has_value();
}

bool writeFileURLs(GeneralPasteboard& pasteboard, const std::vector<QUrl>& urls, OwnPasteboardWrite kind,
                   OwnPasteboardLedger* ledger)
{
    std::vector<GeneralPasteboard::Item> items;
    items.reserve(urls.size());
    for (const QUrl& url : urls)
        items.push_back({Representation{UTI::fileURL, url.toEncoded()}});
    return write(pasteboard, std::move(items), kind, ledger);
}

bool writeString(OwnPasteboardWrite kind, const QString& text, GeneralPasteboard& pasteboard,
                 OwnPasteboardLedger* ledger)
{
    return write(pasteboard, {{Representation{UTI::plainText, text.toUtf8()}}}, kind, ledger);
}

bool writeData(OwnPasteboardWrite kind, const QByteArray& data, const QString& type,
               GeneralPasteboard& pasteboard, OwnPasteboardLedger* ledger)
{
    return write(pasteboard, {{Representation{type, data}}}, kind, ledger);
}

Relay relay(OwnPasteboardWrite kind, GeneralPasteboard& pasteboard, OwnPasteboardLedger* ledger,
            const std::optional<QString>& bundleID, const std::function<bool()>& body)
{
    const int before = pasteboard.changeCount();
    // The body's write is expected to move the count by exactly one.
    const int expected = before + 1;
    if (ledger) ledger->registerChange(expected, kind);

    const bool acted = body ? body() : false;
    const int after = pasteboard.changeCount();
    if (ledger && (!acted || after != expected)) ledger->forget(expected);
    // Whatever a body that did not act may have changed stays unregistered.
    if (!acted) return {false, false};
    if (after == before) return {true, false};
    if (ledger) ledger->registerChange(after, kind);

    const auto types = pasteboard.itemTypes();
    if (types.empty()) return {true, true};

    auto missing = markers(kind, true, bundleID);
    std::erase_if(missing, [&](const Marker& marker) {
        return std::ranges::find(types.front(), marker.first) != types.front().end();
    });
    if (missing.empty()) return {true, true};

    // Markers are added by writing the content again with them; content that cannot be read back
    // whole stays as the body left it, rather than losing the parts that could not be read.
    auto items = pasteboard.readItems(types, GeneralPasteboard::MissingData::failRead);
    if (!items || items->empty()) return {true, true};
    own_pasteboard_detail::addMarkers(items->front(), std::move(missing));
    pasteboard.write(*items, [ledger, kind](int changeCount) {
        if (ledger) ledger->registerChange(changeCount, kind);
    });
    return {true, true};
}

} // namespace tulvo::OwnPasteboard
