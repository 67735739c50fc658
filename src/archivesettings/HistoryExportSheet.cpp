#include "archivesettings/HistoryExportSheet.h"

#include "localization/Localizer.h"
#include "panel/HistoryArchiveRuns.h"
#include "panel/PanelCategories.h"
#include "panel/PanelSettings.h"
#include "settings/SettingsService.h"
#include "settingswindow/SettingsKit.h"
#include "ui/SymbolRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <utility>

namespace tulvo {

using namespace settingskit;

namespace export_sheet {

constexpr std::array kRanges{ExportRange::all, ExportRange::days7, ExportRange::days30, ExportRange::days90};

// What the form says after an owner check: nothing after a confirmation or a refusal the user
// saw, else why the question could not be asked.
QString ownerNoteKey(OwnerCheck answer)
{
    switch (answer) {
    case OwnerCheck::confirmed:
    case OwnerCheck::refused: return {};
    case OwnerCheck::noChecker: return QStringLiteral("historyExport.auth.noChecker");
    case OwnerCheck::noAuthority: return QStringLiteral("historyExport.auth.noAuthority");
    case OwnerCheck::unknownAction: return QStringLiteral("historyExport.auth.unknownAction");
    case OwnerCheck::noAgent: return QStringLiteral("historyExport.auth.noAgent");
    }
    return {};
}

// The built-in categories that name one type of clip.
bool isTypeCategory(const QString& id)
{
    using ID = FilterCategory::BuiltinID;
    return id == ID::text || id == ID::image || id == ID::file || id == ID::link || id == ID::color ||
           id == ID::other;
}

HistoryExportFilter::Range filterRange(ExportRange range)
{
    switch (range) {
    case ExportRange::all: return HistoryExportFilter::All{};
    case ExportRange::days7: return HistoryExportFilter::LastDays{7};
    case ExportRange::days30: return HistoryExportFilter::LastDays{30};
    case ExportRange::days90: return HistoryExportFilter::LastDays{90};
    }
    return HistoryExportFilter::All{};
}

} // namespace export_sheet

using namespace export_sheet;

std::vector<ExportTypeBucket> HistoryExportForm::typeBuckets(const std::vector<FilterCategory>& categories,
                                                             const Localizer* texts)
{
    std::vector<ExportTypeBucket> buckets;
    for (const FilterCategory& category : categories) {
        if (!category.isBuiltin || category.isHidden || !isTypeCategory(category.id)) continue;
        std::vector<ClipKind> kinds;
        for (const CategoryPredicate& predicate : category.rule.predicates) {
            const auto* type = predicate.as<CategoryPredicate::Type>();
            if (!type) continue;
            for (ClipKind kind : type->kinds)
                if (std::ranges::find(kinds, kind) == kinds.end()) kinds.push_back(kind);
        }
        if (kinds.empty()) continue;
        buckets.push_back({category.id, PanelCategories::localizedName(category, texts), category.symbol,
                           std::move(kinds)});
    }
    return buckets;
}

QString HistoryExportForm::rangeKey(ExportRange range)
{
    switch (range) {
    case ExportRange::all: return QStringLiteral("historyExport.range.all");
    case ExportRange::days7: return QStringLiteral("historyExport.range.7");
    case ExportRange::days30: return QStringLiteral("historyExport.range.30");
    case ExportRange::days90: return QStringLiteral("historyExport.range.90");
    }
    return {};
}

void HistoryExportForm::setAllTypes(bool on)
{
    if (!on) return;
    allTypes = true;
    selectedTypeIDs.clear();
}

void HistoryExportForm::setSelected(const QString& id, bool on)
{
    if (on) {
        selectedTypeIDs.insert(id);
        allTypes = false;
        return;
    }
    selectedTypeIDs.erase(id);
    if (selectedTypeIDs.empty()) allTypes = true;
}

QString HistoryExportForm::typeSummary(const std::vector<ExportTypeBucket>& buckets,
                                       const Localizer& texts) const
{
    if (allTypes) return texts.string(QStringLiteral("historyExport.type.all"));
    std::vector<const ExportTypeBucket*> ticked;
    for (const ExportTypeBucket& bucket : buckets)
        if (isSelected(bucket.id)) ticked.push_back(&bucket);
    if (ticked.size() == 1) return ticked.front()->name;
    return texts.text(QStringLiteral("historyExport.types.count"), static_cast<qint64>(ticked.size()));
}

bool HistoryExportForm::canExport() const
{
    return (allTypes || !selectedTypeIDs.empty()) && !password.isEmpty() && password == confirmPassword &&
           !authenticating;
}

HistoryExportFilter HistoryExportForm::makeFilter(const std::vector<ExportTypeBucket>& buckets) const
{
    HistoryExportFilter filter;
    filter.range = filterRange(range);
    if (allTypes) return filter;
    std::set<ClipKind> kinds;
    for (const ExportTypeBucket& bucket : buckets)
        if (isSelected(bucket.id)) kinds.insert(bucket.kinds.begin(), bucket.kinds.end());
    filter.kinds = std::move(kinds);
    return filter;
}

void HistoryExportSheetDeps::useArchiveRuns(HistoryArchiveRuns& runs)
{
    chooseDestination = [&runs](PathChosen done) { runs.presentHistoryExportSavePanel(std::move(done)); };
    runExport = [&runs](const HistoryExportFilter& filter, const QString& destination,
                        const QString& password, Progress onProgress, ExportDone done) {
        runs.runHistoryExport(filter, destination, password, std::move(onProgress), std::move(done));
    };
    cancelExport = [&runs] { runs.cancelRuns(); };
}

HistoryExportSheet::HistoryExportSheet(HistoryExportSheetDeps deps, QWidget* parent)
    : SettingsSheet(deps.texts.string(QStringLiteral("historyExport.title")), parent), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("historyExportSheet"));
    setFixedSize(kWidth, kHeight);
    const Localizer& texts = m_deps.texts;
    m_buckets = HistoryExportForm::typeBuckets(m_deps.settings.current<PanelSettings>().categories, &texts);

    m_pages = new QStackedWidget(this);
    auto* form = new QWidget(m_pages);
    buildForm(form);
    m_pages->addWidget(form);

    m_progressScreen = new ArchiveProgressScreen(texts,
                                                 {QStringLiteral("historyExport.preparing"),
                                                  QStringLiteral("historyExport.progress"),
                                                  QStringLiteral("historyExport.stopping")},
                                                 m_pages);
    m_pages->addWidget(m_progressScreen);
    m_outcomeScreen = new ArchiveOutcomeScreen(m_pages);
    m_pages->addWidget(m_outcomeScreen);
    contentLayout()->addWidget(m_pages);

    m_cancel = addFooterButton(texts.string(QStringLiteral("common.cancel")));
    m_export = addFooterButton(texts.string(QStringLiteral("historyExport.start")), true);
    m_done = addFooterButton(texts.string(QStringLiteral("common.done")), true);
    connect(m_cancel, &QPushButton::clicked, this, &HistoryExportSheet::reject);
    connect(m_export, &QPushButton::clicked, this, &HistoryExportSheet::startExport);
    connect(m_done, &QPushButton::clicked, this, &HistoryExportSheet::accept);

    setTabOrder(m_range, m_types);
    setTabOrder(m_types, m_password);
    setTabOrder(m_password, m_confirm);
    setTabOrder(m_confirm, m_cancel);
    setTabOrder(m_cancel, m_export);
    m_password->setFocus();
    refresh();
}

