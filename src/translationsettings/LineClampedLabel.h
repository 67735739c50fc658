#pragma once

// A word-wrapped label that shows at most a few lines of its text as they are laid out at its
// width: what does not fit is cut at the end of the last line with an ellipsis. It lays the text out
// again whenever its width or font changes; the full text stays in fullText().
//
// Main thread.

#include <QLabel>

namespace tulvo {

class LineClampedLabel final : public QLabel {
    Q_OBJECT
public:
    LineClampedLabel(QString fullText, int maximumLines, QWidget* parent = nullptr);

    const QString& fullText() const { return m_fullText; }
    int maximumLines() const { return m_maximumLines; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void reclamp();

    QString m_fullText;
    int m_maximumLines;
};

} // namespace tulvo
