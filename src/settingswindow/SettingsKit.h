#pragma once

// The controls every settings page is built from, so that the pages look alike: groups (an optional
// header above a rounded card of rows, an optional footer below), rows (label left and control right;
// label above a wide control; free content), the hairline between rows, the on/off switch, the
// segmented sub-tab bar, key capsules, the plain button with the hover tint, and the row that shows
// a shortcut and jumps to where it is edited.
//
// Colours come from the window's palette (the settings window sets it from the panel theme):
// Window is the background, Base the card, Text the primary label colour, PlaceholderText the
// secondary one and Highlight the accent.

#include "core/Subscription.h"
#include "product/BuildTarget.h"
#include "settings/SettingsChoices.h"
#include "settings/SettingsPlaces.h"
#include "settings/SettingsService.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QIcon>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QVariant;
class QVBoxLayout;

namespace tulvo {

class Localizer;
class SettingsService;
class SettingsNavigator;

namespace settingskit {
// Insets and spacings of the rows and groups.
inline constexpr int kRowHorizontalPadding = 14;
inline constexpr int kIndentedRowLeading = 32;
inline constexpr int kRowVerticalPadding = 12;
inline constexpr int kRowSpacing = 8;
inline constexpr int kRowMinimumGap = 12;
inline constexpr int kStackedRowSpacing = 10;
inline constexpr int kGroupSpacing = 8;
inline constexpr double kCardRadius = 10;
inline constexpr int kBodyPixelSize = 13;
inline constexpr int kCaptionPixelSize = 11;

QColor primary(const QWidget& widget);
QColor secondary(const QWidget& widget);
QColor accent(const QWidget& widget);
QColor card(const QWidget& widget);
QFont bodyFont();
QFont captionFont();
QFont headlineFont();
QLabel* captionLabel(const QString& text, QWidget* parent = nullptr);
// The ring a control that has the keyboard draws around `shape`: solid, so it is seen on every
// accent and in both looks; `ink` is the accent unless the control is itself filled with it.
void paintFocusRing(QPainter& painter, const QRectF& shape, double radius, const QColor& ink);
// The text of a key of the tables.
QString localized(const Localizer& texts, const char* key);
// A SettingsPopUp.
QComboBox* popUpPicker(const QString& accessibleName, QWidget* parent = nullptr);
// A line of controls, `spacing` apart, left-aligned and vertically centred: one line while they fit,
// wrapping onto more lines when the row is narrower.
QWidget* flowLine(const std::vector<QWidget*>& widgets, int spacing);
// Selects the entry whose data is `value`; none when no entry has it (a stored value that is none of
// the choices is shown as no choice, and left as it is).
void selectData(QComboBox& picker, const QVariant& value);
} // namespace settingskit

// A pop-up picker at its ideal size, its title hidden (the row names it); it draws the kit's ring
// while it has the keyboard, where the style's own mark is too faint to find.
class SettingsPopUp : public QComboBox {
public:
    static constexpr double kFocusRingRadius = 4;

    explicit SettingsPopUp(const QString& accessibleName, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A button drawn as its own content with the hover tint: the label colour at 7 % while the pointer
// is over it, 14 % while it is held down.
class SettingsHoverButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsHoverButton(QWidget* parent = nullptr, double cornerRadius = 6);
    // An icon (a symbol name) and a text side by side.
    void setSymbol(const QString& symbolName, double rotation = 0);
    void setTextColorRole(bool secondary) { m_secondaryText = secondary; }
    void setAccentText(bool accentText) { m_accentText = accentText; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintTint(QPainter& painter) const;
    QColor contentColor() const;

    double m_cornerRadius;
    QString m_symbol;
    double m_rotation = 0;
    bool m_secondaryText = false;
    bool m_accentText = false;
    bool m_hovered = false;
};

// The on/off control of a row; the row's label describes it.
class SettingsSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The pill-shaped bar of sub-tabs: one segment per title, the selected one on the accent.
class SettingsSegmentedTabs : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSegmentedTabs(QStringList titles, QWidget* parent = nullptr);
    // The selected segment; none (or out of range) lights none.
    void setSelection(std::optional<int> index);
    std::optional<int> selection() const { return m_selection; }
    QAbstractButton* segment(int index) const;

Q_SIGNALS:
    // A segment was picked (also the one already selected).
    void picked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QAbstractButton*> m_segments;
    std::optional<int> m_selection;
};

// A key combination in a capsule, its key glyphs spaced.
class KeyCapsule : public QWidget {
    Q_OBJECT
public:
    explicit KeyCapsule(QString text, QWidget* parent = nullptr, bool spacedLabel = true, int pixelSize = 12);
    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString displayText() const;
    QString m_text;
    bool m_spaced;
    int m_pixelSize;
};

// The name of a double-tap modifier as people see it ("Ctrl", "Alt", "Super").
QString doubleTapLabel(DoubleTapModifier modifier, const Localizer& texts);

// A symbol drawn in the accent colour of the palette it has when painted.
class SettingsSymbol : public QWidget {
    Q_OBJECT
public:
    SettingsSymbol(QString symbolName, int points, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {m_points, m_points}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    int m_points;
};

// The program's own icon (the one the tray shows), drawn at `points`.
class ProgramIcon : public QWidget {
    Q_OBJECT
public:
    static constexpr auto kResource = u":/icons/tulvo.png";

