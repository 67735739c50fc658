#include "translationcardview/DictionaryEntryView.h"

#include "localization/Localizer.h"
#include "translationcard/WordSpeaker.h"
#include "ui/PanelFont.h"
#include "ui/SymbolRegistry.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace tulvo {

namespace entry_view_detail {

// Sizes in points.
constexpr double kCompactSpeakSize = 10;
constexpr double kFullSpeakSize = 12;
// The speak button's square is the glyph and this much around it.
constexpr double kSpeakFrameExtra = 8;
constexpr double kHeaderSpacing = 8;
constexpr double kPhoneticSpacing = 3;
constexpr double kBlockSpacing = 8;
constexpr double kFormSpacing = 6;
constexpr double kSenseSpacing = 3;
constexpr double kPartOfSpeechSpacing = 5;
constexpr double kDefinitionSpacing = 2;
constexpr double kExampleIndent = 8;
constexpr double kExampleSpacing = 1;
constexpr double kCompactSpacing = 6;
constexpr double kMinimumHeaderSpacer = 4;
constexpr double kBilingualPaddingX = 6;
constexpr double kBilingualPaddingY = 2;
constexpr double kBilingualCornerRadius = 5;
constexpr double kBusySize = 14;
// Without a theme: the tertiary colour is the secondary one at this opacity, the soft accent the
// accent at this one.
constexpr double kSystemTertiaryOpacity = 0.7;
constexpr double kSystemSoftAccentOpacity = 0.18;
// The desktop palette has no secondary text colour of its own.
constexpr double kSystemSecondaryOpacity = 0.62;
// The busy mark turns this often while shown (animation frames only).
constexpr int kBusyFrameMilliseconds = 80;

QFont serifFont(double points, bool italic = false)
{
    QFont font = panelFont(points);
    font.setFamilies(
        {QStringLiteral("Nimbus Roman"), QStringLiteral("DejaVu Serif"), QStringLiteral("serif")});
    font.setStyleHint(QFont::Serif);
    font.setItalic(italic);
    return font;
}

QString halfWidth(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code >= 0xFF01 && code <= 0xFF5E) {
            result.append(QChar(char16_t(code - 0xFEE0)));
        } else if (code == 0x3000) {
            result.append(QLatin1Char(' '));
        } else {
            result.append(c);
        }
    }
    return result;
}

QString withoutWhiteSpace(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace()) result.append(c);
    }
    return result;
}

} // namespace entry_view_detail

using namespace entry_view_detail;

struct DictionaryEntryView::Item {
    enum class Kind { text, speak, bilingual, busy };
    Kind kind = Kind::text;
    QRectF rect;
    QString text;
    QFont font;
    QColor color;
    bool wraps = false;
    bool elides = false;
};

