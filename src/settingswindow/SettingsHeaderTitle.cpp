#include "settingswindow/SettingsHeaderTitle.h"

#include "core/Clock.h"
#include "localization/Localization.h"
#include "settings/SettingsService.h"
#include "settingswindow/SettingsKit.h"
#include "system/CaptureSharingSettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>

namespace tulvo {

bool TitleClickCounter::registerClick(double now)
{
    count = now - lastClick < kQuickClickSeconds ? count + 1 : 1;
    lastClick = now;
    if (count < kClicksToPrompt) return false;
    count = 0;
    return true;
}

SettingsHeaderTitle::SettingsHeaderTitle(BuildProduct product, SettingsService& settings,
                                         LocalizationManager& texts, std::shared_ptr<const Clock> clock,
                                         QWidget* parent)
    : QWidget(parent), m_settings(settings), m_texts(texts),
      m_clock(clock ? std::move(clock) : std::make_shared<SystemClock>())
{
    setObjectName(QStringLiteral("settingsHeaderTitle"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(makeProductIcon(product, 20, this));
    m_title = new QLabel(this);
    QFont titleFont;
    titleFont.setPixelSize(15);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    // The clicks are the title row's, wherever on it they land.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_title);
    retranslate();
}

SettingsHeaderTitle::~SettingsHeaderTitle() = default;

void SettingsHeaderTitle::retranslate()
{
    m_title->setText(m_texts.string(QStringLiteral("settings.title")));
}

QMessageBox* SettingsHeaderTitle::prompt() const
{
    return m_prompt && m_prompt->isVisible() ? m_prompt.data() : nullptr;
}

void SettingsHeaderTitle::mousePressEvent(QMouseEvent* event)
{
    // Taken here, so the press does not reach the header and start a drag of the window.
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    if (m_clicks.registerClick(m_clock->uptime())) openPrompt();
}

void SettingsHeaderTitle::openPrompt()
{
    if (prompt()) return;
    // The texts follow the value as it is now, each time the prompt opens.
    const bool visible = m_settings.current<CaptureSharingSettings>().visibleToOtherApps;
    auto* box = new QMessageBox(this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("captureVisibilityPrompt"));
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Question);
    box->setText(m_texts.string(QStringLiteral("settings.captureDemo.title")));
    box->setInformativeText(m_texts.string(visible ? QStringLiteral("settings.captureDemo.disableMessage")
                                                   : QStringLiteral("settings.captureDemo.enableMessage")));
    QPushButton* confirm =
        box->addButton(m_texts.string(visible ? QStringLiteral("settings.captureDemo.disable")
                                              : QStringLiteral("settings.captureDemo.enable")),
                       QMessageBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("confirm"));
    QPushButton* cancel =
        box->addButton(m_texts.string(QStringLiteral("common.cancel")), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    box->setDefaultButton(confirm);
    box->setEscapeButton(cancel);
    connect(confirm, &QPushButton::clicked, this, [this] {
        // Read again: the value may have changed while the prompt was open.
        const bool now = m_settings.current<CaptureSharingSettings>().visibleToOtherApps;
        m_settings.set(&CaptureSharingSettings::visibleToOtherApps, !now);
    });
    m_prompt = box;
    box->open();
}

} // namespace tulvo
