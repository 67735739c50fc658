#include "panelview/PreviewTextEditor.h"

#include "panel/ClipboardPanelViewModel.h"
#include "panel/PanelTexts.h"
#include "panel/PreviewTextEditing.h"
#include "ui/PanelFont.h"
#include "ui/SymbolRegistry.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace tulvo {

namespace {

constexpr int kBoxPaddingH = 8;
constexpr int kBoxPaddingV = 6;
constexpr int kNotePaddingH = 4;
constexpr double kNoteSymbolPoints = 11;
constexpr int kBusySide = 16;
constexpr int kBusyTurnMs = 900;

// The rounded box around the text.
class EditorBox final : public QWidget {
public:
    explicit EditorBox(QWidget* parent) : QWidget(parent) {}
    void setTheme(const PanelTheme& theme)
    {
        m_theme = theme;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(frame, PreviewTextEditor::kBoxCornerRadius, PreviewTextEditor::kBoxCornerRadius);
        painter.fillPath(path, faded(m_theme.fgPrimary(), PreviewTextEditor::kBoxFillOpacity));
        painter.setPen(QPen(faded(m_theme.fgTertiary(), PreviewTextEditor::kBoxBorderOpacity), 1));
        painter.drawPath(path);
    }

private:
    PanelTheme m_theme;
};

} // namespace

// The line above the box: formatting is not kept.
class EditorNote final : public QWidget {
public:
    explicit EditorNote(QWidget* parent) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setText(const QString& text)
    {
        m_text = text;
        updateGeometry();
        update();
    }
    void setTheme(const PanelTheme& theme)
    {
        m_theme = theme;
        update();
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(panelFont(PreviewTextEditor::kNoteFontSize));
        return {metrics.horizontalAdvance(m_text) + 2 * kNotePaddingH + 20, metrics.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFont font = panelFont(PreviewTextEditor::kNoteFontSize);
        const QFontMetricsF metrics(font);
        const double symbolTop = (height() - kNoteSymbolPoints) / 2;
        Symbols::paint(painter, QRectF(kNotePaddingH, symbolTop, kNoteSymbolPoints, kNoteSymbolPoints),
                       QStringLiteral("text.alignleft"), m_theme.fgTertiary());
        const double left = kNotePaddingH + kNoteSymbolPoints + 5;
        painter.setFont(font);
        painter.setPen(m_theme.fgTertiary());
        const QRectF textRect(left, 0, std::max(0.0, width() - left - kNotePaddingH), height());
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(m_text, Qt::ElideRight, textRect.width()));
    }

private:
    QString m_text;
    PanelTheme m_theme;
};

// A small turning arc while the text loads.
class EditorBusyIndicator final : public QWidget {
public:
    explicit EditorBusyIndicator(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(kBusySide, kBusySide);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_turn = new QVariantAnimation(this);
        m_turn->setStartValue(0.0);
        m_turn->setEndValue(360.0);
        m_turn->setDuration(kBusyTurnMs);
        m_turn->setLoopCount(-1);
        connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_angle = value.toDouble();
            update();
        });
    }
    void setColor(const QColor& color)
    {
        m_color = color;
        update();
    }
    void setRunning(bool running)
    {
        setVisible(running);
        if (running)
            m_turn->start();
        else
            m_turn->stop();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF ring = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        painter.setPen(QPen(faded(m_color, 0.25), 2));
        painter.drawEllipse(ring);
        QPen arc(m_color, 2);
        arc.setCapStyle(Qt::RoundCap);
        painter.setPen(arc);
        painter.drawArc(ring, qRound(-m_angle * 16), 90 * 16);
    }

private:
    QVariantAnimation* m_turn = nullptr;
    double m_angle = 0;
    QColor m_color = Qt::gray;
};

PreviewTextEditor::PreviewTextEditor(ClipboardPanelViewModel& model, QWidget* parent)
    : QWidget(parent), m_model(&model)
{
    const Localizer* texts = model.texts();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(kSpacing);

    m_note = new EditorNote(this);
    m_note->setText(panelText(texts, QStringLiteral("preview.edit.plainNote")));
    layout->addWidget(m_note);

    auto* box = new EditorBox(this);
    m_box = box;
    auto* boxLayout = new QGridLayout(box);
    boxLayout->setContentsMargins(kBoxPaddingH, kBoxPaddingV, kBoxPaddingH, kBoxPaddingV);
    m_edit = new QPlainTextEdit(box);
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setFont(panelFont(kFontSize));
    m_edit->viewport()->setAutoFillBackground(false);
    m_edit->setAutoFillBackground(false);
    m_edit->setGraphicsEffect(new QGraphicsOpacityEffect(m_edit));
    boxLayout->addWidget(m_edit, 0, 0);
    m_busy = new EditorBusyIndicator(box);
    boxLayout->addWidget(m_busy, 0, 0, Qt::AlignCenter);
    layout->addWidget(box, 1);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(kSpacing);
    buttons->addStretch(1);
    m_cancel = new QPushButton(panelText(texts, QStringLiteral("common.cancel")), this);
    m_save = new QPushButton(panelText(texts, QStringLiteral("common.save")), this);
    m_save->setDefault(false);
    m_save->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, [this] { cancel(); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] { applyState(); });
    m_edit->installEventFilter(this);

    connect(&model, &ClipboardPanelViewModel::contentEditRequested, this, [this] {
        if (!m_model) return;
        if (const auto selected = m_model->selected()) open(*selected);
    });
    connect(&model, &ClipboardPanelViewModel::selectionChanged, this, [this] {
        if (!m_model || !m_clip) return;
        const auto selectedID = m_model->selection().selectedID;
        if (!selectedID || *selectedID != m_clip->id) cancel();
    });

    applyTheme();
    applyState();
}

