#include "panelsettings/RuleEditor.h"

#include "localization/Localizer.h"
#include "panelsettings/ContentTypeMenu.h"
#include "settingswindow/MenuPill.h"
#include "settingswindow/SettingsKit.h"
#include "ui/PanelTheme.h"
#include "ui/SymbolRegistry.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tulvo {

namespace rule_editor_detail {

constexpr std::int64_t kStartingKilobytes = 100;
constexpr double kSeparatorOpacity = 0.14;
constexpr double kConditionsCardRadius = 8;

QColor separatorColor(const QWidget& widget)
{
    return withOpacity(settingskit::primary(widget), kSeparatorOpacity);
}

// A hairline across the whole width.
class Hairline final : public QWidget {
public:
    explicit Hairline(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), separatorColor(*this));
    }
};

// "and" / "or" on a capsule, centred on a hairline across the card.
class JoinerLabel final : public QLabel {
public:
    explicit JoinerLabel(QWidget* parent) : QLabel(parent)
    {
        QFont font;
        font.setPixelSize(10);
        font.setWeight(QFont::DemiBold);
        setFont(font);
        setForegroundRole(QPalette::PlaceholderText);
        setContentsMargins(9, 2, 9, 2);
        setAlignment(Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(separatorColor(*this), 1));
        painter.setBrush(palette().color(QPalette::Base));
        painter.drawRoundedRect(shape, shape.height() / 2, shape.height() / 2);
        painter.end();
        QLabel::paintEvent(event);
    }
};

class JoinerView final : public QWidget {
public:
    explicit JoinerView(QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        label = new JoinerLabel(this);
        layout->addStretch(1);
        layout->addWidget(label);
        layout->addStretch(1);
    }
    JoinerLabel* label = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, height() / 2, width(), 1), separatorColor(*this));
    }
};

// The card the conditions stand on.
class ConditionsCard final : public QWidget {
public:
    explicit ConditionsCard(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(separatorColor(*this), 1));
        painter.setBrush(palette().color(QPalette::Base));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kConditionsCardRadius,
                                kConditionsCardRadius);
    }
};

// The row's remove button: a filled circle with a bar cut out of it.
class RemoveConditionButton final : public SettingsHoverButton {
public:
    explicit RemoveConditionButton(QWidget* parent) : SettingsHoverButton(parent, 6)
    {
        setFixedSize(22, 24);
        setTextColorRole(true);
    }
    QSize sizeHint() const override { return {22, 24}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        constexpr double kRadius = 7;
        painter.setPen(Qt::NoPen);
        painter.setBrush(contentColor());
        painter.drawEllipse(centre, kRadius, kRadius);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.drawRoundedRect(QRectF(centre.x() - 3.5, centre.y() - 0.8, 7, 1.6), 0.8, 0.8);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        paintTint(painter);
    }
};

TypeChoice typeChoiceOf(const CategoryPredicate& predicate)
{
    if (const auto* kind = predicate.as<CategoryPredicate::Kind>()) return {kind->kinds, {}};
    if (const auto* subkind = predicate.as<CategoryPredicate::Subkind>()) return {{}, subkind->subkinds};
    if (const auto* type = predicate.as<CategoryPredicate::Type>()) return {type->kinds, type->subkinds};
    return {};
}

} // namespace rule_editor_detail

using namespace rule_editor_detail;

// --- Rule editing

QString RuleEditing::labelKey(PredicateType type)
{
    return QStringLiteral("predicate.") + rawName(type);
}

CategoryPredicate RuleEditing::startingPredicate(PredicateType type)
{
    switch (type) {
    case PredicateType::type: return CategoryPredicate::type({ClipKind::text}, {});
    case PredicateType::app: return CategoryPredicate::app({});
    case PredicateType::dateRange:
        return CategoryPredicate::dateRange(DateRangeRule::lastDays(DateRangeEditor::kStartingDays));
    case PredicateType::textContains: return CategoryPredicate::textContains({});
    case PredicateType::isSnippet: return CategoryPredicate::isSnippet();
    case PredicateType::sizeAtLeastKB: return CategoryPredicate::sizeAtLeastKB(kStartingKilobytes);
    }
    return CategoryPredicate::isSnippet();
}

