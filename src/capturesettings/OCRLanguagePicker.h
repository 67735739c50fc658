#pragma once

// The languages text recognition looks for: a button showing a short summary of the chosen languages
// that opens a menu with one check item per language whose recognition data is installed, followed
// by the languages this program knows whose data is not installed, each naming the Debian package
// that installs it. English ("en-US") is always recognised and cannot be changed from the menu, and
// the last chosen language cannot be removed. Every change stores the chosen languages at once
// (OCRSettings::recognitionLanguages), in the order the menu lists them.
//
// The installed languages are asked for when the picker is made and again each time it comes back on
// screen; an answer to an older ask is dropped. Until the first answer the menu shows the default
// languages, not to be changed yet (a change then would drop a chosen language the menu cannot show
// yet), and the summary shows the stored choice. The chosen languages are read from the settings once,
// when the picker is made; changes made elsewhere while it lives are not picked up.
//
// Main thread.

#include "core/Lifetime.h"

#include <QPushButton>
#include <QSet>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

class QAction;
class QMenu;

namespace tulvo {

class CaptureSettingsRequests;
class LocalizationManager;
class Localizer;
class SettingsService;

class OCRLanguagePicker final : public QPushButton {
    Q_OBJECT
public:
    // Room kept between the summary and the menu's arrow.
    static constexpr int kArrowGap = 10;
    static constexpr double kFocusRingRadius = 4;

    OCRLanguagePicker(SettingsService& settings, LocalizationManager& localization,
                      CaptureSettingsRequests& requests, QWidget* parent = nullptr);
    ~OCRLanguagePicker() override;

    // The button's text: the names of the chosen languages among `offered`, in its order: "—" for
    // none, one or two names joined by "、", the "ocr.languages.count" text for more.
    static QString summary(const QStringList& offered, const QSet<QString>& selected,
                           const std::function<QString(const QString&)>& name, const Localizer& texts);
    QString summary() const;

    // The languages offered as check items, in the menu's order.
    QStringList offered() const { return m_offered; }
    // The languages listed as not installed, in the menu's order.
    QStringList missing() const { return m_missing; }
    QSet<QString> selected() const { return m_selected; }
    // Whether the installed languages are known (the check items can be used).
    bool knowsInstalledLanguages() const { return m_knowsInstalled; }
    // The check item of an offered language, or the entry of a missing one; none otherwise.
    QAction* item(const QString& code) const;

    // Asks for the installed languages again.
    void refreshInstalledLanguages();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void installedLanguagesArrived(const std::optional<QStringList>& installed);
    void toggle(const QString& code, bool on);
    void rebuildMenu();
    void showSelection();
    QString name(const QString& code) const;

    SettingsService& m_settings;
    LocalizationManager& m_localization;
    CaptureSettingsRequests& m_requests;
    QMenu* m_menu = nullptr;
    QSet<QString> m_selected;
    // The stored choice as read, in its order without repeats: what the summary lists until the
    // installed languages are known.
    QStringList m_storedOrder;
    QStringList m_offered;
    QStringList m_missing;
    bool m_knowsInstalled = false;
    // Each ask takes the next number; only the answer to the latest ask counts.
    std::uint64_t m_generation = 0;
    // Whether the installed languages were asked for since the picker last left the screen.
    bool m_askedWhileShown = false;
    Lifetime m_lifetime;
};

} // namespace tulvo