HistoryExportSheet::~HistoryExportSheet() = default;

QAction* HistoryExportSheet::bucketAction(const QString& id) const
{
    for (QAction* action : m_bucketActions)
        if (action->data().toString() == id) return action;
    return nullptr;
}

void HistoryExportSheet::buildForm(QWidget* page)
{
    const Localizer& texts = m_deps.texts;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    const auto group = [&](const QString& captionKey) {
        auto* box = new QVBoxLayout;
        box->setSpacing(6);
        box->addWidget(captionLabel(texts.string(captionKey), page));
        layout->addLayout(box);
        return box;
    };

    QVBoxLayout* rangeGroup = group(QStringLiteral("historyExport.range"));
    m_range = new QComboBox(page);
    for (ExportRange range : kRanges)
        m_range->addItem(texts.string(HistoryExportForm::rangeKey(range)));
    m_range->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_range->setAccessibleName(texts.string(QStringLiteral("historyExport.range")));
    connect(m_range, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(kRanges.size())) m_form.range = kRanges[index];
    });
    rangeGroup->addWidget(m_range, 0, Qt::AlignLeft);

    QVBoxLayout* typesGroup = group(QStringLiteral("historyExport.types"));
    m_types = new QToolButton(page);
    m_types->setPopupMode(QToolButton::InstantPopup);
    m_types->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_types->setAccessibleName(texts.string(QStringLiteral("historyExport.types")));
    m_typesMenu = new QMenu(m_types);
    // A menu is a window of its own: it takes the settings window's look only when told to.
    m_typesMenu->setAttribute(Qt::WA_WindowPropagation);
    m_types->setMenu(m_typesMenu);
    // The two menus line up.
    m_types->setMinimumWidth(m_range->sizeHint().width());
    typesGroup->addWidget(m_types, 0, Qt::AlignLeft);
    buildTypesMenu();

    QVBoxLayout* passwordGroup = group(QStringLiteral("historyExport.password"));
    const auto secureField = [&](const QString& placeholderKey) {
        auto* field = new QLineEdit(page);
        field->setEchoMode(QLineEdit::Password);
        field->setPlaceholderText(texts.string(placeholderKey));
        field->setAccessibleName(field->placeholderText());
        passwordGroup->addWidget(field);
        return field;
    };
    m_password = secureField(QStringLiteral("historyExport.password.placeholder"));
    m_confirm = secureField(QStringLiteral("historyExport.password.confirm"));
    connect(m_password, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_form.password = text;
        refresh();
    });
    connect(m_confirm, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_form.confirmPassword = text;
        refresh();
    });
    m_passwordNote = new QLabel(page);
    m_passwordNote->setWordWrap(true);
    m_passwordNote->setFont(captionFont());
    passwordGroup->addWidget(m_passwordNote);
    m_ownerNote = new QLabel(page);
    m_ownerNote->setObjectName(QStringLiteral("ownerNote"));
    m_ownerNote->setWordWrap(true);
    m_ownerNote->setFont(captionFont());
    m_ownerNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_ownerNote);
    layout->addStretch();
}