std::optional<PredicateType> RuleEditing::typeOf(const CategoryPredicate& predicate)
{
    using P = CategoryPredicate;
    return std::visit(
        [](const auto& value) -> std::optional<PredicateType> {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, P::Kind> || std::is_same_v<T, P::Subkind> ||
                          std::is_same_v<T, P::Type>)
                return PredicateType::type;
            else if constexpr (std::is_same_v<T, P::App>)
                return PredicateType::app;
            else if constexpr (std::is_same_v<T, P::DateRange>)
                return PredicateType::dateRange;
            else if constexpr (std::is_same_v<T, P::TextContains>)
                return PredicateType::textContains;
            else if constexpr (std::is_same_v<T, P::IsSnippet>)
                return PredicateType::isSnippet;
            else if constexpr (std::is_same_v<T, P::SizeAtLeastKB>)
                return PredicateType::sizeAtLeastKB;
            else
                return std::nullopt;
        },
        predicate.value);
}

CategoryRule RuleEditing::adding(const CategoryRule& rule, PredicateType type)
{
    CategoryRule next = rule;
    next.predicates.push_back(startingPredicate(type));
    return next;
}

CategoryRule RuleEditing::replacing(const CategoryRule& rule, std::size_t index,
                                    const CategoryPredicate& predicate)
{
    CategoryRule next = rule;
    if (index < next.predicates.size()) next.predicates[index] = predicate;
    return next;
}

CategoryRule RuleEditing::removing(const CategoryRule& rule, std::size_t index)
{
    CategoryRule next = rule;
    if (index < next.predicates.size())
        next.predicates.erase(next.predicates.begin() + static_cast<long>(index));
    return next;
}

CategoryRule RuleEditing::retyping(const CategoryRule& rule, std::size_t index, PredicateType type)
{
    if (index >= rule.predicates.size() || typeOf(rule.predicates[index]) == type) return rule;
    return replacing(rule, index, startingPredicate(type));
}

// --- Condition row

PredicateRow::PredicateRow(const RuleEditorDeps& deps, CategoryPredicate predicate,
                           std::function<void(const CategoryPredicate&)> update,
                           std::function<void(PredicateType)> retype, std::function<void()> remove,
                           QWidget* parent)
    : QWidget(parent), m_predicate(std::move(predicate)), m_update(std::move(update))
{
    const Localizer& texts = deps.texts;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    const auto type = RuleEditing::typeOf(m_predicate);
    const QString title =
        texts.string(type ? RuleEditing::labelKey(*type) : QStringLiteral("predicate.manualCategory"));
    m_typePill = new MenuPill(title, kTypePillWidth, std::nullopt, this);
    m_typeMenu = new QMenu(this);
    // A menu is a window of its own: it takes the settings window's look only when told to.
    m_typeMenu->setAttribute(Qt::WA_WindowPropagation);
    m_typePill->setMenu(m_typeMenu);
    for (PredicateType choice : allCases<PredicateType>()) {
        QAction* action = m_typeMenu->addAction(texts.string(RuleEditing::labelKey(choice)));
        connect(action, &QAction::triggered, this, [retype, choice] { retype(choice); });
        m_typeActions.push_back(action);
    }
    layout->addWidget(m_typePill, 0, Qt::AlignTop);

    buildValueEditor(deps);
    // The editor takes the width between the menu and the remove button when it can grow (a text
    // field); a fixed-size one keeps to the leading edge.
    if (m_valueEditor) layout->addWidget(m_valueEditor, 1, Qt::AlignTop);
    layout->addStretch(0);

    m_remove = new RemoveConditionButton(this);
    m_remove->setToolTip(texts.string(QStringLiteral("editor.removeCondition")));
    m_remove->setAccessibleName(m_remove->toolTip());
    connect(m_remove, &QAbstractButton::clicked, this, std::move(remove));
    layout->addWidget(m_remove, 0, Qt::AlignTop);
}

