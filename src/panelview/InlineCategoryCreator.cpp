#include "panelview/InlineCategoryCreator.h"

#include "core/MainQueue.h"
#include "panel/CategoryCreatorRules.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panelview/ChromeText.h"
#include "ui/PanelFont.h"
#include "ui/SymbolRegistry.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <algorithm>

namespace tulvo {

namespace {

constexpr double kSecondFocusClaimSeconds = 0.05;

// The leading button: a colour dot or a symbol, drawn by its creator.
class CycleButton final : public QAbstractButton {
public:
    CycleButton(std::function<void(QPainter&, const QRectF&)> painter, QWidget* parent)
        : QAbstractButton(parent), m_painter(std::move(painter))
    {
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_painter(painter, QRectF(rect()));
    }

private:
    std::function<void(QPainter&, const QRectF&)> m_painter;
};

std::optional<FilterCategory> findCategory(const std::vector<FilterCategory>& categories, const QString& id)
{
    const auto found = std::ranges::find(categories, id, &FilterCategory::id);
    if (found == categories.end()) return std::nullopt;
    return *found;
}

} // namespace

InlineCategoryCreator::InlineCategoryCreator(ClipboardPanelViewModel& model, const Localizer* texts,
                                             Style style, QWidget* parent, std::function<int(int)> pickIcon)
    : QWidget(parent), m_model(model), m_texts(texts), m_style(style)
{
    const auto& categories = m_model.settings().categories;
    if (const auto& prompt = m_model.state().categories.categoryCreatePrompt) {
        m_promptID = prompt->id;
        m_editingID = prompt->editingCategoryID;
        m_pendingIDs = prompt->pendingItemIDs;
    }
    m_seenCommitToken = m_model.state().categories.categoryEditorCommitToken;
    const auto edited = m_editingID ? findCategory(categories, *m_editingID) : std::nullopt;
    if (edited) {
        m_shownName = m_model.categoryEditing().localizedName(*edited);
        m_tintHex = edited->tint;
        m_symbol = edited->symbol;
    } else {
        if (!pickIcon)
            pickIcon = [](int count) { return static_cast<int>(QRandomGenerator::system()->bounded(count)); };
        m_tintHex = CategoryCreatorRules::firstUnusedTint(categories);
        m_symbol = CategoryCreatorRules::pickIcon(categories, pickIcon);
    }

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("categoryCreator"));
    m_field->setFrame(false);
    m_field->setFont(panelFont(kTextSize, QFont::Medium));
    m_field->setText(m_shownName);
    m_field->setPlaceholderText(chrome_text::text(m_texts, QStringLiteral("category.create.placeholder")));
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::returnPressed, this, &InlineCategoryCreator::commit);

    m_button = new CycleButton(
        [this](QPainter& painter, const QRectF& box) {
            const QPointF centre = box.center();
            if (m_style == Style::color) {
                const QColor fill =
                    (m_tintHex ? colorFromHexString(*m_tintHex) : std::nullopt).value_or(QColor(Qt::gray));
                painter.setPen(Qt::NoPen);
                painter.setBrush(fill);
                painter.drawEllipse(centre, kColorDot / 2, kColorDot / 2);
            } else {
                const QRectF frame(centre.x() - kIconFrame / 2, centre.y() - kIconFrame / 2, kIconFrame,
                                   kIconFrame);
                Symbols::paint(painter, frame, m_symbol, m_theme.fgSecondary());
            }
        },
        this);
    const double hit = m_style == Style::color ? kColorHit : kIconHit;
    m_button->setFixedSize(qRound(hit), qRound(hit));
    m_button->setToolTip(chrome_text::text(m_texts, m_style == Style::color
                                                        ? QStringLiteral("category.create.cycleColor")
                                                        : QStringLiteral("category.create.cycleIcon")));
    connect(static_cast<CycleButton*>(m_button), &QAbstractButton::clicked, this, [this] {
        if (m_style == Style::color)
            cycleTint();
        else
            cycleIcon();
    });

    connect(&m_model, &ClipboardPanelViewModel::categoryPromptChanged, this, [this] {
        const int token = m_model.state().categories.categoryEditorCommitToken;
        if (token == m_seenCommitToken) return;
        m_seenCommitToken = token;
        commit();
    });

    setFixedSize(sizeHint());
    setTheme(m_theme);
    // Claimed at once, then again on the next turns: a host that is still settling may take it.
    m_field->setFocus(Qt::OtherFocusReason);
    MainQueue& mainQueue = *m_model.services().mainQueue;
    mainQueue.async(m_lifetime, [this] { claimFocus(); });
    mainQueue.after(kSecondFocusClaimSeconds, m_lifetime, [this] { claimFocus(); });
}