void HistoryExportSheet::buildTypesMenu()
{
    const Localizer& texts = m_deps.texts;
    m_allTypesAction = m_typesMenu->addAction(texts.string(QStringLiteral("historyExport.type.all")));
    m_allTypesAction->setCheckable(true);
    connect(m_allTypesAction, &QAction::triggered, this, [this](bool on) {
        m_form.setAllTypes(on);
        refresh();
    });
    m_typesMenu->addSeparator();
    const QColor ink = primary(*this);
    for (const ExportTypeBucket& bucket : m_buckets) {
        QAction* action = m_typesMenu->addAction(bucket.name);
        const QImage glyph = Symbols::image(bucket.symbol, 14, devicePixelRatioF(), ink);
        if (!glyph.isNull()) action->setIcon(QIcon(QPixmap::fromImage(glyph)));
        action->setCheckable(true);
        action->setData(bucket.id);
        connect(action, &QAction::triggered, this, [this, id = bucket.id](bool on) {
            m_form.setSelected(id, on);
            refresh();
        });
        m_bucketActions.push_back(action);
    }
}

void HistoryExportSheet::refresh()
{
    const Localizer& texts = m_deps.texts;
    using Kind = Phase::Kind;
    const Kind kind = m_phase.kind;
    m_pages->setCurrentIndex(kind == Kind::configuring ? 0 : kind == Kind::exporting ? 1 : 2);

    // The form.
    m_types->setText(m_form.typeSummary(m_buckets, texts));
    m_allTypesAction->setChecked(m_form.allTypes);
    for (QAction* action : m_bucketActions)
        action->setChecked(m_form.isSelected(action->data().toString()));
    const bool matching = m_form.passwordsMatch();
    m_passwordNote->setText(texts.string(matching ? QStringLiteral("historyExport.password.hint")
                                                  : QStringLiteral("historyExport.password.mismatch")));
    QPalette notePalette = m_passwordNote->palette();
    notePalette.setColor(QPalette::WindowText,
                         matching ? secondary(*this) : ArchiveOutcomeGlyph::failureColor());
    m_passwordNote->setPalette(notePalette);
    m_ownerNote->setVisible(!m_ownerNoteKey.isEmpty());
    m_ownerNote->setText(m_ownerNoteKey.isEmpty() ? QString() : texts.string(m_ownerNoteKey));
    QPalette ownerPalette = m_ownerNote->palette();
    ownerPalette.setColor(QPalette::WindowText, ArchiveOutcomeGlyph::failureColor());
    m_ownerNote->setPalette(ownerPalette);
    m_export->setEnabled(m_form.canExport() && !m_choosingDestination);

    // Progress.
    if (kind == Kind::exporting) m_progressScreen->showProgress(m_phase.done, m_phase.total, m_stopping);

    // The outcome.
    if (kind == Kind::done) {
        m_outcomeScreen->showSucceeded(
            texts.text(QStringLiteral("historyExport.done"), static_cast<qint64>(m_phase.count)));
    } else if (kind == Kind::failed) {
        m_outcomeScreen->showFailed(texts.string(QStringLiteral("historyExport.failed")));
    }

    // The footer: Cancel and Export on the form, Cancel (stop) while exporting, Done at the end.
    const bool ended = kind == Kind::done || kind == Kind::failed;
    m_cancel->setVisible(!ended);
    m_cancel->setEnabled(!m_stopping);
    m_export->setVisible(kind == Kind::configuring);
    m_done->setVisible(ended);
    // One default button at a time: the one of the screen shown.
    m_export->setDefault(kind == Kind::configuring);
    m_done->setDefault(ended);
    if (ended) m_done->setFocus();
}

