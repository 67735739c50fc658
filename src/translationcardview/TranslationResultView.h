#pragma once

// The view of one translation card: a rounded frame with a header (title, layout switch, target
// language menu, keep-on-screen pin), the one-line language hint and the content in one of two
// layouts, stacked engine sections or source and translation side by side.
//
// The view reads the card model and rebuilds from it on every change it announces; of its own it
// keeps only hover and measuring state. It never calls its window directly: the height its stacked
// content needs and a change of layout are handed to the window on the next turn of the main queue
// (fitToContentHeight, applyLayoutChange, which the card window fills). Main thread only.

#include "core/Lifetime.h"
#include "core/Subscription.h"
#include "ui/PanelTheme.h"

#include "translation/TranslationProviderConfiguration.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QStackedWidget;

namespace tulvo {

class LocalizationManager;
class MainQueue;
class TranslationPreferences;
class TranslationResultModel;
class TranslationCardWork;
class WordSpeaker;
class TranslationResultHeader;
class TranslationResultColumns;
class TranslationResultSections;
struct TranslationResultViewContext;

class TranslationResultView final : public QWidget {
    Q_OBJECT

public:
    // The frame's look.
    static constexpr double kPadding = 4;
    static constexpr double kSpacing = 6;
    static constexpr double kCornerRadius = 12;
    static constexpr double kBorderWidth = 0.5;
    static constexpr double kKeptBorderOpacity = 0.6;
    static constexpr double kResizeGripSize = 16;
    static constexpr double kResizeGripPadding = 3;

    // Everything given by reference must outlive the view.
    struct Deps {
        TranslationResultModel& model;
        const LocalizationManager& localization;
        TranslationPreferences& preferences;
        // The session's target language and whether an engine can run.
        const TranslationCardWork& work;
        // Whether any engine of the list can run (the dictionary's bilingual button). Required.
        std::function<bool()> translationAvailable;
        WordSpeaker& speaker;
        std::shared_ptr<MainQueue> mainQueue;
        // The card's colours; setTheme() replaces them when the appearance changes.
        PanelTheme theme;
        // The keyboard modifiers held now (Alt makes a pin bilingual); empty asks the application.
        std::function<Qt::KeyboardModifiers()> modifiers;
    };

    explicit TranslationResultView(Deps deps, QWidget* parent = nullptr);
    ~TranslationResultView() override;

    // The card window's answers; empty ones drop the call (no window hosts the card).
    // The stacked content's height changed.
    std::function<void(double height)> fitToContentHeight;
    // The layout was switched.
    std::function<void()> applyLayoutChange;
    // The pointer pressed where the card moves its window (global position); empty asks the window
    // system to move it.
    std::function<void(QPoint)> beginWindowDrag;

    void setTheme(const PanelTheme& theme);
    const PanelTheme& theme() const;

    // The header's title for the model's state now.
    QString headerTitle() const;
    // The card's target language: the shown result's, the last result's, the session's, the stored.
    QString currentTarget() const;

    // The language menu's entries (title, code, checked), then the set-as-default entry.
    struct LanguageMenuEntry {
        QString code;
        QString title;
        bool checked = false;
        bool operator==(const LanguageMenuEntry&) const = default;
    };
    std::vector<LanguageMenuEntry> languageMenuEntries() const;
    QString setDefaultTitle() const;
    bool setDefaultEnabled() const;
    // What the menu's and the target chooser's entries do.
    void chooseTarget(const QString& code);
    void makeCurrentTargetDefault();

    // Hover and measuring state.
    const std::optional<QString>& hoveredButton() const;
    const std::optional<QString>& hoveredPanel() const;

    // The parts, for the window and tests.
    TranslationResultHeader* header() const { return m_header; }
    TranslationResultColumns* columns() const { return m_columns; }
    TranslationResultSections* sections() const { return m_sections; }
    // The language hint row, while shown.
    QWidget* languageHintRow() const;
    // The card window's resize grip, which the view keeps at its bottom-right corner.
    void setResizeGrip(QWidget* grip);
    // The stacked content's last measured height; none before the first measurement.
    std::optional<double> reportedContentHeight() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reload();
    void showLayout();
    void measureContent();
    void dragWindow(QPoint globalPosition);
    void placeResizeGrip();

    std::shared_ptr<MainQueue> m_mainQueue;
    std::unique_ptr<TranslationResultViewContext> m_context;
    Subscription m_modelSubscription;
    Subscription m_preferencesSubscription;
    TranslationResultHeader* m_header = nullptr;
    QWidget* m_hintRow = nullptr;
    QStackedWidget* m_stack = nullptr;
    QScrollArea* m_scroll = nullptr;
    TranslationResultColumns* m_columns = nullptr;
    TranslationResultSections* m_sections = nullptr;
    QWidget* m_resizeGrip = nullptr;
    std::optional<TranslationCardLayout> m_shownLayout;
    std::optional<double> m_reportedHeight;
    // Last: ends first, so deferred window calls never run once the view is gone.
    Lifetime m_lifetime;
};

} // namespace tulvo
