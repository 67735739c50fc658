#pragma once

// What the capture side needs of translation: the floating cards that translate a picked region,
// whether a translation engine can be used now (and, when none can, the text that says why), an
// annotation editor that opens in translate mode, and a way to pin what a card hands back. The
// translation cards' module answers them (RegionTranslation); a build without translation gives
// none, and then nothing on the capture side offers translate.
//
// Main thread only.

#include "annotation/AnnotationEditorOpening.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

namespace tulvo {

class RegionTranslationCards {
public:
    // What a card asks of its host.
    struct Actions {
        // Puts a text (a translation, a recognized text) on the clipboard.
        std::function<void(const QString& text)> copyText;
        // Opens a text pin (a card pins text only) with its title, starting at `frame` (global,
        // y down) when one is given.
        std::function<void(const QString& text, const QString& title, const std::optional<QRectF>& frame)>
            pin;
    };

    virtual ~RegionTranslationCards() = default;

    // Closes the transient cards, then opens a card for `image` (device pixels) that lies at
    // `screenRect` (global logical pixels, y down); recognition and translation start at once.
    virtual void present(const QImage& image, const QRectF& screenRect, Actions actions) = 0;
    // Closes the cards that are not kept on screen.
    virtual void dismissTransient() = 0;
    // How cards opened elsewhere (an editor, a pin) ask the capture side for its actions; the
    // answer is none once the capture side is gone.
    virtual void setHostActions(std::function<std::optional<Actions>()> hostActions) = 0;

protected:
    RegionTranslationCards() = default;
    RegionTranslationCards(const RegionTranslationCards&) = default;
    RegionTranslationCards& operator=(const RegionTranslationCards&) = default;
};

class TranslationAvailabilityCheck {
public:
    virtual ~TranslationAvailabilityCheck() = default;

    // Whether any translation engine can be used now.
    virtual bool isAvailable() const = 0;
    // The localization key of the reason none can.
    virtual QString unavailableReasonKey() const = 0;

protected:
    TranslationAvailabilityCheck() = default;
    TranslationAvailabilityCheck(const TranslationAvailabilityCheck&) = default;
    TranslationAvailabilityCheck& operator=(const TranslationAvailabilityCheck&) = default;
};

// Opens a pin of the text a translation card hands back, with no source window.
class TranslationTextPinning {
public:
    virtual ~TranslationTextPinning() = default;
    virtual void pinText(const QString& text, const QString& title,
                         const std::optional<QRectF>& preferredFrame) = 0;

protected:
    TranslationTextPinning() = default;
    TranslationTextPinning(const TranslationTextPinning&) = default;
    TranslationTextPinning& operator=(const TranslationTextPinning&) = default;
};

// The floating cards, the engine check and the pins of a card's text, as the capture side reaches
// them from the translation cards' module.
class RegionTranslation : public RegionTranslationCards,
                          public TranslationAvailabilityCheck,
                          public TranslationTextPinning {
protected:
    RegionTranslation() = default;
};

// Everything translation the capture coordinator is given: all of `cards`, `availability` and
// `editor`, or none (translation is then not offered anywhere on the capture side). Every pointer
// must outlive the coordinator.
struct CaptureTranslation {
    RegionTranslationCards* cards = nullptr;
    const TranslationAvailabilityCheck* availability = nullptr;
    // An annotation editor that starts in translate mode (the card's translate).
    AnnotationEditorOpening* editor = nullptr;
    // Where a card's pin goes; none: a card's pin beeps.
    TranslationTextPinning* pins = nullptr;
    // The translation log; empty: the program's translation log.
    std::function<void(const QString& line)> writeLog;

    bool isOffered() const { return cards && availability && editor; }
};

} // namespace tulvo
