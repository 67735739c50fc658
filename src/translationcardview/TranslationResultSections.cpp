#include "translationcardview/TranslationResultSections.h"

#include "localization/Localization.h"
#include "translation/TranslationPreferences.h"
#include "translationcard/TranslationResultModel.h"
#include "translationcardview/DictionaryEntryView.h"
#include "translationcardview/TranslationCardEngineBody.h"
#include "translationcardview/TranslationResultElements.h"
#include "ui/PanelFont.h"
#include "ui/SymbolRegistry.h"
#include "ui/VerticalReorderList.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace tulvo {

namespace card_sections_detail {

constexpr double kSectionOrange[3] = {255, 149, 0};
constexpr double kBadgeSymbolPoints = 9;
constexpr double kDotSize = 4;
constexpr double kBadgeFrame = 14;

QColor sectionRgb(const double (&components)[3])
{
    return QColor::fromRgbF(components[0] / 255, components[1] / 255, components[2] / 255);
}

// A painted glyph of a fixed size (grip, chevron, badges).
class Glyph final : public QWidget {
public:
    Glyph(QSize size, QWidget* parent) : QWidget(parent) { setFixedSize(size); }
    void set(QString symbol, double points, QColor color)
    {
        m_symbol = std::move(symbol);
        m_points = points;
        m_color = std::move(color);
        m_dot = false;
        update();
    }
    void setDot(QColor color)
    {
        m_dot = true;
        m_color = std::move(color);
        update();
    }
    const QString& symbol() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_dot) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_color);
            painter.drawEllipse(QRectF(rect()).center() - QPointF(kDotSize / 2, kDotSize / 2), kDotSize / 2,
                                kDotSize / 2);
            return;
        }
        const QRectF glyph(QRectF(rect()).center() - QPointF(m_points / 2, m_points / 2),
                           QSizeF(m_points, m_points));
        paintCardSymbol(painter, glyph, m_symbol, m_color);
    }

private:
    QString m_symbol;
    double m_points = 9;
    QColor m_color;
    bool m_dot = false;
};

// The "Default" capsule.
class Capsule final : public QLabel {
public:
    Capsule(TranslationResultViewContext& context, QWidget* parent) : QLabel(parent), m_context(context)
    {
        setFont(panelFont(8, QFont::DemiBold));
        setContentsMargins(4, 1, 4, 1);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF bounds = rect();
        path.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
        painter.fillPath(path, m_context.theme.accentSoft());
        painter.end();
        QLabel::paintEvent(event);
    }

private:
    TranslationResultViewContext& m_context;
};

// The rounded section background (the source section and every engine section).
void paintSection(QWidget* widget, const TranslationResultViewContext& context, double bottomGap)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(widget->rect()).adjusted(0, 0, 0, -bottomGap),
                        TranslationResultSections::kCornerRadius, TranslationResultSections::kCornerRadius);
    painter.fillPath(path, context.theme.backgroundSecondary());
}

class SourceSection final : public QWidget {
public:
    SourceSection(TranslationResultViewContext& context, QWidget* parent)
        : QWidget(parent), m_context(context)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override { paintSection(this, m_context, 0); }

private:
    TranslationResultViewContext& m_context;
};

// The header row of an engine section: its click (or Space, Return) opens and closes the section.
class HeaderRow final : public QWidget {
public:
    HeaderRow(TranslationResultViewContext& context, QString hoverID, QWidget* parent)
        : QWidget(parent), m_context(context), m_hoverID(std::move(hoverID))
    {
        setFocusPolicy(Qt::TabFocus);
        m_context.hover.watch(this, TranslationCardHover::Kind::button, m_hoverID);
        connect(&m_context.hover, &TranslationCardHover::changed, this, qOverload<>(&QWidget::update));
    }
    std::function<void()> onToggle;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const bool hovered = m_context.hover.hoveredButton() == m_hoverID;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), TranslationResultSections::kCornerRadius,
                            TranslationResultSections::kCornerRadius);
        if (hovered) {
            painter.fillPath(path, withOpacity(m_context.theme.fgPrimary(),
                                               TranslationCardEngineSection::kHeaderHoverOpacity));
        }
        if (hasFocus()) {
            painter.setPen(QPen(m_context.theme.accent(), 1));
            painter.drawPath(path);
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onToggle) {
            onToggle();
            event->accept();
            return;
        }
        QWidget::mouseReleaseEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
             event->key() == Qt::Key_Enter) &&
            onToggle) {
            onToggle();
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    TranslationResultViewContext& m_context;
    QString m_hoverID;
};

} // namespace card_sections_detail

using namespace card_sections_detail;

// --- Engine section

