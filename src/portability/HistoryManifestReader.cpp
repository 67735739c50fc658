#include "portability/HistoryManifestReader.h"

#include <nlohmann/json.hpp>

#include <iterator>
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

// Builds one JSON value from SAX events.
class ValueBuilder {
public:
    bool active() const { return m_active; }
    void begin()
    {
        m_root = json();
        m_stack.clear();
        m_active = true;
    }
    // True when the value is complete.
    bool scalar(json value)
    {
        place(std::move(value));
        return m_stack.empty();
    }
    void open(json container) { m_stack.push_back(place(std::move(container))); }
    void key(std::string key) { m_key = std::move(key); }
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
    bool m_active = false;
};

class ManifestSax {
public:
    explicit ManifestSax(const HistoryManifestReader::ItemHandler& onItem) : m_onItem(onItem) {}

    std::optional<DecodingError> error;
    json header = json::object(); // version and exportedAt as read
    bool sawItems = false;
    std::int64_t itemCount = 0;

    bool null() { return value(json()); }
    bool boolean(bool v) { return value(json(v)); }
    bool number_integer(json::number_integer_t v) { return value(json(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return value(json(v)); }
    bool number_float(json::number_float_t v, const std::string&) { return value(json(v)); }
    bool string(std::string& v) { return value(json(std::move(v))); }
    bool binary(json::binary_t&) { return fail("unexpected binary value"); }

    bool start_object(std::size_t) { return open(json::object()); }
    bool start_array(std::size_t) { return open(json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string& k)
    {
        if (m_skipDepth > 0) return true;
        if (m_builder.active()) {
            m_builder.key(std::move(k));
            return true;
        }
        // A key of the root object.
        m_rootKey = std::move(k);
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&)
    {
        if (!error) error = corrupted("not valid JSON at byte " + std::to_string(position));
        return false;
    }

private:
    enum class Place { beforeRoot, inRoot, inItems, afterRoot };

    bool fail(std::string description)
    {
        if (!error) error = corrupted(std::move(description));
        return false;
    }

    bool value(json v)
    {
        if (m_skipDepth > 0) return true;
        if (m_builder.active()) return m_builder.scalar(std::move(v)) ? finishBuilt() : true;
        switch (m_place) {
        case Place::beforeRoot: return fail("the manifest is not an object");
        case Place::inItems: m_builder.begin(); return m_builder.scalar(std::move(v)) ? finishBuilt() : true;
        case Place::inRoot:
            if (m_rootKey == "items") {
                if (v.is_null()) return true; // reads as missing
                return fail("items is not a list");
            }
            if (m_rootKey == "version" || m_rootKey == "exportedAt") header[m_rootKey] = std::move(v);
            return true;
        case Place::afterRoot: return fail("data after the manifest");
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
            return true;
        }
        switch (m_place) {
        case Place::beforeRoot:
            if (!container.is_object()) return fail("the manifest is not an object");
            m_place = Place::inRoot;
            return true;
        case Place::inItems:
            m_builder.begin();
            m_builder.open(std::move(container));
            return true;
        case Place::inRoot:
            if (m_rootKey == "items") {
                if (!container.is_array()) return fail("items is not a list");
                if (sawItems) return fail("items given twice");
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
        case Place::afterRoot: return fail("data after the manifest");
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
            error = std::move(failure);
            return false;
        }
        if (!m_onItem(itemCount, std::move(*item))) return fail(HistoryManifestReader::stoppedDescription);
        ++itemCount;
        return true;
    }

    const HistoryManifestReader::ItemHandler& m_onItem;
    Place m_place = Place::beforeRoot;
    std::string m_rootKey;
    int m_skipDepth = 0;
    ValueBuilder m_builder;
};

// Feeds the parser from the source, a piece at a time.
class PieceIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    struct State {
        const HistoryManifestReader::Source* source = nullptr;
        QByteArray piece;
        qsizetype offset = 0;
        bool ended = false;
        bool failed = false;

        void fill()
        {
            while (!ended && offset >= piece.size()) {
                piece.clear();
                offset = 0;
                if (!(*source)(piece)) {
                    failed = true;
                    ended = true;
                } else if (piece.isEmpty()) {
                    ended = true;
                }
            }
        }
    };

    PieceIterator() = default;
    explicit PieceIterator(State* state) : m_state(state) { m_state->fill(); }

    const char& operator*() const { return m_state->piece.constData()[m_state->offset]; }
    PieceIterator& operator++()
    {
        ++m_state->offset;
        m_state->fill();
        return *this;
    }
    PieceIterator operator++(int)
    {
        PieceIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const PieceIterator& other) const { return atEnd() == other.atEnd(); }

private:
    bool atEnd() const { return !m_state || m_state->ended; }
    State* m_state = nullptr;
};

Decoded<HistoryManifestReader::Header> finish(bool parsed, ManifestSax& sax)
{
    if (sax.error) return std::unexpected(*sax.error);
    if (!parsed) return std::unexpected(corrupted("not valid JSON"));
    if (!sax.sawItems)
        return std::unexpected(
            DecodingError{DecodingError::Kind::keyNotFound, {"items"}, "required list missing"});
    // The top-level numbers by the same rules as the whole-document decoding.
    json probe = sax.header;
    probe["items"] = json::array();
    auto manifest = HistoryManifest::fromJson(probe);
    if (!manifest) return std::unexpected(manifest.error());
    return HistoryManifestReader::Header{manifest->version, manifest->exportedAt, sax.itemCount};
}

} // namespace history_manifest_reader_impl
} // namespace

Decoded<HistoryManifestReader::Header> HistoryManifestReader::read(const Source& source,
                                                                   const ItemHandler& onItem)
{
    using namespace history_manifest_reader_impl;
    ManifestSax sax(onItem);
    PieceIterator::State state;
    state.source = &source;
    bool parsed = false;
    try {
        parsed =
            json::sax_parse(PieceIterator(&state), PieceIterator(), &sax, json::input_format_t::json, true);
    } catch (const nlohmann::json::exception&) {
        parsed = false;
    }
    if (state.failed) return std::unexpected(corrupted("the manifest could not be read"));
    return finish(parsed, sax);
}

Decoded<HistoryManifestReader::Header> HistoryManifestReader::read(const QByteArray& document,
                                                                   const ItemHandler& onItem)
{
    bool delivered = false;
    return read(
        [&](QByteArray& piece) {
            if (!delivered) piece = document;
            delivered = true;
            return true;
        },
        onItem);
}

} // namespace tulvo