namespace entry_view_detail {

struct Colors {
    QColor primary;
    QColor secondary;
    QColor tertiary;
    QColor accent;
    QColor softAccent;
};

Colors colorsFor(const std::optional<PanelTheme>& theme, const QPalette& palette)
{
    if (theme) {
        return {theme->fgPrimary(), theme->fgSecondary(), theme->fgTertiary(), theme->accent(),
                theme->accentSoft()};
    }
    const QColor primary = palette.color(QPalette::WindowText);
    const QColor secondary = withOpacity(primary, kSystemSecondaryOpacity);
    const QColor accent = palette.color(QPalette::Highlight);
    return {primary, secondary, faded(secondary, kSystemTertiaryOpacity), accent,
            withOpacity(accent, kSystemSoftAccentOpacity)};
}

double textWidth(const QFont& font, const QString& text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

double lineHeight(const QFont& font)
{
    return std::ceil(QFontMetricsF(font).height());
}

double wrappedHeight(const QFont& font, const QString& text, double width)
{
    const QRectF bounds = QFontMetricsF(font).boundingRect(QRectF(0, 0, std::max(1.0, width), 1e6),
                                                           Qt::TextWordWrap | Qt::AlignLeft, text);
    return std::ceil(std::max(bounds.height(), lineHeight(font)));
}

} // namespace entry_view_detail

DictionaryEntryView::DictionaryEntryView(const Localizer& localizer, WordSpeaker& speaker, Options options,
                                         QWidget* parent)
    : QWidget(parent), m_localizer(localizer), m_speaker(speaker), m_options(std::move(options))
{
    setFocusPolicy(Qt::TabFocus);
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_speakerSubscription = m_speaker.subscribe([this] { update(); });
    m_busyTimer = new QTimer(this);
    m_busyTimer->setInterval(kBusyFrameMilliseconds);
    connect(m_busyTimer, &QTimer::timeout, this, [this] {
        m_busyPhase = (m_busyPhase + 1) % 12;
        update();
    });
    syncBusyTimer();
}

DictionaryEntryView::~DictionaryEntryView() = default;

void DictionaryEntryView::setOptions(Options options)
{
    m_options = std::move(options);
    if (m_focused == Control::bilingual && !controlRect(Control::bilingual)) m_focused = Control::speak;
    syncBusyTimer();
    updateGeometry();
    update();
}

void DictionaryEntryView::syncBusyTimer()
{
    const bool busy = m_options.isTranslating && !m_options.compact;
    if (busy && !m_busyTimer->isActive()) m_busyTimer->start();
    if (!busy) m_busyTimer->stop();
}

bool DictionaryEntryView::echoes(const QString& translation, const QString& source)
{
    const auto normalised = [](const QString& text) {
        const QString compact = withoutWhiteSpace(text);
        const QString half = halfWidth(compact);
        return half.isEmpty() ? compact : half;
    };
    return normalised(translation) == normalised(source);
}

bool DictionaryEntryView::showsSpeaking() const
{
    const std::optional<QString>& speaking = m_speaker.speaking();
    return speaking && *speaking == m_options.entry.headword;
}

std::vector<DictionaryEntryView::Item> DictionaryEntryView::layoutItems(double width) const
{
    const DictionaryEntry& entry = m_options.entry;
    const Colors colors = colorsFor(m_options.theme, palette());
    std::vector<Item> items;
    const auto control = [](Item::Kind kind, QRectF rect) {
        Item item;
        item.kind = kind;
        item.rect = rect;
        return item;
    };
    const auto text = [&](QRectF rect, QString value, QFont font, QColor color, bool wraps = false) {
        items.push_back(
            Item{Item::Kind::text, rect, std::move(value), std::move(font), std::move(color), wraps, false});
    };

    if (m_options.compact) {
        const double speakSide = kCompactSpeakSize + kSpeakFrameExtra;
        double x = 0;
        const double rowHeight = speakSide;
        items.push_back(control(Item::Kind::speak, QRectF(0, 0, speakSide, speakSide)));
        x += speakSide + kCompactSpacing;
        const auto inline_ = [&](const QString& value, const QFont& font, const QColor& color, bool elides) {
            const double available = std::max(0.0, width - x);
            const double w = elides ? available : std::min(available, textWidth(font, value));
            const double h = lineHeight(font);
            Item item{
                Item::Kind::text, QRectF(x, (rowHeight - h) / 2, w, h), value, font, color, false, elides};
            items.push_back(item);
            x += w + kCompactSpacing;
        };
        if (!entry.phonetics.empty()) {
            inline_(QStringLiteral("/%1/").arg(entry.phonetics.front().value), serifFont(11),
                    colors.secondary, false);
        }
        if (!entry.senses.empty()) {
            const DictionaryEntry::Sense& sense = entry.senses.front();
            if (!sense.partOfSpeech.isEmpty()) {
                inline_(sense.partOfSpeech, panelFont(10, QFont::Medium), colors.accent, false);
            }
            inline_(sense.translation.value_or(sense.definition), panelFont(11), colors.primary, true);
        }
        return items;
    }

    // Header: headword, speak button, phonetics, and the bilingual button or busy mark at the end.
    const QFont headwordFont = panelFont(14, QFont::DemiBold);
    const double speakSide = kFullSpeakSize + kSpeakFrameExtra;
    const double headerHeight = std::max(speakSide, lineHeight(headwordFont));
    double trailingWidth = 0;
    if (m_options.isTranslating) {
        trailingWidth = kBusySize;
        items.push_back(control(Item::Kind::busy, QRectF(width - kBusySize, (headerHeight - kBusySize) / 2,
                                                         kBusySize, kBusySize)));
    } else if (m_options.onRequestBilingual) {
        const QFont font = panelFont(10, QFont::Medium);
        const QString title = m_localizer.text(QStringLiteral("dict.bilingual"));
        const double w = textWidth(font, title) + 2 * kBilingualPaddingX;
        const double h = lineHeight(font) + 2 * kBilingualPaddingY;
        trailingWidth = w;
        items.push_back(Item{Item::Kind::bilingual, QRectF(width - w, (headerHeight - h) / 2, w, h), title,
                             font, colors.accent, false, false});
    }
    const double headerLimit =
        std::max(0.0, width - trailingWidth - (trailingWidth > 0 ? kMinimumHeaderSpacer : 0));
    double x = 0;
    const auto headerText = [&](const QString& value, const QFont& font, const QColor& color) {
        const double h = lineHeight(font);
        const double w = std::min(textWidth(font, value), std::max(0.0, headerLimit - x));
        Item item{Item::Kind::text, QRectF(x, (headerHeight - h) / 2, w, h), value, font, color, false, true};
        items.push_back(item);
        x += w;
    };
    headerText(entry.headword, headwordFont, colors.primary);
    x += kHeaderSpacing;
    items.push_back(
        control(Item::Kind::speak, QRectF(x, (headerHeight - speakSide) / 2, speakSide, speakSide)));
    x += speakSide;
    for (const DictionaryEntry::Phonetic& phonetic : entry.phonetics) {
        x += kHeaderSpacing;
        if (!phonetic.label.isEmpty()) {
            headerText(phonetic.label, panelFont(9, QFont::Medium), colors.tertiary);
            x += kPhoneticSpacing;
        }
        headerText(QStringLiteral("/%1/").arg(phonetic.value), serifFont(12), colors.secondary);
    }
    double y = headerHeight;

    // Word forms flow over as many lines as the width needs.
    if (!entry.forms.empty()) {
        y += kBlockSpacing;
        const QFont labelFont = panelFont(9);
        const QFont valueFont = panelFont(11, QFont::Medium);
        const double rowHeight = lineHeight(valueFont);
        double fx = 0;
        for (const DictionaryEntry::WordForm& form : entry.forms) {
            const double labelWidth =
                form.label.isEmpty() ? 0 : textWidth(labelFont, form.label) + kPhoneticSpacing;
            const double formWidth = labelWidth + textWidth(valueFont, form.value);
            if (fx > 0 && fx + formWidth > width) {
                fx = 0;
                y += rowHeight + kSenseSpacing;
            }
            if (!form.label.isEmpty()) {
                const double h = lineHeight(labelFont);
                text(QRectF(fx, y + (rowHeight - h) / 2, labelWidth - kPhoneticSpacing, h), form.label,
                     labelFont, colors.tertiary);
            }
            text(QRectF(fx + labelWidth, y, std::min(formWidth - labelWidth, width), rowHeight), form.value,
                 valueFont, colors.secondary);
            fx += formWidth + kFormSpacing;
        }
        y += rowHeight;
    }

    // Senses: part of speech beside the definition and its translation, examples indented below.
    for (const DictionaryEntry::Sense& sense : entry.senses) {
        y += kBlockSpacing;
        const QFont posFont = panelFont(10, QFont::Medium);
        const QFont definitionFont = panelFont(12);
        double textX = 0;
        if (!sense.partOfSpeech.isEmpty()) {
            const double w = textWidth(posFont, sense.partOfSpeech);
            // On the definition's first baseline.
            const double baselineShift =
                QFontMetricsF(definitionFont).ascent() - QFontMetricsF(posFont).ascent();
            text(QRectF(0, y + baselineShift, w, lineHeight(posFont)), sense.partOfSpeech, posFont,
                 colors.accent);
            textX = w + kPartOfSpeechSpacing;
        }
        const double textWidthAvailable = std::max(1.0, width - textX);
        const double definitionHeight = wrappedHeight(definitionFont, sense.definition, textWidthAvailable);
        text(QRectF(textX, y, textWidthAvailable, definitionHeight), sense.definition, definitionFont,
             colors.primary, true);
        y += definitionHeight;
        if (sense.translation && !echoes(*sense.translation, sense.definition)) {
            y += kDefinitionSpacing;
            const double h = wrappedHeight(definitionFont, *sense.translation, textWidthAvailable);
            text(QRectF(textX, y, textWidthAvailable, h), *sense.translation, definitionFont,
                 colors.secondary, true);
            y += h;
        }
        const QFont exampleFont = serifFont(11, true);
        const QFont exampleTranslationFont = panelFont(11);
        const double exampleWidth = std::max(1.0, width - kExampleIndent);
        for (const DictionaryEntry::Example& example : sense.examples) {
            y += kSenseSpacing;
            const double h = wrappedHeight(exampleFont, example.text, exampleWidth);
            text(QRectF(kExampleIndent, y, exampleWidth, h), example.text, exampleFont, colors.secondary,
                 true);
            y += h;
            if (example.translation && !echoes(*example.translation, example.text)) {
                y += kExampleSpacing;
                const double th = wrappedHeight(exampleTranslationFont, *example.translation, exampleWidth);
                text(QRectF(kExampleIndent, y, exampleWidth, th), *example.translation,
                     exampleTranslationFont, colors.tertiary, true);
                y += th;
            }
        }
    }

    // Phrases under their title; a phrase's meaning is not shown.
    if (!entry.phrases.empty()) {
        y += kBlockSpacing;
        const QFont titleFont = panelFont(9, QFont::DemiBold);
        text(QRectF(0, y, width, lineHeight(titleFont)), m_localizer.text(QStringLiteral("dict.phrases")),
             titleFont, colors.tertiary);
        y += lineHeight(titleFont);
        const QFont phraseFont = panelFont(11);
        for (const DictionaryEntry::Phrase& phrase : entry.phrases) {
            y += kSenseSpacing;
            const double h = wrappedHeight(phraseFont, phrase.text, width);
            text(QRectF(0, y, width, h), phrase.text, phraseFont, colors.primary, true);
            y += h;
            if (phrase.translation && !echoes(*phrase.translation, phrase.text)) {
                y += kExampleSpacing;
                const double th = wrappedHeight(phraseFont, *phrase.translation, width);
                text(QRectF(0, y, width, th), *phrase.translation, phraseFont, colors.secondary, true);
                y += th;
            }
        }
    }
    return items;
}

QStringList DictionaryEntryView::shownTexts() const
{
    QStringList texts;
    for (const Item& item : layoutItems(std::max(width(), 1))) {
        if (item.kind == Item::Kind::text || item.kind == Item::Kind::bilingual) texts.append(item.text);
    }
    return texts;
}

std::optional<QRectF> DictionaryEntryView::controlRect(Control control) const
{
    const Item::Kind wanted = control == Control::speak ? Item::Kind::speak : Item::Kind::bilingual;
    for (const Item& item : layoutItems(std::max(width(), 1))) {
        if (item.kind == wanted) return item.rect;
    }
    return std::nullopt;
}

int DictionaryEntryView::heightForWidth(int width) const
{
    double bottom = 0;
    for (const Item& item : layoutItems(std::max(width, 1)))
        bottom = std::max(bottom, item.rect.bottom());
    return int(std::ceil(bottom));
}

QSize DictionaryEntryView::sizeHint() const
{
    const int w = std::max(width(), 240);
    return {w, heightForWidth(w)};
}

QSize DictionaryEntryView::minimumSizeHint() const
{
    return {0, heightForWidth(std::max(width(), 1))};
}

void DictionaryEntryView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Colors colors = colorsFor(m_options.theme, palette());
    const bool speaking = showsSpeaking();
    for (const Item& item : layoutItems(width())) {
        switch (item.kind) {
        case Item::Kind::text: {
            painter.setFont(item.font);
            painter.setPen(item.color);
            QString shown = item.text;
            if (item.elides) {
                shown =
                    QFontMetricsF(item.font).elidedText(item.text, Qt::ElideRight, item.rect.width() + 0.5);
            }
            painter.drawText(
                item.rect,
                (item.wraps ? Qt::TextWordWrap : Qt::TextSingleLine) | Qt::AlignLeft | Qt::AlignTop, shown);
            break;
        }
        case Item::Kind::speak: {
            const double glyph = item.rect.width() - kSpeakFrameExtra;
            const QRectF glyphRect(item.rect.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph));
            const bool hovered = m_hovered == Control::speak;
            QColor color = speaking ? colors.accent : colors.secondary;
            if (hovered && !speaking) color = colors.primary;
            Symbols::paint(
                painter, glyphRect,
                speaking ? QStringLiteral("speaker.wave.2.fill") : QStringLiteral("speaker.wave.2"), color);
            if (hasFocus() && m_focused.value_or(Control::speak) == Control::speak) {
                painter.setPen(QPen(colors.accent, 1));
                painter.setBrush(Qt::NoBrush);
                painter.drawRoundedRect(item.rect.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            }
            break;
        }
        case Item::Kind::bilingual: {
            QPainterPath path;
            path.addRoundedRect(item.rect, kBilingualCornerRadius, kBilingualCornerRadius);
            painter.fillPath(path, m_hovered == Control::bilingual ? faded(colors.softAccent, 1.6)
                                                                   : colors.softAccent);
            if (hasFocus() && m_focused == Control::bilingual) {
                painter.setPen(QPen(colors.accent, 1));
                painter.drawPath(path);
            }
            painter.setFont(item.font);
            painter.setPen(colors.accent);
            painter.drawText(item.rect, Qt::AlignCenter, item.text);
            break;
        }
        case Item::Kind::busy: {
            painter.save();
            painter.translate(item.rect.center());
            painter.rotate(m_busyPhase * 30.0);
            painter.setPen(QPen(colors.secondary, 1.6, Qt::SolidLine, Qt::RoundCap));
            const double r = item.rect.width() / 2 - 1.5;
            painter.drawArc(QRectF(-r, -r, 2 * r, 2 * r), 0, 270 * 16);
            painter.restore();
            break;
        }
        }
    }
}

