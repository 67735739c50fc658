#pragma once

// The capture card's commands: copy, copy text, translate, edit, pin, reveal and delete. The buttons
// along the bottom of a hovered card show and run these.
//
// They are registered once, while screen capture runs, not once per card: several cards may be on
// screen together, and one id means one command. A command acts on the card in front: the one whose
// button was clicked, else the one shown last. It is enabled when that card's capture offers the
// action (a file to reveal, text found in the picture); with no card on screen none is.
//
// Translate and pin are registered only while translation and pinning run: without them no card
// shows their buttons.
//
// Main thread.

#include "capture/CaptureCardItem.h"
#include "core/FrontOrder.h"
#include "core/Subscription.h"

#include <QPointer>
#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

namespace tulvo {

class CaptureCardView;
class CommandRegistry;

namespace CaptureCardCommandIds {
inline constexpr auto copy = u"captureCard.copy";
inline constexpr auto copyText = u"captureCard.copyText";
inline constexpr auto translate = u"captureCard.translate";
inline constexpr auto edit = u"captureCard.edit";
inline constexpr auto pin = u"captureCard.pin";
inline constexpr auto reveal = u"captureCard.reveal";
inline constexpr auto remove = u"captureCard.delete";
} // namespace CaptureCardCommandIds

class CaptureCardCommands {
public:
    explicit CaptureCardCommands(CommandRegistry& registry);
    ~CaptureCardCommands();
    CaptureCardCommands(const CaptureCardCommands&) = delete;
    CaptureCardCommands& operator=(const CaptureCardCommands&) = delete;

    // One button of a card's row.
    struct Button {
        QString id;
        QString symbol;
        QString labelKey;
        // Degrees the symbol is turned (the pin leans).
        double rotation = 0;
    };
    // The row of a card showing `item`, from the leading edge: each registered command whose action
    // the item carries, in the order copy, copy text, translate, edit, pin, reveal, delete.
    std::vector<Button> row(const CaptureCardItem& item) const;

    // `card` is on screen (and in front) until the subscription ends.
    [[nodiscard]] Subscription enter(CaptureCardView& card);
    // Runs `id` on `card`, that card in front; false when it did not run.
    bool trigger(CaptureCardView& card, QStringView id);

    // The card in front; null when none is on screen.
    CaptureCardView* front() const;

private:
    FrontOrder<QPointer<CaptureCardView>> m_cards;
    CommandRegistry& m_registry;
    Subscription m_registration;
};

} // namespace tulvo
