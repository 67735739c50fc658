#pragma once

// What the card view's frame, header and both layouts share: the view's context (the model and the
// services it reads), the hover state with its one rule, and the small elements: header-button and
// action-button chrome, the status line with its spinner, the hover-revealed action row, the source
// title, the card's text editor (and the source panel's editor and actions), the language menu and
// the target chooser. Main thread only.

#include "translation/TranslationProviderConfiguration.h"
#include "translationcardview/DictionaryEntryView.h"
#include "ui/PanelTheme.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QHBoxLayout;
class QPainter;
class QTimer;

namespace tulvo {

class LocalizationManager;
class TranslationPreferences;
class TranslationResultModel;
class TranslationCardWork;
class WordSpeaker;

// Which pointer the view tracks: a button (header buttons, action buttons, tabs, section headers)
// or a panel (column boxes and sections, whose action rows it reveals).
class TranslationCardHover final : public QObject {
    Q_OBJECT

public:
    enum class Kind { button, panel };

    const std::optional<QString>& hoveredButton() const { return m_button; }
    const std::optional<QString>& hoveredPanel() const { return m_panel; }
    const std::optional<QString>& hovered(Kind kind) const
    {
        return kind == Kind::button ? m_button : m_panel;
    }

    // Entering sets the id; leaving clears it only while it still holds that id, so a box entered
    // just before the previous one reported its exit keeps the highlight.
    void enter(Kind kind, const QString& id);
    void leave(Kind kind, const QString& id);

    // Reports entering and leaving `widget` under `id` (the widget's hover sensor).
    void watch(QWidget* widget, Kind kind, const QString& id);

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<QString> m_button;
    std::optional<QString> m_panel;
};

// The card view's world: the model, the services it reads and the view's own hover state. Made by
// TranslationResultView and shared by its parts.
struct TranslationResultViewContext {
    TranslationResultModel& model;
    const LocalizationManager& localization;
    TranslationPreferences& preferences;
    const TranslationCardWork& work;
    std::function<bool()> translationAvailable;
    WordSpeaker& speaker;
    PanelTheme theme;
    TranslationCardHover hover;
    // The keyboard modifiers held now (Alt makes a pin bilingual).
    std::function<Qt::KeyboardModifiers()> modifiers;

    QString text(const QString& key) const;
    QString text(const QString& key, const QString& argument) const;
    QString text(const QString& key, const QString& first, const QString& second) const;
    QString text(const QString& key, int argument) const;
    QString languageName(const QString& code) const;
    // The engine's name, or that of the engine whose text its section shows when another answered in
    // its place (a pair the on-device engine lacks): the heading names the engine that translated.
    QString engineName(const TranslationProviderConfiguration& engine) const;
    // The name of the engine that answered in the engine's place; none when the engine answered
    // itself or has no result.
    std::optional<QString> answeringEngine(const TranslationProviderConfiguration& engine) const;
    // The shown result's target, the last result's, the session's, the stored one: the first present.
    QString currentTarget() const;
    // "Translating…" with the elapsed seconds from two seconds on.
    QString runningText() const;
    // The user's engine list, read afresh.
    std::vector<TranslationProviderConfiguration> engines() const;
    bool altHeld() const;
};

// The small icon button of the header (24 × 22) and of the action rows (22 × 22). It draws itself
// from the context's theme and hover state; `tint` overrides its colour.
class TranslationCardButton final : public QAbstractButton {
    Q_OBJECT

public:
    enum class Style { header, action };

    static constexpr double kHeaderWidth = 24;
    static constexpr double kHeaderHeight = 22;
    static constexpr double kHeaderCornerRadius = 5;
    static constexpr double kHeaderHoverOpacity = 0.1;
    static constexpr double kActionSide = 22;
    static constexpr double kActionCornerRadius = 6;
    static constexpr double kActionSymbolSize = 11;

