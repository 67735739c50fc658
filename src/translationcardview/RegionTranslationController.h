#pragma once

// The one owner of every open translation card. Opens cards (over a captured region, or with a
// finished translation), places them at the top-right of the region's screen past the cards
// already open, closes the transient ones before a new region translation and when the user works
// elsewhere, and re-colours every card when the appearance changes.
//
// A card is transient while its model is not kept on screen, kept while it is. Both stay above
// other windows; a card that becomes kept, or transient again, is raised. A transient card closes
// when the user activates another application's window: the card reports its deactivation and, on
// the next turn of the main queue, the controller closes the transient cards unless one of this
// program's windows (another card, a menu) is active by then. Kept cards close only through their
// own Escape or dismissAll().
//
// Made once by the application. Main thread only.

#include "core/Lifetime.h"
#include "translation/TranslationDiagnosticRuns.h"
#include "translation/TranslationLanguagePolicy.h"
#include "translationcard/TranslationResultModel.h"
#include "ui/PanelTheme.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class CardDesktop;
class DesktopCompositing;
class DictionaryService;
class LocalizationManager;
class MainQueue;
class PinnedStickerMagnifyEventRouter;
class TranslationCardPanel;
class TranslationCardWork;
class TranslationPreferences;
class WordSpeaker;

class RegionTranslationController {
public:
    using Actions = TranslationCardActions;
    // Gives the host's actions for a card with a finished translation; none: no card can open.
    using HostActions = std::function<std::optional<Actions>()>;

    // Everything given by reference must outlive the controller.
    struct Deps {
        std::shared_ptr<MainQueue> mainQueue;
        TranslationPreferences& preferences;
        TranslationCardWork& work;
        DictionaryService& dictionary;
        const LocalizationManager& localization;
        TranslationDiagnostics::RunEnvironment log;
        // Whether any engine of the list can run. Required.
        std::function<bool()> translationAvailable;
        WordSpeaker& speaker;
        const CardDesktop& desktop;
        PinnedStickerMagnifyEventRouter& pinchRouter;
        // The cards' colours until applyTheme().
        PanelTheme theme;
        // The keyboard modifiers held now (Alt makes a pin bilingual); empty asks the application.
        std::function<Qt::KeyboardModifiers()> modifiers;
        // Whether the desktop composites windows (translucent card corners); may be null.
        DesktopCompositing* compositing = nullptr;
    };

    explicit RegionTranslationController(Deps deps);
    ~RegionTranslationController();
    RegionTranslationController(const RegionTranslationController&) = delete;
    RegionTranslationController& operator=(const RegionTranslationController&) = delete;

    // Set by the capture side when it starts.
    void setHostActions(HostActions hostActions) { m_hostActions = std::move(hostActions); }

    // Closes the transient cards, then opens a transient card that reads and translates `image`,
    // near `region` (Qt's global coordinates).
    void present(const QImage& image, const QRectF& region, const Actions& actions);
    // Opens a kept card showing a finished translation at the pointer; false (nothing shown) when
    // the host gives no actions. Transient cards stay.
    bool present(const QString& source, const QString& translation, const TranslationLanguagePair& pair,
                 const QString& engine);

    // Closes every transient card.
    void dismissTransient();
    void dismiss() { dismissTransient(); }
    // Closes every card.
    void dismissAll();
    // Whether a transient card is open.
    bool isPresenting() const;

    // The new colours for every open card and the ones still to come.
    void applyTheme(const PanelTheme& theme);

    // The open cards, oldest first.
    std::vector<TranslationCardPanel*> panels() const;

private:
    struct Card;

    void install(std::unique_ptr<TranslationResultModel> model, const QRectF& nearYUp, bool start);
    void close(TranslationCardPanel* panel);
    void closeWhere(const std::function<bool(const Card&)>& matches);
    void deactivated();
    TranslationResultModel::Deps modelDeps() const;

    Deps m_deps;
    PanelTheme m_theme;
    HostActions m_hostActions;
    std::vector<std::unique_ptr<Card>> m_cards;
    // Last: ends first, so deferred work never runs once the controller is going.
    Lifetime m_lifetime;
};

} // namespace tulvo
