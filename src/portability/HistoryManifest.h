#pragma once

// The records of "manifest.json", the one JSON document of a history archive: one item per exported
// clip with its small payloads inline (Base64) and its large payloads and thumbnail named as entries
// of the archive (ArchiveEntryNames).
//
// Written compact, keys in ascending order, "/" unescaped, optional fields left out rather than null.
// Read strictly: every required field present with its JSON type (integral numbers for `version` and
// `byteSize`, true or false for the flags, valid Base64 for `inline`), optional fields missing or null,
// unknown keys ignored at every level. One violation fails the whole manifest.

#include "core/DecodingError.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tulvo {

struct HistoryManifest {
    static constexpr std::int64_t currentVersion = 1;
    // Payloads up to this many bytes travel inside the manifest; larger ones become entries.
    static constexpr qsizetype inlineLimit = 16384;

    struct Source {
        std::optional<QString> bundleID;
        std::optional<QString> name;

        bool operator==(const Source&) const = default;
    };

    struct Rep {
        QString uti;
        std::optional<QByteArray> inlineData; // JSON key "inline"
        std::optional<QString> ref;           // entry name of a larger payload

        bool operator==(const Rep&) const = default;
    };

    struct Item {
        QString kind; // free strings here; the importer maps them
        QString subkind;
        QString preview;
        std::optional<QString> customTitle;
        std::optional<QString> plainText;
        std::optional<Source> source;
        QString contentHash;
        std::int64_t byteSize = 0;
        double createdAt = 0;
        double lastUsedAt = 0;
        bool isSnippet = false;
        std::optional<QString> abbreviation;
        std::optional<bool> expansionEnabled; // absent: the abbreviation is imported switched off
        std::optional<QString> snippetFolder;
        std::optional<QString> thumb;
        std::vector<Rep> representations;

        bool operator==(const Item&) const = default;
    };

    std::int64_t version = currentVersion;
    double exportedAt = 0;
    std::vector<Item> items;

    bool operator==(const HistoryManifest&) const = default;

    static nlohmann::json toJson(const Source& source);
    static nlohmann::json toJson(const Rep& rep);
    static nlohmann::json toJson(const Item& item);
    nlohmann::json toJson() const;

    static Decoded<Source> sourceFromJson(const nlohmann::json& json);
    static Decoded<Rep> repFromJson(const nlohmann::json& json);
    static Decoded<Item> itemFromJson(const nlohmann::json& json);
    static Decoded<HistoryManifest> fromJson(const nlohmann::json& json);

    // The written form of a JSON value: compact, UTF-8, keys ascending, "/" as is.
    static std::string serialize(const nlohmann::json& json);
    // The whole manifest decoded from its bytes; a syntax error is dataCorrupted.
    static Decoded<HistoryManifest> decode(const QByteArray& bytes);
};

} // namespace tulvo