void PredicateRow::buildValueEditor(const RuleEditorDeps& deps)
{
    const Localizer& texts = deps.texts;
    auto write = [this](CategoryPredicate next) {
        if (m_update) m_update(next);
    };
    using P = CategoryPredicate;
    // A manual-category condition has no value to edit here.
    const auto type = RuleEditing::typeOf(m_predicate);
    if (!type) return;
    switch (*type) {
    case PredicateType::type: {
        // The older kind-only and subkind-only forms are written back as type conditions.
        m_valueEditor = new ContentTypeMenu(
            texts, typeChoiceOf(m_predicate),
            [write](const TypeChoice& choice) { write(P::type(choice.kinds, choice.subkinds)); }, this);
        return;
    }
    case PredicateType::app: {
        const auto* app = m_predicate.as<P::App>();
        m_valueEditor = new AppRefEditor(
            AppPickingDeps{texts, deps.installed, deps.frontmostApp, deps.appIcons}, app->apps,
            [write](const std::vector<AppRef>& refs) { write(P::app(refs)); }, this);
        return;
    }
    case PredicateType::dateRange: {
        const auto* range = m_predicate.as<P::DateRange>();
        m_valueEditor = new DateRangeEditor(
            texts, range->range, [write](const DateRangeRule& next) { write(P::dateRange(next)); }, this);
        return;
    }
    case PredicateType::textContains: {
        auto* field = new QLineEdit(m_predicate.as<P::TextContains>()->text, this);
        field->setPlaceholderText(texts.string(QStringLiteral("editor.contains")));
        field->setClearButtonEnabled(false);
        connect(field, &QLineEdit::textEdited, this,
                [write](const QString& text) { write(P::textContains(text)); });
        m_valueEditor = field;
        return;
    }
    case PredicateType::sizeAtLeastKB: {
        auto* stepper =
            new CountStepper(texts, QStringLiteral("editor.sizeKB"), RuleEditing::kMinimumKilobytes,
                             RuleEditing::kMaximumKilobytes, RuleEditing::kKilobyteStep, this);
        stepper->setCount(m_predicate.as<P::SizeAtLeastKB>()->kilobytes);
        connect(stepper, &CountStepper::stepped, this,
                [write](int kilobytes) { write(P::sizeAtLeastKB(kilobytes)); });
        auto* holder = new QWidget(this);
        auto* holderLayout = new QHBoxLayout(holder);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        holderLayout->addWidget(stepper);
        holderLayout->addStretch(1);
        holder->setFocusProxy(stepper);
        m_valueEditor = holder;
        return;
    }
    case PredicateType::isSnippet: {
        auto* note = new QLabel(texts.string(QStringLiteral("editor.isSnippet")), this);
        QFont font;
        font.setPixelSize(12);
        note->setFont(font);
        note->setForegroundRole(QPalette::PlaceholderText);
        note->setMinimumHeight(MenuPill::kHeight);
        m_valueEditor = note;
        return;
    }
    }
}

bool PredicateRow::show(const CategoryPredicate& predicate)
{
    const auto type = RuleEditing::typeOf(predicate);
    if (type != RuleEditing::typeOf(m_predicate)) return false;
    m_predicate = predicate;
    using P = CategoryPredicate;
    if (!type) return true;
    switch (*type) {
    case PredicateType::type:
        static_cast<ContentTypeMenu*>(m_valueEditor)->setChoice(typeChoiceOf(predicate));
        break;
    case PredicateType::app:
        static_cast<AppRefEditor*>(m_valueEditor)->setRefs(predicate.as<P::App>()->apps);
        break;
    case PredicateType::dateRange:
        static_cast<DateRangeEditor*>(m_valueEditor)->setRange(predicate.as<P::DateRange>()->range);
        break;
    case PredicateType::textContains: {
        auto* field = static_cast<QLineEdit*>(m_valueEditor);
        // Set only when it differs, so typing keeps its cursor.
        if (const QString& text = predicate.as<P::TextContains>()->text; field->text() != text)
            field->setText(text);
        break;
    }
    case PredicateType::sizeAtLeastKB:
        m_valueEditor->findChild<CountStepper*>()->setCount(predicate.as<P::SizeAtLeastKB>()->kilobytes);
        break;
    case PredicateType::isSnippet: break;
    }
    return true;
}

QAction* PredicateRow::typeAction(PredicateType type) const
{
    return m_typeActions.at(static_cast<std::size_t>(type));
}

// --- Rule editor

struct RuleEditor::Entry {
    QWidget* widget = nullptr;
    JoinerView* joiner = nullptr;
    PredicateRow* row = nullptr;
};

