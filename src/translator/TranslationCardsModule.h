#pragma once

// The floating translation cards as the application runs them: the cards of a picked region, of a
// clip and of a history entry, over translation's engine room (TranslationModule). A card copies
// to the clipboard as the program's own write and pins its text through the pins (PinRequesting);
// its pinch goes where the pins' goes. The capture side reaches the cards, the engine check and the
// pins of a card's text through RegionTranslation.
//
// Made after the pins, which the cards want: it starts after them and stops before them, so every
// card has closed before any pin does.
//
// Main thread.

#include "core/Module.h"
#include "core/ModuleResolver.h"
#include "translation/RegionTranslationCards.h"
#include "translator/TranslationModule.h"

#include <memory>

namespace tulvo {

class DesktopCompositing;
class PinRequesting;
class PinnedStickerMagnifyEventRouter;
class QtCardDesktop;
class RegionTranslationController;
struct TranslationCardActions;

class TranslationCardsModule final : public Module,
                                     public RegionTranslation,
                                     private TranslationCardPresenting {
public:
    static constexpr LaunchPhase kLaunchPhase = LaunchPhase::pins;
    using Offers = ModuleTypes<TranslationCardsModule, RegionTranslation>;
    using Needs = ModuleTypes<TranslationModule, std::shared_ptr<DesktopCompositing>>;
    using Wants = ModuleTypes<PinRequesting, PinnedStickerMagnifyEventRouter>;
    // Made from the services and modules it declares.
    static std::unique_ptr<TranslationCardsModule> make(const ModuleResolver::Resolved& resolved);

    // Each reference must outlive the module.
    struct Deps {
        TranslationModule& translation;
        // Where a card's pin goes; none: a card pins nothing.
        PinRequesting* pins = nullptr;
        // Where the pins take their pinches; none: the cards route their own.
        PinnedStickerMagnifyEventRouter* pinches = nullptr;
        // Whether the desktop composites windows (translucent card corners); may be null.
        DesktopCompositing* compositing = nullptr;
    };

    explicit TranslationCardsModule(Deps deps);
    ~TranslationCardsModule() override;
    TranslationCardsModule(const TranslationCardsModule&) = delete;
    TranslationCardsModule& operator=(const TranslationCardsModule&) = delete;

    // Makes the cards' controller; from then on the clipboard panel and the history open cards too.
    void start() override;
    // Closes every card and opens no more.
    void stop() override;

    // After the look changed: the open cards take it.
    void applyTheme();

    // RegionTranslationCards: the capture side's actions copy and pin as the program's own do.
    void present(const QImage& image, const QRectF& screenRect,
                 RegionTranslationCards::Actions actions) override;
    void dismissTransient() override;
    void setHostActions(std::function<std::optional<RegionTranslationCards::Actions>()> hostActions) override;
    // TranslationAvailabilityCheck
    bool isAvailable() const override;
    QString unavailableReasonKey() const override;
    // TranslationTextPinning
    void pinText(const QString& text, const QString& title,
                 const std::optional<QRectF>& preferredFrame) override;

private:
    // TranslationCardPresenting
    void presentImageCard(const QImage& image, const QRectF& screenRect) override;
    bool presentTranslationCard(const QString& source, const QString& translation,
                                const TranslationLanguagePair& pair, const QString& engine) override;
    // What every card asks of the program: the clipboard and the pins.
    TranslationCardActions cardActions();

    Deps m_deps;
    // The pinch router of the cards alone, where no pins route pinches.
    std::unique_ptr<PinnedStickerMagnifyEventRouter> m_ownPinches;
    std::unique_ptr<QtCardDesktop> m_cardDesktop;
    std::unique_ptr<RegionTranslationController> m_cards;
};

} // namespace tulvo
