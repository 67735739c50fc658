#include "portability/HistoryManifestReader.h"

#include "portability/BoundedJsonReader.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace tulvo {

namespace {
// Unique inner name: the library is built as a unity build.
namespace history_manifest_reader_impl {

using json = nlohmann::json;

DecodingError corrupted(std::string description)
{
    return {DecodingError::Kind::dataCorrupted, {}, std::move(description)};
}

using Error = HistoryManifestReader::Error;

// Builds one JSON value from the reader's events, counting what it holds.
class ValueBuilder {
public:
    // What one value is counted as besides its text: about what the JSON value itself takes.
    static constexpr std::int64_t kValueOverhead = 16;

    bool active() const { return m_active; }
    std::int64_t bytes() const { return m_bytes; }
    void begin()
    {
        m_root = json();
        m_stack.clear();
        m_bytes = 0;
        m_active = true;
    }
    // True when the value is complete.
    bool scalar(json value)
    {
        if (value.is_string()) m_bytes += std::int64_t(value.get_ref<const std::string&>().size());
        place(std::move(value));
        return m_stack.empty();
    }
    void open(json container) { m_stack.push_back(place(std::move(container))); }
    void key(std::string key)
    {
        m_bytes += std::int64_t(key.size()) + kValueOverhead;
        m_key = std::move(key);
    }
    // True when the value is complete.
    bool close()
    {
        m_stack.pop_back();
        return m_stack.empty();
    }
    json take()
    {
        m_active = false;
        return std::move(m_root);
    }

private:
    json* place(json value)
    {
        m_bytes += kValueOverhead;
        if (m_stack.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        json& top = *m_stack.back();
        if (top.is_array()) {
            top.push_back(std::move(value));
            return &top.back();
        }
        json& slot = top[m_key];
        slot = std::move(value);
        return &slot;
    }

    json m_root;
    std::vector<json*> m_stack;
    std::string m_key;
    std::int64_t m_bytes = 0;
    bool m_active = false;
};

class ManifestEvents final : public BoundedJsonReader::Events {
public:
    ManifestEvents(const HistoryManifestReader::ItemHandler& onItem,
                   const HistoryManifestReader::Limits& limits)
        : m_onItem(onItem), m_limits(limits)
    {
    }

    // Why the reading was stopped from here, when it was.
    std::optional<Error> error;
    json header = json::object(); // version and exportedAt as read
    bool sawItems = false;
    std::int64_t itemCount = 0;

    bool scalar(json&& v) override { return value(std::move(v)); }
    bool beginObject() override { return open(json::object()); }
    bool beginArray() override { return open(json::array()); }
    bool endObject() override { return close(); }
    bool endArray() override { return close(); }

    bool key(std::string&& k) override
    {
        if (m_skipDepth > 0) return true;
        if (m_builder.active()) {
            m_builder.key(std::move(k));
            return withinItemLimit();
        }
        // A key of the root object.
        m_rootKey = std::move(k);
        return true;
    }

private:
    enum class Place { beforeRoot, inRoot, inItems, afterRoot };

    bool fail(Error::Kind kind, std::string description = {})
    {
        if (!error) error = Error{kind, corrupted(std::move(description))};
        return false;
    }

    bool withinItemLimit()
    {
        if (m_builder.bytes() > m_limits.maxItemBytes) return fail(Error::Kind::itemTooLarge);
        return true;
    }

    // An element of "items" begins.
    bool beginItem()
    {
        if (itemCount >= m_limits.maxItems) return fail(Error::Kind::tooManyItems);
        m_builder.begin();
        return true;
    }

    bool value(json v)
    {
        if (m_skipDepth > 0) return true;
        if (m_builder.active()) {
            const bool complete = m_builder.scalar(std::move(v));
            if (!withinItemLimit()) return false;
            return complete ? finishBuilt() : true;
        }
        switch (m_place) {
        case Place::beforeRoot: return fail(Error::Kind::invalid, "the manifest is not an object");
        case Place::inItems:
            if (!beginItem()) return false;
            return m_builder.scalar(std::move(v)) ? finishBuilt() : true;
        case Place::inRoot:
            if (m_rootKey == "items") {
                if (v.is_null()) return true; // reads as missing
                return fail(Error::Kind::invalid, "items is not a list");
            }
            if (m_rootKey == "version" || m_rootKey == "exportedAt") header[m_rootKey] = std::move(v);
            return true;
        case Place::afterRoot: return fail(Error::Kind::invalid, "data after the manifest");
        }
        return false;
    }

