#pragma once

// The value editor of a content-type condition: a fixed two-level tree of content types (text,
// image, file, other and their children), the pure rules that turn a click on one of them into a new
// pair of kinds and subkinds, and the drop-down menu whose pill summarises the choice.

#include "core/ClipKind.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QMenu;

namespace tulvo {

class Localizer;
class MenuPill;

// The kinds and subkinds a type condition selects.
struct TypeChoice {
    std::vector<ClipKind> kinds;
    std::vector<ClipSubkind> subkinds;
    bool operator==(const TypeChoice&) const = default;
};

namespace TypeTree {

struct Child {
    QString id;
    QString labelKey;
    std::vector<ClipKind> kinds;
    std::vector<ClipSubkind> subkinds;
};

struct Group {
    QString id;
    QString labelKey;
    // What the group stands for as a whole.
    std::vector<ClipKind> allKinds;
    std::vector<ClipSubkind> allSubkinds;
    std::vector<Child> children;

    // The children's kinds and subkinds, concatenated in child order (duplicates kept).
    std::vector<ClipKind> childKinds() const;
    std::vector<ClipSubkind> childSubkinds() const;
};

// Text, image, file and other, in this order.
const std::vector<Group>& groups();

} // namespace TypeTree

namespace TypeSelection {

// Every kind the group stands for is chosen (its subkinds play no part).
bool isFullyChosen(const TypeTree::Group& group, const TypeChoice& choice);
// The child reads as chosen only while its group is not chosen as a whole.
bool isChosen(const TypeTree::Child& child, const TypeTree::Group& group, const TypeChoice& choice);
int chosenCount(const TypeTree::Group& group, const TypeChoice& choice);

// After a click on the group's all-toggle: off when it was on, else the group as a whole in place of
// its children.
TypeChoice togglingAll(const TypeTree::Group& group, const TypeChoice& choice);
// After a click on a child's toggle: narrows a fully chosen group to the child, else flips the child.
TypeChoice togglingChild(const TypeTree::Child& child, const TypeTree::Group& group,
                         const TypeChoice& choice);

// The texts of what is chosen (whole groups by their label, else chosen children), each once, joined
// with ", "; "kind.anyType" when nothing the tree offers is chosen.
QString summary(const TypeChoice& choice, const Localizer& texts);

// A submenu's label: the group's text alone, with " · n" when n of its children are chosen.
struct GroupLabel {
    enum class Mark { none, partial, full };
    QString text;
    Mark mark = Mark::none;
    bool operator==(const GroupLabel&) const = default;
};
GroupLabel groupLabel(const TypeTree::Group& group, const TypeChoice& choice, const Localizer& texts);

} // namespace TypeSelection

// The drop-down menu of a type condition. It keeps no choice of its own: every click calls `update`
// once with the pair TypeSelection computes from the choice last handed in, and the host hands the
// stored result back through setChoice.
class ContentTypeMenu : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxTitleWidth = 230;

    ContentTypeMenu(const Localizer& texts, TypeChoice choice, std::function<void(const TypeChoice&)> update,
                    QWidget* parent = nullptr);
    ~ContentTypeMenu() override;

    void setChoice(const TypeChoice& choice);
    const TypeChoice& choice() const { return m_choice; }

    MenuPill* pill() const { return m_pill; }
    QMenu* menu() const { return m_menu; }
    // The toggle of a group as a whole (for "other", its top-level item), or of one child.
    QAction* allToggle(const QString& groupID) const;
    QAction* childToggle(const QString& groupID, const QString& childID) const;
    // The submenu of a group with children; null for "other".
    QMenu* submenu(const QString& groupID) const;

private:
    struct GroupActions {
        QMenu* submenu = nullptr;
        QAction* all = nullptr;
        std::vector<QAction*> children;
    };
    void sync();
    void pick(const TypeChoice& next);

    const Localizer& m_texts;
    TypeChoice m_choice;
    std::function<void(const TypeChoice&)> m_update;
    MenuPill* m_pill = nullptr;
    QMenu* m_menu = nullptr;
    std::vector<GroupActions> m_groups;
};

} // namespace tulvo
