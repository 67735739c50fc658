#include "editorview/AnnotationToolbar.h"

#include "editor/EditorFixture.h"
#include "editorview/EditorCommandsRig.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/ShippedLocalization.h"
#include "ui/PanelTheme.h"
#include "widgets/BarButton.h"
#include "widgets/ToolbarTestSupport.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPainter>

#include <gtest/gtest.h>

namespace tulvo::toolbar_main_row_testing {

using namespace tulvo::editorview;
using namespace tulvo::toolbar_testing;
using annotation::AnnotationTool;
using editor_testing::EditorFixture;

const std::vector<QString> kTools = {
    QStringLiteral("tool.rectangle"), QStringLiteral("tool.ellipse"),   QStringLiteral("tool.freehand"),
    QStringLiteral("tool.arrow"),     QStringLiteral("tool.line"),      QStringLiteral("tool.text"),
    QStringLiteral("tool.stepBadge"), QStringLiteral("tool.mosaic"),    QStringLiteral("tool.magnifier"),
    QStringLiteral("tool.spotlight"), QStringLiteral("tool.watermark"),
};

std::vector<QString> joined(std::vector<QString> head, const std::vector<QString>& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The toolbar in a window beside a text field and a widget that holds the focus, as the editor's
// window holds it: keys sent to `other` are the window's unused keys. The toolbar leaves the window
// with it.
struct ToolbarWindow {
    explicit ToolbarWindow(AnnotationToolbar& shown) : toolbar(shown)
    {
        auto* layout = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        other = new QWidget(&window);
        other->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(field);
        layout->addWidget(other);
        layout->addWidget(&toolbar);
        window.show();
        other->setFocus();
    }
    ~ToolbarWindow()
    {
        window.layout()->removeWidget(&toolbar);
        toolbar.setParent(nullptr);
    }
    ToolbarWindow(const ToolbarWindow&) = delete;
    ToolbarWindow& operator=(const ToolbarWindow&) = delete;

    AnnotationToolbar& toolbar;
    QWidget window;
    QLineEdit* field = nullptr;
    QWidget* other = nullptr;
};

class Toolbar : public EditorFixture {
protected:
    Toolbar() { (void)testing::widgetApplication(); }

    AnnotationToolbar& toolbar()
    {
        if (!m_toolbar) {
            // Pinning runs or not when the editor starts.
            if (!m_commands) m_commands = std::make_unique<editorview_testing::EditorCommandsRig>(showsPin);
            ToolbarContext context{.texts = texts,
                                   .tooltip = rig.tooltip.get(),
                                   .recentColors = &recentColors,
                                   .mainQueue = mainQueue,
                                   .commands = &m_commands->commands,
                                   .dark = dark};
            m_toolbar = std::make_unique<AnnotationToolbar>(controller(), context);
            m_toolbar->onFinish = [this](AnnotationAction action) { finished.push_back(action); };
            m_toolbar->onCancel = [this] { ++cancels; };
            mainQueue->runPending();
        }
        return *m_toolbar;
    }

    // The next toolbar() is made anew, over commands registered anew.
    void remake()
    {
        m_toolbar.reset();
        m_commands.reset();
    }

    EditorCommands& commands()
    {
        toolbar();
        return m_commands->commands;
    }

    void tap(AnnotationTool tool)
    {
        widgets::BarButton* button = toolbar().toolButton(tool);
        ASSERT_NE(button, nullptr);
        click(button, {17, 17});
        mainQueue->runPending();
    }

    // The tools whose buttons show as active.
    std::vector<AnnotationTool> activeTools()
    {
        std::vector<AnnotationTool> active;
        for (int raw = 0; raw <= int(AnnotationTool::crop); ++raw)
            if (widgets::BarButton* button = toolbar().toolButton(AnnotationTool(raw));
                button && button->isActive())
                active.push_back(AnnotationTool(raw));
        return active;
    }

    KeyLocalizer keyTexts;
    const Localizer* texts = &keyTexts;
    TooltipRig rig;
    bool showsPin = true;
    bool dark = false;
    std::vector<AnnotationAction> finished;
    int cancels = 0;

private:
    std::unique_ptr<editorview_testing::EditorCommandsRig> m_commands;
    std::unique_ptr<AnnotationToolbar> m_toolbar;
};

TEST_F(Toolbar, TheMainRowShowsWhatTheHostAndTheEditorOffer)
{
    struct Case {
        const char* name;
        bool pin;
        bool crop;
        bool ocr;
        std::vector<QString> items;
    };
    const auto finishing = [](bool pin) {
        std::vector<QString> items{QStringLiteral("divider")};
        if (pin) items.push_back(QStringLiteral("pin"));
        for (const char* name : {"save", "cancel", "copy"})
            items.push_back(QString::fromLatin1(name));
        return items;
    };
    const Case cases[] = {
        {"everything", true, true, true,
         joined(
             joined(kTools, {QStringLiteral("tool.crop"), QStringLiteral("divider"), QStringLiteral("ocr")}),
             finishing(true))},
        {"no pin, no OCR", false, true, false,
         joined(joined(kTools, {QStringLiteral("tool.crop")}), finishing(false))},
        {"no crop: watermark is the last tool", true, false, false, joined(kTools, finishing(true))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller().allowsCropTool = c.crop;
        controller().supportsOCR = c.ocr;
        remake();
        showsPin = c.pin;
        toolbar().refresh();
        EXPECT_EQ(toolbar().mainRowItems(), c.items);
    }
}

TEST_F(Toolbar, ButtonsNameTheirKeysAndTheCensorControlHoldsTheMosaicPlace)
{
    struct Case {
        AnnotationTool tool;
        const char* caption;
    };
    const Case tools[] = {
        {AnnotationTool::rectangle, "annotation.tool.rectangle (R)"},
        {AnnotationTool::ellipse, "annotation.tool.ellipse (O)"},
        {AnnotationTool::freehand, "annotation.tool.pen (P)"},
        {AnnotationTool::arrow, "annotation.tool.arrow (A)"},
        {AnnotationTool::line, "annotation.tool.line (L)"},
        {AnnotationTool::text, "annotation.tool.text (T)"},
        {AnnotationTool::stepBadge, "annotation.tool.step (N)"},
        {AnnotationTool::magnifier, "annotation.tool.magnifier (G)"},
        {AnnotationTool::spotlight, "annotation.tool.spotlight (S)"},
        {AnnotationTool::watermark, "annotation.tool.watermark (W)"},
        {AnnotationTool::crop, "annotation.tool.crop (C)"},
    };
    for (const Case& c : tools) {
        widgets::BarButton* button = toolbar().toolButton(c.tool);
        ASSERT_NE(button, nullptr) << c.caption;
        EXPECT_EQ(button->caption(), QString::fromLatin1(c.caption));
        EXPECT_EQ(button->textGlyph().has_value(), c.tool == AnnotationTool::text);
    }
    EXPECT_EQ(toolbar().toolButton(AnnotationTool::text)->textGlyph(), QStringLiteral("T"));
    // The censor control, the rows' own widget, holds the mosaic's place.
    const QWidget* censor = toolbar().findChild<QWidget*>(QStringLiteral("tool.mosaic"));
    ASSERT_NE(censor, nullptr);
    EXPECT_EQ(static_cast<const QWidget*>(toolbar().toolButton(AnnotationTool::mosaic)), censor);
    for (AnnotationTool none : {AnnotationTool::select, AnnotationTool::highlighter, AnnotationTool::blur})
        EXPECT_EQ(toolbar().toolButton(none), nullptr);

    const std::pair<const char*, const char*> actions[] = {
        {"ocr", "annotation.ocr (E)"},        {"pin", "annotation.pin (Ctrl+P)"},
        {"save", "annotation.save (Ctrl+S)"}, {"cancel", "annotation.cancel (Esc)"},
        {"copy", "annotation.copy (Enter)"},
    };
    for (const auto& [name, caption] : actions)
        EXPECT_EQ(toolbar().actionButton(QString::fromLatin1(name))->caption(), QString::fromLatin1(caption));
    EXPECT_EQ(toolbar().actionButton(QStringLiteral("pin"))->iconRotation(), 45);
    EXPECT_TRUE(toolbar().actionButton(QStringLiteral("copy"))->isProminent());
    EXPECT_TRUE(toolbar().actionButton(QStringLiteral("cancel"))->tint().has_value());
}

TEST_F(Toolbar, TheFinishingButtonsHandTheChoiceToTheHost)
{
    for (const char* name : {"pin", "save", "copy", "cancel"})
        click(toolbar().actionButton(QString::fromLatin1(name)), {17, 17});
    EXPECT_EQ(finished, (std::vector<AnnotationAction>{AnnotationAction::pin, AnnotationAction::save,
                                                       AnnotationAction::copy}));
    EXPECT_EQ(cancels, 1);
}

TEST_F(Toolbar, KeyEquivalentsAnswerUnusedKeysOfTheWindow)
{
    ToolbarWindow shown(toolbar());
    QWidget* other = shown.other;
    QLineEdit* field = shown.field;

    sendKey(other, Qt::Key_S, Qt::ControlModifier);
    sendKey(other, Qt::Key_Return);
    sendKey(other, Qt::Key_Enter, Qt::KeypadModifier);
    sendKey(other, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(finished, (std::vector<AnnotationAction>{AnnotationAction::save, AnnotationAction::copy,
                                                       AnnotationAction::copy, AnnotationAction::pin}));

    finished.clear();
    // Other keys and modifiers, the pin when it is not offered, and Enter in a text field do nothing.
    sendKey(other, Qt::Key_S);
    sendKey(other, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    sendKey(other, Qt::Key_Return, Qt::ControlModifier);
    // The tool letters are the canvas's: the window does not hear them.
    sendKey(other, Qt::Key_R);
    field->setFocus();
    sendKey(field, Qt::Key_Return);
    EXPECT_TRUE(finished.empty());
    EXPECT_NE(controller().tool(), AnnotationTool::rectangle);
}

TEST_F(Toolbar, WithoutPinningThereIsNoPinButtonAndCtrlPPassesOn)
{
    showsPin = false;
    ToolbarWindow shown(toolbar());
    QWidget* other = shown.other;

    EXPECT_EQ(toolbar().actionButton(QStringLiteral("pin")), nullptr);
    EXPECT_FALSE(commands().registry().contains(EditorCommandIds::pin));
    EXPECT_FALSE(sendKey(other, Qt::Key_P, Qt::ControlModifier));
    // The sentinel: a key the toolbar does answer still finishes.
    EXPECT_TRUE(sendKey(other, Qt::Key_S, Qt::ControlModifier));
    EXPECT_EQ(finished, (std::vector<AnnotationAction>{AnnotationAction::save}));
}

TEST_F(Toolbar, TheCaptureSwitchesShowOnlyWhereTheHostOffersThemAndHandItTheRegion)
{
    struct Case {
        const char* name;
        bool recording;
        bool scrolling;
        std::vector<QString> switches;
    };
    const QString divider = QStringLiteral("divider");
    const QString record = QStringLiteral("switchRecord");
    const QString scroll = QStringLiteral("switchScroll");
    const Case cases[] = {
        {"no host callback", false, false, {}},
        {"recording", true, false, {divider, record}},
        {"scrolling capture", false, true, {divider, scroll}},
        {"both", true, true, {divider, record, scroll}},
    };
    controller().allowsCropTool = false;
    controller().supportsOCR = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remake();
        int recordings = 0;
        int scrolls = 0;
        if (c.recording) toolbar().onSwitchToRecording = [&recordings] { ++recordings; };
        if (c.scrolling) toolbar().onSwitchToScrollCapture = [&scrolls] { ++scrolls; };
        toolbar().refresh();
        EXPECT_EQ(toolbar().mainRowItems(),
                  joined(joined(kTools, c.switches), {divider, QStringLiteral("pin"), QStringLiteral("save"),
                                                      QStringLiteral("cancel"), QStringLiteral("copy")}));
        // A shown switch is the host's; its command is enabled exactly while the host offers it.
        for (const auto& [name, id, offered, calls] :
             {std::tuple{record, EditorCommandIds::switchRecord, c.recording, &recordings},
              std::tuple{scroll, EditorCommandIds::switchScroll, c.scrolling, &scrolls}}) {
            SCOPED_TRACE(name.toStdString());
            const Command* command = commands().registry().find(id);
            ASSERT_NE(command, nullptr);
            EXPECT_EQ(command->isEnabled(), offered);
            if (offered) click(toolbar().actionButton(name), {17, 17});
            EXPECT_EQ(commands().registry().trigger(id), offered);
            EXPECT_EQ(*calls, offered ? 2 : 0);
        }
        // Switching finishes nothing by itself: the host ends the editing.
        EXPECT_TRUE(finished.empty());
        EXPECT_EQ(cancels, 0);
    }
}

TEST_F(Toolbar, TheCaptureSwitchesNameTheirSymbolsAndKeys)
{
    toolbar().onSwitchToRecording = [] {};
    toolbar().onSwitchToScrollCapture = [] {};
    toolbar().refresh();
    const std::tuple<const char*, const char*, const char*> rows[] = {
        {"switchRecord", "video", "annotation.switchRecord (Ctrl+R)"},
        {"switchScroll", "scroll", "annotation.switchScroll (Ctrl+L)"},
    };
    for (const auto& [name, symbol, caption] : rows) {
        const widgets::BarButton* button = toolbar().actionButton(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->symbol(), QString::fromLatin1(symbol));
        EXPECT_EQ(button->caption(), QString::fromLatin1(caption));
        EXPECT_FALSE(button->isActive());
    }
}

TEST_F(Toolbar, CtrlRAndCtrlLSwitchOnlyWhereTheHostOffersIt)
{
    ToolbarWindow shown(toolbar());
    QWidget* other = shown.other;
    QLineEdit* field = shown.field;

    // Without the host's callbacks the keys pass on, and do nothing.
    EXPECT_FALSE(sendKey(other, Qt::Key_R, Qt::ControlModifier));
    EXPECT_FALSE(sendKey(other, Qt::Key_L, Qt::ControlModifier));

    std::vector<QString> switched;
    toolbar().onSwitchToRecording = [&switched] { switched.push_back(QStringLiteral("recording")); };
    toolbar().onSwitchToScrollCapture = [&switched] { switched.push_back(QStringLiteral("scrolling")); };
    toolbar().refresh();
    EXPECT_TRUE(sendKey(other, Qt::Key_R, Qt::ControlModifier));
    EXPECT_TRUE(sendKey(other, Qt::Key_L, Qt::ControlModifier));
    EXPECT_EQ(switched, (std::vector<QString>{QStringLiteral("recording"), QStringLiteral("scrolling")}));

    // The plain letters are the canvas's tools, and a text being typed keeps its keys.
    switched.clear();
    sendKey(other, Qt::Key_R);
    sendKey(other, Qt::Key_L);
    sendKey(other, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    field->setFocus();
    sendKey(field, Qt::Key_R, Qt::ControlModifier);
    sendKey(field, Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(switched.empty());
    EXPECT_TRUE(finished.empty());
}

TEST_F(Toolbar, TheButtonsAreTheEditorsCommands)
{
    const CommandRegistry& registry = commands().registry();
    // Each button shows its command's symbol; the tool buttons' label is the command's.
    for (const AnnotationTool tool : {AnnotationTool::rectangle, AnnotationTool::crop}) {
        const Command* command = registry.find(EditorCommands::toolCommandId(tool));
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(toolbar().toolButton(tool)->symbol(), command->symbol);
    }
    for (const char16_t* id : {EditorCommandIds::ocr, EditorCommandIds::pin, EditorCommandIds::save,
                               EditorCommandIds::cancel, EditorCommandIds::copy}) {
        const Command* command = registry.find(id);
        ASSERT_NE(command, nullptr);
        const QString name = command->id.mid(command->id.lastIndexOf(u'.') + 1);
        ASSERT_NE(toolbar().actionButton(name), nullptr) << name.toStdString();
        EXPECT_EQ(toolbar().actionButton(name)->symbol(), command->symbol);
    }
    // Running the command is what the button does.
    ASSERT_TRUE(registry.trigger(EditorCommandIds::save));
    EXPECT_EQ(finished, (std::vector<AnnotationAction>{AnnotationAction::save}));
}

TEST_F(Toolbar, TheSecondRowFollowsOCRModeAndStandsOnTheFarSideOfTheMainRow)
{
    controller().supportsOCR = true;
    EXPECT_EQ(AnnotationToolbar::subRowFor(controller()), toolbar().subRow());
    controller().ocrMode = true;
    // Nothing changes before the main queue runs.
    EXPECT_NE(toolbar().subRow(), AnnotationToolbar::SubRow::ocr);
    mainQueue->runPending();
    EXPECT_EQ(toolbar().subRow(), AnnotationToolbar::SubRow::ocr);
    ASSERT_NE(toolbar().subRowWidget(), nullptr);
    EXPECT_TRUE(toolbar().actionButton(QStringLiteral("ocr"))->isActive());

    auto* rows = static_cast<QBoxLayout*>(toolbar().layout());
    EXPECT_EQ(rows->indexOf(toolbar().mainRow()), 0);
    EXPECT_EQ(rows->indexOf(toolbar().subRowWidget()), 1);
    controller().toolbarPlacedAbove = true;
    mainQueue->runPending();
    EXPECT_EQ(rows->indexOf(toolbar().subRowWidget()), 0);
    EXPECT_EQ(rows->indexOf(toolbar().mainRow()), 1);
}

TEST_F(Toolbar, ABurstOfChangesIsReadOnceOnTheMainQueue)
{
    toolbar();
    const int idle = clock->pendingWorkCount();
    controller().ocrMode = true;
    controller().ocrMode = false;
    controller().ocrMode = true;
    EXPECT_EQ(clock->pendingWorkCount(), idle + 1);
    mainQueue->runPending();
    QPointer<QWidget> built = toolbar().subRowWidget();
    ASSERT_NE(built, nullptr);
    // Changes that keep the kind of row keep the row itself.
    controller().ocrMode = true;
    mainQueue->runPending();
    EXPECT_EQ(toolbar().subRowWidget(), built.data());
}

TEST_F(Toolbar, TheToolbarIsDraggedOnlyWithADragCallback)
{
    toolbar().show();
    std::vector<bool> firsts;
    int ended = 0;
    sendMouse(&toolbar(), QEvent::MouseButtonPress, {3, 3});
    sendMouse(&toolbar(), QEvent::MouseMove, {20, 3});
    sendMouse(&toolbar(), QEvent::MouseButtonRelease, {20, 3});
    toolbar().onDrag = [&](QSizeF, bool isFirst) { firsts.push_back(isFirst); };
    toolbar().onDragEnded = [&] { ++ended; };
    sendMouse(&toolbar(), QEvent::MouseButtonPress, {3, 3});
    sendMouse(&toolbar(), QEvent::MouseMove, {20, 3});
    sendMouse(&toolbar(), QEvent::MouseMove, {30, 3});
    sendMouse(&toolbar(), QEvent::MouseButtonRelease, {30, 3});
    EXPECT_EQ(firsts, (std::vector<bool>{true, false}));
    EXPECT_EQ(ended, 1);
}

// ---- What needs the editor's tool handling.

TEST_F(Toolbar, TappingToolsSelectsThemAndTappingTheActiveOneReturnsToSelect)
{
    tap(AnnotationTool::rectangle);
    EXPECT_EQ(controller().tool(), AnnotationTool::rectangle);
    EXPECT_EQ(activeTools(), (std::vector<AnnotationTool>{AnnotationTool::rectangle}));

    advance(1);
    tap(AnnotationTool::rectangle);
    EXPECT_EQ(controller().tool(), AnnotationTool::select);
    EXPECT_TRUE(activeTools().empty());

    advance(1);
    tap(AnnotationTool::ellipse);
    advance(0.1);
    tap(AnnotationTool::ellipse);
    EXPECT_EQ(controller().tool(), AnnotationTool::ellipse);
    EXPECT_EQ(activeTools(), (std::vector<AnnotationTool>{AnnotationTool::ellipse}));
}

TEST_F(Toolbar, TheSecondRowIsChosenByTheToolAndOCRModeWinsOverIt)
{
    controller().supportsOCR = true;
    struct Case {
        AnnotationTool tool;
        AnnotationToolbar::SubRow row;
    };
    using Row = AnnotationToolbar::SubRow;
    const Case cases[] = {
        {AnnotationTool::rectangle, Row::style},     {AnnotationTool::text, Row::style},
        {AnnotationTool::mosaic, Row::style},        {AnnotationTool::spotlight, Row::style},
        {AnnotationTool::watermark, Row::watermark}, {AnnotationTool::crop, Row::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawName(c.tool).toStdString());
        advance(1);
        controller().style().handleToolTap(c.tool);
        mainQueue->runPending();
        EXPECT_EQ(controller().tool(), c.tool);
        EXPECT_EQ(toolbar().subRow(), c.row);
        EXPECT_EQ(toolbar().subRowWidget() != nullptr, c.row != Row::none);
    }
    // Back to select with nothing selected: the main row alone.
    advance(1);
    controller().style().handleToolTap(AnnotationTool::crop);
    mainQueue->runPending();
    EXPECT_EQ(toolbar().subRow(), Row::none);

    advance(1);
    controller().style().handleToolTap(AnnotationTool::watermark);
    controller().toggleOCRMode();
    mainQueue->runPending();
    EXPECT_EQ(toolbar().subRow(), Row::ocr);
}

// ---- How it looks.

// The toolbar drawn on its panel's background.
QImage render(AnnotationToolbar& toolbar, bool dark)
{
    toolbar.adjustSize();
    QImage image(toolbar.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(PanelTheme(dark).background());
    QPainter painter(&image);
    toolbar.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST_F(Toolbar, TheActiveToolIsDrawnOnTheAccentInBothAppearances)
{
    auto localization = testing::shippedLocalization();
    texts = localization.get();
    controller().supportsOCR = true;
    const QByteArray folder = qgetenv("TULVO_RENDER_DIR");
    for (const bool appearance : {false, true}) {
        dark = appearance;
        for (AnnotationTool tool : {AnnotationTool::rectangle, AnnotationTool::text, AnnotationTool::crop}) {
            editorview_testing::EditorCommandsRig pinning(true);
            AnnotationToolbar bar(controller(), {.texts = texts,
                                                 .tooltip = rig.tooltip.get(),
                                                 .mainQueue = mainQueue,
                                                 .commands = &pinning.commands,
                                                 .dark = dark});
            bar.refresh();
            widgets::BarButton* button = bar.toolButton(tool);
            ASSERT_NE(button, nullptr);
            // The look of an active button, whether or not the editor's tool handling is there yet.
            button->setActive(true);
            const QImage image = render(bar, dark);
            if (!folder.isEmpty())
                image.save(
                    QString::fromLocal8Bit(folder) +
                    QStringLiteral("/toolbar-%1-%2.png").arg(rawName(tool), dark ? u"dark" : u"light"));
            const QPoint corner = button->mapTo(&bar, QPoint(3, 3)) * 2;
            const QColor expected =
                composited(withOpacity(PanelTheme(dark).vividAccent(), 0.25), PanelTheme(dark).background());
            const QColor drawn = image.pixelColor(corner);
            EXPECT_NEAR(drawn.red(), expected.red(), 3) << rawName(tool).toStdString() << " dark " << dark;
            EXPECT_NEAR(drawn.green(), expected.green(), 3);
            EXPECT_NEAR(drawn.blue(), expected.blue(), 3);
            // Its neighbour is not filled.
            widgets::BarButton* save = bar.actionButton(QStringLiteral("save"));
            EXPECT_EQ(image.pixelColor(save->mapTo(&bar, QPoint(3, 3)) * 2), PanelTheme(dark).background());
        }
    }
}

} // namespace tulvo::toolbar_main_row_testing