    bool open(json container)
    {
        if (m_skipDepth > 0) {
            ++m_skipDepth;
            return true;
        }
        if (m_builder.active()) {
            m_builder.open(std::move(container));
            return withinItemLimit();
        }
        switch (m_place) {
        case Place::beforeRoot:
            if (!container.is_object()) return fail(Error::Kind::invalid, "the manifest is not an object");
            m_place = Place::inRoot;
            return true;
        case Place::inItems:
            if (!beginItem()) return false;
            m_builder.open(std::move(container));
            return true;
        case Place::inRoot:
            if (m_rootKey == "items") {
                if (!container.is_array()) return fail(Error::Kind::invalid, "items is not a list");
                if (sawItems) return fail(Error::Kind::invalid, "items given twice");
                sawItems = true;
                m_place = Place::inItems;
                return true;
            }
            if (m_rootKey == "version" || m_rootKey == "exportedAt") {
                // Not a number: keep a stand-in of the wrong type and skip the contents.
                header[m_rootKey] = json::object();
            }
            m_skipDepth = 1;
            return true;
        case Place::afterRoot: return fail(Error::Kind::invalid, "data after the manifest");
        }
        return false;
    }

    bool close()
    {
        if (m_skipDepth > 0) {
            --m_skipDepth;
            return true;
        }
        if (m_builder.active()) return m_builder.close() ? finishBuilt() : true;
        if (m_place == Place::inItems) {
            m_place = Place::inRoot;
            return true;
        }
        m_place = Place::afterRoot;
        return true;
    }

    // An element of "items" is complete.
    bool finishBuilt()
    {
        auto item = HistoryManifest::itemFromJson(m_builder.take());
        if (!item) {
            DecodingError failure = std::move(item.error());
            failure.codingPath.insert(failure.codingPath.begin(), "items[" + std::to_string(itemCount) + "]");
            error = Error{Error::Kind::invalid, std::move(failure)};
            return false;
        }
        if (!m_onItem(itemCount, std::move(*item))) return fail(Error::Kind::stopped);
        ++itemCount;
        return true;
    }

    const HistoryManifestReader::ItemHandler& m_onItem;
    const HistoryManifestReader::Limits& m_limits;
    Place m_place = Place::beforeRoot;
    std::string m_rootKey;
    int m_skipDepth = 0;
    ValueBuilder m_builder;
};

std::expected<HistoryManifestReader::Header, Error> finish(const ManifestEvents& events)
{
    if (!events.sawItems)
        return std::unexpected(
            Error{Error::Kind::invalid,
                  DecodingError{DecodingError::Kind::keyNotFound, {"items"}, "required list missing"}});
    // The top-level numbers by the same rules as the whole-document decoding.
    json probe = events.header;
    probe["items"] = json::array();
    auto manifest = HistoryManifest::fromJson(probe);
    if (!manifest) return std::unexpected(Error{Error::Kind::invalid, manifest.error()});
    return HistoryManifestReader::Header{manifest->version, manifest->exportedAt, events.itemCount};
}

Error readerError(const BoundedJsonReader::Error& error)
{
    using Kind = BoundedJsonReader::Error::Kind;
    switch (error.kind) {
    case Kind::syntax: break;
    case Kind::documentTooLarge: return {Error::Kind::tooLarge, {}};
    case Kind::tokenTooLarge: return {Error::Kind::valueTooLarge, {}};
    case Kind::tooDeep: return {Error::Kind::tooDeep, {}};
    case Kind::stopped: return {Error::Kind::stopped, {}};
    case Kind::unreadable: return {Error::Kind::unreadable, corrupted("the manifest could not be read")};
    }
    return {Error::Kind::invalid, corrupted("not valid JSON at byte " + std::to_string(error.offset))};
}

} // namespace history_manifest_reader_impl
} // namespace

std::expected<HistoryManifestReader::Header, HistoryManifestReader::Error>
HistoryManifestReader::read(const Source& source, const ItemHandler& onItem, const Limits& limits)
{
    using namespace history_manifest_reader_impl;
    ManifestEvents events(onItem, limits);
    const auto read = BoundedJsonReader::read(
        source, {limits.maxManifestBytes, limits.maxValueBytes, limits.maxDepth}, events);
    if (!read) {
        // The events' own reason first: the reader only saw that they stopped.
        if (events.error) return std::unexpected(*events.error);
        return std::unexpected(readerError(read.error()));
    }
    return finish(events);
}

std::expected<HistoryManifestReader::Header, HistoryManifestReader::Error>
HistoryManifestReader::read(const QByteArray& document, const ItemHandler& onItem, const Limits& limits)
{
    bool delivered = false;
    return read(
        [&](QByteArray& piece) {
            if (!delivered) piece = document;
            delivered = true;
            return true;
        },
        onItem, limits);
}

} // namespace tulvo
