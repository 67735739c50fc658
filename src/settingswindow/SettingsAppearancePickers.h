#pragma once

// The appearance and accent pickers of the general page: three cards (system, light, dark) with a
// small drawing of a window in that appearance, and four accent swatches. Pressing one picks it at
// once; the current one is marked.

#include "settings/Appearance.h"

#include <QWidget>

#include <vector>

class QAbstractButton;

namespace tulvo {

class Localizer;

class AppearanceLegendPicker : public QWidget {
    Q_OBJECT
public:
    explicit AppearanceLegendPicker(const Localizer& texts, QWidget* parent = nullptr);
    void setSelection(AppearanceMode mode);
    AppearanceMode selection() const { return m_selection; }
    QAbstractButton* button(AppearanceMode mode) const;

Q_SIGNALS:
    void picked(AppearanceMode mode);

private:
    std::vector<QAbstractButton*> m_buttons;
    AppearanceMode m_selection = AppearanceMode::system;
};

class AccentColorPicker : public QWidget {
    Q_OBJECT
public:
    explicit AccentColorPicker(const Localizer& texts, QWidget* parent = nullptr);
    void setSelection(AccentColor color);
    AccentColor selection() const { return m_selection; }
    QAbstractButton* button(AccentColor color) const;

Q_SIGNALS:
    void picked(AccentColor color);

private:
    std::vector<QAbstractButton*> m_buttons;
    AccentColor m_selection = AccentColor::graphite;
};

// The colour of the check mark drawn on a swatch: dark on amber, white on the others.
QColor swatchInk(AccentColor color);

} // namespace tulvo