    TranslationCardButton(TranslationResultViewContext& context, Style style, QString hoverID,
                          QWidget* parent = nullptr);

    void setSymbol(const QString& symbol, double points, double rotationDegrees = 0);
    // Fixed colour, whatever the hover state (the green tick, the kept pin).
    void setTint(const std::optional<QColor>& tint);
    void setTooltip(const QString& tooltip);
    const QString& symbol() const { return m_symbol; }
    const std::optional<QColor>& tint() const { return m_tint; }
    const QString& hoverID() const { return m_hoverID; }
    bool isHovered() const;
    // The glyph's colour now.
    QColor symbolColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TranslationResultViewContext& m_context;
    Style m_style;
    QString m_hoverID;
    QString m_symbol;
    double m_points = 11;
    double m_rotation = 0;
    std::optional<QColor> m_tint;
};

// The indeterminate spinner of the status lines (animation frames only while shown).
class TranslationCardSpinner final : public QWidget {
    Q_OBJECT

public:
    explicit TranslationCardSpinner(QColor color, QWidget* parent = nullptr);
    void setColor(QColor color);
    QSize sizeHint() const override { return {12, 12}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor m_color;
    QTimer* m_timer = nullptr;
    int m_phase = 0;
};

// A spinner, a 12-point text in the secondary colour, and a spacer.
class TranslationCardStatusLine final : public QWidget {
    Q_OBJECT

public:
    TranslationCardStatusLine(TranslationResultViewContext& context, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;
    void refreshTheme();

private:
    TranslationResultViewContext& m_context;
    TranslationCardSpinner* m_spinner = nullptr;
    QLabel* m_label = nullptr;
};

// The row of action buttons of a box or section: the buttons at the trailing edge, fixed at 26 high
// so that showing or hiding them never moves the text above. Shown while the pointer is over its
// panel, or while the keyboard is inside the panel.
class TranslationCardActionRow final : public QWidget {
    Q_OBJECT

public:
    static constexpr double kHeight = 26;
    static constexpr double kSpacing = 2;
    static constexpr double kSideInset = 4;
    // The pin glyph leans this many degrees.
    static constexpr double kPinRotation = 45;

    // `panel` is the box or section whose hover and focus reveal the row.
    TranslationCardActionRow(TranslationResultViewContext& context, QString panelID, QWidget* panel,
                             QWidget* parent = nullptr);

    // The pin and copy buttons of the panel; `hasText` false leaves the row empty.
    TranslationCardButton* pinButton() const { return m_pin; }
    TranslationCardButton* copyButton() const { return m_copy; }
    void setHasText(bool hasText);
    // The copy button shows a green tick while the panel's text was just copied.
    void setCopied(bool copied);
    bool hasText() const { return m_hasText; }
    // Whether the buttons show now.
    bool isRevealed() const;
    void refresh();

private:
    TranslationResultViewContext& m_context;
    QString m_panelID;
    QPointer<QWidget> m_panel;
    TranslationCardButton* m_pin = nullptr;
    TranslationCardButton* m_copy = nullptr;
    bool m_hasText = false;
};

// The source title row: "Source", then "Edited" while the source was edited.
class TranslationCardSourceTitle final : public QWidget {
    Q_OBJECT

public:
    explicit TranslationCardSourceTitle(TranslationResultViewContext& context, QWidget* parent = nullptr);
    void refresh();
    bool showsEdited() const;

private:
    TranslationResultViewContext& m_context;
    QLabel* m_title = nullptr;
    QLabel* m_edited = nullptr;
};

// The card's plain-text editor: a placeholder while empty, Return submits where the owner takes
// submissions (Shift+Return is a new line), and the height its text needs is reported when it changes.
class TranslationCardEditor final : public QPlainTextEdit {
    Q_OBJECT

public:
    static constexpr double kInsetX = 4;
    static constexpr double kInsetY = 6;
    // A change of this much or less is not reported.
    static constexpr double kHeightTolerance = 0.5;