RuleEditor::RuleEditor(RuleEditorDeps deps, CategoryRule initial,
                       std::function<void(const CategoryRule&)> onEdited, QWidget* parent)
    : QWidget(parent), m_deps(std::move(deps)), m_rule(std::move(initial)), m_onEdited(std::move(onEdited))
{
    const Localizer& texts = m_deps.texts;
    auto L = [&texts](const char16_t* key) { return texts.string(QString::fromUtf16(key)); };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* title = new QLabel(L(u"editor.conditions"), this);
    QFont titleFont = settingskit::bodyFont();
    titleFont.setWeight(QFont::Medium);
    title->setFont(titleFont);
    header->addWidget(title);
    m_combinator = new SettingsSegmentedTabs({L(u"editor.match.allSeg"), L(u"editor.match.anySeg")}, this);
    connect(m_combinator, &SettingsSegmentedTabs::picked, this, [this](int index) {
        CategoryRule next = m_rule;
        next.combinator = index == 0 ? CategoryRule::Combinator::all : CategoryRule::Combinator::any;
        edit(next);
    });
    header->addWidget(m_combinator);
    header->addStretch(1);
    if (m_deps.defaultRule) {
        m_reset = new QPushButton(L(u"editor.resetDefault"), this);
        m_reset->setToolTip(L(u"editor.resetDefault.help"));
        m_reset->setMinimumWidth(m_reset->fontMetrics().horizontalAdvance(m_reset->text()) + 28);
        connect(m_reset, &QPushButton::clicked, this, [this] { edit(*m_deps.defaultRule); });
        header->addWidget(m_reset);
    }
    column->addLayout(header);

    m_addMenu = new QMenu(this);
    m_addMenu->setAttribute(Qt::WA_WindowPropagation);
    for (PredicateType type : allCases<PredicateType>()) {
        QAction* action = m_addMenu->addAction(texts.string(RuleEditing::labelKey(type)));
        connect(action, &QAction::triggered, this, [this, type] { edit(RuleEditing::adding(m_rule, type)); });
        m_addActions.push_back(action);
    }

    m_card = new ConditionsCard(this);
    auto* cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(0);

    m_emptyState = new QWidget(m_card);
    auto* empty = new QVBoxLayout(m_emptyState);
    empty->setContentsMargins(16, 22, 16, 22);
    empty->setSpacing(10);
    auto* noConditions = settingskit::captionLabel(L(u"editor.noConditions"), m_emptyState);
    noConditions->setAlignment(Qt::AlignCenter);
    empty->addWidget(noConditions);
    auto* emptyAdd = new QPushButton(L(u"editor.addCondition"), m_emptyState);
    if (const QImage plus = Symbols::image(QStringLiteral("plus"), 14, 2, settingskit::primary(*this));
        !plus.isNull())
        emptyAdd->setIcon(QIcon(QPixmap::fromImage(plus)));
    emptyAdd->setMenu(m_addMenu);
    emptyAdd->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    empty->addWidget(emptyAdd, 0, Qt::AlignHCenter);
    cardLayout->addWidget(m_emptyState);

    m_rows = new QVBoxLayout;
    m_rows->setSpacing(0);
    cardLayout->addLayout(m_rows);
    m_divider = new Hairline(m_card);
    cardLayout->addWidget(m_divider);
    m_addButtonBar = new QWidget(m_card);
    auto* addBar = new QHBoxLayout(m_addButtonBar);
    addBar->setContentsMargins(6, 6, 6, 6);
    auto* addButton = new SettingsHoverButton(m_addButtonBar, 6);
    addButton->setSymbol(QStringLiteral("plus"));
    addButton->setText(L(u"editor.addCondition"));
    addButton->setAccentText(true);
    connect(addButton, &QAbstractButton::clicked, this, [this, addButton] {
        m_addMenu->popup(addButton->mapToGlobal(QPoint(0, addButton->height() + 2)));
    });
    m_addButton = addButton;
    addBar->addWidget(addButton);
    addBar->addStretch(1);
    cardLayout->addWidget(m_addButtonBar);
    column->addWidget(m_card);

    sync();
}

RuleEditor::~RuleEditor() = default;

void RuleEditor::setRule(const CategoryRule& rule)
{
    if (rule == m_rule) return;
    m_rule = rule;
    sync();
}

void RuleEditor::edit(const CategoryRule& next)
{
    if (next == m_rule) return;
    m_rule = next;
    sync();
    if (m_onEdited) m_onEdited(m_rule);
}