    explicit ProgramIcon(int points, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {m_points, m_points}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon m_icon;
    int m_points;
};

// The product's icon at `points`: the program's own for Tulvo, a symbol for the other products.
QWidget* makeProductIcon(BuildProduct product, int points, QWidget* parent);

// The keyboard glyph after a row's title that names a fixed key combination: its tooltip says the
// combination, and while the pointer is over it the glyph takes the accent and the combination
// shows in a capsule beside it (the capsule takes no clicks).
class FixedShortcutHint : public QWidget {
    Q_OBJECT
public:
    FixedShortcutHint(QString key, const QString& tooltip, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {14, 14}; }
    bool isHovering() const { return m_hovering; }
    QWidget* bubble() const { return m_bubble; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_key;
    bool m_hovering = false;
    QPointer<QWidget> m_bubble;
};

// The chips of a key text: alternatives are separated by " / ", each trimmed of spaces and tabs.
QStringList keyChips(const QString& keys);

// The hairline between two rows.
class SettingsRowDivider : public QWidget {
    Q_OBJECT
public:
    explicit SettingsRowDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

struct SettingsRowOptions {
    QString description;
    bool indented = false;
    // A fixed key combination shown as a keyboard glyph after the title.
    QString shortcut;
    // The hint's tooltip, the localized "shortcuts.fixedHint" with the combination.
    QString hintTooltip;
};

// Label on the left, control on the right; or, stacked, the control under the label; or free
// content. A row may light up when the navigator flashes its shortcut id.
class SettingsRow : public QWidget {
    Q_OBJECT
public:
    enum class Shape { inline_, stacked, content };

    static SettingsRow* make(const QString& title, QWidget* control, SettingsRowOptions options = {},
                             QWidget* parent = nullptr);
    static SettingsRow* stacked(const QString& title, QWidget* control, SettingsRowOptions options = {},
                                QWidget* parent = nullptr);
    static SettingsRow* content(QWidget* content, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QLabel* descriptionLabel() const { return m_description; }
    QWidget* control() const { return m_control; }
    void setDescription(const QString& text);
    // Lights the row while the navigator's highlighted shortcut id equals `id`.
    void setShortcutHighlight(SettingsNavigator& navigator, const QString& id);
    bool isLit() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    explicit SettingsRow(QWidget* parent);
    QWidget* makeLabel(const QString& title, const SettingsRowOptions& options);

    QLabel* m_title = nullptr;
    QLabel* m_description = nullptr;
    QWidget* m_control = nullptr;
    QPointer<SettingsNavigator> m_navigator;
    QString m_highlightID;
};

// A header, a card of rows and a footer. A group with an anchor is what jumps scroll to and light.
class SettingsGroupView : public QWidget {
    Q_OBJECT
public:
    SettingsGroupView(const QString& header, const QString& footer, std::optional<SettingsAnchor> anchor,
                      SettingsNavigator* navigator, QWidget* parent = nullptr);

    // Appends a row; a divider goes before every row but the first unless `divider` is false.
    void addRow(QWidget* row, bool divider = true);
    std::optional<SettingsAnchor> anchor() const { return m_anchor; }
    bool isLit() const;
    QWidget* card() const { return m_card; }
    int rowCount() const { return m_rows; }

private:
    std::optional<SettingsAnchor> m_anchor;
    QPointer<SettingsNavigator> m_navigator;
    QWidget* m_card = nullptr;
    QVBoxLayout* m_cardLayout = nullptr;
    int m_rows = 0;
};

// A row that shows a shortcut read-only and jumps to where it is edited.
SettingsRow* shortcutJumpRow(const QString& title, const QString& description, const QString& currentKey,
                             bool isSet, const std::optional<QString>& secondaryKey,
                             const SettingsTarget& target, SettingsNavigator& navigator,
                             const QString& changeCaption, QWidget* parent = nullptr);

// Puts `fresh` where `row` stands (a row made anew for a changed record): in its layout, and in the
// window's Tab order, where a new child would otherwise come last. The old row is deleted later and
// `row` names the fresh one; without a layout nothing changes and `fresh` is deleted.
void replaceSettingsRow(SettingsRow*& row, SettingsRow* fresh);

// Binds `toggle` to a flag of an area's record: it shows the stored value now, writes what the user
// flips it to, and follows changes made elsewhere while the returned subscription lives.
template <SettingsRecord R>
[[nodiscard]] Subscription bindSwitch(QAbstractButton& toggle, SettingsService& settings, bool R::*member)
{
    toggle.setChecked(settings.current<R>().*member);
    QObject::connect(&toggle, &QAbstractButton::clicked, &toggle,
                     [&settings, member](bool on) { settings.set(member, on); });
    return settings.subscribe<R>(
        [&toggle, member](const R&, const R& current) { toggle.setChecked(current.*member); });
}

} // namespace tulvo
