#include "settingswindow/SettingsPageScroll.h"

#include "core/MainQueue.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsNavigator.h"

#include <QScrollBar>
#include <QVBoxLayout>

namespace tulvo {

SettingsPageScroll::SettingsPageScroll(SettingsSection section, SettingsNavigator& navigator,
                                       std::shared_ptr<MainQueue> mainQueue, QWidget* parent)
    : QScrollArea(parent), m_section(section), m_navigator(navigator), m_mainQueue(std::move(mainQueue))
{
    setFrameShape(QFrame::NoFrame);
    // The page's controls take the keyboard, not the scroll area around them (the focused control
    // is scrolled into view).
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_column = new QWidget;
    m_column->setAutoFillBackground(false);
    m_layout = new QVBoxLayout(m_column);
    m_layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    m_layout->setSpacing(kGroupSpacing);
    setWidget(m_column);
    viewport()->setAutoFillBackground(false);
    setObjectName(QStringLiteral("page.") + rawName(section));
    connect(&m_navigator, &SettingsNavigator::pendingAnchorChanged, this, [this] { consumePendingAnchor(); });
}

SettingsPageScroll::~SettingsPageScroll()
{
    m_lifetime.end();
}

void SettingsPageScroll::addGroup(QWidget* group)
{
    m_layout->addWidget(group);
}

void SettingsPageScroll::addStretch()
{
    m_layout->addStretch(1);
}

SettingsGroupView* SettingsPageScroll::group(SettingsAnchor anchor) const
{
    // Several groups may carry one anchor; the first one is where a jump lands.
    for (auto* candidate : m_column->findChildren<SettingsGroupView*>()) {
        if (candidate->anchor() == anchor) return candidate;
    }
    return nullptr;
}

void SettingsPageScroll::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    consumePendingAnchor();
}

void SettingsPageScroll::consumePendingAnchor()
{
    if (m_navigator.selection() != m_section) return;
    const auto anchor = m_navigator.pendingAnchor();
    if (!anchor) return;
    m_mainQueue->async(m_lifetime, [this, anchor = *anchor] {
        if (auto* target = group(anchor)) scrollToCentre(target);
        m_navigator.flash(anchor);
    });
}

void SettingsPageScroll::scrollToCentre(QWidget* target)
{
    m_column->adjustSize();
    const QPoint topLeft = target->mapTo(m_column, QPoint(0, 0));
    const int centre = topLeft.y() + target->height() / 2;
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(std::clamp(centre - viewport()->height() / 2, bar->minimum(), bar->maximum()));
}

} // namespace tulvo