std::unique_ptr<RuleEditor::Entry> RuleEditor::makeEntry(std::size_t index,
                                                         const CategoryPredicate& predicate)
{
    auto entry = std::make_unique<Entry>();
    entry->widget = new QWidget(m_card);
    auto* layout = new QVBoxLayout(entry->widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    entry->joiner = new JoinerView(entry->widget);
    layout->addWidget(entry->joiner);
    auto* rowBox = new QWidget(entry->widget);
    auto* rowLayout = new QVBoxLayout(rowBox);
    rowLayout->setContentsMargins(10, 8, 10, 8);
    // A row keeps its position for its life: rows are replaced, never moved.
    entry->row = new PredicateRow(
        m_deps, predicate,
        [this, index](const CategoryPredicate& next) { edit(RuleEditing::replacing(m_rule, index, next)); },
        [this, index](PredicateType type) { edit(RuleEditing::retyping(m_rule, index, type)); },
        [this, index] { edit(RuleEditing::removing(m_rule, index)); }, rowBox);
    rowLayout->addWidget(entry->row);
    layout->addWidget(rowBox);
    return entry;
}

void RuleEditor::sync()
{
    const Localizer& texts = m_deps.texts;
    m_combinator->setSelection(m_rule.combinator == CategoryRule::Combinator::all ? 0 : 1);
    if (m_reset) m_reset->setEnabled(m_rule != *m_deps.defaultRule);

    const auto& predicates = m_rule.predicates;
    // Rows that still show the same kind of condition keep their widgets (and a field its cursor);
    // the others are replaced. Widgets going away may be the ones whose click led here, so they are
    // deleted later.
    auto discard = [this](std::unique_ptr<Entry>& entry) {
        m_rows->removeWidget(entry->widget);
        entry->widget->hide();
        entry->widget->deleteLater();
        entry.reset();
    };
    while (m_entries.size() > predicates.size()) {
        discard(m_entries.back());
        m_entries.pop_back();
    }
    std::vector<QLineEdit*> newFields;
    for (std::size_t i = 0; i < predicates.size(); ++i) {
        if (i < m_entries.size() && m_entries[i]->row->show(predicates[i])) continue;
        auto entry = makeEntry(i, predicates[i]);
        if (i < m_entries.size()) {
            discard(m_entries[i]);
            m_entries[i] = std::move(entry);
        } else {
            m_entries.push_back(std::move(entry));
        }
        m_rows->insertWidget(static_cast<int>(i), m_entries[i]->widget);
        m_entries[i]->widget->show();
        if (auto* field = qobject_cast<QLineEdit*>(m_entries[i]->row->valueEditor());
            field && field->text().isEmpty())
            newFields.push_back(field);
    }
    const QString joinerText =
        texts.string(m_rule.combinator == CategoryRule::Combinator::all ? QStringLiteral("editor.joiner.and")
                                                                        : QStringLiteral("editor.joiner.or"));
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        m_entries[i]->joiner->setVisible(i > 0);
        m_entries[i]->joiner->label->setText(joinerText);
    }
    const bool empty = predicates.empty();
    m_emptyState->setVisible(empty);
    m_divider->setVisible(!empty);
    m_addButtonBar->setVisible(!empty);
    chainTabOrder();
    // A text condition that just appeared empty is there to be typed into.
    if (!newFields.empty()) newFields.back()->setFocus(Qt::OtherFocusReason);
}

void RuleEditor::chainTabOrder()
{
    // Replaced rows are made last; the keyboard still goes through them in rule order.
    QList<QWidget*> order;
    for (int i = 0; i < 2; ++i)
        if (QWidget* segment = m_combinator->segment(i)) order.push_back(segment);
    if (m_reset) order.push_back(m_reset);
    for (const auto& entry : m_entries)
        for (QWidget* widget : entry->row->findChildren<QWidget*>())
            if (widget->focusPolicy() & Qt::TabFocus && !widget->focusProxy()) order.push_back(widget);
    order.push_back(m_addButton);
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

QAction* RuleEditor::addAction(PredicateType type) const
{
    return m_addActions.at(static_cast<std::size_t>(type));
}

PredicateRow* RuleEditor::row(int index) const
{
    return index >= 0 && index < rowCount() ? m_entries[static_cast<std::size_t>(index)]->row : nullptr;
}

QLabel* RuleEditor::joiner(int index) const
{
    if (index <= 0 || index >= rowCount()) return nullptr;
    return m_entries[static_cast<std::size_t>(index)]->joiner->label;
}

} // namespace tulvo
