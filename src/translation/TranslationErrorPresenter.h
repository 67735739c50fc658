#pragma once

// The one line of text a person sees when a translation fails, whatever failed.

#include "translation/TranslationTypes.h"

#include <QString>

namespace tulvo {

class LocalizationManager;

namespace TranslationErrorPresenter {

// The message for `error`, in the interface language of `localization` at the time of the call:
// language codes appear by their display names ("?" for a missing source), a provider's words and
// an outside failure's own description appear unchanged. `unavailableReasonKey` is the key that
// names why no engine can be used (TranslationAvailability::unavailableReasonKey()). Never fails;
// callable from any thread.
QString message(const TranslationError& error, const LocalizationManager& localization,
                const QString& unavailableReasonKey);

} // namespace TranslationErrorPresenter

} // namespace tulvo
