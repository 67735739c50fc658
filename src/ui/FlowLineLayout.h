#pragma once

// Lays its items out left to right, starting a new line where the next would not fit: a row of
// buttons or tags whose width its container decides. Its minimum is its widest item, so it never
// widens the column it sits in; it reports the height its lines take at a width.

#include <QLayout>
#include <QLayoutItem>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <algorithm>
#include <utility>
#include <vector>

namespace tulvo {

class FlowLineLayout final : public QLayout {
public:
    FlowLineLayout(QWidget* parent, int spacing) : QLayout(parent), m_spacing(spacing)
    {
        setContentsMargins(0, 0, 0, 0);
    }
    ~FlowLineLayout() override
    {
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem* item) override { m_items.push_back(item); }
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override
    {
        return index >= 0 && index < count() ? m_items[std::size_t(index)] : nullptr;
    }
    QLayoutItem* takeAt(int index) override
    {
        if (index < 0 || index >= count()) return nullptr;
        QLayoutItem* item = m_items[std::size_t(index)];
        m_items.erase(m_items.begin() + index);
        return item;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }
    // One line wide; as narrow as the widest item.
    QSize sizeHint() const override
    {
        QSize size;
        for (QLayoutItem* item : m_items) {
            const QSize hint = item->sizeHint();
            size.rwidth() += hint.width() + (size.width() > 0 ? m_spacing : 0);
            size.setHeight(std::max(size.height(), hint.height()));
        }
        return size;
    }
    QSize minimumSize() const override
    {
        QSize size;
        for (QLayoutItem* item : m_items)
            size = size.expandedTo(item->minimumSize());
        return size;
    }

private:
    // Places the items (when `apply`) and answers the height the lines take.
    int arrange(const QRect& rect, bool apply) const
    {
        std::vector<std::pair<QLayoutItem*, QPoint>> line;
        int x = rect.x();
        int y = rect.y();
        int lineHeight = 0;
        const auto finishLine = [&] {
            for (auto& [item, at] : line)
                if (apply)
                    item->setGeometry(QRect(QPoint(at.x(), y + (lineHeight - item->sizeHint().height()) / 2),
                                            item->sizeHint()));
            line.clear();
        };
        for (QLayoutItem* item : m_items) {
            const QSize hint = item->sizeHint();
            if (!line.empty() && x + hint.width() > rect.right() + 1) {
                finishLine();
                y += lineHeight + m_spacing;
                x = rect.x();
                lineHeight = 0;
            }
            line.emplace_back(item, QPoint(x, y));
            x += hint.width() + m_spacing;
            lineHeight = std::max(lineHeight, hint.height());
        }
        finishLine();
        return y + lineHeight - rect.y();
    }

    std::vector<QLayoutItem*> m_items;
    int m_spacing;
};


} // namespace tulvo
