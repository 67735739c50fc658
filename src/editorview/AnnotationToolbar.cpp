#include "editorview/AnnotationToolbar.h"

#include "core/CommandRegistry.h"
#include "core/MainQueue.h"
#include "editor/AnnotationEditorController.h"
#include "editorview/EditorCommands.h"
#include "editorview/ToolbarSubRows.h"
#include "localization/Localizer.h"
#include "ui/PanelTheme.h"
#include "widgets/BarButton.h"
#include "widgets/ToolbarDragHandle.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace tulvo::editorview {

using annotation::AnnotationTool;

namespace {

// The main row's tools, in their order. Select, highlighter and blur have no button: tapping the
// active tool returns to select, and the censor control at the mosaic position covers blur.
constexpr AnnotationTool kToolLayout[] = {
    AnnotationTool::rectangle, AnnotationTool::ellipse,   AnnotationTool::freehand,  AnnotationTool::arrow,
    AnnotationTool::line,      AnnotationTool::text,      AnnotationTool::stepBadge, AnnotationTool::mosaic,
    AnnotationTool::magnifier, AnnotationTool::spotlight, AnnotationTool::watermark, AnnotationTool::crop,
};
// After a divider the OCR and translate modes, after another the finishing actions; their buttons are
// named by the command's last part ("ocr", "pin", ...).
constexpr const char16_t* kFinishingLayout[] = {EditorCommandIds::pin, EditorCommandIds::save,
                                                EditorCommandIds::cancel, EditorCommandIds::copy};
// After the modes, the switches of the capture, each shown while its host callback is set.
constexpr const char16_t* kSwitchLayout[] = {EditorCommandIds::switchRecord, EditorCommandIds::switchScroll};
// The finishing and switching keys heard wherever the keyboard is in the toolbar's window. Escape is
// the canvas's: it first closes a field or a selection.
constexpr const char16_t* kWindowWideKeys[] = {EditorCommandIds::pin, EditorCommandIds::save,
                                               EditorCommandIds::copy, EditorCommandIds::switchRecord,
                                               EditorCommandIds::switchScroll};

constexpr double kPinRotationDegrees = 45;
constexpr double kTranslateGlyphScale = 0.84;
// The cancel button's red (the system red of the light appearance, which reads on both).
constexpr QRgb kCancelTint = 0xFFFF3B30;

QString buttonName(QStringView id)
{
    return id.mid(id.lastIndexOf(u'.') + 1).toString();
}

// A thin vertical line between groups of the main row.
class RowDivider final : public QWidget {
public:
    explicit RowDivider(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("divider"));
        setFixedSize(1, AnnotationToolbar::kDividerHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Active, QPalette::Mid));
    }
};

} // namespace

AnnotationToolbar::AnnotationToolbar(editor::AnnotationEditorController& controller, ToolbarContext context,
                                     QWidget* parent)
    : QWidget(parent), m_controller(controller), m_context(std::move(context))
{
    setPalette(widgets::barPalette(PanelTheme(m_context.dark)));
    setFocusPolicy(Qt::NoFocus);
    // The gaps between the controls take presses too, so that they start a drag.
    setAttribute(Qt::WA_NoMousePropagation);

    m_rows = new QBoxLayout(QBoxLayout::TopToBottom, this);
    m_rows->setSpacing(kRowSpacing);
    m_rows->setContentsMargins(kPaddingX, kPaddingY, kPaddingX, kPaddingY);
    m_rows->setSizeConstraint(QLayout::SetFixedSize);

    if (m_context.commands) m_entered = m_context.commands->enter(*this);
    buildMainRow();

    m_dragHandle = new widgets::ToolbarDragHandle(
        this,
        [this](QSizeF translation, bool isFirst) {
            if (const auto drag = onDrag) drag(translation, isFirst);
        },
        [this] {
            if (const auto ended = onDragEnded) ended();
        });
    m_dragHandle->setActiveWhen([this] { return bool(onDrag); });

    watchWindowKeys();
    connect(&m_controller, &editor::AnnotationEditorController::published, this,
            &AnnotationToolbar::scheduleRefresh);
    refresh();
    // The host sets its flags (the pin) right after making the toolbar: read them once more then.
    scheduleRefresh();
}

