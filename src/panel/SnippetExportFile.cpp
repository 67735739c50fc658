#include "panel/SnippetExportFile.h"

#include <nlohmann/json.hpp>

#include <set>
#include <string>

namespace tulvo {

namespace {

using Json = nlohmann::json; // keys sorted

std::string utf8(const QString& text)
{
    return text.toStdString();
}

using Failure = SnippetExportFile::ReadFailure;

// Builds the entries from the reader's events, checking the format's rules as it goes.
class SnippetFileEvents final : public BoundedJsonReader::Events {
public:
    SnippetFileEvents(const SnippetExportFile::EntryHandler& onEntry, std::int64_t maxEntries)
        : m_onEntry(onEntry), m_maxEntries(maxEntries)
    {
    }

    // Why the reading was stopped from here, when it was.
    std::optional<Failure> failure;
    std::optional<std::int64_t> version;
    bool sawSnippets = false;

    bool beginObject() override { return open(true); }
    bool beginArray() override { return open(false); }
    bool endObject() override { return close(); }
    bool endArray() override { return close(); }

    bool key(std::string&& key) override
    {
        if (m_skipDepth > 0) return true;
        (m_place == Place::inEntry ? m_entryKey : m_rootKey) = std::move(key);
        return true;
    }

    bool scalar(Json&& value) override
    {
        if (m_skipDepth > 0) return true;
        switch (m_place) {
        case Place::inRoot:
            if (m_rootKey == "version") {
                // Any integer will do; its value is not interpreted.
                m_badVersion = !value.is_null() && !value.is_number_integer();
                if (value.is_number_integer())
                    version = value.get<std::int64_t>();
                else
                    version.reset();
                return true;
            }
            if (m_rootKey == "snippets") return fail(Failure::invalid);
            return true;
        case Place::inEntry: return entryValue(std::move(value));
        case Place::beforeRoot:
        case Place::inSnippets: return fail(Failure::invalid);
        }
        return fail(Failure::invalid);
    }

private:
    enum class Place { beforeRoot, inRoot, inSnippets, inEntry };

    bool fail(Failure why)
    {
        if (!failure) failure = why;
        return false;
    }

    static bool isEntryKey(const std::string& key)
    {
        return key == "text" || key == "title" || key == "abbreviation" || key == "folder" ||
               key == "expansionEnabled";
    }

    // A known key's value of the wrong type is noted, not refused at once: as in a parsed object, a
    // key given again replaces it, and only the last value of each key counts.
    void markKey(bool wrongType)
    {
        if (wrongType)
            m_wrongKeys.insert(m_entryKey);
        else
            m_wrongKeys.erase(m_entryKey);
    }

    bool entryValue(Json&& value)
    {
        const auto text = [&](std::optional<QString>& into) {
            markKey(!value.is_null() && !value.is_string());
            if (value.is_string())
                into = QString::fromStdString(value.get_ref<const std::string&>());
            else
                into.reset();
            return true;
        };
        if (m_entryKey == "text") {
            markKey(!value.is_string());
            m_entryHasText = value.is_string();
            m_entry.text =
                value.is_string() ? QString::fromStdString(value.get_ref<const std::string&>()) : QString();
            return true;
        }
        if (m_entryKey == "title") return text(m_entry.title);
        if (m_entryKey == "abbreviation") return text(m_entry.abbreviation);
        if (m_entryKey == "folder") return text(m_entry.folder);
        if (m_entryKey == "expansionEnabled") {
            markKey(!value.is_null() && !value.is_boolean());
            if (value.is_boolean())
                m_entry.expansionEnabled = value.get<bool>();
            else
                m_entry.expansionEnabled.reset();
        }
        return true;
    }

