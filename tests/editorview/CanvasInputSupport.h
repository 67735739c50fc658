#pragma once

// A canvas over the editor fixture's controller, inside a parent that records what the canvas
// passed on, with pointer and key events sent straight to the canvas.

#include "../editor/EditorFixture.h"
#include "annotation/AnnotationFonts.h"
#include "editorview/AnnotationCanvasView.h"
#include "editorview/AnnotationToolbar.h"
#include "editorview/EditorCommandsRig.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/WidgetTestApplication.h"
#include "widgets/InlineTextField.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include <memory>

namespace tulvo::canvas_input_testing {

using namespace tulvo::annotation;
using editor::AnnotationEditorController;
using editorview::AnnotationCanvasView;
using widgets::InlineTextField;

inline AnnotationElement makeElement(AnnotationKind kind, Geometry geometry, AnnotationStyle style = {})
{
    return {QUuid::createUuid(), std::move(kind), std::move(geometry), std::move(style)};
}

// Counts the key presses and mouse presses its children leave to it.
class PassedOnSink final : public QWidget {
public:
    int keys = 0;
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class CanvasInputFixture : public editor_testing::EditorFixture {
protected:
    CanvasInputFixture()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        tulvo::testing::widgetApplication();
        AnnotationFonts::registerFonts();
    }

    // The canvas, made and shown on first use, the same size as the base image.
    AnnotationCanvasView& canvas()
    {
        if (!m_canvas) {
            m_sink = std::make_unique<PassedOnSink>();
            m_sink->resize(baseImage.size());
            m_canvas = new AnnotationCanvasView(controller(), m_sink.get());
            m_canvas->resize(baseImage.size());
            m_canvas->texts = &m_texts;
            m_canvas->setCommands(&m_commands.commands);
            // The editor's commands act on the editor in front, which its toolbar stands for.
            m_toolbar = std::make_unique<editorview::AnnotationToolbar>(
                controller(),
                editorview::ToolbarContext{.mainQueue = mainQueue, .commands = &m_commands.commands});
            controller().onChange = [this] {
                ++changes;
                if (m_canvas) m_canvas->controllerDidChange();
            };
            m_sink->show();
            m_canvas->setFocus();
        }
        return *m_canvas;
    }
    PassedOnSink& sink()
    {
        canvas();
        return *m_sink;
    }

    QPointF at(Point image) { return canvas().viewPoint(image); }

    void mouse(QEvent::Type type, QPointF where, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, where, canvas().mapToGlobal(where), button, held, modifiers);
        QApplication::sendEvent(&canvas(), &event);
    }
    void press(Point image, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonPress, at(image), button, modifiers);
    }
    void doubleClick(Point image, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, at(image), Qt::LeftButton, modifiers);
        mouse(QEvent::MouseButtonRelease, at(image), Qt::LeftButton, modifiers);
        mouse(QEvent::MouseButtonDblClick, at(image), Qt::LeftButton, modifiers);
        mouse(QEvent::MouseButtonRelease, at(image), Qt::LeftButton, modifiers);
    }
    void dragTo(Point image, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(QEvent::MouseMove, at(image), canvas().mapToGlobal(at(image)), Qt::NoButton,
                          Qt::LeftButton, modifiers);
        QApplication::sendEvent(&canvas(), &event);
    }
    void release(Point image, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonRelease, at(image), Qt::LeftButton, modifiers);
    }
    void click(Point image, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        press(image, modifiers);
        release(image, modifiers);
    }

    // A key press and release on the canvas; whether the canvas took the press.
    bool key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
    {
        const int before = sink().keys;
        QKeyEvent down(QEvent::KeyPress, code, modifiers, text);
        QApplication::sendEvent(&canvas(), &down);
        QKeyEvent up(QEvent::KeyRelease, code, modifiers, text);
        QApplication::sendEvent(&canvas(), &up);
        return sink().keys == before;
    }

    void addElements(std::vector<AnnotationElement> elements)
    {
        controller().document.modify([&](AnnotationDocument& document) {
            for (AnnotationElement& element : elements)
                document.elements.push_back(std::move(element));
        });
    }
    std::vector<AnnotationElement> elements() { return controller().document->elements; }

    // Sends keys to the open field as typing would.
    void type(const QString& text)
    {
        ASSERT_NE(canvas().inlineField(), nullptr);
        QTest::keyClicks(canvas().inlineField(), text);
    }
    void fieldKey(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ASSERT_NE(canvas().inlineField(), nullptr);
        QTest::keyClick(canvas().inlineField(), static_cast<Qt::Key>(code), modifiers);
    }

    KeyLocalizer m_texts;

private:
    std::unique_ptr<PassedOnSink> m_sink;
    AnnotationCanvasView* m_canvas = nullptr;
    editorview_testing::EditorCommandsRig m_commands;
    std::unique_ptr<editorview::AnnotationToolbar> m_toolbar;
};

} // namespace tulvo::canvas_input_testing