QSize InlineCategoryCreator::sizeHint() const
{
    const double hit = m_style == Style::color ? kColorHit : kIconHit;
    const double visible = m_style == Style::color ? kColorDot : kIconFrame;
    // The button's hit area reaches past its glyph into the padding.
    const double width = 2 * kHorizontalPadding + visible + kSpacing + kFieldWidth;
    return {qRound(width), qRound(std::max(kHeight, hit))};
}

InlineCategoryCreator* InlineCategoryCreator::follow(InlineCategoryCreator* current,
                                                     ClipboardPanelViewModel& model, const Localizer* texts,
                                                     Style style, QWidget* host, const PanelTheme& theme)
{
    const auto& prompt = model.state().categories.categoryCreatePrompt;
    const bool creating = prompt && !prompt->editingCategoryID && host->isVisibleTo(host->window());
    if (current && (!creating || current->promptID() != prompt->id)) {
        current->hide();
        current->deleteLater();
        current = nullptr;
    }
    if (creating && !current) {
        current = new InlineCategoryCreator(model, texts, style, host);
        current->setTheme(theme);
        current->show();
        current->raise();
    }
    return current;
}

void InlineCategoryCreator::setTheme(const PanelTheme& theme)
{
    m_theme = theme;
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, theme.fgPrimary());
    palette.setColor(QPalette::PlaceholderText, theme.fgTertiary());
    m_field->setPalette(palette);
    update();
    m_button->update();
}

void InlineCategoryCreator::cycleTint()
{
    m_tintHex = CategoryCreatorRules::nextTint(m_tintHex);
    m_button->update();
}

void InlineCategoryCreator::cycleIcon()
{
    m_symbol = CategoryCreatorRules::nextIcon(m_symbol);
    m_button->update();
}

bool InlineCategoryCreator::ownsPrompt() const
{
    const auto& prompt = m_model.state().categories.categoryCreatePrompt;
    return prompt && prompt->id == m_promptID;
}

void InlineCategoryCreator::claimFocus()
{
    if (ownsPrompt() && !m_field->hasFocus()) m_field->setFocus(Qt::OtherFocusReason);
}

void InlineCategoryCreator::commit()
{
    if (!ownsPrompt()) return;
    CategoryEditing& editing = m_model.categoryEditing();
    const QString trimmed = m_field->text().trimmed();
    if (trimmed.isEmpty()) {
        editing.dismissCategoryPrompt();
        return;
    }
    QString name = trimmed;
    if (m_editingID) {
        const auto category = findCategory(m_model.settings().categories, *m_editingID);
        name = CategoryCreatorRules::editedName(trimmed, category,
                                                category ? editing.localizedName(*category) : QString());
    }
    editing.commitCategoryPrompt(name, m_symbol, m_tintHex);
}

void InlineCategoryCreator::reportFrame()
{
    if (!ownsPrompt() || !window()) return;
    const QRectF frame(QPointF(mapTo(window(), QPoint(0, 0))), QSizeF(size()));
    m_model.services().mainQueue->async(m_lifetime, [this, frame] {
        if (ownsPrompt() && m_model.state().categories.categoryEditorFrame != frame)
            m_model.categoryEditing().setCategoryEditorFrame(frame);
    });
}

void InlineCategoryCreator::resizeEvent(QResizeEvent*)
{
    const double visible = m_style == Style::color ? kColorDot : kIconFrame;
    const int buttonCentreX = qRound(kHorizontalPadding + visible / 2);
    m_button->move(buttonCentreX - m_button->width() / 2, (height() - m_button->height()) / 2);
    const int fieldX = qRound(kHorizontalPadding + visible + kSpacing);
    m_field->setGeometry(fieldX, 0, qRound(kFieldWidth), height());
    m_button->raise();
    reportFrame();
}

void InlineCategoryCreator::moveEvent(QMoveEvent*)
{
    reportFrame();
}

bool InlineCategoryCreator::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        update();
        // A click on the leading button takes no focus, so a lost focus means the user left.
        // A host that moves the creator (a new parent) takes the focus back at once; only a focus
        // that stays away commits.
        if (event->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            m_model.services().mainQueue->async(m_lifetime, [this] {
                if (!m_field->hasFocus()) commit();
            });
    }
    return QWidget::eventFilter(watched, event);
}

void InlineCategoryCreator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool focused = m_field->hasFocus();
    const double line = focused ? 1.5 : 1;
    const QRectF box = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    const double radius = box.height() / 2;
    painter.setPen(QPen(focused ? m_theme.vividAccent() : m_theme.accentLine(), line));
    painter.setBrush(m_theme.backgroundSecondary());
    painter.drawRoundedRect(box, radius, radius);
}

} // namespace tulvo
