#pragma once

// The application's one text recognizer, as its users reach it: offered by the module that makes it
// (livetext's ImageTextModule), so the areas below Live Text read text without depending on it.
//
// Main thread.

#include <memory>

namespace tulvo {

class TextRecognizing;

class TextRecognitionAccess {
public:
    // Never null while the offering module lives; the reference stays valid as long as it does.
    virtual const std::shared_ptr<TextRecognizing>& recognizer() const = 0;

protected:
    ~TextRecognitionAccess() = default;
};

} // namespace tulvo
