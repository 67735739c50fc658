#pragma once

// Reads "manifest.json" as a stream, one item at a time, so that a manifest of any length is read in
// the memory of its largest item. The rules are those of HistoryManifest's decoding: each item is
// decoded whole before it is handed on, and the top-level fields are checked once the document has
// ended (the compact form writes `version` last). Unknown keys are skipped, at every level.

#include "core/DecodingError.h"
#include "portability/HistoryManifest.h"

#include <QByteArray>

#include <cstdint>
#include <functional>

namespace tulvo {

class HistoryManifestReader {
public:
    struct Header {
        std::int64_t version = 0;
        double exportedAt = 0;
        std::int64_t itemCount = 0;
    };

    // Receives each decoded item with its index; false stops the reading (then read() fails with
    // an error of kind dataCorrupted and the description "stopped").
    using ItemHandler = std::function<bool(std::int64_t index, HistoryManifest::Item&& item)>;
    // Delivers the next piece of the document's bytes; empty at the end; false on a read failure.
    using Source = std::function<bool(QByteArray& piece)>;

    // Reads the whole document. A syntax error, a violation of the rules or a failing source ends it
    // with an error; items handed on before the error were valid but the manifest as a whole is not.
    static Decoded<Header> read(const Source& source, const ItemHandler& onItem);
    static Decoded<Header> read(const QByteArray& document, const ItemHandler& onItem);

    static inline const std::string stoppedDescription = "stopped";
};

} // namespace tulvo
