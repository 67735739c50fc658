#pragma once

// Every write of the program to a clipboard. A write registers the change count it produces in the
// own-write ledger, with its kind, before anyone can see the new content, so the clipboard monitor
// treats the change by that kind; and it stamps the public marker types on the first item, so other
// clipboard tools can tell who wrote it and whether it is only momentary.
//
// The ledger of a write is the one passed in: the application's ledger for the general clipboard;
// none (nullptr) for any other clipboard, whose writes nothing registers. Used on the main thread.

#include "pasteboard/OwnPasteboardLedger.h"
#include "platform/GeneralPasteboard.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tulvo::OwnPasteboard {

using Marker = std::pair<QString, QByteArray>;

// The outcome of a relayed write: `handled` when the body reported that it acted, `wrote` when the
// clipboard changed and the change was taken over as the program's own.
struct Relay {
    bool handled = false;
    bool wrote = false;

    bool operator==(const Relay&) const = default;
};

// The markers of a write: "org.nspasteboard.source" with the identifier's UTF-8 bytes when stamping
// is on and an identifier is known, then "org.nspasteboard.TransientType" (no data) for a
// transient write.
std::vector<Marker> markers(OwnPasteboardWrite kind, bool stampsSource,
                            const std::optional<QString>& bundleID);

// Replaces the clipboard with `items`, registering the write's change count with `kind` in
// `ledger` (when given) first. The markers (with this application's identifier) go on the first item,
// after its own types; an empty list only clears the clipboard. The change count of the write;
// nothing when the clipboard could not be taken (then nothing is registered).
std::optional<int> writeItems(GeneralPasteboard& pasteboard, std::vector<GeneralPasteboard::Item> items,
                              OwnPasteboardWrite kind, OwnPasteboardLedger* ledger, bool stampsSource = true);

// As writeItems, with the data of every representation of `promisedType` made later (see
// GeneralPasteboard::writePromised()). Nothing when the clipboard could not be taken or cannot offer
// data before it exists; then nothing is registered.
std::optional<int> writePromised(GeneralPasteboard& pasteboard, std::vector<GeneralPasteboard::Item> items,
                                 const QString& promisedType, std::shared_ptr<PromisedData> promised,
                                 OwnPasteboardWrite kind, OwnPasteboardLedger* ledger);

// As writeItems; true when the clipboard took the write.
bool write(GeneralPasteboard& pasteboard, std::vector<GeneralPasteboard::Item> items, OwnPasteboardWrite kind,
           OwnPasteboardLedger* ledger, bool stampsSource = true);

// One "public.file-url" item per URL, in order, holding the URL's encoded absolute form; the
// source is stamped on the first.
bool writeFileURLs(GeneralPasteboard& pasteboard, const std::vector<QUrl>& urls, OwnPasteboardWrite kind,
                   OwnPasteboardLedger* ledger);

// One item holding `text` as "public.utf8-plain-text"; the source is stamped.
bool writeString(OwnPasteboardWrite kind, const QString& text, GeneralPasteboard& pasteboard,
                 OwnPasteboardLedger* ledger);

// One item holding `data` under the one type `type`; the source is stamped.
bool writeData(OwnPasteboardWrite kind, const QByteArray& data, const QString& type,
               GeneralPasteboard& pasteboard, OwnPasteboardLedger* ledger);

// Takes over a write that `body` makes itself (a platform copy action) as an own write of `kind`.
// The count the body is expected to produce is registered before it runs; an expectation that did
// not come true is forgotten and the count that did occur is registered instead. When the body did
// not act, whatever it changed stays unregistered. After a write, markers the first item lacks
// (source stamped with `bundleID`) are added by writing the clipboard's items again with them, a
// write registered with `kind` too; when the current content cannot be read back whole, it is
// left as it is rather than written back with parts missing.
Relay relay(OwnPasteboardWrite kind, GeneralPasteboard& pasteboard, OwnPasteboardLedger* ledger,
            const std::optional<QString>& bundleID, const std::function<bool()>& body);

} // namespace tulvo::OwnPasteboard
