#pragma once

// Where dictionary entries come from: an offline dictionary that answers one word at a time.

#include "translation/DictionaryEntry.h"

#include <QString>

#include <optional>

namespace tulvo {

class DictionarySource {
public:
    virtual ~DictionarySource() = default;

    // Whether the dictionary's data can be read. A source that is not available has no entries.
    virtual bool isAvailable() = 0;

    // The entry for `word`, none when the dictionary has no entry for it (or is not available).
    // Blocking: called off the GUI thread, from any thread.
    virtual std::optional<DictionaryEntry> entry(const QString& word) = 0;

protected:
    DictionarySource() = default;
    DictionarySource(const DictionarySource&) = default;
    DictionarySource& operator=(const DictionarySource&) = default;
};

} // namespace tulvo