void DictionaryEntryView::activate(Control control)
{
    if (control == Control::speak) {
        m_speaker.toggle(m_options.entry.headword, m_options.detectedLanguage);
    } else if (m_options.onRequestBilingual && !m_options.isTranslating && !m_options.compact) {
        // Copied first: the owner may replace the options (and this callback) while it runs.
        const std::function<void()> request = m_options.onRequestBilingual;
        request();
    }
}

namespace entry_view_detail {

template <typename Items>
std::optional<DictionaryEntryView::Control> controlAt(const Items& items, QPointF point)
{
    for (const auto& item : items) {
        if (!item.rect.contains(point)) continue;
        if (item.kind == std::decay_t<decltype(item)>::Kind::speak)
            return DictionaryEntryView::Control::speak;
        if (item.kind == std::decay_t<decltype(item)>::Kind::bilingual)
            return DictionaryEntryView::Control::bilingual;
    }
    return std::nullopt;
}

} // namespace entry_view_detail

void DictionaryEntryView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (const auto control = controlAt(layoutItems(width()), event->position())) {
        activate(*control);
        event->accept();
        return;
    }
    event->ignore();
}

void DictionaryEntryView::mouseMoveEvent(QMouseEvent* event)
{
    const auto control = controlAt(layoutItems(width()), event->position());
    if (control != m_hovered) {
        m_hovered = control;
        setCursor(control ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void DictionaryEntryView::leaveEvent(QEvent* event)
{
    m_hovered.reset();
    update();
    QWidget::leaveEvent(event);
}

void DictionaryEntryView::keyPressEvent(QKeyEvent* event)
{
    const bool hasBilingual = controlRect(Control::bilingual).has_value();
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        activate(m_focused.value_or(Control::speak));
        event->accept();
        return;
    case Qt::Key_Right:
    case Qt::Key_Left:
        if (hasBilingual) {
            m_focused = m_focused == Control::bilingual ? Control::speak : Control::bilingual;
            update();
        }
        event->accept();
        return;
    default: QWidget::keyPressEvent(event);
    }
}

bool DictionaryEntryView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const auto control = controlAt(layoutItems(width()), QPointF(help->pos()));
        if (control == Control::speak) {
            QToolTip::showText(help->globalPos(), m_localizer.text(QStringLiteral("dict.speak")), this);
        } else if (control == Control::bilingual) {
            QToolTip::showText(help->globalPos(), m_localizer.text(QStringLiteral("dict.bilingual.help")),
                               this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    if (event->type() == QEvent::FocusIn) {
        m_focused = Control::speak;
        update();
    } else if (event->type() == QEvent::FocusOut) {
        update();
    }
    return QWidget::event(event);
}

void DictionaryEntryView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange) update();
    QWidget::changeEvent(event);
}

} // namespace tulvo
