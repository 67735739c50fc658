#include "editorview/AnnotationColorPanel.h"

#include <QColorDialog>
#include <QSignalBlocker>

namespace tulvo::editorview {

AnnotationColorPanel::AnnotationColorPanel(QObject* parent) : QObject(parent) {}

AnnotationColorPanel::~AnnotationColorPanel()
{
    delete m_dialog.data();
}

void AnnotationColorPanel::present(std::optional<annotation::RGBAColor> initial, Handler onChange)
{
    m_onChange = std::move(onChange);
    if (!m_dialog) {
        // A free-standing picker without OK and Cancel: every colour counts as soon as it is picked,
        // like the desktop pickers that follow the pointer, and the picker floats above the editors.
        m_dialog = new QColorDialog();
        m_dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        m_dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        m_dialog->setOption(QColorDialog::NoButtons, true);
        m_dialog->setOption(QColorDialog::ShowAlphaChannel, false);
        connect(m_dialog, &QColorDialog::currentColorChanged, this, &AnnotationColorPanel::colorDidChange);
    }
    if (initial) {
        const QSignalBlocker quiet(m_dialog);
        m_dialog->setCurrentColor(
            annotation::RGBAColor{initial->red, initial->green, initial->blue, 1}.qColor());
    }
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

void AnnotationColorPanel::colorDidChange(const QColor& color)
{
    if (!color.isValid()) return;
    const QColor rgb = color.toRgb();
    if (!rgb.isValid()) return;
    if (m_onChange) m_onChange({rgb.redF(), rgb.greenF(), rgb.blueF(), 1.0});
}

} // namespace tulvo::editorview
