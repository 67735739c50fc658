#include "translationsettings/TranslationProviderViews.h"

#include "localization/Localizer.h"
#include "settingswindow/SettingsKit.h"
#include "ui/SymbolRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace tulvo {

namespace provider_views_detail {

constexpr int kGripWidth = 16;
constexpr int kGripHeight = 20;
constexpr int kBadgePoints = 14;
constexpr int kEditorSpacing = 14;
constexpr int kEditorTitlePixelSize = 14;

QString text(const Localizer& texts, const char* key)
{
    return texts.string(QString::fromLatin1(key));
}

QPixmap symbol(const QString& name, const QColor& color, const QWidget& widget)
{
    return QPixmap::fromImage(Symbols::image(name, kBadgePoints, widget.devicePixelRatioF(), color));
}

QFont sized(int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font = settingskit::bodyFont();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace provider_views_detail

// ---- The row ----

TranslationProviderRow::TranslationProviderRow(TranslationProviderConfiguration provider, int index,
                                               int count, TranslationProviderListModel& model,
                                               const Localizer& texts, QWidget* parent)
    : QWidget(parent), m_provider(std::move(provider)), m_index(index), m_count(count), m_model(model),
      m_texts(texts)
{
    using namespace provider_views_detail;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(kLineSpacing);

    auto* line = new QHBoxLayout;
    line->setSpacing(kItemSpacing);
    auto* grip = new SettingsHoverButton(this, 4);
    grip->setSymbol(QStringLiteral("line.3.horizontal"));
    grip->setFixedSize(kGripWidth, kGripHeight);
    grip->setToolTip(text(texts, "translate.provider.reorder"));
    grip->setAccessibleName(text(texts, "translate.provider.reorder"));
    grip->setFocusPolicy(Qt::NoFocus);
    grip->setCursor(Qt::OpenHandCursor);
    m_grip = grip;
    line->addWidget(grip);

    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(5);
    m_name =
        new QLabel(m_provider.displayName([&texts](const QString& key) { return texts.string(key); }), this);
    m_name->setFont(sized(12, QFont::Medium));
    // A long name (a kind's title in German) wraps rather than widen the page past its scroll area;
    // it takes the line's room first, so it wraps only where the row is too narrow for it.
    m_name->setWordWrap(true);
    nameLine->addWidget(m_name, 1);
    if (m_index == 0) {
        m_marker = new QLabel(text(texts, "translate.provider.default"), this);
        m_marker->setFont(sized(9, QFont::DemiBold));
        m_marker->setContentsMargins(5, 1, 5, 1);
        QColor fill = settingskit::accent(*this);
        fill.setAlphaF(0.16f);
        m_marker->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 7px; }")
                                    .arg(settingskit::accent(*this).name(), fill.name(QColor::HexArgb)));
        nameLine->addWidget(m_marker);
    }
    nameLine->addStretch();
    names->addLayout(nameLine);
    m_summary = new QLabel(this);
    m_summary->setFont(sized(10));
    m_summary->setForegroundRole(QPalette::PlaceholderText);
    // The row's width decides how much of the summary shows, not the other way round.
    m_summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    names->addWidget(m_summary);
    line->addLayout(names, 1);
    line->addSpacing(8);

    m_badge = new QLabel(this);
    m_badge->setFixedSize(kBadgePoints + 2, kBadgePoints + 2);
    line->addWidget(m_badge);

    m_test = new QPushButton(text(texts, "translate.test.run"), this);
    m_test->setAccessibleName(text(texts, "translate.test.run"));
    connect(m_test, &QPushButton::clicked, this, [this] { m_model.test(m_provider); });
    line->addWidget(m_test);

    if (!m_provider.isOnDevice()) {
        m_edit = new SettingsHoverButton(this, 5);
        m_edit->setSymbol(QStringLiteral("pencil"));
        m_edit->setToolTip(text(texts, "translate.provider.edit"));
        m_edit->setAccessibleName(text(texts, "translate.provider.edit"));
        m_edit->setFocusPolicy(Qt::StrongFocus);
        connect(m_edit, &QAbstractButton::clicked, this, [this] { m_model.edit(m_provider); });
        line->addWidget(m_edit);
        m_remove = new SettingsHoverButton(this, 5);
        m_remove->setSymbol(QStringLiteral("trash"));
        m_remove->setToolTip(text(texts, "translate.provider.remove"));
        m_remove->setAccessibleName(text(texts, "translate.provider.remove"));
        m_remove->setFocusPolicy(Qt::StrongFocus);
        connect(m_remove, &QAbstractButton::clicked, this, [this] { m_model.remove(m_provider); });
        line->addWidget(m_remove);
    }
    column->addLayout(line);

    m_verdict = new QLabel(this);
    m_verdict->setFont(sized(10));
    m_verdict->setWordWrap(true);
    m_verdict->setContentsMargins(kVerdictIndent, 0, 0, 0);
    m_verdict->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_verdict);
    for (QWidget* control :
         {static_cast<QWidget*>(m_test), static_cast<QWidget*>(m_edit), static_cast<QWidget*>(m_remove)})
        if (control) control->installEventFilter(this);
    refresh();
}

