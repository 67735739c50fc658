#pragma once

// How every clip store call fails: the store's own typed errors, or the failure of the layer below
// (the database or the file system) unchanged.

#include "core/NameTable.h"

#include <QString>

#include <expected>
#include <optional>
#include <variant>

namespace tulvo {

// The store's own typed failures. Nothing persists them.
enum class ClipStoreError {
    notFound,                     // the named clip is not a live clip
    duplicateContent,             // a content replacement would duplicate another live clip
    duplicateSnippetAbbreviation, // an enabled abbreviation collides with another snippet's
    notSnippet,                   // expansion enabled on a clip that is not a snippet
    invalidFolderName,            // the folder rules refuse the name
};

inline constexpr auto kClipStoreErrorNames = makeNameTable<ClipStoreError>({
    {ClipStoreError::notFound, u"notFound"},
    {ClipStoreError::duplicateContent, u"duplicateContent"},
    {ClipStoreError::duplicateSnippetAbbreviation, u"duplicateSnippetAbbreviation"},
    {ClipStoreError::notSnippet, u"notSnippet"},
    {ClipStoreError::invalidFolderName, u"invalidFolderName"},
});
constexpr const auto& nameTable(std::type_identity<ClipStoreError>)
{
    return kClipStoreErrorNames;
}

// The error of every store call: a ClipStoreError, or a failure of the layer below (the database
// or the file system) with its code and a message. Messages never hold clip content.
struct StoreFailure {
    enum class Layer { database, file };

    struct LowerLayer {
        Layer layer = Layer::database;
        int code = 0; // SQLite result code, or errno for files
        QString message;
        bool operator==(const LowerLayer&) const = default;
    };

    std::variant<ClipStoreError, LowerLayer> value;

    bool operator==(const StoreFailure&) const = default;

    static StoreFailure of(ClipStoreError error) { return {error}; }
    static StoreFailure database(int code, QString message)
    {
        return {LowerLayer{Layer::database, code, std::move(message)}};
    }
    static StoreFailure file(int code, QString message)
    {
        return {LowerLayer{Layer::file, code, std::move(message)}};
    }

    // The store's own error, if that is what this is.
    std::optional<ClipStoreError> storeError() const;
    const LowerLayer* lowerLayer() const { return std::get_if<LowerLayer>(&value); }
    bool is(ClipStoreError error) const { return storeError() == error; }

    // One line for logs: the error's name, or the layer, code and message.
    QString description() const;
};

template <typename T> using StoreResult = std::expected<T, StoreFailure>;

} // namespace tulvo