TranslationCardEngineSection::TranslationCardEngineSection(TranslationResultViewContext& context,
                                                           TranslationProviderConfiguration engine,
                                                           QWidget* parent)
    : QWidget(parent), m_context(context), m_engine(std::move(engine))
{
    auto* column = new QVBoxLayout(this);
    // The gap below each section is part of its row, so the reorder list keeps the sections apart.
    column->setContentsMargins(0, 0, 0, int(TranslationResultSections::kSpacing));
    column->setSpacing(0);

    auto* header = new HeaderRow(context, QStringLiteral("section-") + m_engine.id, this);
    header->onToggle = [this] { m_context.model.toggleSection(m_engine.id); };
    m_header = header;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(int(kHeaderPaddingX), int(kHeaderPaddingY), int(kHeaderPaddingX),
                            int(kHeaderPaddingY));
    row->setSpacing(6);
    auto* grip = new Glyph(QSize(int(kGripWidth), int(kGripHeight)), header);
    grip->setCursor(Qt::OpenHandCursor);
    m_grip = grip;
    auto* chevron = new Glyph(QSize(10, 10), header);
    chevron->setObjectName(QStringLiteral("chevron"));
    m_name = makeCardLabel(10, QFont::DemiBold, header);
    m_default = new Capsule(context, header);
    m_spinner = new TranslationCardSpinner(context.theme.fgSecondary(), header);
    m_badge = new Glyph(QSize(int(kBadgeFrame), int(kBadgeFrame)), header);
    row->addWidget(grip);
    row->addWidget(chevron);
    row->addWidget(m_name);
    row->addWidget(m_default);
    row->addStretch(1);
    row->addWidget(m_spinner);
    row->addWidget(m_badge);
    column->addWidget(header);

    m_divider = makeCardDivider(context, Qt::Horizontal, 8, this);
    column->addWidget(m_divider);
    m_body = new TranslationCardEngineBody(context, TranslationCardEngineBody::Height::currentPage,
                                           kRunningHeight, this);
    m_body->targetChooser()->onChoose = [this](const QString& code) {
        if (onChooseTarget) onChooseTarget(code);
    };

    m_box = new QWidget(m_body);
    auto* box = new QVBoxLayout(m_box);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    m_editor = new TranslationCardEditor(m_box);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->onChange = [this](const QString& text) {
        // Editing a box changes only its engine's text: the selection stays and nothing is
        // translated again, so a run cannot overwrite what the user typed.
        TranslationResultModel& model = m_context.model;
        model.editDraft(m_engine.id, text);
        if (isPrimary()) model.lookUpTranslatedWord();
    };
    m_editor->onHeightChange = [this](double height) {
        m_editorHeight = height;
        m_editor->setFixedHeight(editorHeight());
    };
    box->addWidget(m_editor);
    m_entryDivider = makeCardDivider(context, Qt::Horizontal, 8, m_box);
    box->addWidget(m_entryDivider);
    m_targetEntry =
        new DictionaryEntryView(context.localization, context.speaker, DictionaryEntryView::Options{}, m_box);
    m_targetEntry->setContentsMargins(8, 6, 8, 6);
    box->addWidget(m_targetEntry);
    m_actions = new TranslationCardActionRow(context, m_engine.id, this, m_box);
    box->addWidget(m_actions);
    m_body->addResultPage(m_box);
    column->addWidget(m_body);

    connect(m_actions->pinButton(), &QAbstractButton::clicked, this,
            [this] { m_context.model.pinTranslation(m_engine.id, m_context.altHeld()); });
    connect(m_actions->copyButton(), &QAbstractButton::clicked, this,
            [this] { m_context.model.copyTranslation(m_engine.id); });
    m_context.hover.watch(this, TranslationCardHover::Kind::panel, m_engine.id);
    m_editor->setFixedHeight(editorHeight());
}

void TranslationCardEngineSection::setEngine(TranslationProviderConfiguration engine, int index)
{
    m_engine = std::move(engine);
    m_index = index;
}

bool TranslationCardEngineSection::isPrimary() const
{
    const std::vector<TranslationProviderConfiguration> engines = m_context.engines();
    return !engines.empty() && engines.front().id == m_engine.id;
}

int TranslationCardEngineSection::editorHeight() const
{
    return int(std::max(kMinimumEditorHeight, m_editorHeight.value_or(0)));
}

TranslationCardEngineSection::Body TranslationCardEngineSection::body() const
{
    const TranslationResultModel& model = m_context.model;
    if (!model.expanded().contains(m_engine.id)) return Body::closed;
    using Page = TranslationCardEngineBody::Page;
    switch (TranslationCardEngineBody::page(model, m_engine.id)) {
    case Page::running: return Body::running;
    case Page::pack: return Body::pack;
    case Page::chooser: return Body::chooser;
    case Page::failed: return Body::failed;
    case Page::result: return Body::box;
    }
    return Body::box;
}

