#pragma once

// The desktop's colour picker behind the toolbars' custom colours: one picker for the whole
// application, made once and passed to every toolbar. Whoever opened it last hears the colours
// picked in it, live, as opaque sRGB colours; the picker stays up (above other windows) until the
// user closes it, also after the editor that opened it has gone. Main thread only.

#include "annotation/RGBAColor.h"

#include <QColor>
#include <QColorDialog>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace tulvo::editorview {

class AnnotationColorPanel : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(const annotation::RGBAColor& color)>;

    explicit AnnotationColorPanel(QObject* parent = nullptr);
    ~AnnotationColorPanel() override;

    // Shows the picker for `onChange`, which replaces the handler of the control that opened it
    // before. With `initial` the picker starts at that colour (made opaque); without it, it keeps
    // the colour it had. Setting the starting colour reports nothing.
    void present(std::optional<annotation::RGBAColor> initial, Handler onChange);

    // A colour picked in the picker: the handler hears it as opaque sRGB; a colour that has no sRGB
    // form (an invalid one) is ignored.
    void colorDidChange(const QColor& color);

    // The picker's window, once it has been shown.
    QColorDialog* dialog() const { return m_dialog; }

private:
    Handler m_onChange;
    QPointer<QColorDialog> m_dialog;
};

} // namespace tulvo::editorview
