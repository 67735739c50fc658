#include "translationcardview/RegionTranslationController.h"

// Before the view's header, which names these Qt classes by an elaborated type.
#include <QScrollArea>
#include <QStackedWidget>

#include "core/MainQueue.h"
#include "translationcard/TranslationCardGeometry.h"
#include "translationcardview/CardDesktop.h"
#include "translationcardview/TranslationCardPanel.h"
#include "translationcardview/TranslationResultView.h"

#include <QPointer>

#include <algorithm>

namespace tulvo {

struct RegionTranslationController::Card {
    // The controller is the card's one owner; the panel owns its model.
    std::unique_ptr<TranslationCardPanel> panel;
};

RegionTranslationController::RegionTranslationController(Deps deps)
    : m_deps(std::move(deps)), m_theme(m_deps.theme)
{
}

RegionTranslationController::~RegionTranslationController()
{
    m_lifetime.end();
    dismissAll();
}

TranslationResultModel::Deps RegionTranslationController::modelDeps() const
{
    return {m_deps.mainQueue,  m_deps.preferences,  m_deps.work,
            m_deps.dictionary, m_deps.localization, m_deps.log};
}

void RegionTranslationController::present(const QImage& image, const QRectF& region, const Actions& actions)
{
    dismissTransient();
    const std::vector<CardScreen> screens = m_deps.desktop.screens();
    const QRectF primary =
        screens.empty() ? QRectF(TranslationCardPanel::kFallbackVisibleFrame) : screens.front().frame;
    const QRectF regionYUp = TranslationCardGeometry::toYUp(region, primary);
    install(std::make_unique<TranslationResultModel>(modelDeps(), image, regionYUp, actions), regionYUp,
            true);
}

bool RegionTranslationController::present(const QString& source, const QString& translation,
                                          const TranslationLanguagePair& pair, const QString& engine)
{
    if (!m_hostActions) return false;
    const std::optional<Actions> actions = m_hostActions();
    if (!actions) return false;
    const std::vector<CardScreen> screens = m_deps.desktop.screens();
    const QRectF primary =
        screens.empty() ? QRectF(TranslationCardPanel::kFallbackVisibleFrame) : screens.front().frame;
    const QPointF pointer = TranslationCardGeometry::pointToYUp(m_deps.desktop.pointer(), primary);
    const QRectF rect(pointer, QSizeF(1, 1));
    auto model = std::make_unique<TranslationResultModel>(modelDeps(), source, translation, pair, engine,
                                                          rect, *actions);
    model->setKeptOnScreen(true);
    install(std::move(model), rect, false);
    return true;
}

void RegionTranslationController::install(std::unique_ptr<TranslationResultModel> model,
                                          const QRectF& nearYUp, bool start)
{
    TranslationResultModel& cardModel = *model;
    auto makeView = [this](TranslationResultModel& viewModel) {
        return std::make_unique<TranslationResultView>(TranslationResultView::Deps{
            viewModel, m_deps.localization, m_deps.preferences, m_deps.work, m_deps.translationAvailable,
            m_deps.speaker, m_deps.mainQueue, m_theme, m_deps.modifiers});
    };
    auto card = std::make_unique<Card>();
    card->panel = std::make_unique<TranslationCardPanel>(
        TranslationCardPanel::Deps{std::move(model), m_deps.preferences, m_deps.desktop, m_deps.pinchRouter,
                                   m_deps.mainQueue, makeView, m_deps.compositing});
    TranslationCardPanel* panel = card->panel.get();
    const QPointer<TranslationCardPanel> weakPanel(panel);
    const auto closeThis = m_lifetime.bind([this, weakPanel] {
        if (weakPanel) close(weakPanel.data());
    });
    // Closing frees the panel inside its own callback: hand the close to the next turn.
    panel->onDismiss = [queue = m_deps.mainQueue, closeThis] { queue->async(closeThis); };
    cardModel.setOnDismiss(panel->onDismiss);
    panel->onDeactivated =
        m_lifetime.bind([this] { m_deps.mainQueue->async(m_lifetime, [this] { deactivated(); }); });
    cardModel.setOnKeptOnScreenChanged([weakPanel](bool) {
        if (!weakPanel) return;
        weakPanel->raise();
    });

    std::vector<QRectF> occupied;
    occupied.reserve(m_cards.size());
    for (const auto& open : m_cards)
        occupied.push_back(open->panel->frameYUp());
    panel->place(nearYUp, occupied);
    m_cards.push_back(std::move(card));
    panel->show();
    panel->raise();
    panel->activateWindow();
    panel->startListeningForPinch();
    if (start) cardModel.start();
}

void RegionTranslationController::close(TranslationCardPanel* panel)
{
    closeWhere([panel](const Card& card) { return card.panel.get() == panel; });
}

void RegionTranslationController::closeWhere(const std::function<bool(const Card&)>& matches)
{
    std::vector<std::unique_ptr<Card>> closing;
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (matches(**it)) {
            closing.push_back(std::move(*it));
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& card : closing) {
        card->panel->model().cancel();
        card->panel->stopListeningForPinch();
        card->panel->hide();
    }
}

void RegionTranslationController::dismissTransient()
{
    closeWhere([](const Card& card) { return !card.panel->model().isKeptOnScreen(); });
}

void RegionTranslationController::dismissAll()
{
    closeWhere([](const Card&) { return true; });
}

bool RegionTranslationController::isPresenting() const
{
    return std::ranges::any_of(m_cards,
                               [](const auto& card) { return !card->panel->model().isKeptOnScreen(); });
}

void RegionTranslationController::deactivated()
{
    // Another card or one of this program's menus took over, or a card is being moved: the user is
    // still here.
    if (m_deps.desktop.ownWindowActive()) return;
    if (std::ranges::any_of(m_cards, [](const auto& card) { return card->panel->isMoving(); })) return;
    dismissTransient();
}

void RegionTranslationController::applyTheme(const PanelTheme& theme)
{
    m_theme = theme;
    for (const auto& card : m_cards)
        if (TranslationResultView* view = card->panel->view()) view->setTheme(theme);
}

std::vector<TranslationCardPanel*> RegionTranslationController::panels() const
{
    std::vector<TranslationCardPanel*> result;
    for (const auto& card : m_cards)
        result.push_back(card->panel.get());
    return result;
}

} // namespace tulvo
