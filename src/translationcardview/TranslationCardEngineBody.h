#pragma once

// What the card shows for one engine below its tab or section header: a status line while a run
// has written nothing yet, the language-pack prompt, the target chooser, the failure text, or the
// result page its owner adds (the editor with what goes with it). The side-by-side columns and the
// stacked sections each hold one per engine they show. Main thread only.

#include <QStackedWidget>

class QLabel;

namespace tulvo {

class TranslationCardPackPrompt;
class TranslationCardStatusLine;
class TranslationCardTargetChooser;
class TranslationResultModel;
struct TranslationResultViewContext;

class TranslationCardEngineBody final : public QStackedWidget {
    Q_OBJECT

public:
    static constexpr double kPagePadding = 8;
    static constexpr double kPageSpacing = 8;

    enum class Page { running, pack, chooser, failed, result };
    // How tall the body is: as its tallest page (a column's box, whose height does not follow the
    // engine's status) or as the page it shows (a section, which grows and shrinks with it).
    enum class Height { tallestPage, currentPage };

    // `runningHeight` fixes the status page's height; 0 leaves it to the line.
    TranslationCardEngineBody(TranslationResultViewContext& context, Height height, double runningHeight,
                              QWidget* parent = nullptr);

    // The page for the engine's status in `model`: the result page without a status, or while a run
    // has already written some text.
    static Page page(const TranslationResultModel& model, const QString& engineID);

    // Adds the result page; once, after construction.
    void addResultPage(QWidget* page);
    // Shows the page for the engine's status now, filled in.
    void showEngine(const QString& engineID);
    // Shows the status line with `text` (the recognition before any engine runs).
    void showStatus(const QString& text);

    TranslationCardStatusLine* statusLine() const { return m_status; }
    TranslationCardPackPrompt* packPrompt() const { return m_pack; }
    TranslationCardTargetChooser* targetChooser() const { return m_chooser; }
    QLabel* failureLabel() const { return m_failure; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

private:
    void addPage(QWidget* content, double fixedHeight);
    void showPage(Page page);

    TranslationResultViewContext& m_context;
    Height m_height;
    TranslationCardStatusLine* m_status = nullptr;
    TranslationCardPackPrompt* m_pack = nullptr;
    TranslationCardTargetChooser* m_chooser = nullptr;
    QLabel* m_failure = nullptr;
};

} // namespace tulvo
