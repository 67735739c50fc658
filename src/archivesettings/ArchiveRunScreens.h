#pragma once

// The screens a history export or import shows once its run has started: its progress on a bar with
// a line under it, then its outcome, a check or a cross with a line of text and, after a success,
// whatever the sheet shows of it. The sheets put them in their own page stacks and keep their own
// buttons (the export's Cancel stops the run).
//
// Main thread only.

#include <QString>
#include <QWidget>

#include <cstdint>

class QLabel;
class QProgressBar;

namespace tulvo {

class Localizer;

// The check or cross of a finished export or import: a filled circle with the mark in white.
class ArchiveOutcomeGlyph : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPoints = 42;
    static QColor successColor();
    static QColor failureColor();
    explicit ArchiveOutcomeGlyph(QWidget* parent = nullptr);
    void setSucceeded(bool succeeded);
    bool succeeded() const { return m_succeeded; }
    QSize sizeHint() const override { return {kPoints, kPoints}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_succeeded = true;
};

// An archive run's progress on a bar: busy while the clips are being counted (a total below 1), then
// done of total.
void showArchiveProgress(QProgressBar& bar, std::int64_t done, std::int64_t total);

class ArchiveProgressScreen : public QWidget {
    Q_OBJECT
public:
    // Localization keys of the line under the bar.
    struct TextKeys {
        QString counting; // while the clips are being counted
        QString progress; // done of total (two numbers)
        QString stopping; // once a stop has been asked; empty for a run that cannot be stopped
    };

    ArchiveProgressScreen(const Localizer& texts, TextKeys keys, QWidget* parent = nullptr);

    // A stop asked overrides the counts in the line until the run ends.
    void showProgress(std::int64_t done, std::int64_t total, bool stopping = false);

    QProgressBar* bar() const { return m_bar; }
    QLabel* line() const { return m_line; }

private:
    const Localizer& m_texts;
    TextKeys m_keys;
    QProgressBar* m_bar = nullptr;
    QLabel* m_line = nullptr;
};

class ArchiveOutcomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit ArchiveOutcomeScreen(QWidget* parent = nullptr);

    // Shown under the text after a success only; the screen takes it over.
    void setSuccessDetails(QWidget* details, Qt::Alignment alignment = {});
    // An empty text leaves the line out.
    void showSucceeded(const QString& text);
    void showFailed(const QString& text);

    ArchiveOutcomeGlyph* glyph() const { return m_glyph; }
    QLabel* line() const { return m_line; }

private:
    void present(bool succeeded, const QString& text);

    ArchiveOutcomeGlyph* m_glyph = nullptr;
    QLabel* m_line = nullptr;
    QWidget* m_details = nullptr;
};

} // namespace tulvo
