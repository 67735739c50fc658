#pragma once

// The options bar of a recording that is armed but not started, shown by the selection overlay in
// its floating toolbar container (which draws the panel behind it): the format, the GIF pin, the
// switch to a screenshot, cancel and start on top; frame rate, scale, countdown, the pointer, the
// effects, the camera and the audio sources below. It holds no option of its own: every control
// reads and writes the armed model, and redraws when the model changes. What its buttons do is the
// host's (RecordingArmedBarActions). It takes no keyboard input: the overlay keeps the keys.
//
// In GIF format the frame-rate picker offers the GIF rates and the audio toggles go (a GIF has no
// sound).
//
// Main thread only.

#include "core/Subscription.h"
#include "recordingsession/RecordingArmedBarFactory.h"
#include "recordingsession/RecordingArmedModel.h"

#include <QAbstractButton>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tulvo {

class Localizer;

namespace widgets {
class AnnotationTooltip;
class BarButton;
class BarSplitButton;
class BarTooltip;
class ToolbarDragHandle;
} // namespace widgets

namespace armedbar {

// The red start button: a record glyph and "Record" in white on a rounded red face, lighter under
// the pointer. A click hides the tooltip bubble first, then runs the action.
class StartRecordingButton final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kSideInset = 12;
    static constexpr int kSpacing = 5;
    static constexpr double kCornerRadius = 6;
    static constexpr double kPoints = 12;
    static constexpr double kHoverOpacity = 0.85;

    StartRecordingButton(int height, QString title, widgets::AnnotationTooltip* tooltip,
                         std::function<void()> action, QWidget* parent = nullptr);
    bool isHovering() const { return m_hovering; }
    QColor faceColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int m_height;
    QString m_title;
    widgets::AnnotationTooltip* m_tooltip;
    std::function<void()> m_action;
    bool m_hovering = false;
};

// An icon toggle: the glyph (its active form while on, when it has one) in the accent colour while
// on and in the secondary colour while off, on a faint fill under the pointer.
class CompactToggle final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kSide = 24;
    static constexpr double kCornerRadius = 5;
    static constexpr double kGlyphPoints = 13;
    static constexpr double kHoverFillOpacity = 0.12;

    CompactToggle(QString symbol, std::optional<QString> activeSymbol, std::function<bool()> isOn,
                  std::function<void(bool)> setOn, QWidget* parent = nullptr);
    bool isOn() const { return m_isOn(); }
    QString shownSymbol() const;
    bool isHovering() const { return m_hovering; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_symbol;
    std::optional<QString> m_activeSymbol;
    std::function<bool()> m_isOn;
    std::function<void(bool)> m_setOn;
    bool m_hovering = false;
};

// A glyph with the current value that opens a menu of values; the current one is checked.
class IconValuePicker final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kHeight = 24;
    static constexpr int kSideInset = 6;
    static constexpr int kSpacing = 3;
    static constexpr double kGlyphPoints = 13;
    static constexpr double kPoints = 11;
    static constexpr double kCornerRadius = 5;
    static constexpr double kHoverFillOpacity = 0.12;

    using Label = std::function<QString(std::int64_t value)>;

    IconValuePicker(QString symbol, std::function<std::int64_t()> selection,
                    std::function<void(std::int64_t)> select, Label label, QWidget* parent = nullptr);

    // What the picker offers now, in menu order.
    void setOptions(std::vector<std::int64_t> options) { m_options = std::move(options); }
    const std::vector<std::int64_t>& options() const { return m_options; }
    const QString& symbol() const { return m_symbol; }
    // The text on the face: the label of the current value.
    QString faceText() const { return m_label(m_selection()); }
    // The menu open now, if any; a chosen item sets the value.
    QMenu* openMenu() const { return m_menu; }
    bool isHovering() const { return m_hovering; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void openValues();

    QString m_symbol;
    std::function<std::int64_t()> m_selection;
    std::function<void(std::int64_t)> m_select;
    Label m_label;
    std::vector<std::int64_t> m_options;
    QPointer<QMenu> m_menu;
    bool m_hovering = false;
};

// The segmented MP4 / GIF choice.
class FormatPicker final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 110;
    static constexpr int kHeight = 24;
    static constexpr double kCornerRadius = 6;
    static constexpr double kPoints = 11;

    FormatPicker(std::function<RecordingFormat()> format, std::function<void(RecordingFormat)> choose,
                 QWidget* parent = nullptr);
    // The segment under a point, left MP4, right GIF.
    static RecordingFormat segmentAt(double x, double width);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<RecordingFormat()> m_format;
    std::function<void(RecordingFormat)> m_choose;
};

} // namespace armedbar

