#include "archivesettings/HistoryImportSheet.h"

#include "localization/Localizer.h"
#include "panel/HistoryArchiveRuns.h"
#include "settingswindow/SettingsKit.h"
#include "ui/SymbolRegistry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace tulvo {

using namespace settingskit;

namespace import_sheet {

const QColor kFailedOrange(0xF0, 0x8C, 0x00);

enum Page { introPage, passwordPage, progressPage, outcomePage };

QWidget* page(QStackedWidget* pages, int spacing, QVBoxLayout** layout)
{
    auto* widget = new QWidget(pages);
    *layout = new QVBoxLayout(widget);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(spacing);
    pages->addWidget(widget);
    return widget;
}

QLabel* calloutLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(bodyFont());
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace import_sheet

using namespace import_sheet;

void HistoryImportSheetDeps::useArchiveRuns(HistoryArchiveRuns& runs)
{
    chooseArchive = [&runs](PathChosen done) { runs.presentHistoryImportOpenPanel(std::move(done)); };
    runImport = [&runs](const QString& path, const std::optional<QString>& password, Progress onProgress,
                        ImportDone done) {
        runs.runHistoryImport(path, password, std::move(onProgress), std::move(done));
    };
}

HistoryImportSheet::HistoryImportSheet(HistoryImportSheetDeps deps, QWidget* parent)
    : SettingsSheet(deps.texts.string(QStringLiteral("historyImport.title")), parent), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("historyImportSheet"));
    setFixedSize(kWidth, kHeight);
    const Localizer& texts = m_deps.texts;
    m_pages = new QStackedWidget(this);
    QVBoxLayout* layout = nullptr;

    QWidget* intro = page(m_pages, 16, &layout);
    layout->addWidget(calloutLabel(texts.string(QStringLiteral("historyImport.intro")), intro));
    layout->addStretch();

    QWidget* prompt = page(m_pages, 12, &layout);
    layout->addWidget(calloutLabel(texts.string(QStringLiteral("historyImport.passwordPrompt")), prompt));
    m_password = new QLineEdit(prompt);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(texts.string(QStringLiteral("historyImport.password.placeholder")));
    m_password->setAccessibleName(m_password->placeholderText());
    connect(m_password, &QLineEdit::textChanged, this, [this] { refresh(); });
    layout->addWidget(m_password);
    m_warning = new QLabel(prompt);
    m_warning->setFont(captionFont());
    QPalette warningPalette = m_warning->palette();
    warningPalette.setColor(QPalette::WindowText, ArchiveOutcomeGlyph::failureColor());
    m_warning->setPalette(warningPalette);
    m_warning->setText(texts.string(QStringLiteral("historyImport.wrongPassword")));
    m_warningRow = new QWidget(prompt);
    auto* warningLine = new QHBoxLayout(m_warningRow);
    warningLine->setContentsMargins(0, 0, 0, 0);
    warningLine->setSpacing(4);
    auto* warningIcon = new QLabel(m_warningRow);
    const QImage glyph = Symbols::image(QStringLiteral("exclamationmark.triangle.fill"), 12,
                                        devicePixelRatioF(), ArchiveOutcomeGlyph::failureColor());
    if (!glyph.isNull()) warningIcon->setPixmap(QPixmap::fromImage(glyph));
    warningLine->addWidget(warningIcon);
    m_warning->setParent(m_warningRow);
    warningLine->addWidget(m_warning, 1);
    layout->addWidget(m_warningRow);
    layout->addStretch();

    m_progressScreen = new ArchiveProgressScreen(
        texts, {QStringLiteral("historyImport.reading"), QStringLiteral("historyImport.progress"), {}},
        m_pages);
    m_pages->addWidget(m_progressScreen);

    m_outcomeScreen = new ArchiveOutcomeScreen(m_pages);
    m_pages->addWidget(m_outcomeScreen);
    m_results = new QWidget(m_outcomeScreen);
    m_results->setFixedWidth(kResultRowWidth);
    auto* rows = new QVBoxLayout(m_results);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    const auto resultRow = [&](const QString& labelKey, const QColor& tint, ResultRow& result) {
        auto* row = new QWidget(m_results);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(texts.string(labelKey), row);
        label->setFont(bodyFont());
        label->setForegroundRole(QPalette::PlaceholderText);
        line->addWidget(label);
        line->addStretch();
        auto* count = new QLabel(row);
        QFont digits = bodyFont();
        count->setFont(digits);
        if (tint.isValid()) {
            QPalette countPalette = count->palette();
            countPalette.setColor(QPalette::WindowText, tint);
            count->setPalette(countPalette);
        } else {
            count->setForegroundRole(QPalette::PlaceholderText);
        }
        line->addWidget(count);
        rows->addWidget(row);
        result = {row, label, count};
    };
    // Inserted in the primary colour, skipped in the secondary one, failed in orange.
    resultRow(QStringLiteral("historyImport.result.inserted"), {}, m_inserted);
    m_inserted.count->setForegroundRole(QPalette::Text);

    resultRow(QStringLiteral("historyImport.result.skipped"), {}, m_skipped);
    resultRow(QStringLiteral("historyImport.result.failed"), kFailedOrange, m_failed);
    m_outcomeScreen->setSuccessDetails(m_results, Qt::AlignHCenter);
    contentLayout()->addWidget(m_pages);

    m_cancel = addFooterButton(texts.string(QStringLiteral("common.cancel")));
    m_choose = addFooterButton(texts.string(QStringLiteral("historyImport.choose")), true);
    m_decrypt = addFooterButton(texts.string(QStringLiteral("historyImport.decrypt")), true);
    m_done = addFooterButton(texts.string(QStringLiteral("common.done")), true);
    connect(m_cancel, &QPushButton::clicked, this, &HistoryImportSheet::reject);
    connect(m_choose, &QPushButton::clicked, this, &HistoryImportSheet::startImport);
    // Return in the field presses Decrypt, the default button, which an empty field disables.
    connect(m_decrypt, &QPushButton::clicked, this, [this] {
        if (m_phase.kind != Phase::Kind::password || m_password->text().isEmpty()) return;
        beginImport(m_phase.path, m_password->text());
    });
    connect(m_done, &QPushButton::clicked, this, &HistoryImportSheet::accept);
    refresh();
}

