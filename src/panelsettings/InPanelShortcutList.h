#pragma once

// The keys that work inside the clipboard panel, group by group: an upper-case caption, then one
// line per shortcut with its title, its detail (when it has a text) and its key chips. Drawn as one
// widget, not one widget per line, since the list is long.

#include "panel/PanelShortcutsReference.h"

#include <QWidget>

namespace tulvo {

class InPanelShortcutList : public QWidget {
    Q_OBJECT
public:
    explicit InPanelShortcutList(std::vector<PanelShortcutsReference::Group> groups,
                                 QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // Whether an item's detail is shown: set, not empty, and not a key without a text.
    static bool showsDetail(const PanelShortcutsReference::Item& item);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int layout(int width, class QPainter* painter) const;
    std::vector<PanelShortcutsReference::Group> m_groups;
};

} // namespace tulvo