AnnotationToolbar::~AnnotationToolbar()
{
    if (m_keyWindow) m_keyWindow->removeEventFilter(this);
}

QString AnnotationToolbar::text(const QString& key) const
{
    return m_context.texts ? m_context.texts->text(key) : key;
}

widgets::BarButton* AnnotationToolbar::makeButton(const QString& name, const QString& symbol,
                                                  const QString& caption, std::function<void()> action)
{
    auto* button = new widgets::BarButton(m_context.tooltip, symbol, caption, std::move(action), m_mainRow);
    button->setObjectName(name);
    return button;
}

const Command* AnnotationToolbar::command(QStringView id) const
{
    return m_context.commands ? m_context.commands->registry().find(id) : nullptr;
}

widgets::BarButton* AnnotationToolbar::makeCommandButton(const Command& command, const QString& name,
                                                         std::function<void()> action)
{
    return makeButton(name, command.symbol, text(command.labelKey) + EditorCommands::shortcutHint(command),
                      std::move(action));
}

widgets::BarButton* AnnotationToolbar::makeCommandButton(const Command& command)
{
    return makeCommandButton(command, buttonName(command.id), [this, id = command.id] {
        if (m_context.commands) m_context.commands->trigger(m_controller, id);
    });
}

void AnnotationToolbar::finish(AnnotationAction action)
{
    // The host may close the editor and this toolbar with it: the callback runs from a copy.
    if (const auto done = onFinish) done(action);
}

void AnnotationToolbar::cancel()
{
    if (const auto cancelled = onCancel) cancelled();
}

void AnnotationToolbar::switchToRecording()
{
    // The host takes the editor and this toolbar away: the callback runs from a copy.
    if (const auto switchTo = onSwitchToRecording) switchTo();
}

void AnnotationToolbar::switchToScrollCapture()
{
    if (const auto switchTo = onSwitchToScrollCapture) switchTo();
}

void AnnotationToolbar::buildMainRow()
{
    m_mainRow = new QWidget(this);
    m_mainRow->setObjectName(QStringLiteral("mainRow"));
    auto* row = new QHBoxLayout(m_mainRow);
    row->setSpacing(kMainRowSpacing);
    row->setContentsMargins(0, 0, 0, 0);

    for (const AnnotationTool tool : kToolLayout) {
        const Command* command = this->command(EditorCommands::toolCommandId(tool));
        if (!command) continue;
        const QString name = QStringLiteral("tool.") + rawName(tool);
        QWidget* item = nullptr;
        if (tool == AnnotationTool::mosaic) {
            item = makeCensorButton(m_controller, m_context, m_mainRow);
            item->setObjectName(name);
        } else {
            // A tap on the active tool returns to select and a quick second tap resets the tool's
            // style: the button's gestures; the command (the key) only chooses the tool.
            auto* button = makeCommandButton(*command, name, [this, tool] {
                if (m_context.commands) m_context.commands->bringToFront(m_controller);
                m_controller.style().handleToolTap(tool);
            });
            if (tool == AnnotationTool::text) button->setTextGlyph(QStringLiteral("T"));
            item = button;
        }
        row->addWidget(item, 0, Qt::AlignVCenter);
        m_toolItems[tool] = item;
    }

    if (const Command* ocrCommand = command(EditorCommandIds::ocr)) {
        m_modeDivider = new RowDivider(m_mainRow);
        row->addWidget(m_modeDivider, 0, Qt::AlignVCenter);
        widgets::BarButton* ocr = makeCommandButton(*ocrCommand);
        row->addWidget(ocr, 0, Qt::AlignVCenter);
        m_actions[ocr->objectName()] = ocr;
    }
    if (const Command* translateCommand = command(EditorCommandIds::translate)) {
        if (!m_modeDivider) {
            m_modeDivider = new RowDivider(m_mainRow);
            row->addWidget(m_modeDivider, 0, Qt::AlignVCenter);
        }
        widgets::BarButton* translate = makeCommandButton(*translateCommand);
        translate->setGlyphScale(kTranslateGlyphScale);
        row->addWidget(translate, 0, Qt::AlignVCenter);
        m_actions[translate->objectName()] = translate;
    }

    for (const char16_t* id : kSwitchLayout) {
        const Command* switching = command(id);
        if (!switching) continue;
        if (!m_modeDivider) {
            m_modeDivider = new RowDivider(m_mainRow);
            row->addWidget(m_modeDivider, 0, Qt::AlignVCenter);
        }
        widgets::BarButton* button = makeCommandButton(*switching);
        row->addWidget(button, 0, Qt::AlignVCenter);
        m_actions[button->objectName()] = button;
    }

    m_finishDivider = new RowDivider(m_mainRow);
    row->addWidget(m_finishDivider, 0, Qt::AlignVCenter);
    for (const char16_t* id : kFinishingLayout) {
        const Command* finishing = command(id);
        if (!finishing) continue;
        widgets::BarButton* button = makeCommandButton(*finishing);
        if (id == EditorCommandIds::pin) button->setIconRotation(kPinRotationDegrees);
        if (id == EditorCommandIds::cancel) button->setTint(QColor::fromRgba(kCancelTint));
        if (id == EditorCommandIds::copy) button->setProminent(true);
        row->addWidget(button, 0, Qt::AlignVCenter);
        m_actions[button->objectName()] = button;
    }
}

