#pragma once

// The frame of every sheet the settings pages open: a window-modal dialog over the settings window
// (it takes that window's light or dark palette) with a title, the sheet's own content, and a
// footer of buttons. Cancel is the Escape action and the default button the Return action.

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tulvo {

class SettingsSheet : public QDialog {
    Q_OBJECT
public:
    explicit SettingsSheet(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    // Where the sheet puts its content (between the title and the footer).
    QVBoxLayout* contentLayout() const { return m_content; }
    // Adds a button at the trailing end of the footer; the default one answers Return. Buttons stand
    // in the order they are added.
    QPushButton* addFooterButton(const QString& text, bool isDefault = false);
    // A button at the leading end of the footer (a secondary action such as "Restore defaults").
    QPushButton* addLeadingFooterButton(const QString& text);

private:
    QLabel* m_title = nullptr;
    QVBoxLayout* m_content = nullptr;
    QHBoxLayout* m_footer = nullptr;
    int m_leadingCount = 0;
};

} // namespace tulvo