void TranslationProviderRow::refresh()
{
    using namespace provider_views_detail;
    const QString summary = TranslationProviderListModel::summary(
        m_provider, m_model.hasStoredKey(m_provider), m_model.onDeviceSupported(), m_texts);
    m_summaryText = summary;
    m_summary->setToolTip(summary);
    applySummary();
    m_test->setEnabled(!m_model.testingID().has_value());

    const auto& verdicts = m_model.verdicts();
    const auto found = verdicts.find(m_provider.id);
    using Kind = TranslationProviderListModel::Verdict::Kind;
    if (m_model.testingID() == m_provider.id) {
        m_badge->setPixmap(symbol(QStringLiteral("clock"), settingskit::secondary(*this), *this));
    } else if (found == verdicts.end()) {
        m_badge->clear();
    } else {
        switch (found->second.kind) {
        case Kind::success:
            m_badge->setPixmap(symbol(QStringLiteral("checkmark"), QColor(0x34, 0xC7, 0x59), *this));
            break;
        case Kind::packMissing:
            m_badge->setPixmap(
                symbol(QStringLiteral("square.and.arrow.down"), QColor(0xFF, 0x95, 0x00), *this));
            break;
        case Kind::failed:
            m_badge->setPixmap(symbol(QStringLiteral("xmark.circle.fill"), QColor(0xFF, 0x3B, 0x30), *this));
            break;
        }
    }
    const std::optional<QString> verdict = m_model.verdictText(m_provider);
    m_verdict->setVisible(verdict.has_value());
    m_verdict->setText(verdict.value_or(QString()));
    QPalette palette = m_verdict->palette();
    const bool failed = found != verdicts.end() && found->second.kind == Kind::failed;
    palette.setColor(QPalette::WindowText, failed ? QColor(0xFF, 0x3B, 0x30) : settingskit::secondary(*this));
    m_verdict->setPalette(palette);
}

void TranslationProviderRow::applySummary()
{
    // One line that loses its middle rather than wrapping.
    m_summary->setText(
        m_summary->fontMetrics().elidedText(m_summaryText, Qt::ElideMiddle, m_summary->width()));
}

bool TranslationProviderRow::moveByKey(const QKeyEvent& event)
{
    // The grip's drag from the keyboard. The list is made anew after the move; the model stores the
    // order at once.
    const int step = event.key() == Qt::Key_Up ? -1 : event.key() == Qt::Key_Down ? 1 : 0;
    if (step == 0 || event.modifiers() != Qt::AltModifier) return false;
    const int to = m_index + step;
    if (to >= 0 && to < m_count) m_model.move(m_index, to);
    return true;
}

