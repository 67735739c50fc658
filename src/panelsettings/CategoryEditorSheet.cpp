#include "panelsettings/CategoryEditorSheet.h"

#include "core/MainQueue.h"
#include "localization/LocalizedByteCount.h"
#include "localization/Localizer.h"
#include "panelsettings/CategoryIconTintPickers.h"
#include "settingswindow/SettingsKit.h"
#include "ui/SymbolRegistry.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tulvo {

using namespace settingskit;

namespace {

constexpr int kSectionSpacing = 20;
constexpr int kColumnHorizontalPadding = 20;
constexpr int kColumnVerticalPadding = 4;
constexpr int kAppearanceSpacing = 12;
constexpr int kCaptionSpacing = 6;
constexpr int kNoticeSymbolSize = 14;

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

// A caption over its control, 6 apart.
QWidget* captioned(const QString& caption, QWidget* control, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kCaptionSpacing);
    layout->addWidget(captionLabel(caption, box));
    layout->addWidget(control, 0, Qt::AlignLeft);
    return box;
}

// A symbol in the label colour, for the notices.
class NoticeSymbol : public QWidget {
public:
    NoticeSymbol(QString symbol, QWidget* parent) : QWidget(parent), m_symbol(std::move(symbol))
    {
        setFixedSize(kNoticeSymbolSize, kNoticeSymbolSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::paint(painter, QRectF(rect()), m_symbol, primary(*this));
    }

private:
    QString m_symbol;
};

// A title with its symbol over a wrapping explanation.
QWidget* notice(const QString& symbol, const QString& title, const QString& text, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kCaptionSpacing);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    titleLine->addWidget(new NoticeSymbol(symbol, box));
    auto* titleLabel = new QLabel(title, box);
    QFont font = bodyFont();
    font.setWeight(QFont::Medium);
    titleLabel->setFont(font);
    titleLine->addWidget(titleLabel);
    titleLine->addStretch();
    layout->addLayout(titleLine);
    auto* body = captionLabel(text, box);
    body->setWordWrap(true);
    layout->addWidget(body);
    return box;
}

} // namespace

namespace category_draft {

FilterCategory normalized(const FilterCategory& draft)
{
    FilterCategory copy = draft;
    copy.name = draft.name.trimmed();
    return copy;
}

bool canSave(const FilterCategory& draft)
{
    return !draft.name.trimmed().isEmpty();
}

QString titleKey(const FilterCategory& draft, bool creating)
{
    if (creating && !draft.isBuiltin) return QStringLiteral("editor.newTitle");
    return QStringLiteral("editor.editTitle");
}

void switchKind(FilterCategory& draft, std::optional<CategoryRule>& stash, CategoryKind kind)
{
    if (kind == draft.kind) return;
    draft.kind = kind;
    if (kind == CategoryKind::manual) {
        stash = draft.rule;
        draft.rule =
            CategoryRule{CategoryRule::Combinator::all, {CategoryPredicate::manualCategory(draft.id)}};
    } else {
        // The stash stays, so switching back and forth keeps bringing the same rule back.
        draft.rule = stash ? *stash : CategoryRule::matchAll();
    }
}

RuleSection ruleSection(const FilterCategory& draft)
{
    if (draft.kind == CategoryKind::manual) return RuleSection::manualNotice;
    if (draft.canEditRule()) return RuleSection::ruleEditor;
    return RuleSection::structuralNotice;
}

} // namespace category_draft