    explicit TranslationCardEditor(QWidget* parent = nullptr);

    // Replaces the text only when it differs, so the caret survives an update with the same text.
    void setEditorText(const QString& text);
    void setFontSize(double points);
    void setEditorPlaceholder(const QString& placeholder);
    void setTextColor(const QColor& color, const QColor& placeholder);
    // The height the whole text needs at the current width.
    double neededHeight() const;

    std::function<void(const QString&)> onChange;
    std::function<void()> onSubmit;
    std::function<void(double)> onHeightChange;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void reportHeight();

    bool m_settingText = false;
    double m_lastReported = -1;
};

// The prompt of a text already in the target language and up to four other targets to choose.
class TranslationCardTargetChooser final : public QWidget {
    Q_OBJECT

public:
    TranslationCardTargetChooser(TranslationResultViewContext& context, QWidget* parent = nullptr);
    void setDetected(const QString& detected);
    // The offered codes, in order.
    const QStringList& offered() const { return m_offered; }
    QAbstractButton* button(const QString& code) const;

    // Told the chosen code.
    std::function<void(const QString&)> onChoose;

private:
    TranslationResultViewContext& m_context;
    QLabel* m_prompt = nullptr;
    QLayout* m_buttons = nullptr;
    QString m_detected;
    QStringList m_offered;
};

// The pack prompt: the missing language data named, and the download button.
class TranslationCardPackPrompt final : public QWidget {
    Q_OBJECT

public:
    TranslationCardPackPrompt(TranslationResultViewContext& context, QWidget* parent = nullptr);
    // Says the pair's data is missing and, when `package` is given, which package to install: the
    // program installs nothing itself, so there is nothing to press.
    void setPair(const std::optional<QString>& source, const QString& target, const QString& package);
    QString message() const;

private:
    TranslationResultViewContext& m_context;
    QLabel* m_message = nullptr;
};

// Fills `menu` with the card's language entries: the offered targets (the current one checked),
// a separator and "set as default". `choose` and `makeDefault` run the choices.
void populateLanguageMenu(QMenu& menu, const TranslationResultViewContext& context,
                          const std::function<void(const QString&)>& choose,
                          const std::function<void()>& makeDefault);

// The source editor of both layouts: its edits and Return go to the model.
TranslationCardEditor* makeSourceEditor(TranslationResultViewContext& context, QWidget* parent);
// The source panel's action row: pinning and copying the source.
TranslationCardActionRow* makeSourceActions(TranslationResultViewContext& context, QWidget* panel,
                                            QWidget* parent);
// Reads the model again into the source editor and its action row.
void refreshSource(const TranslationResultViewContext& context, TranslationCardEditor& editor,
                   TranslationCardActionRow& actions);
// Shows `text` in an engine's editor at the card's text size, with the translation placeholder.
void refreshTranslationEditor(const TranslationResultViewContext& context, TranslationCardEditor& editor,
                              const QString& text);

// The dictionary entries of the source word and of the primary engine's translated word, with what
// the card passes them.
DictionaryEntryView::Options sourceEntryOptions(TranslationResultViewContext& context);
DictionaryEntryView::Options targetEntryOptions(const TranslationResultViewContext& context);

// A thin line between parts, inset by `inset` on both sides.
QWidget* makeCardDivider(TranslationResultViewContext& context, Qt::Orientation orientation, int inset,
                         QWidget* parent);

// Draws a symbol of the card: the layout and download glyphs the symbol registry lacks are drawn
// here, every other name by the registry.
void paintCardSymbol(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& color,
                     double rotationDegrees = 0);

// A label in the panel font at `points` and `weight`.
QLabel* makeCardLabel(double points, QFont::Weight weight, QWidget* parent);
void setLabelColor(QLabel* label, const QColor& color);
// The trimmed text, none when nothing visible is left.
bool hasVisibleText(const QString& text);

} // namespace tulvo
