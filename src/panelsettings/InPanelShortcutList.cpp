#include "panelsettings/InPanelShortcutList.h"

#include "hotkeys/HotkeyBinding.h"
#include "settingswindow/SettingsKit.h"
#include "ui/PanelTheme.h"

#include <QPainter>

namespace tulvo {

using namespace settingskit;

namespace {
constexpr int kReferenceGroupSpacing = 24;
constexpr int kReferenceCaptionSpacing = 10;
constexpr int kReferenceItemSpacing = 12;
constexpr int kChipSpacing = 6;
constexpr int kChipMinimumGap = 12;

QFont chipFont()
{
    QFont font;
    font.setStyleHint(QFont::Monospace);
    font.setFamily(QStringLiteral("monospace"));
    font.setWeight(QFont::Medium);
    font.setPixelSize(12);
    return font;
}

QFont groupCaptionFont()
{
    QFont font;
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    font.setCapitalization(QFont::AllUppercase);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    return font;
}
} // namespace

InPanelShortcutList::InPanelShortcutList(std::vector<PanelShortcutsReference::Group> groups, QWidget* parent)
    : QWidget(parent), m_groups(std::move(groups))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    QStringList lines;
    for (const auto& group : m_groups)
        for (const auto& item : group.items)
            lines << item.title + QStringLiteral(": ") + item.keys;
    setAccessibleDescription(lines.join(QStringLiteral("; ")));
}

bool InPanelShortcutList::showsDetail(const PanelShortcutsReference::Item& item)
{
    return item.detail && !item.detail->isEmpty() && !item.detail->startsWith(QStringLiteral("sc."));
}

int InPanelShortcutList::heightForWidth(int width) const
{
    return layout(width, nullptr);
}

QSize InPanelShortcutList::sizeHint() const
{
    return {400, heightForWidth(400)};
}

int InPanelShortcutList::layout(int width, QPainter* painter) const
{
    const QFontMetrics chip(chipFont());
    const QFontMetrics body(bodyFont());
    const QFontMetrics caption(captionFont());
    const QFontMetrics groupCaption(groupCaptionFont());
    int y = 0;
    bool firstGroup = true;
    for (const auto& group : m_groups) {
        if (!firstGroup) {
            if (painter)
                painter->fillRect(QRect(0, y + kReferenceGroupSpacing / 2, width, 1),
                                  withOpacity(primary(*this), 0.10));
            y += kReferenceGroupSpacing;
        }
        firstGroup = false;
        if (painter) {
            painter->setFont(groupCaptionFont());
            painter->setPen(primary(*this));
            painter->drawText(QRect(0, y, width, groupCaption.height()), Qt::AlignLeft | Qt::AlignVCenter,
                              group.title);
        }
        y += groupCaption.height() + kReferenceCaptionSpacing;
        bool firstItem = true;
        for (const auto& item : group.items) {
            if (!firstItem) y += kReferenceItemSpacing;
            firstItem = false;
            // Chips on the right, at their full width.
            const QStringList chips = keyChips(item.keys);
            int chipsWidth = 0;
            for (const QString& text : chips)
                chipsWidth += chip.horizontalAdvance(hotkey_binding::spaced(text)) + 20 +
                              (chipsWidth > 0 ? kChipSpacing : 0);
            const int textWidth = std::max(40, width - chipsWidth - kChipMinimumGap);
            int textHeight = body.height();
            QRect detailRect;
            if (showsDetail(item)) {
                detailRect =
                    caption.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, *item.detail);
                textHeight += 2 + detailRect.height();
            }
            const int chipHeight = chip.height() + 10;
            const int lineHeight = std::max(textHeight, chipHeight);
            if (painter) {
                const int textTop = y + (lineHeight - textHeight) / 2;
                painter->setFont(bodyFont());
                painter->setPen(primary(*this));
                painter->drawText(QRect(0, textTop, textWidth, body.height()),
                                  Qt::AlignLeft | Qt::AlignVCenter, item.title);
                if (showsDetail(item)) {
                    painter->setFont(captionFont());
                    painter->setPen(withOpacity(primary(*this), 0.45));
                    painter->drawText(QRect(0, textTop + body.height() + 2, textWidth, detailRect.height()),
                                      Qt::TextWordWrap | Qt::AlignLeft, *item.detail);
                }
                int x = width - chipsWidth;
                const int chipTop = y + (lineHeight - chipHeight) / 2;
                painter->setFont(chipFont());
                for (const QString& text : chips) {
                    const QString label = hotkey_binding::spaced(text);
                    const QRectF box(x + 0.5, chipTop + 0.5, chip.horizontalAdvance(label) + 20 - 1,
                                     chipHeight - 1);
                    painter->setBrush(withOpacity(secondary(*this), 0.10));
                    painter->setPen(QPen(withOpacity(secondary(*this), 0.20), 1));
                    painter->drawRoundedRect(box, box.height() / 2, box.height() / 2);
                    painter->setPen(secondary(*this));
                    painter->drawText(box, Qt::AlignCenter, label);
                    x += int(box.width()) + 1 + kChipSpacing;
                }
            }
            y += lineHeight;
        }
    }
    return y;
}

void InPanelShortcutList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    layout(width(), &painter);
}

} // namespace tulvo
