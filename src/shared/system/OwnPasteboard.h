#pragma once

// Every write of the program to the general clipboard. A write registers the change count it
// produces in the own-write ledger, with its kind, before anyone can see the new content, so the
// clipboard monitor treats the change by that kind; and it stamps the public marker types on the
// first item, so other clipboard tools can tell who wrote it and whether it is only momentary.

#include "pasteboard/GeneralPasteboard.h"
#include "pasteboard/OwnPasteboardLedger.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>
#include <vector>

namespace tulvo::OwnPasteboard {

using Marker = std::pair<QString, QByteArray>;

// The markers of a write: "org.nspasteboard.source" with the identifier's UTF-8 bytes when stamping
// is on and an identifier is known, then "org.nspasteboard.TransientType" (no data) for a
// transient write.
std::vector<Marker> markers(OwnPasteboardWrite kind, bool stampsSource,
                            const std::optional<QString>& bundleID);

// Replaces the clipboard with `items`, registering the write's change count with `kind` in
// `ledger` first. The markers (with this application's identifier) go on the first item, after its
// own types; an empty list only clears the clipboard. True when the clipboard took the write.
bool write(GeneralPasteboard& pasteboard, std::vector<GeneralPasteboard::Item> items, OwnPasteboardWrite kind,
           OwnPasteboardLedger& ledger = OwnPasteboardLedger::shared(), bool stampsSource = true);

// One "public.file-url" item per URL, in order, holding the URL's encoded absolute form; the
// source is stamped on the first.
bool writeFileURLs(GeneralPasteboard& pasteboard, const std::vector<QUrl>& urls, OwnPasteboardWrite kind,
                   OwnPasteboardLedger& ledger = OwnPasteboardLedger::shared());

} // namespace tulvo::OwnPasteboard
