#include "editorview/OCRRow.h"

#include "core/MainQueue.h"
#include "editor/AnnotationEditorController.h"
#include "localization/Localizer.h"
#include "ui/PanelTheme.h"
#include "widgets/BarButton.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tulvo::editorview {

namespace {

// The check mark's green.
const QColor kCopiedTint(0x34, 0xC7, 0x59);

} // namespace

OCRRow::OCRRow(editor::AnnotationEditorController& controller, const ToolbarContext& context,
               CopiedFeedback* feedback, QWidget* parent)
    : QWidget(parent), m_controller(&controller), m_context(context),
      m_feedback(feedback ? feedback : new CopiedFeedback(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    m_status = new QLabel(this);
    QFont font = m_status->font();
    font.setPointSizeF(kStatusPoints);
    m_status->setFont(font);
    QPalette statusPalette = m_status->palette();
    statusPalette.setColor(QPalette::WindowText, PanelTheme(m_context.dark).fgSecondary());
    m_status->setPalette(statusPalette);
    layout->addWidget(m_status, 0, Qt::AlignVCenter);

    m_copyAll = new widgets::BarButton(
        m_context.tooltip, QStringLiteral("doc.on.doc"),
        m_context.texts ? m_context.texts->string(QStringLiteral("annotation.ocr.copyAll")) : QString(),
        [this] { copyAll(); }, this);
    layout->addWidget(m_copyAll, 0, Qt::AlignVCenter);

    connect(&controller, &editor::AnnotationEditorController::published, this, &OCRRow::refresh);
    connect(m_feedback, &CopiedFeedback::changed, this, &OCRRow::showFeedback);
    refresh();
    showFeedback();
}

OCRRow::~OCRRow() = default;

QString OCRRow::statusText() const
{
    using Phase = editor::AnnotationEditorController::OCRState::Phase;
    QString key = QStringLiteral("annotation.ocr.running");
    if (m_controller && m_controller->ocrState->phase == Phase::ready)
        key = m_controller->ocrState->hasText ? QStringLiteral("annotation.ocr.hint")
                                              : QStringLiteral("annotation.ocr.none");
    return m_context.texts ? m_context.texts->string(key) : key;
}

void OCRRow::refresh()
{
    m_status->setText(statusText());
}

void OCRRow::copyAll()
{
    if (!m_controller || !m_controller->onCopyAllRecognizedText) return;
    if (!m_controller->onCopyAllRecognizedText()) return;
    m_feedback->confirm(m_context.mainQueue.get());
}

void OCRRow::showFeedback()
{
    const bool shown = m_feedback && m_feedback->isShown();
    m_copyAll->setSymbol(shown ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"));
    m_copyAll->setTint(shown ? std::optional<QColor>(kCopiedTint) : std::nullopt);
}

} // namespace tulvo::editorview
