#pragma once

// Language hypotheses from CLD2, the statistical recogniser behind LanguageDetector on Linux.
//
// CLD2 answers with up to three languages, the share of the text each covers (0 to 100) and one flag
// that says whether the first answer is reliable. A hypothesis's probability is its share divided by
// 100, scaled by `unreliableWeight` when CLD2 does not call its answer reliable, so that an unreliable
// answer never passes detection's confident gate on its own. CLD2's codes become the normalised codes
// of translation ("zh" is "zh-Hans", "zh-Hant" stays, the retired "iw" and "jw" are "he" and "jv");
// unknown languages and CLD2's artificial and script-only answers are left out.
//
// CLD2 keeps no state between calls and is safe from any thread.

#include "translation/LanguageDetection.h"

namespace tulvo {

class Cld2LanguageRecognizer final : public LanguageRecognizing {
public:
    static constexpr double unreliableWeight = 0.4;

    std::vector<LanguageHypothesis> hypotheses(const QString& text, int maximum) override;
};

} // namespace tulvo