    bool open(bool object)
    {
        if (m_skipDepth > 0) {
            ++m_skipDepth;
            return true;
        }
        switch (m_place) {
        case Place::beforeRoot:
            if (!object) return fail(Failure::invalid);
            m_place = Place::inRoot;
            return true;
        case Place::inRoot:
            if (m_rootKey == "snippets") {
                // Given twice, the file would mean one list or the other: it is refused.
                if (object || sawSnippets) return fail(Failure::invalid);
                sawSnippets = true;
                m_place = Place::inSnippets;
                return true;
            }
            if (m_rootKey == "version") m_badVersion = true;
            m_skipDepth = 1;
            return true;
        case Place::inSnippets:
            if (!object) return fail(Failure::invalid);
            if (m_count >= m_maxEntries) return fail(Failure::tooManyEntries);
            m_entry = SnippetExportEntry();
            m_entryHasText = false;
            m_wrongKeys.clear();
            m_place = Place::inEntry;
            return true;
        case Place::inEntry:
            if (isEntryKey(m_entryKey)) {
                markKey(true);
                if (m_entryKey == "text") m_entryHasText = false;
            }
            m_skipDepth = 1;
            return true;
        }
        return fail(Failure::invalid);
    }

    bool close()
    {
        if (m_skipDepth > 0) {
            --m_skipDepth;
            return true;
        }
        switch (m_place) {
        case Place::inEntry:
            if (!m_entryHasText || !m_wrongKeys.empty()) return fail(Failure::invalid);
            m_place = Place::inSnippets;
            if (!m_onEntry(std::move(m_entry))) return fail(Failure::stopped);
            ++m_count;
            return true;
        case Place::inSnippets: m_place = Place::inRoot; return true;
        case Place::inRoot: return m_badVersion ? fail(Failure::invalid) : true;
        case Place::beforeRoot: return true;
        }
        return true;
    }

    const SnippetExportFile::EntryHandler& m_onEntry;
    std::int64_t m_maxEntries;
    Place m_place = Place::beforeRoot;
    std::string m_rootKey;
    std::string m_entryKey;
    int m_skipDepth = 0;
    SnippetExportEntry m_entry;
    bool m_entryHasText = false;
    std::set<std::string> m_wrongKeys; // known keys of the entry whose last value has the wrong type
    bool m_badVersion = false;
    std::int64_t m_count = 0;
};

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

std::expected<std::optional<std::int64_t>, SnippetExportFile::ReadFailure>
SnippetExportFile::read(const BoundedJsonReader::Source& source, const EntryHandler& onEntry,
                        const ReadLimits& limits)
{
    SnippetFileEvents events(onEntry, limits.maxEntries);
    // A snippet's text is one string, as long as the file allows.
    const auto read =
        BoundedJsonReader::read(source, {limits.maxFileBytes, limits.maxFileBytes, limits.maxDepth}, events);
    if (!read) {
        if (events.failure) return std::unexpected(*events.failure);
        using Kind = BoundedJsonReader::Error::Kind;
        switch (read.error().kind) {
        case Kind::documentTooLarge:
        case Kind::tokenTooLarge: return std::unexpected(ReadFailure::tooLarge);
        case Kind::tooDeep: return std::unexpected(ReadFailure::tooDeep);
        case Kind::unreadable: return std::unexpected(ReadFailure::unreadable);
        case Kind::stopped: return std::unexpected(ReadFailure::stopped);
        case Kind::syntax: break;
        }
        return std::unexpected(ReadFailure::invalid);
    }
    if (!events.sawSnippets) return std::unexpected(ReadFailure::invalid);
    return events.version;
}

std::optional<SnippetExportFile> SnippetExportFile::decoded(const QByteArray& bytes)
{
    SnippetExportFile file;
    bool delivered = false;
    const auto version = read(
        [&](QByteArray& piece) {
            if (!delivered) piece = bytes;
            delivered = true;
            return true;
        },
        [&](SnippetExportEntry&& entry) {
            file.snippets.push_back(std::move(entry));
            return true;
        });
    if (!version) return std::nullopt;
    file.version = *version;
    return file;
}

} // namespace tulvo