CategoryEditorSheet::CategoryEditorSheet(CategoryEditorSheetDeps deps, FilterCategory draft,
                                         std::function<void(const FilterCategory&)> onSave,
                                         std::function<void()> onCancel, QWidget* parent)
    : SettingsSheet(QString(), parent), m_deps(std::move(deps)), m_draft(std::move(draft)),
      m_onSave(std::move(onSave)), m_onCancel(std::move(onCancel))
{
    const Localizer& texts = m_deps.texts;
    auto L = [&texts](const char16_t* key) { return texts.string(QString::fromUtf16(key)); };
    setFixedSize(kWidth, kHeight);

    contentLayout()->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* column = new QWidget(scroll);
    column->setAutoFillBackground(false);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(kColumnHorizontalPadding, kColumnVerticalPadding,
                                     kColumnHorizontalPadding, kColumnVerticalPadding);
    columnLayout->setSpacing(kSectionSpacing);
    scroll->setWidget(column);
    scroll->viewport()->setAutoFillBackground(false);
    contentLayout()->addWidget(scroll);

    // Appearance: preview and name, icons, colours.
    auto* appearance = new QWidget(column);
    auto* appearanceLayout = new QVBoxLayout(appearance);
    appearanceLayout->setContentsMargins(0, 0, 0, 0);
    appearanceLayout->setSpacing(kAppearanceSpacing);
    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(kAppearanceSpacing);
    m_preview = new PreviewPill(appearance);
    nameLine->addWidget(m_preview);
    m_name = new QLineEdit(m_draft.name, appearance);
    m_name->setPlaceholderText(L(u"editor.name"));
    m_name->setAccessibleName(L(u"editor.name"));
    nameLine->addWidget(m_name, 1);
    appearanceLayout->addLayout(nameLine);
    m_icons = new CategoryIconPicker(appearance);
    m_icons->setSelection(m_draft.symbol);
    appearanceLayout->addWidget(captioned(L(u"editor.icon"), m_icons, appearance));
    m_tints = new CategoryTintPicker(appearance);
    m_tints->setSelection(m_draft.tint);
    appearanceLayout->addWidget(captioned(L(u"editor.color"), m_tints, appearance));
    columnLayout->addWidget(appearance);

    // Source: smart or manual; a built-in category keeps its kind.
    if (!m_draft.isBuiltin) {
        columnLayout->addWidget(divider(column));
        auto* source = new QWidget(column);
        auto* sourceLayout = new QVBoxLayout(source);
        sourceLayout->setContentsMargins(0, 0, 0, 0);
        sourceLayout->setSpacing(kCaptionSpacing);
        sourceLayout->addWidget(captionLabel(L(u"editor.source"), source));
        m_source = new SettingsSegmentedTabs({L(u"editor.source.smart"), L(u"editor.source.manual")}, source);
        sourceLayout->addWidget(m_source, 0, Qt::AlignLeft);
        m_sourceDescription = captionLabel(QString(), source);
        m_sourceDescription->setWordWrap(true);
        sourceLayout->addWidget(m_sourceDescription);
        columnLayout->addWidget(source);
        connect(m_source, &SettingsSegmentedTabs::picked, this,
                [this](int index) { setKind(index == 0 ? CategoryKind::smart : CategoryKind::manual); });
    }

    columnLayout->addWidget(divider(column));
    m_ruleHolder = new QVBoxLayout;
    m_ruleHolder->setContentsMargins(0, 0, 0, 0);
    columnLayout->addLayout(m_ruleHolder);
    buildRuleSection();

    m_stats = captionLabel(QString(), column);
    m_stats->setObjectName(QStringLiteral("statsFooter"));
    columnLayout->addWidget(m_stats);
    columnLayout->addStretch();

    m_cancel = addFooterButton(L(u"common.cancel"));
    m_cancel->setAutoDefault(false);
    m_save = addFooterButton(L(u"common.save"), true);

    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_draft.name = text;
        draftChanged();
    });
    connect(m_icons, &CategoryIconPicker::picked, this, [this](const QString& symbol) {
        m_draft.symbol = symbol;
        draftChanged();
    });
    connect(m_tints, &CategoryTintPicker::picked, this, [this](const std::optional<QString>& tint) {
        m_draft.tint = tint;
        draftChanged();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (category_draft::canSave(m_draft) && m_onSave) m_onSave(category_draft::normalized(m_draft));
    });

    setTabOrder(m_name, m_icons);
    setTabOrder(m_icons, m_tints);
    draftChanged();
    showStats();
    // The first count is asked for as the sheet opens.
    ruleChanged();
}

CategoryEditorSheet::~CategoryEditorSheet()
{
    m_statsTask.cancel();
}

void CategoryEditorSheet::reject()
{
    // The presenter closes the sheet.
    if (m_onCancel) m_onCancel();
}