AnnotationToolbar::SubRow AnnotationToolbar::subRowFor(const editor::AnnotationEditorController& controller)
{
    if (controller.ocrMode()) return SubRow::ocr;
    if (controller.showsTranslateRow()) return SubRow::translate;
    if (controller.style().showsWatermarkControls()) return SubRow::watermark;
    if (!controller.style().showsColorControl() && !controller.style().showsWidthControl() &&
        !controller.style().intensityKind() && !controller.style().showsEffectStyleControls())
        return SubRow::none;
    return SubRow::style;
}

void AnnotationToolbar::scheduleRefresh()
{
    if (m_refreshPending) return;
    if (!m_context.mainQueue) {
        refresh();
        return;
    }
    m_refreshPending = true;
    m_context.mainQueue->async(m_lifetime, [this] { refresh(); });
}

void AnnotationToolbar::refresh()
{
    m_refreshPending = false;
    const AnnotationTool current = m_controller.tool();
    for (const auto& [tool, item] : m_toolItems) {
        if (tool == AnnotationTool::crop) item->setVisible(m_controller.allowsCropTool);
        if (auto* button = qobject_cast<widgets::BarButton*>(item)) button->setActive(current == tool);
    }
    if (widgets::BarButton* pin = actionButton(QStringLiteral("pin")))
        pin->setVisible(m_controller.offersPin);
    if (widgets::BarButton* ocr = actionButton(QStringLiteral("ocr"))) {
        ocr->setVisible(m_controller.supportsOCR);
        ocr->setActive(m_controller.ocrMode());
    }
    widgets::BarButton* translate = actionButton(QStringLiteral("translate"));
    if (translate) refreshTranslateButton(*translate);
    widgets::BarButton* switchRecord = actionButton(buttonName(EditorCommandIds::switchRecord));
    if (switchRecord) switchRecord->setVisible(offersRecording());
    widgets::BarButton* switchScroll = actionButton(buttonName(EditorCommandIds::switchScroll));
    if (switchScroll) switchScroll->setVisible(offersScrollCapture());
    if (m_modeDivider)
        m_modeDivider->setVisible((actionButton(QStringLiteral("ocr")) && m_controller.supportsOCR) ||
                                  (translate && m_controller.supportsTranslation) ||
                                  (switchRecord && offersRecording()) ||
                                  (switchScroll && offersScrollCapture()));

    const SubRow wanted = subRowFor(m_controller);
    if (wanted != m_subRowKind || (wanted != SubRow::none && !m_subRow)) {
        if (m_subRow) {
            m_subRow->hide();
            m_subRow->deleteLater();
            m_subRow = nullptr;
        }
        m_subRowKind = wanted;
        switch (wanted) {
        case SubRow::none: break;
        case SubRow::ocr: m_subRow = makeOCRRow(m_controller, m_context, this); break;
        case SubRow::translate: m_subRow = makeTranslateRow(m_controller, m_context, this); break;
        case SubRow::watermark: m_subRow = makeWatermarkRow(m_controller, m_context, this); break;
        case SubRow::style: m_subRow = makeStyleRow(m_controller, m_context, this); break;
        }
        if (m_subRow) m_subRow->setObjectName(QStringLiteral("subRow"));
    }
    const bool above = m_controller.toolbarPlacedAbove();
    if (above != m_placedAbove || m_rows->indexOf(m_mainRow) < 0 ||
        (m_subRow && m_rows->indexOf(m_subRow) < 0))
        placeRows();
    m_placedAbove = above;
}

