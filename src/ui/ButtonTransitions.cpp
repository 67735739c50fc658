#include "ui/ButtonTransitions.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QObject>
#include <QVariantAnimation>

namespace tulvo::button_transitions {

QVariantAnimation* makeAnimation(QObject* owner, int milliseconds, std::function<void(double)> apply)
{
    auto* animation = new QVariantAnimation(owner);
    animation->setDuration(milliseconds);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner,
                     [apply = std::move(apply)](const QVariant& value) { apply(value.toDouble()); });
    return animation;
}

void animateTo(QVariantAnimation* animation, double from, double to)
{
    animation->stop();
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->start();
}

QColor mix(const QColor& from, const QColor& to, double t)
{
    if (t <= 0) return from;
    if (t >= 1) return to;
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

Feedback::Feedback(QAbstractButton& button, int hoverMilliseconds, int pressMilliseconds)
    : m_hoverAnimation(makeAnimation(&button, hoverMilliseconds,
                                     [this, &button](double value) {
                                         m_hover = value;
                                         button.update();
                                     })),
      m_pressAnimation(makeAnimation(&button, pressMilliseconds, [this, &button](double value) {
          m_press = value;
          button.update();
      }))
{
    QObject::connect(&button, &QAbstractButton::pressed, &button, [this] { animateTo(m_pressAnimation, m_press, 1); });
    QObject::connect(&button, &QAbstractButton::released, &button, [this] { releasePress(); });
}

void Feedback::setHovered(bool hovered)
{
    animateTo(m_hoverAnimation, m_hover, hovered ? 1 : 0);
}

void Feedback::releasePress()
{
    animateTo(m_pressAnimation, m_press, 0);
}

} // namespace tulvo::button_transitions
