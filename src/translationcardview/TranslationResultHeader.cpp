#include "translationcardview/TranslationResultHeader.h"

#include "translationcard/TranslationResultModel.h"
#include "translationcardview/TranslationResultElements.h"
#include "ui/PanelFont.h"
#include "ui/SymbolRegistry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace tulvo {

namespace card_header_detail {

constexpr double kSymbolPoints = 13;
constexpr double kLayoutSymbolPoints = 11;
constexpr double kHeaderSymbolPoints = 12;
constexpr double kKeepRotation = 45;
constexpr int kElapsedShownFrom = 2;

} // namespace card_header_detail

TranslationResultHeader::TranslationResultHeader(TranslationResultViewContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setFixedHeight(int(kHeight));
    setCursor(Qt::OpenHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(kSpacing));
    // The symbol is painted; the title starts after it.
    row->addSpacing(int(card_header_detail::kSymbolPoints));
    m_title = makeCardLabel(kTitlePoints, QFont::DemiBold, this);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_title->setMinimumWidth(0);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_title, 1);
    row->addSpacing(8);

    m_layout = new TranslationCardButton(context, TranslationCardButton::Style::header,
                                         QStringLiteral("layout"), this);
    m_language = new TranslationCardButton(context, TranslationCardButton::Style::header,
                                           QStringLiteral("target"), this);
    m_keep = new TranslationCardButton(context, TranslationCardButton::Style::header, QStringLiteral("keep"),
                                       this);
    for (TranslationCardButton* button : {m_layout, m_language, m_keep}) {
        button->setCursor(Qt::ArrowCursor);
        row->addWidget(button);
    }
    m_menu = new QMenu(this);
    connect(m_layout, &QAbstractButton::clicked, this, [this] {
        const TranslationCardLayout now = m_context.model.layout();
        m_context.model.setLayout(now == TranslationCardLayout::vertical ? TranslationCardLayout::horizontal
                                                                         : TranslationCardLayout::vertical);
    });
    connect(m_language, &QAbstractButton::clicked, this, [this] {
        QMenu* menu = languageMenu();
        menu->popup(m_language->mapToGlobal(QPoint(0, m_language->height())));
    });
    connect(m_keep, &QAbstractButton::clicked, this,
            [this] { m_context.model.setKeptOnScreen(!m_context.model.isKeptOnScreen()); });
    connect(&m_context.hover, &TranslationCardHover::changed, this, qOverload<>(&QWidget::update));
    refresh();
}

QMenu* TranslationResultHeader::languageMenu()
{
    populateLanguageMenu(
        *m_menu, m_context,
        [this](const QString& code) {
            if (onChooseTarget) onChooseTarget(code);
        },
        [this] {
            if (onMakeDefault) onMakeDefault();
        });
    return m_menu;
}

QString TranslationResultHeader::title() const
{
    const TranslationResultModel& model = m_context.model;
    switch (model.phase()) {
    case TranslationResultModel::Phase::recognizing:
        return m_context.text(QStringLiteral("translate.card.recognizing"));
    case TranslationResultModel::Phase::empty:
        return m_context.text(QStringLiteral("translate.error.noText"));
    case TranslationResultModel::Phase::ready: break;
    }
    if (!model.pairLabel().isEmpty()) return model.pairLabel();
    if (!model.isTranslatingAnything()) {
        // Nothing runs and nothing was translated (the engine failed, or the card waits for a
        // target): the card no longer says it is translating.
        return m_context.text(QStringLiteral("translate.sticker.title"));
    }
    if (model.elapsedSeconds() >= card_header_detail::kElapsedShownFrom)
        return m_context.text(QStringLiteral("annotation.translate.running.elapsed"), model.elapsedSeconds());
    return m_context.text(QStringLiteral("translate.card.translating"));
}

void TranslationResultHeader::refresh()
{
    const TranslationResultModel& model = m_context.model;
    m_title->setText(title());
    setLabelColor(m_title, m_context.theme.fgPrimary());
    const bool stacked = model.layout() == TranslationCardLayout::vertical;
    m_layout->setSymbol(stacked ? QStringLiteral("rectangle.split.2x1")
                                : QStringLiteral("rectangle.split.1x2"),
                        card_header_detail::kLayoutSymbolPoints);
    m_layout->setTooltip(m_context.text(stacked ? QStringLiteral("translate.card.layout.horizontal")
                                                : QStringLiteral("translate.card.layout.vertical")));
    m_language->setSymbol(QStringLiteral("globe"), card_header_detail::kHeaderSymbolPoints);
    m_language->setTooltip(m_context.text(QStringLiteral("annotation.translate.target")));
    const bool kept = model.isKeptOnScreen();
    m_keep->setSymbol(kept ? QStringLiteral("pin.fill") : QStringLiteral("pin"),
                      card_header_detail::kHeaderSymbolPoints, card_header_detail::kKeepRotation);
    m_keep->setTint(kept ? std::optional<QColor>(m_context.theme.vividAccent()) : std::nullopt);
    m_keep->setTooltip(m_context.text(kept ? QStringLiteral("translate.card.unkeep")
                                           : QStringLiteral("translate.card.keep")));
    update();
}

void TranslationResultHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = card_header_detail::kSymbolPoints;
    Symbols::paint(painter, QRectF(0, (height() - side) / 2, side, side), QStringLiteral("translate"),
                   m_context.theme.fgSecondary());
}

void TranslationResultHeader::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && onDragStart) {
        onDragStart(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace tulvo
