#pragma once

// The card's header: the translate symbol and title (pressing there moves the window), then the
// layout switch, the target-language menu and the keep-on-screen pin. It has no close button: the
// card closes through its window. Main thread only.

#include <QWidget>

#include <functional>

class QLabel;
class QMenu;

namespace tulvo {

class TranslationCardButton;
struct TranslationResultViewContext;

class TranslationResultHeader final : public QWidget {
    Q_OBJECT

public:
    static constexpr double kHeight = 22;
    static constexpr double kSpacing = 8;
    static constexpr double kTitlePoints = 12;

    explicit TranslationResultHeader(TranslationResultViewContext& context, QWidget* parent = nullptr);

    // Reads the model again.
    void refresh();

    QString title() const;
    TranslationCardButton* layoutButton() const { return m_layout; }
    TranslationCardButton* languageButton() const { return m_language; }
    TranslationCardButton* keepButton() const { return m_keep; }
    // The language menu as it would open now.
    QMenu* languageMenu();

    // The view's answers to the language menu's entries.
    std::function<void(const QString&)> onChooseTarget;
    std::function<void()> onMakeDefault;
    // Pressing the title area: the window moves with the pointer (global position given).
    std::function<void(QPoint)> onDragStart;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TranslationResultViewContext& m_context;
    QLabel* m_title = nullptr;
    TranslationCardButton* m_layout = nullptr;
    TranslationCardButton* m_language = nullptr;
    TranslationCardButton* m_keep = nullptr;
    QMenu* m_menu = nullptr;
};

} // namespace tulvo
