#pragma once

// The one line of text a person sees when a translation fails, whatever failed.

#include "translation/TranslationTypes.h"

#include <QString>

#include <functional>
#include <optional>

namespace tulvo {

class LocalizationManager;
class Localizer;

namespace TranslationErrorPresenter {

// The message for `error`, in the interface language of `localization` at the time of the call:
// language codes appear by their display names ("?" for a missing source), a provider's words and
// an outside failure's own description appear unchanged. `unavailableReasonKey` is the key that
// names why no engine can be used (TranslationAvailability::unavailableReasonKey()). Never fails;
// callable from any thread.
QString message(const TranslationError& error, const LocalizationManager& localization,
                const QString& unavailableReasonKey);

// The text of a missing language pair, wherever one is shown (the card, the clipboard panel, the
// editor's and pin's translate row): that the pair's data is not installed and, when `package`
// names the system package that provides it, which package to install. The program installs
// nothing itself, so the text is all there is to it. `languageName` names a code; the source is "?"
// when it was to be detected.
QString packMissing(const Localizer& texts, const std::optional<QString>& source, const QString& target,
                    const QString& package, const std::function<QString(const QString&)>& languageName);

} // namespace TranslationErrorPresenter

} // namespace tulvo