HistoryImportSheet::~HistoryImportSheet() = default;

std::vector<std::pair<QString, QString>> HistoryImportSheet::resultRows() const
{
    std::vector<std::pair<QString, QString>> rows;
    if (m_phase.kind != Phase::Kind::done) return rows;
    for (const ResultRow* row : {&m_inserted, &m_skipped, &m_failed})
        if (!row->row->isHidden()) rows.emplace_back(row->label->text(), row->count->text());
    return rows;
}

void HistoryImportSheet::refresh()
{
    const Localizer& texts = m_deps.texts;
    using Kind = Phase::Kind;
    const Kind kind = m_phase.kind;
    switch (kind) {
    case Kind::choosing: m_pages->setCurrentIndex(introPage); break;
    case Kind::password: m_pages->setCurrentIndex(passwordPage); break;
    case Kind::importing: m_pages->setCurrentIndex(progressPage); break;
    case Kind::done:
    case Kind::failed: m_pages->setCurrentIndex(outcomePage); break;
    }

    m_warningRow->setVisible(m_wrongPassword);

    if (kind == Kind::importing) m_progressScreen->showProgress(m_phase.done, m_phase.total);

    // The outcome: the numbers of a success, the line of a failure.
    if (kind == Kind::failed)
        m_outcomeScreen->showFailed(texts.string(QStringLiteral("historyImport.failed")));
    if (kind == Kind::done) {
        m_outcomeScreen->showSucceeded({});
        const HistoryImporter::Summary& summary = m_phase.summary;
        m_inserted.count->setText(QString::number(summary.inserted));
        m_skipped.count->setText(QString::number(summary.skipped));
        m_failed.count->setText(QString::number(summary.failed));
        m_failed.row->setVisible(summary.failed > 0);
    }

    const bool ended = kind == Kind::done || kind == Kind::failed;
    m_cancel->setVisible(kind == Kind::choosing || kind == Kind::password);
    m_choose->setVisible(kind == Kind::choosing);
    m_choose->setEnabled(!m_choosingArchive);
    m_decrypt->setVisible(kind == Kind::password);
    m_decrypt->setEnabled(!m_password->text().isEmpty());
    m_done->setVisible(ended);
    // One default button at a time: the one of the screen shown.
    m_choose->setDefault(kind == Kind::choosing);
    m_decrypt->setDefault(kind == Kind::password);
    m_done->setDefault(ended);
    if (ended) m_done->setFocus();
}

void HistoryImportSheet::setPhase(Phase phase)
{
    m_phase = std::move(phase);
    refresh();
}

void HistoryImportSheet::startImport()
{
    if (m_phase.kind != Phase::Kind::choosing || !m_deps.chooseArchive || m_choosingArchive) return;
    // One dialog at a time: Choose waits for its answer.
    m_choosingArchive = true;
    refresh();
    m_deps.chooseArchive(m_lifetime.bind([this](std::optional<QString> path) {
        m_choosingArchive = false;
        refresh();
        if (!path || m_phase.kind != Phase::Kind::choosing) return;
        if (!m_deps.isSealed || !m_deps.isSealed(*path)) {
            beginImport(*path, std::nullopt);
            return;
        }
        m_wrongPassword = false;
        m_password->clear();
        setPhase(Phase::asking(*path));
        m_password->setFocus();
    }));
}

void HistoryImportSheet::beginImport(QString path, std::optional<QString> password)
{
    if (!m_deps.runImport) return;
    m_wrongPassword = false;
    setPhase(Phase::of(Phase::Kind::importing));
    // Answers of an earlier try (a wrong password) never reach this one.
    const int run = ++m_run;
    m_deps.runImport(
        path, password, m_lifetime.bind([this, run](std::int64_t done, std::int64_t total) {
            // A report that comes after the outcome must not bring the progress back.
            if (run != m_run || m_phase.kind != Phase::Kind::importing) return;
            setPhase(Phase::importingAt(done, total));
        }),
        m_lifetime.bind(
            [this, run, path](std::expected<HistoryImporter::Summary, HistoryArchiveError> result) {
                if (run != m_run || m_phase.kind != Phase::Kind::importing) return;
                if (result) {
                    m_password->clear();
                    setPhase(Phase::ended(*result));
                    return;
                }
                switch (result.error()) {
                case HistoryArchiveError::passwordRequired:
                case HistoryArchiveError::wrongPassword:
                    // The prompt again, with what was typed, for another try.
                    m_wrongPassword = true;
                    setPhase(Phase::asking(path));
                    m_password->setFocus();
                    m_password->selectAll();
                    return;
                default: setPhase(Phase::of(Phase::Kind::failed)); return;
                }
            }));
}

void HistoryImportSheet::reject()
{
    if (m_phase.kind == Phase::Kind::importing) return;
    SettingsSheet::reject();
}

} // namespace tulvo
