#pragma once

// One picture of a clip's cloud-sync situation for every view: a symbol, a colour and a label
// (SyncStatusVisual), a small coloured capsule of them (SyncStatusBadge, optionally marked as the
// label of a button), and a thin ring showing a transfer's progress (CircularSyncProgress).

#include "core/ClipSyncSituation.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QVariantAnimation;

namespace tulvo {

class Localizer;

struct SyncStatusVisual {
    // The symbol's name.
    QString icon;
    // The tint of symbol, badge and ring.
    QColor color;
    // Already localized: a visual made before a change of language keeps its old text.
    QString label;

    bool operator==(const SyncStatusVisual&) const = default;

    static SyncStatusVisual of(ClipSyncSituation situation, const Localizer& localizer);
    // The label's localization key.
    static QString labelKey(ClipSyncSituation situation);

    // The desktop-neutral stand-ins of the system colours the visuals use.
    static QColor secondaryColor();
    static QColor orangeColor();
    static QColor greenColor();
    static QColor blueColor();
};

class SyncStatusBadge final : public QWidget {
    Q_OBJECT

public:
    static constexpr double kSymbolPoints = 11;
    static constexpr double kSpacing = 4;
    static constexpr double kPaddingX = 8;
    static constexpr double kPaddingY = 3;
    static constexpr double kFillOpacity = 0.14;
    static constexpr double kActionableFillOpacity = 0.22;
    static constexpr double kOutlineWidth = 1;
    static constexpr double kOutlineOpacity = 0.5;

    explicit SyncStatusBadge(SyncStatusVisual style, bool actionable = false, QWidget* parent = nullptr);

    void setStyle(const SyncStatusVisual& style);
    void setActionable(bool actionable);
    const SyncStatusVisual& style() const { return m_style; }
    bool isActionable() const { return m_actionable; }

    // The capsule's fill: the colour at 0.22 when actionable, 0.14 otherwise.
    static QColor fill(const SyncStatusVisual& style, bool actionable);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SyncStatusVisual m_style;
    bool m_actionable = false;
};

class CircularSyncProgress final : public QWidget {
    Q_OBJECT

public:
    static constexpr double kLineWidth = 2;
    static constexpr double kTrackOpacity = 0.25;
    static constexpr double kMinimumFraction = 0.03;
    static constexpr int kAnimationMs = 150;

    explicit CircularSyncProgress(double progress = 0, QColor color = QColor(0x00, 0x7A, 0xFF),
                                  QWidget* parent = nullptr);

    // Animates from the fraction shown now to the new one.
    void setProgress(double progress);
    void setColor(const QColor& color);
    double progress() const { return m_progress; }
    // The fraction drawn now (it animates).
    double drawnFraction() const { return m_drawn; }

    // The fraction a progress shows: lowered to at most 1, then raised to at least 0.03.
    static double shownFraction(double progress);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_progress = 0;
    double m_drawn = 0;
    QColor m_color;
    QVariantAnimation* m_animation = nullptr;
};

} // namespace tulvo