void HistoryExportSheet::setPhase(Phase phase)
{
    m_phase = phase;
    refresh();
}

void HistoryExportSheet::startExport()
{
    if (m_phase.kind != Phase::Kind::configuring || !m_form.canExport() || m_choosingDestination) return;
    m_form.authenticating = true;
    m_ownerNoteKey.clear();
    refresh();
    auto answered = m_lifetime.bind([this](OwnerCheck answer) {
        m_form.authenticating = false;
        m_ownerNoteKey = export_sheet::ownerNoteKey(answer);
        refresh();
        // Refused, cancelled or not askable: nothing is exported, the form stays for another try.
        if (answer == OwnerCheck::confirmed) runExport();
    });
    m_deps.owner.authenticateOwner(m_deps.texts.string(QStringLiteral("historyExport.auth.reason")),
                                   std::move(answered));
}

void HistoryExportSheet::runExport()
{
    if (!m_deps.chooseDestination || !m_deps.runExport) return;
    const HistoryExportFilter filter = m_form.makeFilter(m_buckets);
    // One dialog at a time: Export waits for its answer.
    m_choosingDestination = true;
    refresh();
    m_deps.chooseDestination(m_lifetime.bind([this, filter](std::optional<QString> destination) {
        m_choosingDestination = false;
        refresh();
        if (!destination || m_phase.kind != Phase::Kind::configuring) return;
        m_stopping = false;
        setPhase(Phase::of(Phase::Kind::exporting));
        // Answers of an earlier run (stopped, then exported again) never reach this one.
        const int run = ++m_run;
        m_deps.runExport(filter, *destination, m_form.password,
                         m_lifetime.bind([this, run](std::int64_t done, std::int64_t total) {
                             // A report that comes after the outcome must not bring the progress back.
                             if (run != m_run || m_phase.kind != Phase::Kind::exporting) return;
                             setPhase(Phase::exportingAt(done, total));
                         }),
                         m_lifetime.bind([this, run](std::optional<std::int64_t> count) {
                             if (run != m_run || m_phase.kind != Phase::Kind::exporting) return;
                             const bool stopped = std::exchange(m_stopping, false);
                             if (count) {
                                 // The password has done its work; it is not kept in the fields.
                                 m_password->clear();
                                 m_confirm->clear();
                                 setPhase(Phase::exported(*count));
                             } else if (stopped) {
                                 // Stopped by the user: nothing was written; back to the form.
                                 setPhase(Phase::of(Phase::Kind::configuring));
                                 m_password->setFocus();
                             } else {
                                 setPhase(Phase::of(Phase::Kind::failed));
                             }
                         }));
    }));
}

void HistoryExportSheet::stopExport()
{
    if (m_phase.kind != Phase::Kind::exporting || m_stopping) return;
    m_stopping = true;
    refresh();
    if (m_deps.cancelExport) m_deps.cancelExport();
}

void HistoryExportSheet::reject()
{
    if (m_phase.kind == Phase::Kind::exporting) {
        stopExport();
        return;
    }
    SettingsSheet::reject();
}

} // namespace tulvo