PreviewTextEditor::~PreviewTextEditor()
{
    m_lifetime.end();
    if (isEditing() && m_model) m_model->setEditingPreviewContent(false);
}

bool PreviewTextEditor::handleKey(QKeyEvent* event)
{
    const bool commit = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                        event->modifiers().testFlag(Qt::ControlModifier);
    if (commit) {
        save();
        return true;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (m_state != State::saving) cancel();
        return true;
    }
    return false;
}

bool PreviewTextEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event)))
        return true;
    // The text field would take Ctrl+Return as a line break before it reaches the window.
    if (watched == m_edit && event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            key->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PreviewTextEditor::keyPressEvent(QKeyEvent* event)
{
    if (!handleKey(event)) QWidget::keyPressEvent(event);
}

void PreviewTextEditor::setTheme(const PanelTheme& theme)
{
    m_theme = theme;
    applyTheme();
}

void PreviewTextEditor::applyTheme()
{
    m_note->setTheme(m_theme);
    static_cast<EditorBox*>(m_box)->setTheme(m_theme);
    m_busy->setColor(m_theme.fgSecondary());
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, m_theme.fgPrimary());
    palette.setColor(QPalette::Highlight, m_theme.accentSoft());
    palette.setColor(QPalette::HighlightedText, m_theme.fgPrimary());
    m_edit->setPalette(palette);
    for (QPushButton* button : {m_cancel, m_save}) {
        QPalette buttonPalette = button->palette();
        buttonPalette.setColor(QPalette::Button, m_theme.backgroundSecondary());
        buttonPalette.setColor(QPalette::ButtonText, m_theme.fgPrimary());
        buttonPalette.setColor(QPalette::Disabled, QPalette::ButtonText, m_theme.fgTertiary());
        buttonPalette.setColor(QPalette::Window, m_theme.background());
        button->setPalette(buttonPalette);
    }
    update();
}

QString PreviewTextEditor::text() const
{
    return m_edit->toPlainText();
}

bool PreviewTextEditor::canSave() const
{
    return PreviewTextEditing::canSaveEdit(text(), m_original);
}

void PreviewTextEditor::begin(const ClipItem& clip)
{
    ++m_generation;
    m_clip = clip;
    m_state = State::loading;
    m_original.clear();
    m_flattened = PreviewTextEditing::flattensFormatting(clip.kind);
    {
        const QSignalBlocker quiet(m_edit);
        m_edit->clear();
    }
    if (m_model) m_model->setEditingPreviewContent(true);
    applyState();
    if (onOpened) onOpened();
}

void PreviewTextEditor::open(const ClipItem& clip)
{
    if (isEditing() || !m_model) return;
    begin(clip);
    const int generation = m_generation;
    m_model->documents().editableText(
        clip.id, m_lifetime.bind([this, generation, id = clip.id](ContentEditing::EditableText loaded) {
            if (generation != m_generation || m_state != State::loading || !m_model) return;
            const auto selectedID = m_model->selection().selectedID;
            if (!selectedID || *selectedID != id) return;
            finishLoad(loaded.text, loaded.truncated);
        }));
}

void PreviewTextEditor::open(const ClipItem& clip, const QString& text)
{
    if (isEditing() || !m_model) return;
    begin(clip);
    std::int64_t characters = 0;
    for (const QChar c : text)
        if (!c.isLowSurrogate()) ++characters;
    finishLoad(text, characters > ClipDocuments::tooLargeToEditLimit);
}

void PreviewTextEditor::finishLoad(const QString& text, bool truncated)
{
    if (truncated) {
        close(false);
        if (m_model) m_model->documents().notifyTooLargeToEdit();
        return;
    }
    const QString shown = m_flattened ? PreviewTextEditing::trimOuterBlankLines(text) : text;
    m_original = shown;
    m_state = State::editing;
    {
        const QSignalBlocker quiet(m_edit);
        m_edit->setPlainText(shown);
    }
    applyState();
    m_edit->setFocus(Qt::OtherFocusReason);
}

void PreviewTextEditor::cancel()
{
    if (!isEditing()) return;
    close(false);
}

void PreviewTextEditor::close(bool saved)
{
    ++m_generation;
    m_state = State::closed;
    m_clip.reset();
    m_flattened = false;
    if (!saved) {
        m_original.clear();
        const QSignalBlocker quiet(m_edit);
        m_edit->clear();
    }
    if (m_model && m_model->isEditingPreviewContent()) m_model->setEditingPreviewContent(false);
    applyState();
    if (onClosed) onClosed();
}

void PreviewTextEditor::save()
{
    if (m_state != State::editing || !canSave() || !m_model || !m_clip) return;
    m_state = State::saving;
    applyState();
    const int generation = m_generation;
    m_model->documents().saveClipContentEdit(
        m_clip->id, text(), m_lifetime.bind([this, generation](std::optional<ClipItem> updated) {
            if (generation != m_generation || m_state != State::saving) return;
            m_state = State::editing;
            if (!updated) {
                applyState();
                return;
            }
            close(true);
            if (onSaved) onSaved(*updated);
        }));
}

void PreviewTextEditor::applyState()
{
    const bool loading = m_state == State::loading;
    const bool saving = m_state == State::saving;
    m_note->setVisible(m_flattened);
    m_edit->setReadOnly(loading || saving);
    m_edit->setEnabled(!loading && !saving);
    static_cast<QGraphicsOpacityEffect*>(m_edit->graphicsEffect())->setOpacity(loading ? 0.0 : 1.0);
    m_busy->setRunning(loading);
    m_cancel->setEnabled(!saving);
    m_save->setEnabled(m_state == State::editing && canSave());
}

} // namespace tulvo
