#include "ui/ThemedPalette.h"

namespace tulvo {

QPalette themedWindowPalette(const PanelTheme& theme, QPalette palette)
{
    const QColor background = theme.isDark() ? QColor(22, 26, 38) : QColor(Qt::white);
    const QColor card = theme.isDark() ? theme.card() : QColor(0xF6, 0xF6, 0xF8);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, background);
        palette.setColor(group, QPalette::Base, card);
        palette.setColor(group, QPalette::AlternateBase, card);
        palette.setColor(group, QPalette::Button,
                         theme.isDark() ? QColor(0x3A, 0x3E, 0x4A) : QColor(0xEE, 0xEE, 0xF0));
        palette.setColor(group, QPalette::ButtonText, theme.fgPrimary());
        palette.setColor(group, QPalette::Text, theme.fgPrimary());
        palette.setColor(group, QPalette::WindowText, theme.fgPrimary());
        palette.setColor(group, QPalette::PlaceholderText, theme.fgSecondary());
        palette.setColor(group, QPalette::Highlight, theme.accent());
        palette.setColor(group, QPalette::HighlightedText, theme.accentInk());
        palette.setColor(group, QPalette::Mid, withOpacity(theme.fgPrimary(), 0.12));
        palette.setColor(group, QPalette::Light, withOpacity(theme.fgPrimary(), 0.12));
        palette.setColor(group, QPalette::Dark, withOpacity(theme.fgPrimary(), 0.12));
        palette.setColor(group, QPalette::ToolTipBase, theme.tooltipBackground());
        palette.setColor(group, QPalette::ToolTipText, theme.fgPrimary());
    }
    palette.setColor(QPalette::Disabled, QPalette::Text, theme.fgTertiary());
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, theme.fgTertiary());
    return palette;
}

} // namespace tulvo