TranslationCardStatusLine* TranslationCardEngineSection::statusLine() const
{
    return m_body->statusLine();
}

TranslationCardPackPrompt* TranslationCardEngineSection::packPrompt() const
{
    return m_body->packPrompt();
}

TranslationCardTargetChooser* TranslationCardEngineSection::targetChooser() const
{
    return m_body->targetChooser();
}

QLabel* TranslationCardEngineSection::failureLabel() const
{
    return m_body->failureLabel();
}

TranslationCardEngineSection::Badge TranslationCardEngineSection::badge() const
{
    const std::optional<TranslationResultModel::EngineStatus> status = m_context.model.status(m_engine.id);
    if (!status) return Badge::none;
    using Kind = TranslationResultModel::EngineStatus::Kind;
    switch (status->kind) {
    case Kind::running: return Badge::spinner;
    case Kind::ready: return Badge::dot;
    case Kind::failed: return Badge::warning;
    case Kind::needsPack: return Badge::download;
    case Kind::needsTarget: return Badge::globe;
    case Kind::idle: return Badge::none;
    }
    return Badge::none;
}

void TranslationCardEngineSection::refresh()
{
    const TranslationResultModel& model = m_context.model;
    const PanelTheme& theme = m_context.theme;
    const bool open = model.expanded().contains(m_engine.id);

    static_cast<Glyph*>(m_grip)->set(QStringLiteral("line.3.horizontal"), 9, theme.fgTertiary());
    m_grip->setToolTip(m_context.text(QStringLiteral("translate.provider.reorder")));
    auto* chevron = m_header->findChild<Glyph*>(QStringLiteral("chevron"));
    chevron->set(open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), 9,
                 theme.fgSecondary());
    m_name->setText(m_context.engineName(m_engine));
    setLabelColor(m_name, theme.fgPrimary());
    m_default->setText(m_context.text(QStringLiteral("translate.provider.default")));
    setLabelColor(m_default, theme.accent());
    // The badge stands by the default engine's own name only.
    m_default->setVisible(showsDefaultBadge() && !m_context.answeringEngine(m_engine));

    const Badge shownBadge = badge();
    m_spinner->setColor(theme.fgSecondary());
    m_spinner->setVisible(shownBadge == Badge::spinner);
    auto* glyph = static_cast<Glyph*>(m_badge);
    m_badge->setVisible(shownBadge != Badge::none && shownBadge != Badge::spinner);
    switch (shownBadge) {
    case Badge::dot: glyph->setDot(theme.accent()); break;
    case Badge::warning:
        glyph->set(QStringLiteral("exclamationmark.triangle.fill"), kBadgeSymbolPoints,
                   sectionRgb(kSectionOrange));
        break;
    case Badge::download:
        glyph->set(QStringLiteral("arrow.down.circle"), kBadgeSymbolPoints, sectionRgb(kSectionOrange));
        break;
    case Badge::globe: glyph->set(QStringLiteral("globe"), kBadgeSymbolPoints, theme.fgSecondary()); break;
    case Badge::none:
    case Badge::spinner: break;
    }

    const Body shown = body();
    m_divider->setVisible(shown != Body::closed);
    m_body->setVisible(shown != Body::closed);
    if (shown != Body::closed) m_body->showEngine(m_engine.id);

    const auto draft = model.drafts().find(m_engine.id);
    const QString text = draft == model.drafts().end() ? QString() : draft->second;
    refreshTranslationEditor(m_context, *m_editor, text);
    m_editor->setFixedHeight(editorHeight());
    const bool showsEntry = isPrimary() && model.targetDictionary().has_value();
    m_entryDivider->setVisible(showsEntry);
    m_targetEntry->setVisible(showsEntry);
    if (showsEntry) m_targetEntry->setOptions(targetEntryOptions(m_context));
    m_actions->pinButton()->setTooltip(m_context.text(QStringLiteral("translate.card.pin")));
    m_actions->setCopied(model.copiedEngineID() == m_engine.id);
    m_actions->copyButton()->setTooltip(m_context.text(QStringLiteral("translate.card.copy")));
    m_actions->setHasText(hasVisibleText(text));
    update();
}

void TranslationCardEngineSection::paintEvent(QPaintEvent*)
{
    paintSection(this, m_context, TranslationResultSections::kSpacing);
}

// --- Sections

