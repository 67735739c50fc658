#include "panel/SnippetExportFile.h"

#include <nlohmann/json.hpp>

#include <string>

namespace tulvo {

namespace {

using Json = nlohmann::json; // keys sorted

std::string utf8(const QString& text)
{
    return text.toStdString();
}

// The value of an optional key: none when absent or null; false when of another type.
template <typename T> bool readOptional(const Json& object, const char* key, std::optional<T>& into)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return true;
    if constexpr (std::is_same_v<T, QString>) {
        if (!found->is_string()) return false;
        into = QString::fromStdString(found->get<std::string>());
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!found->is_boolean()) return false;
        into = found->get<bool>();
    } else {
        if (!found->is_number_integer()) return false;
        into = found->get<T>();
    }
    return true;
}

} // namespace

std::optional<QByteArray> SnippetExportFile::encoded() const
{
    Json entries = Json::array();
    for (const SnippetExportEntry& entry : snippets) {
        Json object = Json::object();
        if (entry.title) object["title"] = utf8(*entry.title);
        if (entry.abbreviation) object["abbreviation"] = utf8(*entry.abbreviation);
        object["expansionEnabled"] = entry.expansionEnabled.value_or(true);
        if (entry.folder) object["folder"] = utf8(*entry.folder);
        object["text"] = utf8(entry.text);
        entries.push_back(std::move(object));
    }
    Json file = Json::object();
    file["snippets"] = std::move(entries);
    file["version"] = version.value_or(kCurrentVersion);
    try {
        return QByteArray::fromStdString(file.dump(2, ' ', false, Json::error_handler_t::strict));
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

std::optional<SnippetExportFile> SnippetExportFile::decoded(const QByteArray& bytes)
{
    const Json file = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (file.is_discarded() || !file.is_object()) return std::nullopt;
    SnippetExportFile decodedFile;
    if (const auto version = file.find("version"); version != file.end() && !version->is_null()) {
        // Any integer will do; its value is not interpreted.
        if (!version->is_number_integer()) return std::nullopt;
        decodedFile.version = version->get<std::int64_t>();
    }
    const auto snippets = file.find("snippets");
    if (snippets == file.end() || !snippets->is_array()) return std::nullopt;
    for (const Json& object : *snippets) {
        if (!object.is_object()) return std::nullopt;
        SnippetExportEntry entry;
        const auto text = object.find("text");
        if (text == object.end() || !text->is_string()) return std::nullopt;
        entry.text = QString::fromStdString(text->get<std::string>());
        if (!readOptional(object, "title", entry.title) ||
            !readOptional(object, "abbreviation", entry.abbreviation) ||
            !readOptional(object, "expansionEnabled", entry.expansionEnabled) ||
            !readOptional(object, "folder", entry.folder))
            return std::nullopt;
        decodedFile.snippets.push_back(std::move(entry));
    }
    return decodedFile;
}

} // namespace tulvo
