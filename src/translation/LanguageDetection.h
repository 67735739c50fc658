#pragma once

// In which language is a text written? A statistical recogniser gives hypotheses; a count of Japanese,
// Korean and Chinese letters decides whenever the recogniser is not confident. The answer is a
// normalised language code ("en", "zh-Hans", "zh-Hant") or none.

#include <QString>

#include <optional>
#include <vector>

namespace tulvo {

// One guess of a recogniser: a language code as the recogniser spells it and its probability in [0, 1].
struct LanguageHypothesis {
    QString code;
    double probability = 0;

    bool operator==(const LanguageHypothesis&) const = default;
};

// The statistical recogniser behind detection. A call is self-contained (no state carries over from one
// text to the next) and may come from any thread; an implementation serialises internally if its
// library needs it.
class LanguageRecognizing {
public:
    virtual ~LanguageRecognizing() = default;

    // At most `maximum` hypotheses for `text`, in the recogniser's order; empty when it has none.
    virtual std::vector<LanguageHypothesis> hypotheses(const QString& text, int maximum) = 0;
};

namespace LanguageDetector {

// The normalised code of the language of `text`, or none. Texts with fewer than 4 letters give none
// without consulting `recognizer`, which sees at most the first 2000 characters.
std::optional<QString> detect(const QString& text, LanguageRecognizing& recognizer);

// "ja", "ko" or "zh-Hans" when East Asian letters make up at least a third of the letters of `text`;
// otherwise none.
std::optional<QString> scriptGuess(const QString& text);

} // namespace LanguageDetector

} // namespace tulvo
