#include "recordingchrome/RecordingCameraMenuPresenter.h"

#include <QAction>
#include <QMenu>

#include <utility>

namespace tulvo::recordingchrome {

RecordingCameraMenuPresenter::RecordingCameraMenuPresenter(Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler))
{
}

std::unique_ptr<QMenu> RecordingCameraMenuPresenter::menu(const std::vector<RecordingCameraMenuNode>& nodes,
                                                          QWidget* parent)
{
    auto root = std::make_unique<QMenu>(parent);
    append(nodes, *root);
    return root;
}

void RecordingCameraMenuPresenter::append(const std::vector<RecordingCameraMenuNode>& nodes, QMenu& menu)
{
    using Kind = RecordingCameraMenuNode::Kind;
    for (const RecordingCameraMenuNode& node : nodes) {
        switch (node.kind) {
        case Kind::action: {
            if (!node.action) break;
            const int tag = static_cast<int>(m_actions.size()) + 1;
            m_actions.insert_or_assign(tag, *node.action);
            QAction* item = menu.addAction(node.title);
            item->setData(tag);
            if (node.isOn) {
                item->setCheckable(true);
                item->setChecked(true);
            }
            item->setEnabled(node.isEnabled);
            // The presenter as context: once it is gone the item does nothing.
            connect(item, &QAction::triggered, this, [this, item] { choose(*item); });
            break;
        }
        case Kind::submenu: {
            auto* submenu = new QMenu(node.title, &menu);
            append(node.children, *submenu);
            menu.addMenu(submenu)->setEnabled(node.isEnabled);
            break;
        }
        case Kind::hint: menu.addAction(node.title)->setEnabled(false); break;
        case Kind::separator: menu.addSeparator(); break;
        }
    }
}

void RecordingCameraMenuPresenter::choose(const QAction& item)
{
    bool isTag = false;
    const int tag = item.data().toInt(&isTag);
    if (!isTag) return;
    const auto found = m_actions.find(tag);
    if (found == m_actions.end() || !m_handler) return;
    m_handler(found->second);
}

} // namespace tulvo::recordingchrome
