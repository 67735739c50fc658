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
    bool active() const { return active_; }
    void begin()
    {
        root_ = json();
        stack_.clear();
        active_ = true;
    }
    // True when the value is complete.
    bool scalar(json value)
    {
        place(std::move(value));
        return stack_.empty();
    }
    void open(json container) { stack_.push_back(place(std::move(container))); }
    void key(std::string key) { key_ = std::move(key); }
    // True when the value is complete.
    bool close()
    {
        stack_.pop_back();
        return stack_.empty();
    }
    json take()
    {
        active_ = false;
        return std::move(root_);
    }

private:
    json* place(json value)
    {
        if (stack_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        json& top = *stack_.back();
        if (top.is_array()) {
            top.push_back(std::move(value));
            return &top.back();
        }
        json& slot = top[key_];
        slot = std::move(value);
        return &slot;
    }

    json root_;
    std::vector<json*> stack_;
    std::string key_;
    bool active_ = false;
};

class ManifestSax {
public:
    explicit ManifestSax(const HistoryManifestReader::ItemHandler& onItem) : onItem_(onItem) {}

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
        if (skipDepth_ > 0) return true;
        if (builder_.active()) {
            builder_.key(std::move(k));
            return true;
        }
        // A key of the root object.
        rootKey_ = std::move(k);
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
        if (skipDepth_ > 0) return true;
        if (builder_.active()) return builder_.scalar(std::move(v)) ? finishBuilt() : true;
        switch (place_) {
        case Place::beforeRoot: return fail("the manifest is not an object");
        case Place::inItems: builder_.begin(); return builder_.scalar(std::move(v)) ? finishBuilt() : true;
        case Place::inRoot:
            if (rootKey_ == "items") {
                if (v.is_null()) return true; // reads as missing
                return fail("items is not a list");
            }
            if (rootKey_ == "version" || rootKey_ == "exportedAt") header[rootKey_] = std::move(v);
            return true;
        case Place::afterRoot: return fail("data after the manifest");
        }
        return false;
    }

    bool open(json container)
    {
        if (skipDepth_ > 0) {
            ++skipDepth_;
            return true;
        }
        if (builder_.active()) {
            builder_.open(std::move(container));
            return true;
        }
        switch (place_) {
        case Place::beforeRoot:
            if (!container.is_object()) return fail("the manifest is not an object");
            place_ = Place::inRoot;
            return true;
        case Place::inItems:
            builder_.begin();
            builder_.open(std::move(container));
            return true;
        case Place::inRoot:
            if (rootKey_ == "items") {
                if (!container.is_array()) return fail("items is not a list");
                if (sawItems) return fail("items given twice");
                sawItems = true;
                place_ = Place::inItems;
                return true;
            }
            if (rootKey_ == "version" || rootKey_ == "exportedAt") {
                // Not a number: keep a stand-in of the wrong type and skip the contents.
                header[rootKey_] = json::object();
            }
            skipDepth_ = 1;
            return true;
        case Place::afterRoot: return fail("data after the manifest");
        }
        return false;
    }

    bool close()
    {
        if (skipDepth_ > 0) {
            --skipDepth_;
            return true;
        }
        if (builder_.active()) return builder_.close() ? finishBuilt() : true;
        if (place_ == Place::inItems) {
            place_ = Place::inRoot;
            return true;
        }
        place_ = Place::afterRoot;
        return true;
    }

    // An element of "items" is complete.
    bool finishBuilt()
    {
        auto item = HistoryManifest::itemFromJson(builder_.take());
        if (!item) {
            DecodingError failure = std::move(item.error());
            failure.codingPath.insert(failure.codingPath.begin(), "items[" + std::to_string(itemCount) + "]");
            error = std::move(failure);
            return false;
        }
        if (!onItem_(itemCount, std::move(*item))) return fail(HistoryManifestReader::stoppedDescription);
        ++itemCount;
        return true;
    }

    const HistoryManifestReader::ItemHandler& onItem_;
    Place place_ = Place::beforeRoot;
    std::string rootKey_;
    int skipDepth_ = 0;
    ValueBuilder builder_;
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
    explicit PieceIterator(State* state) : state_(state) { state_->fill(); }

    const char& operator*() const { return state_->piece.constData()[state_->offset]; }
    PieceIterator& operator++()
    {
        ++state_->offset;
        state_->fill();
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
    bool atEnd() const { return !state_ || state_->ended; }
    State* state_ = nullptr;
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
