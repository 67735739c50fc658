#include "editorview/TranslateRow.h"

#include "core/MainQueue.h"
#include "editor/AnnotationEditorController.h"
#include "localization/Localizer.h"
#include "translation/TranslationErrorPresenter.h"
#include "translation/TranslationLanguagePolicy.h"
#include "translation/TranslationPreferences.h"
#include "ui/PanelTheme.h"

#include <algorithm>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

namespace tulvo::editorview {

namespace translate_row_detail {

// The check mark's green and the problem red of the status line.
const QColor kCopiedTint(0x34, 0xC7, 0x59);
const QColor kProblemRed(0xE5, 0x48, 0x3E);

using Phase = editor::TranslateState::Phase;

// A status label that cuts its text in the middle when it is wider than it may be.
// The status takes the room the row has, up to its maximum, and shortens its end only when the
// whole text does not fit there (the pair and the engine it names come first): the whole text is
// then its tooltip.
class StatusLabel final : public QLabel {
public:
    explicit StatusLabel(QWidget* parent) : QLabel(parent)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }

    void setFullText(const QString& text)
    {
        m_full = text;
        elide();
        updateGeometry();
    }
    const QString& fullText() const { return m_full; }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {std::min(metrics.horizontalAdvance(m_full) + 2, maximumWidth()), QLabel::sizeHint().height()};
    }
    // It may shrink to nothing: the row's buttons keep their room.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide()
    {
        const QFontMetrics metrics(font());
        const QString shown = metrics.elidedText(m_full, Qt::ElideRight, std::min(width(), maximumWidth()));
        setText(shown);
        setToolTip(shown == m_full ? QString() : m_full);
    }

    QString m_full;
};

} // namespace translate_row_detail

TranslateRow::TranslateRow(editor::AnnotationEditorController& controller, const ToolbarContext& context,
                           CopiedFeedback* feedback, QWidget* parent)
    : QWidget(parent), m_controller(&controller), m_context(context),
      m_feedback(feedback ? feedback : new CopiedFeedback(this))
{
    setFixedHeight(kHeight);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(kSpacing);

    auto* status = new translate_row_detail::StatusLabel(this);
    status->setObjectName(QStringLiteral("translateStatus"));
    QFont font = status->font();
    font.setPointSizeF(kStatusPoints);
    status->setFont(font);
    status->setMaximumWidth(kStatusMaxWidth);
    status->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    m_status = status;
    m_layout->addWidget(m_status, 0, Qt::AlignVCenter);

    const auto button = [this](widgets::BarButton* made) {
        made->setSide(kButtonSide);
        made->setGlyphScale(1);
        m_layout->addWidget(made, 0, Qt::AlignVCenter);
        return made;
    };
    m_redo = button(new widgets::BarButton(
        m_context.tooltip, QStringLiteral("arrow.clockwise"),
        text(QStringLiteral("annotation.translate.redo")),
        [this] {
            if (m_controller) m_controller->translateNow();
        },
        this));
    m_copy = button(new widgets::BarButton(
        m_context.tooltip, QStringLiteral("doc.on.doc"), text(QStringLiteral("annotation.translate.copy")),
        [this] { copyTranslations(); }, this));
    m_engines = static_cast<widgets::BarMenuButton*>(button(new widgets::BarMenuButton(
        m_context.tooltip, QStringLiteral("cpu"), text(QStringLiteral("translate.engines")),
        [this] { return engineEntries(); }, this)));
    m_targets = static_cast<widgets::BarMenuButton*>(button(new widgets::BarMenuButton(
        m_context.tooltip, QStringLiteral("globe"), text(QStringLiteral("annotation.translate.target")),
        [this] { return targetEntries(); }, this)));

    connect(&controller, &editor::AnnotationEditorController::published, this, &TranslateRow::refresh);
    connect(m_feedback, &CopiedFeedback::changed, this, &TranslateRow::showFeedback);
    refresh();
    showFeedback();
}

TranslateRow::~TranslateRow() = default;

QString TranslateRow::text(const QString& key) const
{
    return m_context.texts ? m_context.texts->string(key) : key;
}

QString TranslateRow::statusText() const
{
    using translate_row_detail::Phase;
    if (!m_controller) return {};
    const editor::TranslateState& state = m_controller->translateState();
    const Localizer* texts = m_context.texts;
    const editor::EditorTranslationHost* host = m_controller->services().translation;
    const auto name = [host](const QString& code) { return host ? host->languageName(code) : code; };
    if (!texts) return {};
    switch (state.phase) {
    case Phase::ready: {
        QString ready = texts->text(QStringLiteral("annotation.translate.ready"), state.count,
                                    state.pairLabel, state.engine);
        if (state.overflow >= 1)
            ready += QStringLiteral(" \u00B7 ") +
                     texts->text(QStringLiteral("annotation.translate.overflow"), state.overflow);
        return ready;
    }
    case Phase::needsLanguagePack:
        return TranslationErrorPresenter::packMissing(*texts, state.source, state.target, state.package,
                                                      name);
    case Phase::failed: return state.message;
    case Phase::running: {
        const int seconds = m_controller->translateElapsedSeconds();
        return seconds <= 1 ? texts->string(QStringLiteral("annotation.translate.running"))
                            : texts->text(QStringLiteral("annotation.translate.running.elapsed"), seconds);
    }
    case Phase::idle: break;
    }
    return texts->string(QStringLiteral("annotation.translate.idle"));
}

