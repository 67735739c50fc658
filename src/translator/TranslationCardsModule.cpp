#include "translator/TranslationCardsModule.h"

#include "core/BackgroundExecutor.h"
#include "core/CommandRegistry.h"
#include "localization/Localization.h"
#include "panel/PanelRequests.h"
#include "pin/PinnedContentPayload.h"
#include "translation/TranslationAvailability.h"
#include "translation/TranslationPreferences.h"
#include "translationcard/DictionaryService.h"
#include "translationcard/TranslationCardGeometry.h"
#include "translationcard/TranslationCardWork.h"
#include "translationcard/WordSpeaker.h"
#include "translationcardview/CardDesktop.h"
#include "translationcardview/RegionTranslationController.h"
#include "translationcardview/TranslationCardPanel.h"
#include "ui/PinnedStickerMagnifyEventRouter.h"

#include <vector>

namespace tulvo {

TranslationCardsModule::TranslationCardsModule(Deps deps) : m_deps(std::move(deps))
{
    if (!m_deps.pinches) m_ownPinches = std::make_unique<PinnedStickerMagnifyEventRouter>();
}

TranslationCardsModule::~TranslationCardsModule()
{
    stop();
}

void TranslationCardsModule::start()
{
    if (m_cards) return;
    TranslationModule& translation = m_deps.translation;
    m_cardDesktop = std::make_unique<QtCardDesktop>();
    m_cards = std::make_unique<RegionTranslationController>(RegionTranslationController::Deps{
        .mainQueue = translation.mainQueue(),
        .preferences = translation.preferences(),
        .work = translation.cardWork(),
        .dictionary = translation.dictionary(),
        .localization = translation.texts(),
        .log = translation.log(),
        .translationAvailable = [availability =
                                     translation.availability()] { return availability->isAvailable(); },
        .speaker = translation.speaker(),
        .desktop = *m_cardDesktop,
        .pinchRouter = m_deps.pinches ? *m_deps.pinches : *m_ownPinches,
        .theme = translation.theme(),
        .modifiers = {},
        .compositing = m_deps.compositing,
    });
    // Every card copies and pins through the program, wherever it was opened.
    m_cards->setHostActions([this] { return std::optional(cardActions()); });
    translation.setCards(this);
}

void TranslationCardsModule::stop()
{
    m_deps.translation.setCards(nullptr);
    m_cards.reset();
}

void TranslationCardsModule::applyTheme()
{
    if (m_cards) m_cards->applyTheme(m_deps.translation.theme());
}

void TranslationCardsModule::present(const QImage& image, const QRectF& screenRect,
                                     RegionTranslationCards::Actions)
{
    presentImageCard(image, screenRect);
}

void TranslationCardsModule::dismissTransient()
{
    if (m_cards) m_cards->dismissTransient();
}

void TranslationCardsModule::setHostActions(std::function<std::optional<RegionTranslationCards::Actions>()>)
{
    // Cards opened elsewhere use the program's own actions (start()).
}

bool TranslationCardsModule::isAvailable() const
{
    return m_deps.translation.availability()->isAvailable();
}

QString TranslationCardsModule::unavailableReasonKey() const
{
    return m_deps.translation.availability()->unavailableReasonKey();
}

void TranslationCardsModule::pinText(const QString& text, const QString& title,
                                     const std::optional<QRectF>& preferredFrame)
{
    if (m_deps.pins)
        m_deps.pins->pinStartingAt(PinnedContentPayload(PinnedTextPayload{text, title}), preferredFrame);
}

void TranslationCardsModule::presentImageCard(const QImage& image, const QRectF& screenRect)
{
    if (m_cards) m_cards->present(image, screenRect, cardActions());
}

bool TranslationCardsModule::presentTranslationCard(const QString& source, const QString& translation,
                                                    const TranslationLanguagePair& pair,
                                                    const QString& engine)
{
    return m_cards && m_cards->present(source, translation, pair, engine);
}

TranslationCardActions TranslationCardsModule::cardActions()
{
    TranslationCardActions actions;
    actions.copyText = [this](const QString& text) { m_deps.translation.copyText(text); };
    // A card's rectangle is in the desktop's y-up coordinates; the pins take Qt's.
    actions.pin = [this](const PinnedContentPayload& payload, const std::optional<QRectF>& rectYUp) {
        if (!m_deps.pins) return;
        std::optional<QRectF> frame;
        if (rectYUp) {
            const std::vector<CardScreen> screens =
                m_cardDesktop ? m_cardDesktop->screens() : std::vector<CardScreen>{};
            const QRectF primary =
                screens.empty() ? QRectF(TranslationCardPanel::kFallbackVisibleFrame) : screens.front().frame;
            frame = TranslationCardGeometry::toYDown(*rectYUp, primary);
        }
        m_deps.pins->pinStartingAt(payload, frame);
    };
    return actions;
}

std::unique_ptr<TranslationCardsModule> TranslationCardsModule::make(const ModuleResolver::Resolved& resolved)
{
    return std::make_unique<TranslationCardsModule>(TranslationCardsModule::Deps{
        .translation = resolved.need<TranslationModule>(),
        .pins = resolved.want<PinRequesting>(),
        .pinches = resolved.want<PinnedStickerMagnifyEventRouter>(),
        .compositing = resolved.need<std::shared_ptr<DesktopCompositing>>().get(),
    });
}

} // namespace tulvo