void CategoryEditorSheet::setKind(CategoryKind kind)
{
    if (kind == m_draft.kind) {
        draftChanged();
        return;
    }
    const CategoryRule before = m_draft.rule;
    category_draft::switchKind(m_draft, m_stashedSmartRule, kind);
    buildRuleSection();
    draftChanged();
    if (m_draft.rule != before) ruleChanged();
}

void CategoryEditorSheet::setRule(const CategoryRule& rule)
{
    if (rule == m_draft.rule) return;
    m_draft.rule = rule;
    ruleChanged();
}

void CategoryEditorSheet::buildRuleSection()
{
    if (m_ruleSection) {
        m_ruleHolder->removeWidget(m_ruleSection);
        m_ruleSection->deleteLater();
        m_ruleSection = nullptr;
    }
    const Localizer& texts = m_deps.texts;
    auto L = [&texts](const char16_t* key) { return texts.string(QString::fromUtf16(key)); };
    QWidget* parent = m_ruleHolder->parentWidget();
    switch (category_draft::ruleSection(m_draft)) {
    case category_draft::RuleSection::manualNotice:
        m_ruleSection = notice(QStringLiteral("hand.point.up.left"), L(u"editor.manual.title"),
                               L(u"editor.manual.desc"), parent);
        break;
    case category_draft::RuleSection::structuralNotice:
        m_ruleSection =
            notice(QStringLiteral("lock"), L(u"editor.structural"),
                   m_draft.id == FilterCategory::BuiltinID::all ? L(u"editor.structural.all")
                                                                : L(u"editor.structural.snippets"),
                   parent);
        break;
    case category_draft::RuleSection::ruleEditor: {
        if (!m_deps.makeRuleEditor) return;
        const std::optional<FilterCategory> builtin = FilterCategory::builtinDefault(m_draft.id);
        m_ruleSection =
            m_deps.makeRuleEditor(parent, m_draft.rule, builtin ? std::optional(builtin->rule) : std::nullopt,
                                  m_lifetime.bind([this](const CategoryRule& rule) { setRule(rule); }));
        break;
    }
    }
    if (m_ruleSection) m_ruleHolder->addWidget(m_ruleSection);
}

void CategoryEditorSheet::draftChanged()
{
    setTitle(m_deps.texts.string(category_draft::titleKey(m_draft, m_deps.creating)));
    m_preview->setLook(m_draft.symbol, m_draft.tint);
    m_icons->setSelection(m_draft.symbol);
    m_tints->setSelection(m_draft.tint);
    m_save->setEnabled(category_draft::canSave(m_draft));
    if (m_source) {
        const bool manual = m_draft.kind == CategoryKind::manual;
        m_source->setSelection(manual ? 1 : 0);
        m_sourceDescription->setText(m_deps.texts.string(manual
                                                             ? QStringLiteral("editor.source.manual.desc")
                                                             : QStringLiteral("editor.source.smart.desc")));
    }
}

void CategoryEditorSheet::ruleChanged()
{
    // A new wait replaces the one before, so a burst of edits asks once, after the last.
    m_statsTask.cancel();
    if (!m_deps.statsProvider || !m_deps.mainQueue) return;
    m_statsTask = m_deps.mainQueue->after(kStatsDelaySeconds, m_lifetime, [this] { refreshStats(); });
}

void CategoryEditorSheet::refreshStats()
{
    const std::uint64_t generation = ++m_statsGeneration;
    // The figures on screen stay until the answer comes.
    m_deps.statsProvider(m_draft.rule,
                         m_lifetime.bind([this, generation](std::optional<ClipStoreStats> stats) {
                             if (generation != m_statsGeneration) return;
                             m_draftStats = stats;
                             showStats();
                         }));
}

QString CategoryEditorSheet::statsText() const
{
    if (!m_draftStats) return m_deps.texts.string(QStringLiteral("editor.stats.pending"));
    return m_deps.texts.text(QStringLiteral("editor.stats"), m_draftStats->count,
                             localizedByteCount(m_deps.texts, m_draftStats->byteSize));
}

void CategoryEditorSheet::showStats()
{
    m_stats->setText(statsText());
}

} // namespace tulvo