void TranslationProviderRow::keyPressEvent(QKeyEvent* event)
{
    if (moveByKey(*event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

bool TranslationProviderRow::eventFilter(QObject* watched, QEvent* event)
{
    // The row's buttons take arrow keys themselves: the move is looked for before them.
    if (event->type() == QEvent::KeyPress && moveByKey(*static_cast<QKeyEvent*>(event))) return true;
    return QWidget::eventFilter(watched, event);
}

void TranslationProviderRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applySummary();
}

// ---- The editor ----

std::vector<TranslationProviderKind> TranslationProviderEditor::offeredKinds()
{
    return {TranslationProviderKind::chatCompletions, TranslationProviderKind::messagesAPI,
            TranslationProviderKind::documentTranslation};
}

TranslationProviderEditor::TranslationProviderEditor(TranslationProviderDraft draft, const Localizer& texts,
                                                     QWidget* parent)
    : SettingsSheet(texts.string(QStringLiteral("translate.provider.editTitle")), parent),
      m_draft(std::move(draft)), m_texts(texts)
{
    using namespace provider_views_detail;
    setFixedWidth(kWidth);
    contentLayout()->setSpacing(kEditorSpacing);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_name = new QLineEdit(m_draft.configuration.name, this);
    m_name->setAccessibleName(text(texts, "translate.provider.name"));
    form->addRow(text(texts, "translate.provider.name"), m_name);

    m_kind = new QComboBox(this);
    m_kind->setAccessibleName(text(texts, "translate.provider.kind"));
    for (TranslationProviderKind kind : offeredKinds())
        m_kind->addItem(texts.string(titleKey(kind)), int(kind));
    settingskit::selectData(*m_kind, int(m_draft.configuration.kind));
    form->addRow(text(texts, "translate.provider.kind"), m_kind);

    m_endpoint = new QLineEdit(m_draft.configuration.endpoint, this);
    m_endpoint->setAccessibleName(text(texts, "translate.cloud.endpoint"));
    form->addRow(text(texts, "translate.cloud.endpoint"), m_endpoint);
    m_endpointRow = form->labelForField(m_endpoint);
    m_model = new QLineEdit(m_draft.configuration.model, this);
    m_model->setAccessibleName(text(texts, "translate.cloud.model"));
    form->addRow(text(texts, "translate.cloud.model"), m_model);
    m_modelRow = form->labelForField(m_model);

    m_freePlan = new QCheckBox(this);
    m_freePlan->setAccessibleName(text(texts, "translate.deepl.free"));
    m_freePlan->setChecked(m_draft.configuration.usesFreePlanHost);
    form->addRow(text(texts, "translate.deepl.free"), m_freePlan);
    m_freePlanRow = form->labelForField(m_freePlan);

    m_key = new QLineEdit(this);
    m_key->setEchoMode(QLineEdit::Password);
    m_key->setAccessibleName(text(texts, "translate.cloud.apiKey"));
    m_key->setPlaceholderText(m_draft.hasStoredKey ? text(texts, "translate.provider.keyStored")
                                                   : QString::fromUtf16(kKeyPlaceholder));
    form->addRow(text(texts, "translate.cloud.apiKey"), m_key);
    contentLayout()->addLayout(form);

    m_problem = new QLabel(this);
    m_problem->setWordWrap(true);
    m_problem->setFont(sized(11));
    QPalette problemPalette = m_problem->palette();
    problemPalette.setColor(QPalette::WindowText, QColor(0xFF, 0x3B, 0x30));
    m_problem->setPalette(problemPalette);
    contentLayout()->addWidget(m_problem);

    m_footnote = new QLabel(this);
    m_footnote->setWordWrap(true);
    m_footnote->setFont(sized(11));
    m_footnote->setForegroundRole(QPalette::PlaceholderText);
    contentLayout()->addWidget(m_footnote);

    m_cancel = addFooterButton(text(texts, "common.cancel"));
    m_save = addFooterButton(text(texts, "common.save"), true);

    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& value) {
        m_draft.configuration.name = value;
        refresh();
    });
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0) return;
        m_draft.configuration.kind = TranslationProviderKind(m_kind->itemData(index).toInt());
        refresh();
    });
    connect(m_endpoint, &QLineEdit::textChanged, this, [this](const QString& value) {
        m_draft.configuration.endpoint = value;
        refresh();
    });
    connect(m_model, &QLineEdit::textChanged, this, [this](const QString& value) {
        m_draft.configuration.model = value;
        refresh();
    });
    connect(m_freePlan, &QCheckBox::toggled, this, [this](bool on) {
        m_draft.configuration.usesFreePlanHost = on;
        refresh();
    });
    connect(m_key, &QLineEdit::textChanged, this, [this](const QString& value) {
        m_draft.apiKey = value;
        refresh();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_save, &QPushButton::clicked, this, [this] {
        // Return reaches a disabled default button too; an unsavable draft goes nowhere.
        if (!m_draft.isSavable() || m_finished) return;
        m_finished = true;
        const TranslationProviderDraft saved = m_draft;
        auto save = onSave;
        accept();
        if (save) save(saved);
    });
    refresh();
}

void TranslationProviderEditor::reject()
{
    const bool first = !m_finished;
    m_finished = true;
    auto cancel = onCancel;
    QDialog::reject();
    if (first && cancel) cancel();
}

void TranslationProviderEditor::refresh()
{
    using namespace provider_views_detail;
    const TranslationProviderKind kind = m_draft.configuration.kind;
    const bool endpointAndModel = needsEndpointAndModel(kind);
    const bool anthropic = kind == TranslationProviderKind::messagesAPI;
    for (QWidget* widget :
         {static_cast<QWidget*>(m_endpoint), m_endpointRow, static_cast<QWidget*>(m_model), m_modelRow})
        if (widget) widget->setVisible(endpointAndModel);
    for (QWidget* widget : {static_cast<QWidget*>(m_freePlan), m_freePlanRow})
        if (widget) widget->setVisible(kind == TranslationProviderKind::documentTranslation);
    m_endpoint->setPlaceholderText(
        QString::fromUtf16(anthropic ? kAnthropicEndpointPlaceholder : kOpenAIEndpointPlaceholder));
    m_model->setPlaceholderText(
        QString::fromUtf16(anthropic ? kAnthropicModelPlaceholder : kOpenAIModelPlaceholder));
    m_footnote->setText(
        text(m_texts, anthropic ? "translate.provider.hint.anthropic" : "translate.cloud.apiKey.desc"));

    // Only an endpoint that has been typed is judged; an empty one just keeps Save off.
    const std::optional<EndpointProblem> problem = m_draft.configuration.endpointProblem();
    const bool typed = !m_draft.configuration.endpoint.trimmed().isEmpty();
    m_problem->setVisible(problem.has_value() && typed);
    m_problem->setText(problem && typed ? m_texts.string(localizationKey(*problem)) : QString());
    m_save->setEnabled(m_draft.isSavable());
}

} // namespace tulvo