bool TranslateRow::statusIsProblem() const
{
    using translate_row_detail::Phase;
    if (!m_controller) return false;
    const Phase phase = m_controller->translateState->phase;
    return phase == Phase::needsLanguagePack || phase == Phase::failed;
}

QString TranslateRow::currentTargetLanguage() const
{
    if (!m_controller) return {};
    if (m_controller->translateState->phase == translate_row_detail::Phase::ready)
        for (const auto& element : m_controller->document->elements)
            if (const auto* block = element.kind.translatedBlock()) return block->targetLanguage;
    const editor::EditorTranslationHost* host = m_controller->services().translation;
    return host ? host->targetLanguage() : QString();
}

std::vector<widgets::BarMenuEntry> TranslateRow::engineEntries() const
{
    std::vector<widgets::BarMenuEntry> entries;
    if (!m_controller) return entries;
    const editor::EditorTranslationHost* host = m_controller->services().translation;
    if (!host) return entries;
    QPointer<editor::AnnotationEditorController> controller = m_controller;
    for (const TranslationProviderConfiguration& configuration : m_controller->translateProviders()) {
        widgets::BarMenuEntry entry;
        entry.isChecked = configuration.id == m_controller->translateProviderID();
        const bool usable = host->isReady(configuration);
        entry.title = host->displayName(configuration);
        if (!usable) entry.title += text(QStringLiteral("translate.engine.unconfigured"));
        entry.isEnabled = usable || entry.isChecked;
        entry.action = [controller, configuration] {
            if (controller) controller->switchTranslateProvider(configuration);
        };
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<widgets::BarMenuEntry> TranslateRow::targetEntries() const
{
    std::vector<widgets::BarMenuEntry> entries;
    if (!m_controller) return entries;
    editor::EditorTranslationHost* host = m_controller->services().translation;
    if (!host) return entries;
    QPointer<editor::AnnotationEditorController> controller = m_controller;
    const QString current = currentTargetLanguage();
    for (const QString& code : TranslationPreferences::offeredLanguages()) {
        entries.push_back({host->languageName(code), code == current, true, [controller, code] {
                               if (controller) controller->retranslate(code);
                           }});
    }
    widgets::BarMenuEntry makeDefault;
    makeDefault.title = m_context.texts ? m_context.texts->text(QStringLiteral("translate.target.setDefault"),
                                                                host->languageName(current))
                                        : current;
    makeDefault.isEnabled = !TranslationLanguagePolicy::isSameLanguage(current, host->targetLanguage());
    makeDefault.action = [controller, current] {
        if (controller && controller->services().translation)
            controller->services().translation->makeDefaultTarget(current);
    };
    entries.push_back(std::move(makeDefault));
    return entries;
}

void TranslateRow::refresh()
{
    using translate_row_detail::Phase;
    if (!m_controller) return;
    const editor::TranslateState& state = m_controller->translateState();

    m_status->setMaximumWidth(state.phase == Phase::needsLanguagePack ? kPackStatusMaxWidth
                                                                      : kStatusMaxWidth);
    static_cast<translate_row_detail::StatusLabel*>(m_status)->setFullText(statusText());
    QPalette palette = m_status->palette();
    palette.setColor(QPalette::WindowText, statusIsProblem() ? translate_row_detail::kProblemRed
                                                             : PanelTheme(m_context.dark).fgSecondary());
    m_status->setPalette(palette);
    showDictionary();

    m_redo->setEnabled(state.phase != Phase::running);
    m_copy->setVisible(!m_controller->translatedElementIDs().empty());
}

void TranslateRow::showDictionary()
{
    std::optional<DictionaryEntry> wanted;
    if (m_context.dictionaryEntryView && m_controller->dictionary() &&
        m_controller->translateState->phase == translate_row_detail::Phase::ready)
        wanted = m_controller->dictionary();
    if (wanted == m_shownEntry && (m_dictionaryView || !wanted)) {
        m_status->setVisible(!m_dictionaryView);
        return;
    }
    if (m_dictionaryView) {
        m_dictionaryView->hide();
        m_dictionaryView->deleteLater();
        m_dictionaryView = nullptr;
    }
    m_shownEntry = wanted;
    if (wanted) {
        const auto& pair = m_controller->lastTranslationPair();
        m_dictionaryView = m_context.dictionaryEntryView(*wanted, pair ? pair->source : std::nullopt, this);
        if (m_dictionaryView) {
            m_dictionaryView->setMaximumWidth(kDictionaryMaxWidth);
            m_layout->insertWidget(0, m_dictionaryView, 0, Qt::AlignVCenter | Qt::AlignLeading);
        }
    }
    m_status->setVisible(!m_dictionaryView);
}

void TranslateRow::copyTranslations()
{
    if (!m_controller || !m_controller->copyTranslations()) return;
    m_feedback->confirm(m_context.mainQueue.get());
}

void TranslateRow::showFeedback()
{
    const bool shown = showsCopiedFeedback();
    m_copy->setSymbol(shown ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"));
    m_copy->setTint(shown ? std::optional<QColor>(translate_row_detail::kCopiedTint) : std::nullopt);
}

} // namespace tulvo::editorview
