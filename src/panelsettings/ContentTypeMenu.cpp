#include "panelsettings/ContentTypeMenu.h"

#include "localization/Localizer.h"
#include "settingswindow/MenuPill.h"
#include "ui/SymbolRegistry.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace tulvo {

namespace content_type_menu_detail {

using K = ClipKind;
using S = ClipSubkind;

template <typename T> bool contains(const std::vector<T>& values, T value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

template <typename T> bool containsAny(const std::vector<T>& values, const std::vector<T>& wanted)
{
    return std::any_of(wanted.begin(), wanted.end(), [&](T value) { return contains(values, value); });
}

// `values` without any entry of `removed`, the rest in their order.
template <typename T> std::vector<T> without(std::vector<T> values, const std::vector<T>& removed)
{
    std::erase_if(values, [&](T value) { return contains(removed, value); });
    return values;
}

// `values` with each entry of `added` it lacks appended, in the order of `added`.
template <typename T> std::vector<T> appending(std::vector<T> values, const std::vector<T>& added)
{
    for (T value : added)
        if (!contains(values, value)) values.push_back(value);
    return values;
}

std::vector<TypeTree::Group> makeGroups()
{
    using TypeTree::Child;
    auto child = [](const char16_t* id, const char16_t* key, std::vector<K> kinds, std::vector<S> subkinds) {
        return Child{QString::fromUtf16(id), QString::fromUtf16(key), std::move(kinds), std::move(subkinds)};
    };
    return {
        {QStringLiteral("text"),
         QStringLiteral("kind.text"),
         {K::text, K::richText, K::html, K::link, K::color},
         {},
         {
             child(u"plainText", u"editor.type.plainText", {K::text}, {}),
             child(u"richText", u"kind.richText", {K::richText}, {}),
             child(u"html", u"kind.html", {K::html}, {}),
             child(u"code", u"subkind.code", {}, {S::code}),
             child(u"link", u"kind.link", {K::link}, {S::link}),
             child(u"color", u"kind.color", {K::color}, {S::color}),
             child(u"email", u"subkind.email", {}, {S::email}),
             child(u"table", u"subkind.table", {}, {S::table}),
         }},
        {QStringLiteral("image"),
         QStringLiteral("kind.image"),
         {K::image},
         {S::imageFile},
         {
             child(u"screenshot", u"subkind.screenshot", {}, {S::screenshot}),
             child(u"imageFile", u"subkind.imageFile", {}, {S::imageFile}),
         }},
        {QStringLiteral("file"),
         QStringLiteral("kind.fileURL"),
         {K::fileURL},
         {},
         {
             child(u"imageFile", u"subkind.imageFile", {}, {S::imageFile}),
             child(u"videoFile", u"subkind.videoFile", {}, {S::videoFile}),
             child(u"audioFile", u"subkind.audioFile", {}, {S::audioFile}),
             child(u"archiveFile", u"subkind.archiveFile", {}, {S::archiveFile}),
             child(u"documentFile", u"subkind.documentFile", {}, {S::documentFile}),
         }},
        {QStringLiteral("other"), QStringLiteral("kind.other"), {K::other}, {}, {}},
    };
}

// The mark of a partly chosen group: a short bar.
QIcon minusIcon(const QColor& color)
{
    constexpr int kSide = 16;
    QPixmap pixmap(kSide * 2, kSide * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 1.6);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawLine(QPointF(4.5, kSide / 2.0), QPointF(kSide - 4.5, kSide / 2.0));
    return QIcon(pixmap);
}

QIcon checkIcon(const QColor& color)
{
    const QImage image = Symbols::image(QStringLiteral("checkmark"), 16, 2, color);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

} // namespace content_type_menu_detail

using namespace content_type_menu_detail;

std::vector<ClipKind> TypeTree::Group::childKinds() const
{
    std::vector<ClipKind> kinds;
    for (const Child& child : children)
        kinds.insert(kinds.end(), child.kinds.begin(), child.kinds.end());
    return kinds;
}

std::vector<ClipSubkind> TypeTree::Group::childSubkinds() const
{
    std::vector<ClipSubkind> subkinds;
    for (const Child& child : children)
        subkinds.insert(subkinds.end(), child.subkinds.begin(), child.subkinds.end());
    return subkinds;
}

const std::vector<TypeTree::Group>& TypeTree::groups()
{
    static const std::vector<Group> table = makeGroups();
    return table;
}

bool TypeSelection::isFullyChosen(const TypeTree::Group& group, const TypeChoice& choice)
{
    return std::all_of(group.allKinds.begin(), group.allKinds.end(),
                       [&](ClipKind kind) { return contains(choice.kinds, kind); });
}

bool TypeSelection::isChosen(const TypeTree::Child& child, const TypeTree::Group& group,
                             const TypeChoice& choice)
{
    if (isFullyChosen(group, choice)) return false;
    return containsAny(choice.kinds, child.kinds) || containsAny(choice.subkinds, child.subkinds);
}

int TypeSelection::chosenCount(const TypeTree::Group& group, const TypeChoice& choice)
{
    return static_cast<int>(std::count_if(group.children.begin(), group.children.end(),
                                          [&](const auto& child) { return isChosen(child, group, choice); }));
}

TypeChoice TypeSelection::togglingAll(const TypeTree::Group& group, const TypeChoice& choice)
{
    if (isFullyChosen(group, choice))
        return {without(choice.kinds, group.allKinds), without(choice.subkinds, group.allSubkinds)};
    return {appending(without(choice.kinds, group.childKinds()), group.allKinds),
            appending(without(choice.subkinds, group.childSubkinds()), group.allSubkinds)};
}

TypeChoice TypeSelection::togglingChild(const TypeTree::Child& child, const TypeTree::Group& group,
                                        const TypeChoice& choice)
{
    if (isFullyChosen(group, choice))
        return {appending(without(choice.kinds, group.allKinds), child.kinds),
                appending(without(choice.subkinds, group.allSubkinds), child.subkinds)};
    if (isChosen(child, group, choice))
        return {without(choice.kinds, child.kinds), without(choice.subkinds, child.subkinds)};
    return {appending(choice.kinds, child.kinds), appending(choice.subkinds, child.subkinds)};
}

QString TypeSelection::summary(const TypeChoice& choice, const Localizer& texts)
{
    QStringList parts;
    auto add = [&parts](const QString& text) {
        if (!parts.contains(text)) parts.push_back(text);
    };
    for (const TypeTree::Group& group : TypeTree::groups()) {
        if (isFullyChosen(group, choice)) {
            add(texts.string(group.labelKey));
            continue;
        }
        for (const TypeTree::Child& child : group.children)
            if (isChosen(child, group, choice)) add(texts.string(child.labelKey));
    }
    if (parts.isEmpty()) return texts.string(QStringLiteral("kind.anyType"));
    return parts.join(QStringLiteral(", "));
}

TypeSelection::GroupLabel TypeSelection::groupLabel(const TypeTree::Group& group, const TypeChoice& choice,
                                                    const Localizer& texts)
{
    const QString label = texts.string(group.labelKey);
    if (isFullyChosen(group, choice)) return {label, GroupLabel::Mark::full};
    if (const int count = chosenCount(group, choice); count > 0)
        return {label + QStringLiteral(" \u00B7 ") + QString::number(count), GroupLabel::Mark::partial};
    return {label, GroupLabel::Mark::none};
}

// --- Menu

ContentTypeMenu::ContentTypeMenu(const Localizer& texts, TypeChoice choice,
                                 std::function<void(const TypeChoice&)> update, QWidget* parent)
    : QWidget(parent), m_texts(texts), m_choice(std::move(choice)), m_update(std::move(update))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pill = new MenuPill({}, std::nullopt, kMaxTitleWidth, this);
    layout->addWidget(m_pill);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusProxy(m_pill);

    m_menu = new QMenu(this);
    // A menu is a window of its own: it takes the settings window's look only when told to.
    m_menu->setAttribute(Qt::WA_WindowPropagation);
    m_pill->setMenu(m_menu);
    for (const TypeTree::Group& group : TypeTree::groups()) {
        GroupActions actions;
        if (group.children.empty()) {
            actions.all = m_menu->addAction(texts.string(group.labelKey));
            actions.all->setCheckable(true);
            connect(actions.all, &QAction::triggered, this,
                    [this, &group] { pick(TypeSelection::togglingAll(group, m_choice)); });
            m_groups.push_back(std::move(actions));
            continue;
        }
        actions.submenu = m_menu->addMenu(texts.string(group.labelKey));
        actions.all = actions.submenu->addAction(
            texts.text(QStringLiteral("editor.typeAll"), texts.string(group.labelKey)));
        actions.all->setCheckable(true);
        connect(actions.all, &QAction::triggered, this,
                [this, &group] { pick(TypeSelection::togglingAll(group, m_choice)); });
        actions.submenu->addSeparator();
        for (const TypeTree::Child& child : group.children) {
            QAction* toggle = actions.submenu->addAction(texts.string(child.labelKey));
            toggle->setCheckable(true);
            connect(toggle, &QAction::triggered, this,
                    [this, &group, &child] { pick(TypeSelection::togglingChild(child, group, m_choice)); });
            actions.children.push_back(toggle);
        }
        m_groups.push_back(std::move(actions));
    }
    sync();
}

ContentTypeMenu::~ContentTypeMenu() = default;

void ContentTypeMenu::setChoice(const TypeChoice& choice)
{
    if (choice == m_choice) return;
    m_choice = choice;
    sync();
}

void ContentTypeMenu::pick(const TypeChoice& next)
{
    // The toggle flipped itself when clicked; what it shows follows the stored choice, which only
    // the host changes.
    sync();
    if (m_update) m_update(next);
}

void ContentTypeMenu::sync()
{
    const QString summary = TypeSelection::summary(m_choice, m_texts);
    m_pill->setTitle(summary);
    setToolTip(summary);
    m_pill->setToolTip(summary);
    const QColor ink = m_menu->palette().color(QPalette::Text);
    const auto& groups = TypeTree::groups();
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const TypeTree::Group& group = groups[g];
        GroupActions& actions = m_groups[g];
        actions.all->setChecked(TypeSelection::isFullyChosen(group, m_choice));
        for (std::size_t c = 0; c < group.children.size(); ++c)
            actions.children[c]->setChecked(TypeSelection::isChosen(group.children[c], group, m_choice));
        if (!actions.submenu) continue;
        const auto label = TypeSelection::groupLabel(group, m_choice, m_texts);
        QAction* entry = actions.submenu->menuAction();
        entry->setText(label.text);
        switch (label.mark) {
        case TypeSelection::GroupLabel::Mark::full: entry->setIcon(checkIcon(ink)); break;
        case TypeSelection::GroupLabel::Mark::partial: entry->setIcon(minusIcon(ink)); break;
        case TypeSelection::GroupLabel::Mark::none: entry->setIcon({}); break;
        }
    }
}

QAction* ContentTypeMenu::allToggle(const QString& groupID) const
{
    const auto& groups = TypeTree::groups();
    for (std::size_t g = 0; g < groups.size(); ++g)
        if (groups[g].id == groupID) return m_groups[g].all;
    return nullptr;
}

QAction* ContentTypeMenu::childToggle(const QString& groupID, const QString& childID) const
{
    const auto& groups = TypeTree::groups();
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].id != groupID) continue;
        for (std::size_t c = 0; c < groups[g].children.size(); ++c)
            if (groups[g].children[c].id == childID) return m_groups[g].children[c];
    }
    return nullptr;
}

QMenu* ContentTypeMenu::submenu(const QString& groupID) const
{
    const auto& groups = TypeTree::groups();
    for (std::size_t g = 0; g < groups.size(); ++g)
        if (groups[g].id == groupID) return m_groups[g].submenu;
    return nullptr;
}

} // namespace tulvo