void AnnotationToolbar::refreshTranslateButton(widgets::BarButton& button)
{
    button.setVisible(m_controller.supportsTranslation);
    button.setActive(m_controller.translateMode() || m_controller.translationsShown());
    const bool available = m_controller.translationAvailable();
    button.setEnabled(available);
    if (!available) {
        // Why not, in place of the caption; no key named, as the key does nothing either.
        const editor::EditorTranslationHost* host = m_controller.services().translation;
        button.setCaption(host ? host->unavailableMessage() : text(QStringLiteral("annotation.translate")));
        return;
    }
    QString key = QStringLiteral("annotation.translate");
    if (m_controller.hasTranslations())
        key = m_controller.translationsHidden() ? QStringLiteral("annotation.translate.show")
                                                : QStringLiteral("annotation.translate.hide");
    const Command* translateCommand = command(EditorCommandIds::translate);
    button.setCaption(text(key) +
                      (translateCommand ? EditorCommands::shortcutHint(*translateCommand) : QString()));
}

void AnnotationToolbar::placeRows()
{
    while (m_rows->count() > 0)
        delete m_rows->takeAt(0);
    // The main row is always the one nearer the selection.
    const bool above = m_controller.toolbarPlacedAbove();
    if (m_subRow && above) m_rows->addWidget(m_subRow, 0, Qt::AlignHCenter);
    m_rows->addWidget(m_mainRow, 0, Qt::AlignHCenter);
    if (m_subRow && !above) m_rows->addWidget(m_subRow, 0, Qt::AlignHCenter);
    if (m_subRow) m_subRow->show();
}

std::vector<QString> AnnotationToolbar::mainRowItems() const
{
    std::vector<QString> names;
    auto* row = m_mainRow->layout();
    for (int index = 0; index < row->count(); ++index) {
        QWidget* item = row->itemAt(index)->widget();
        if (item && !item->isHidden()) names.push_back(item->objectName());
    }
    return names;
}

widgets::BarButton* AnnotationToolbar::toolButton(AnnotationTool tool) const
{
    const auto found = m_toolItems.find(tool);
    return found == m_toolItems.end() ? nullptr : qobject_cast<widgets::BarButton*>(found->second);
}

widgets::BarButton* AnnotationToolbar::actionButton(const QString& name) const
{
    const auto found = m_actions.find(name);
    return found == m_actions.end() ? nullptr : found->second;
}

void AnnotationToolbar::showEvent(QShowEvent* event)
{
    refresh();
    watchWindowKeys();
    QWidget::showEvent(event);
}

bool AnnotationToolbar::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange) watchWindowKeys();
    return QWidget::event(event);
}

void AnnotationToolbar::watchWindowKeys()
{
    // Keys the focused widget leaves unused travel up to its window: the key equivalents are
    // answered there, so that they work wherever the keyboard is in the toolbar's window.
    QWidget* top = window();
    if (top == m_keyWindow) return;
    if (m_keyWindow) m_keyWindow->removeEventFilter(this);
    m_keyWindow = top;
    top->installEventFilter(this);
}

bool AnnotationToolbar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_keyWindow && event->type() == QEvent::KeyPress)
        return handleKey(static_cast<QKeyEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

bool AnnotationToolbar::handleKey(QKeyEvent* event)
{
    if (!m_context.commands || (m_keyWindow && widgets::editsText(m_keyWindow->focusWidget()))) return false;
    const Command* command = m_context.commands->registry().forShortcut(CommandScope::editor,
                                                                        EditorCommands::shortcutText(*event));
    const auto windowWide = [command](const char16_t* id) { return QStringView(id) == command->id; };
    if (!command || std::ranges::none_of(kWindowWideKeys, windowWide)) return false;
    if (!m_context.commands->triggerKey(m_controller, *event)) return false;
    event->accept();
    return true;
}

} // namespace tulvo::editorview
