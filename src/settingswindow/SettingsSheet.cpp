#include "settingswindow/SettingsSheet.h"

#include "settingswindow/SettingsKit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tulvo {

namespace {

QFrame* hairline(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

} // namespace

SettingsSheet::SettingsSheet(const QString& title, QWidget* parent) : QDialog(parent)
{
    setWindowModality(Qt::WindowModal);
    // A dialog is a window of its own and does not inherit its parent's palette.
    if (parent) setPalette(parent->window()->palette());
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_title = new QLabel(title, this);
    m_title->setFont(settingskit::headlineFont());
    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 18, 20, 12);
    header->addWidget(m_title);
    layout->addLayout(header);
    layout->addWidget(hairline(this));
    m_content = new QVBoxLayout;
    m_content->setContentsMargins(20, 16, 20, 16);
    m_content->setSpacing(12);
    layout->addLayout(m_content, 1);
    layout->addWidget(hairline(this));
    m_footer = new QHBoxLayout;
    m_footer->setContentsMargins(20, 12, 20, 12);
    m_footer->addStretch();
    layout->addLayout(m_footer);
}

void SettingsSheet::setTitle(const QString& title)
{
    setWindowTitle(title);
    m_title->setText(title);
}

QPushButton* SettingsSheet::addFooterButton(const QString& text, bool isDefault)
{
    auto* button = new QPushButton(text, this);
    button->setDefault(isDefault);
    button->setAutoDefault(isDefault);
    m_footer->addWidget(button);
    return button;
}

QPushButton* SettingsSheet::addLeadingFooterButton(const QString& text)
{
    auto* button = new QPushButton(text, this);
    button->setAutoDefault(false);
    m_footer->insertWidget(m_leadingCount++, button);
    return button;
}

} // namespace tulvo
