#pragma once

// Reads "manifest.json" as a stream, one item at a time, so that a manifest of any length is read in
// the memory of its largest item. The rules are those of HistoryManifest's decoding: each item is
// decoded whole before it is handed on, and the top-level fields are checked once the document has
// ended (the compact form writes `version` last). Unknown keys are skipped, at every level.
//
// Memory is bounded by the limits, not by the document: the manifest's size, one value's size, one
// item's size, the nesting and the number of items are checked as the bytes arrive
// (BoundedJsonReader), so a manifest over a limit is refused having kept at most that limit.

#include "core/DecodingError.h"
#include "portability/HistoryManifest.h"

#include <QByteArray>

#include <cstdint>
#include <expected>
#include <functional>

namespace tulvo {

// The defaults are far above what our exporter writes: an item holds payloads of at most
// HistoryManifest::inlineLimit bytes (a third more in Base64), a plain text of a few thousand
// characters and a few short strings, nested five deep.
struct HistoryManifestLimits {
    std::int64_t maxManifestBytes = std::int64_t{512} * 1024 * 1024;
    // One string or number.
    std::int64_t maxValueBytes = std::int64_t{4} * 1024 * 1024;
    // One item as held while it is decoded.
    std::int64_t maxItemBytes = std::int64_t{16} * 1024 * 1024;
    int maxDepth = 32;
    std::int64_t maxItems = 1'000'000;
};

class HistoryManifestReader {
public:
    struct Header {
        std::int64_t version = 0;
        double exportedAt = 0;
        std::int64_t itemCount = 0;
    };

    using Limits = HistoryManifestLimits;

    struct Error {
        enum class Kind {
            invalid,       // not JSON, or against the manifest's rules: `decoding` says which
            tooLarge,      // the document is over maxManifestBytes
            valueTooLarge, // a string or number over maxValueBytes
            itemTooLarge,  // an item over maxItemBytes
            tooDeep,       // nested deeper than maxDepth
            tooManyItems,  // more than maxItems
            stopped,       // the item handler said stop
            unreadable,    // the source failed
        };
        Kind kind = Kind::invalid;
        DecodingError decoding;
    };

    // Receives each decoded item with its index; false stops the reading with `stopped`.
    using ItemHandler = std::function<bool(std::int64_t index, HistoryManifest::Item&& item)>;
    // Delivers the next piece of the document's bytes; empty at the end; false on a read failure.
    using Source = std::function<bool(QByteArray& piece)>;

    // Reads the whole document. A syntax error, a violation of the rules, a limit or a failing
    // source ends it with an error; items handed on before the error were valid but the manifest as
    // a whole is not.
    static std::expected<Header, Error> read(const Source& source, const ItemHandler& onItem,
                                             const Limits& limits = {});
    static std::expected<Header, Error> read(const QByteArray& document, const ItemHandler& onItem,
                                             const Limits& limits = {});
};

} // namespace tulvo
