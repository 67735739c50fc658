#include "translationcardview/TranslationCardEngineBody.h"

#include "translationcard/TranslationResultModel.h"
#include "translationcardview/TranslationResultElements.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tulvo {

namespace {

constexpr double kFailureRed[3] = {255, 59, 48};

} // namespace

TranslationCardEngineBody::TranslationCardEngineBody(TranslationResultViewContext& context, Height height,
                                                     double runningHeight, QWidget* parent)
    : QStackedWidget(parent), m_context(context), m_height(height)
{
    // Added in the order of Page, so a page's index is its value.
    m_status = new TranslationCardStatusLine(context);
    addPage(m_status, runningHeight);
    m_pack = new TranslationCardPackPrompt(context);
    addPage(m_pack, 0);
    m_chooser = new TranslationCardTargetChooser(context);
    addPage(m_chooser, 0);
    m_failure = makeCardLabel(12, QFont::Normal, nullptr);
    m_failure->setWordWrap(true);
    m_failure->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setLabelColor(m_failure,
                  QColor::fromRgbF(kFailureRed[0] / 255, kFailureRed[1] / 255, kFailureRed[2] / 255));
    addPage(m_failure, 0);
}

void TranslationCardEngineBody::addPage(QWidget* content, double fixedHeight)
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(int(kPagePadding), int(kPagePadding), int(kPagePadding), int(kPagePadding));
    layout->setSpacing(int(kPageSpacing));
    content->setParent(page);
    layout->addWidget(content);
    layout->addStretch(1);
    if (fixedHeight > 0) page->setFixedHeight(int(fixedHeight));
    addWidget(page);
}

void TranslationCardEngineBody::addResultPage(QWidget* page)
{
    Q_ASSERT(count() == int(Page::result));
    addWidget(page);
}

TranslationCardEngineBody::Page TranslationCardEngineBody::page(const TranslationResultModel& model,
                                                                const QString& engineID)
{
    const std::optional<TranslationResultModel::EngineStatus> status = model.status(engineID);
    if (!status) return Page::result;
    using Kind = TranslationResultModel::EngineStatus::Kind;
    switch (status->kind) {
    case Kind::needsPack: return Page::pack;
    case Kind::needsTarget: return Page::chooser;
    case Kind::failed: return Page::failed;
    case Kind::running: {
        const auto draft = model.drafts().find(engineID);
        return draft == model.drafts().end() || draft->second.isEmpty() ? Page::running : Page::result;
    }
    case Kind::idle:
    case Kind::ready: return Page::result;
    }
    return Page::result;
}

void TranslationCardEngineBody::showEngine(const QString& engineID)
{
    const Page shown = page(m_context.model, engineID);
    const std::optional<TranslationResultModel::EngineStatus> status = m_context.model.status(engineID);
    switch (shown) {
    case Page::running: m_status->setText(m_context.runningText()); break;
    case Page::pack: m_pack->setPair(status->source, status->target, status->message); break;
    case Page::chooser: m_chooser->setDetected(status->detected); break;
    case Page::failed: m_failure->setText(status->message); break;
    case Page::result: break;
    }
    showPage(shown);
}

void TranslationCardEngineBody::showStatus(const QString& text)
{
    m_status->setText(text);
    showPage(Page::running);
}

void TranslationCardEngineBody::showPage(Page page)
{
    setCurrentIndex(int(page));
    m_status->refreshTheme();
}

// A section's body is as tall as its current page; QStackedWidget alone takes the tallest page's.

QSize TranslationCardEngineBody::sizeHint() const
{
    if (m_height == Height::tallestPage) return QStackedWidget::sizeHint();
    const QWidget* page = currentWidget();
    if (!page) return {0, 0};
    const int h = page->hasHeightForWidth() ? page->heightForWidth(width()) : page->sizeHint().height();
    return {page->sizeHint().width(), h};
}

QSize TranslationCardEngineBody::minimumSizeHint() const
{
    if (m_height == Height::tallestPage) return QStackedWidget::minimumSizeHint();
    return {0, sizeHint().height()};
}

bool TranslationCardEngineBody::hasHeightForWidth() const
{
    if (m_height == Height::tallestPage) return QStackedWidget::hasHeightForWidth();
    return currentWidget() && currentWidget()->hasHeightForWidth();
}

int TranslationCardEngineBody::heightForWidth(int width) const
{
    if (m_height == Height::tallestPage) return QStackedWidget::heightForWidth(width);
    return currentWidget() ? currentWidget()->heightForWidth(width) : 0;
}

} // namespace tulvo
