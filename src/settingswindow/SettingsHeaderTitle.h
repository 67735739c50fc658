#pragma once

// The title in the middle of the settings window's header: the product's icon and "Settings". Five
// quick clicks on it (each less than kQuickClickSeconds after the one before) open the prompt that
// switches whether the program's capture windows show in other programs' captures
// ("captureProcessVisibleToOtherApps"). Clicks on the title never start a window drag.

#include "product/BuildTarget.h"

#include <QPointer>
#include <QWidget>

#include <limits>
#include <memory>

class QLabel;
class QMessageBox;

namespace tulvo {

class Clock;
class LocalizationManager;
class SettingsService;

// Counts quick clicks: a plain value, so its timing is checked without a window.
struct TitleClickCounter {
    static constexpr double kQuickClickSeconds = 1.5;
    static constexpr int kClicksToPrompt = 5;

    int count = 0;
    double lastClick = -std::numeric_limits<double>::infinity();

    // One click at `now` (seconds on any steady clock); true when it opens the prompt, which starts
    // the count again.
    bool registerClick(double now);
};

class SettingsHeaderTitle : public QWidget {
    Q_OBJECT
public:
    // Times clicks on `clock` (the system's when null); the prompt reads and writes `settings`.
    SettingsHeaderTitle(BuildProduct product, SettingsService& settings, LocalizationManager& texts,
                        std::shared_ptr<const Clock> clock, QWidget* parent = nullptr);
    ~SettingsHeaderTitle() override;

    void retranslate();
    QLabel* label() const { return m_title; }
    // The capture-visibility prompt while it is open; null otherwise.
    QMessageBox* prompt() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void openPrompt();

    SettingsService& m_settings;
    LocalizationManager& m_texts;
    std::shared_ptr<const Clock> m_clock;
    QLabel* m_title = nullptr;
    TitleClickCounter m_clicks;
    QPointer<QMessageBox> m_prompt;
};

} // namespace tulvo
