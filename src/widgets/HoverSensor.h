#pragma once

// Small sensors that watch a widget's pointer events without taking them from it.
//
// HoverSensor reports the pointer entering and leaving the widget, with the widget's frame on
// screen, also while the program is not the active one. It sets no cursor and reports no movement
// inside the widget; clicks, scrolls and drags still reach the widget.
//
// SwatchClickSensor reports every press on a widget with its click count (1, then 2 for the second
// press of a double click), also in an inactive window, and keeps the press from the widget.
//
// Both live as children of the widget they watch and go with it. Main thread.

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

namespace tulvo::widgets {

class HoverSensor final : public QObject {
    Q_OBJECT

public:
    // Whether the pointer is inside, and the widget's frame in global coordinates while it is
    // inside and shown on screen (none when it is not in a window on screen).
    using Report = std::function<void(bool inside, std::optional<QRectF> screenFrame)>;

    HoverSensor(QWidget* watched, Report onChange);

    // Replaces the callback; later reports go to the new one.
    void setOnChange(Report onChange) { m_onChange = std::move(onChange); }
    QWidget* watched() const { return m_watched; }

    // The widget's frame in global coordinates, none while it is not shown in a window.
    static std::optional<QRectF> screenFrame(const QWidget& widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_watched;
    Report m_onChange;
};

class SwatchClickSensor final : public QObject {
    Q_OBJECT

public:
    using Report = std::function<void(int clickCount)>;

    SwatchClickSensor(QWidget* watched, Report onClick);

    void setOnClick(Report onClick) { m_onClick = std::move(onClick); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_watched;
    Report m_onClick;
};

} // namespace tulvo::widgets