TranslationResultSections::TranslationResultSections(TranslationResultViewContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(kSpacing));

    m_source = new SourceSection(context, this);
    auto* source = new QVBoxLayout(m_source);
    source->setContentsMargins(0, 0, 0, 0);
    source->setSpacing(0);
    m_sourceTitle = new TranslationCardSourceTitle(context, m_source);
    m_sourceTitle->setContentsMargins(8, 6, 8, 0);
    m_sourceTitle->setCursor(Qt::OpenHandCursor);
    source->addWidget(m_sourceTitle);
    m_sourceEditor = makeSourceEditor(context, m_source);
    m_sourceEditor->onHeightChange = [this](double height) {
        m_sourceHeight = height;
        m_sourceEditor->setFixedHeight(sourceEditorHeight());
    };
    source->addWidget(m_sourceEditor);
    m_sourceEntryDivider = makeCardDivider(context, Qt::Horizontal, 8, m_source);
    source->addWidget(m_sourceEntryDivider);
    m_sourceEntry = new DictionaryEntryView(context.localization, context.speaker,
                                            DictionaryEntryView::Options{}, m_source);
    m_sourceEntry->setContentsMargins(8, 6, 8, 6);
    source->addWidget(m_sourceEntry);
    m_sourceActions = makeSourceActions(context, m_source, m_source);
    source->addWidget(m_sourceActions);
    m_context.hover.watch(m_source, TranslationCardHover::Kind::panel, QStringLiteral("source"));
    column->addWidget(m_source);

    m_list = new VerticalReorderList(this);
    m_list->onCommit = [this](int from, int to) {
        // Stored as the user's engine list; the subscribers (this card among them) read it again.
        m_context.preferences.moveProvider(from, to);
        refresh();
    };
    column->addWidget(m_list);
    column->addStretch(1);
    m_sourceEditor->setFixedHeight(sourceEditorHeight());
    refresh();
}

std::vector<TranslationCardEngineSection*> TranslationResultSections::engineSections() const
{
    std::vector<TranslationCardEngineSection*> sections;
    for (int i = 0; i < m_list->count(); ++i)
        sections.push_back(static_cast<TranslationCardEngineSection*>(m_list->row(i)));
    return sections;
}

int TranslationResultSections::sourceEditorHeight() const
{
    return int(std::clamp(m_sourceHeight.value_or(0), kMinimumSourceHeight, kMaximumSourceHeight));
}

void TranslationResultSections::rebuildEngines(const std::vector<TranslationProviderConfiguration>& engines)
{
    std::map<QString, TranslationCardEngineSection*> existing;
    while (m_list->count() > 0) {
        auto* section = static_cast<TranslationCardEngineSection*>(m_list->takeRow(m_list->count() - 1));
        existing[section->engine().id] = section;
    }
    for (const TranslationProviderConfiguration& engine : engines) {
        TranslationCardEngineSection* section = nullptr;
        if (const auto found = existing.find(engine.id); found != existing.end()) {
            section = found->second;
            existing.erase(found);
        } else {
            section = new TranslationCardEngineSection(m_context, engine);
            section->onChooseTarget = [this](const QString& code) {
                if (onChooseTarget) onChooseTarget(code);
            };
        }
        m_list->addRow(section, section->grip());
    }
    for (auto& [id, section] : existing)
        section->deleteLater();
}

void TranslationResultSections::refresh()
{
    const TranslationResultModel& model = m_context.model;

    m_sourceTitle->refresh();
    refreshSource(m_context, *m_sourceEditor, *m_sourceActions);
    m_sourceEditor->setFixedHeight(sourceEditorHeight());
    const bool hasEntry = model.dictionary().has_value();
    m_sourceEntryDivider->setVisible(hasEntry);
    m_sourceEntry->setVisible(hasEntry);
    if (hasEntry) m_sourceEntry->setOptions(sourceEntryOptions(m_context));
    m_source->update();

    const std::vector<TranslationProviderConfiguration> engines = m_context.engines();
    std::vector<TranslationCardEngineSection*> sections = engineSections();
    const bool sameOrder =
        sections.size() == engines.size() && std::equal(engines.begin(), engines.end(), sections.begin(),
                                                        [](const TranslationProviderConfiguration& engine,
                                                           const TranslationCardEngineSection* section) {
                                                            return section->engine().id == engine.id;
                                                        });
    // A drag under way keeps its rows; the order is read again once it ends.
    if (!sameOrder && !m_list->reorder().isDragging()) {
        rebuildEngines(engines);
        sections = engineSections();
    }
    for (size_t i = 0; i < sections.size() && i < engines.size(); ++i) {
        sections[i]->setEngine(engines[i], int(i));
        sections[i]->refresh();
    }
}

} // namespace tulvo
