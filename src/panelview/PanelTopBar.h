#pragma once

// The first row of the panel's window layout: the search field, the category tabs and the keep-open
// and settings buttons. With the preview shown (a wide window) they stand in one row behind a 170-pt
// search field; with it hidden (the window may be 200 pt narrow) the tabs and buttons form the first
// row and the search field spans the window below them. A hairline runs along the bar's bottom edge.
//
// The bar writes the query, the keep-open flag and the settings request into the view model and
// follows them back; the keyboard focus of the search field belongs to the root view.

#include "panelview/PanelChromeLayout.h"
#include "ui/PanelButtons.h"
#include "ui/PanelTheme.h"

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

class QLineEdit;
class QScrollArea;
class QVariantAnimation;

namespace tulvo {

class CategoryTabBar;
class ClipboardPanelViewModel;
class InlineCategoryCreator;
class Localizer;

// The search field: a magnifier and a plain text field; an accent ring while there is a query.
class PanelSearchField final : public QWidget {
    Q_OBJECT

public:
    explicit PanelSearchField(QWidget* parent = nullptr);

    void setTheme(const PanelTheme& theme);
    void setPlaceholder(const QString& text);
    // Shows `query` unless the field already holds it (the cursor stays where it is then).
    void setQuery(const QString& query);
    QString query() const;
    QLineEdit* lineEdit() const { return m_edit; }
    bool ringShown() const;
    QSize sizeHint() const override;

Q_SIGNALS:
    // The user typed: every keystroke.
    void queryEdited(const QString& query);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLineEdit* m_edit = nullptr;
    PanelTheme m_theme;
};

// The category tabs (CategoryTabBar) in a sideways-scrolling strip and the button that starts a new
// category, which the inline category creator replaces while a category is being created. While
// the tabs fit, the button follows the last tab inside the strip; once they overflow it stands to
// the strip's right. The wheel scrolls the strip sideways, and the selected tab is scrolled into
// view whenever the selection changes.
class CategoryTabsSection final : public QWidget {
    Q_OBJECT

public:
    CategoryTabsSection(ClipboardPanelViewModel& model, const Localizer* texts, QWidget* parent = nullptr);

    void setTheme(const PanelTheme& theme);
    // Follows the settings' categories and the language.
    void refresh();

    bool overflowing() const { return m_overflow; }
    double tabsContentWidth() const { return m_tabsContentWidth; }
    double tabsContainerWidth() const { return m_tabsContainerWidth; }
    CategoryTabBar* tabBar() const { return m_bar; }
    PanelIconButton* addButton() const { return m_addButton; }
    // The creator of a new category, while one is being created; else null.
    InlineCategoryCreator* creator() const { return m_creator; }
    QScrollArea* strip() const { return m_scroll; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();
    void syncPrompt();
    void layoutStrip();
    void publishCreatorFrame();
    void scrollToSelected(bool animated);

    ClipboardPanelViewModel& m_model;
    const Localizer* m_texts;
    PanelTheme m_theme;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_stripContent = nullptr;
    QWidget* m_fade = nullptr;
    CategoryTabBar* m_bar = nullptr;
    PanelIconButton* m_addButton = nullptr;
    InlineCategoryCreator* m_creator = nullptr;
    QVariantAnimation* m_scrollAnimation = nullptr;
    double m_tabsContentWidth = 0;
    double m_tabsContainerWidth = 0;
    bool m_overflow = false;
};

class PanelTopBar final : public QWidget {
    Q_OBJECT

public:
    PanelTopBar(ClipboardPanelViewModel& model, const Localizer* texts, QWidget* parent = nullptr);

    void setTheme(const PanelTheme& theme);
    // Follows the settings (arrangement), the query, the keep-open flag and the language.
    void refresh();
    panel_layout::TopBarArrangement arrangement() const { return m_arrangement; }

    PanelSearchField* searchField() const { return m_search; }
    CategoryTabsSection* tabs() const { return m_tabs; }
    PanelIconButton* pinButton() const { return m_pin; }
    PanelIconButton* settingsButton() const { return m_settings; }
    // The bar's height in its current arrangement.
    int preferredHeight() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void layoutItems();
    QString text(const char* key) const;

    ClipboardPanelViewModel& m_model;
    const Localizer* m_texts;
    PanelTheme m_theme;
    PanelSearchField* m_search = nullptr;
    CategoryTabsSection* m_tabs = nullptr;
    PanelIconButton* m_pin = nullptr;
    PanelIconButton* m_settings = nullptr;
    panel_layout::TopBarArrangement m_arrangement = panel_layout::TopBarArrangement::oneRow;
};

} // namespace tulvo