class RecordingArmedBar final : public QWidget {
    Q_OBJECT

public:
    // Layout, pixels.
    static constexpr int kSideInset = 6;
    static constexpr int kTopBottomInset = 5;
    static constexpr int kRowSpacing = 8;
    static constexpr int kMainSpacing = 10;
    static constexpr int kParameterSpacing = 6;
    static constexpr int kParameterHeight = 24;
    static constexpr int kMainButtonSide = 28;
    static constexpr int kStartHeight = 28;
    static constexpr int kCameraSide = 24;
    static constexpr int kCameraChevronWidth = 16;
    static constexpr int kDividerHeight = 16;
    static constexpr double kPinRotation = 45;

    // The values the pickers offer, in menu order.
    static const std::vector<std::int64_t> kMovieFrameRates;
    static const std::vector<std::int64_t> kGIFFrameRates;
    static const std::vector<std::int64_t> kScales;
    static const std::vector<std::int64_t> kCountdowns;

    // `model` and `texts` must outlive the bar; `tooltip` may be null (no tooltips).
    RecordingArmedBar(RecordingArmedModel& model, RecordingArmedBarActions actions, const Localizer& texts,
                      widgets::AnnotationTooltip* tooltip, bool dark, QWidget* parent = nullptr);
    ~RecordingArmedBar() override;

    // The controls, for the host's tests and placement.
    widgets::BarButton* pinButton() const { return m_pin; }
    // Null without a switch action.
    widgets::BarButton* switchButton() const { return m_switch; }
    widgets::BarButton* cancelButton() const { return m_cancel; }
    armedbar::StartRecordingButton* startButton() const { return m_start; }
    armedbar::FormatPicker* formatPicker() const { return m_format; }
    armedbar::IconValuePicker* frameRatePicker() const { return m_frameRate; }
    armedbar::IconValuePicker* scalePicker() const { return m_scale; }
    armedbar::IconValuePicker* countdownPicker() const { return m_countdown; }
    armedbar::CompactToggle* cursorToggle() const { return m_cursor; }
    // One per offered effect, in that order.
    const std::vector<armedbar::CompactToggle*>& effectToggles() const { return m_effects; }
    widgets::BarSplitButton* cameraButton() const { return m_camera; }
    armedbar::CompactToggle* systemAudioToggle() const { return m_systemAudio; }
    armedbar::CompactToggle* micToggle() const { return m_mic; }
    QWidget* audioDivider() const { return m_audioDivider; }
    // The tooltip text a control shows; empty for none.
    QString tooltipOf(const QWidget* control) const;

    // The labels of the pickers' values.
    static QString scaleLabel(std::int64_t scale);
    static QString countdownLabel(std::int64_t seconds, const Localizer& texts);

private:
    void build(bool dark);
    // Shows the model's values.
    void refresh();
    void addTooltip(QWidget* control, const QString& text);

    RecordingArmedModel& m_model;
    RecordingArmedBarActions m_actions;
    const Localizer& m_texts;
    widgets::AnnotationTooltip* m_tooltip;
    widgets::BarButton* m_pin = nullptr;
    widgets::BarButton* m_switch = nullptr;
    widgets::BarButton* m_cancel = nullptr;
    armedbar::StartRecordingButton* m_start = nullptr;
    armedbar::FormatPicker* m_format = nullptr;
    armedbar::IconValuePicker* m_frameRate = nullptr;
    widgets::BarTooltip* m_frameRateTooltip = nullptr;
    armedbar::IconValuePicker* m_scale = nullptr;
    armedbar::IconValuePicker* m_countdown = nullptr;
    armedbar::CompactToggle* m_cursor = nullptr;
    std::vector<armedbar::CompactToggle*> m_effects;
    widgets::BarSplitButton* m_camera = nullptr;
    QWidget* m_audioDivider = nullptr;
    armedbar::CompactToggle* m_systemAudio = nullptr;
    armedbar::CompactToggle* m_mic = nullptr;
    std::vector<std::pair<const QWidget*, widgets::BarTooltip*>> m_tooltips;
    widgets::ToolbarDragHandle* m_drag = nullptr;
    Subscription m_modelChanges;
};

// Makes the bars of the selection overlay.
class QtRecordingArmedBarFactory final : public RecordingArmedBarFactory {
public:
    // `texts` must outlive the factory; `tooltip` may be null.
    QtRecordingArmedBarFactory(const Localizer& texts, widgets::AnnotationTooltip* tooltip);
    QWidget* makeBar(RecordingArmedModel& model, RecordingArmedBarActions actions, bool dark,
                     QWidget* parent) override;

private:
    const Localizer& m_texts;
    widgets::AnnotationTooltip* m_tooltip;
};

} // namespace tulvo
