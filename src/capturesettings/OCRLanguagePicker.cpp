#include "capturesettings/OCRLanguagePicker.h"

#include "capturesettings/CaptureSettingsRequests.h"
#include "localization/LanguageDisplayName.h"
#include "localization/Localization.h"
#include "ocr/OCRLanguagePreference.h"
#include "ocr/OCRSettings.h"
#include "settings/SettingsService.h"
#include "settingswindow/SettingsKit.h"

#include <QAction>
#include <QMenu>
#include <QPainter>

#include <array>
#include <cstdint>

namespace tulvo {

namespace {

// Shown for no chosen language.
constexpr QChar kEmDash{0x2014};
// Joins the names of one or two languages, whatever the interface language.
constexpr QChar kIdeographicComma{0x3001};
// Beyond this many chosen languages the summary gives their number instead of their names.
constexpr qsizetype kMostNamesListed = 2;

QStringList withoutRepeats(const QStringList& list)
{
    QStringList result;
    for (const QString& entry : list) {
        if (!result.contains(entry)) result.append(entry);
    }
    return result;
}

} // namespace

OCRLanguagePicker::OCRLanguagePicker(SettingsService& settings, LocalizationManager& localization,
                                     CaptureSettingsRequests& requests, QWidget* parent)
    : QPushButton(parent), m_settings(settings), m_localization(localization), m_requests(requests),
      m_menu(new QMenu(this))
{
    const QStringList stored =
        OCRLanguagePreference::languages(settings.current<OCRSettings>().recognitionLanguages);
    m_storedOrder = withoutRepeats(stored);
    m_selected = QSet<QString>(stored.cbegin(), stored.cend());
    m_offered = OCRLanguagePreference::defaultLanguages();

    // The menu is a window of its own: without this it keeps the application's look, not the
    // settings window's light or dark one.
    m_menu->setAttribute(Qt::WA_WindowPropagation);
    setMenu(m_menu);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(localization.string(QStringLiteral("ocr.languages")));
    rebuildMenu();
    refreshInstalledLanguages();
}

OCRLanguagePicker::~OCRLanguagePicker() = default;

QString OCRLanguagePicker::summary(const QStringList& offered, const QSet<QString>& selected,
                                   const std::function<QString(const QString&)>& name, const Localizer& texts)
{
    QStringList names;
    for (const QString& code : offered) {
        if (selected.contains(code)) names.append(name(code));
    }
    if (names.isEmpty()) return QString(kEmDash);
    if (names.size() <= kMostNamesListed) return names.join(kIdeographicComma);
    const std::array<LocalizationArgument, 1> count{LocalizationArgument(std::int64_t(names.size()))};
    return texts.string(QStringLiteral("ocr.languages.count"), count);
}

QString OCRLanguagePicker::summary() const
{
    return summary(
        m_knowsInstalled ? m_offered : m_storedOrder, m_selected,
        [this](const QString& code) { return name(code); }, m_localization);
}

QAction* OCRLanguagePicker::item(const QString& code) const
{
    for (QAction* action : m_menu->actions()) {
        if (!action->isSeparator() && action->data().toString() == code) return action;
    }
    return nullptr;
}

QSize OCRLanguagePicker::sizeHint() const
{
    return QPushButton::sizeHint() + QSize(kArrowGap, 0);
}

void OCRLanguagePicker::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    // The style's own mark of keyboard focus on a button is too faint to find.
    if (!hasFocus()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    settingskit::paintFocusRing(painter, QRectF(rect()).adjusted(1, 1, -1, -1), kFocusRingRadius,
                                settingskit::accent(*this));
}

void OCRLanguagePicker::refreshInstalledLanguages()
{
    const std::uint64_t generation = ++m_generation;
    m_askedWhileShown = true;
    m_requests.installedRecognitionLanguages(
        m_lifetime.bind([this, generation](const std::optional<QStringList>& installed) {
            if (generation != m_generation) return;
            installedLanguagesArrived(installed);
        }));
}

void OCRLanguagePicker::showEvent(QShowEvent* event)
{
    QPushButton::showEvent(event);
    // Back on screen: language data may have been installed or removed meanwhile.
    if (!m_askedWhileShown) refreshInstalledLanguages();
}

void OCRLanguagePicker::hideEvent(QHideEvent* event)
{
    QPushButton::hideEvent(event);
    m_askedWhileShown = false;
}

void OCRLanguagePicker::installedLanguagesArrived(const std::optional<QStringList>& installed)
{
    m_offered = OCRLanguagePreference::supported(installed);
    m_missing.clear();
    if (installed) {
        for (const QString& code : OCRLanguagePreference::missingLanguages(*installed)) {
            // Offered anyway when the engine has none of the languages this program knows.
            if (!m_offered.contains(code)) m_missing.append(code);
        }
    }
    m_knowsInstalled = true;
    rebuildMenu();
}

void OCRLanguagePicker::toggle(const QString& code, bool on)
{
    if (on) {
        m_selected.insert(code);
    } else {
        // The last language that would be stored stays: an empty list would read as the defaults.
        qsizetype storedCount = 0;
        for (const QString& offered : m_offered)
            storedCount += m_selected.contains(offered) ? 1 : 0;
        if (storedCount >= 2) m_selected.remove(code);
    }
    QStringList chosen;
    for (const QString& offered : m_offered) {
        if (m_selected.contains(offered)) chosen.append(offered);
    }
    m_settings.set(&OCRSettings::recognitionLanguages, std::optional<QStringList>(chosen));
    showSelection();
}

void OCRLanguagePicker::rebuildMenu()
{
    m_menu->clear();
    for (const QString& code : m_offered) {
        QAction* action = m_menu->addAction(name(code));
        action->setData(code);
        action->setCheckable(true);
        action->setEnabled(m_knowsInstalled && code != OCRLanguagePreference::baselineLanguage());
        connect(action, &QAction::triggered, this, [this, code](bool on) { toggle(code, on); });
    }
    if (!m_missing.isEmpty()) m_menu->addSeparator();
    for (const QString& code : m_missing) {
        const std::array<LocalizationArgument, 2> arguments{
            LocalizationArgument(name(code)),
            LocalizationArgument(OCRLanguagePreference::debianPackage(code).value_or(QString()))};
        QAction* action =
            m_menu->addAction(m_localization.string(QStringLiteral("ocr.languages.notInstalled"), arguments));
        action->setData(code);
        action->setEnabled(false);
    }
    showSelection();
}

// The items stay (one of them may be the sender of this change); only their marks and the summary follow.
void OCRLanguagePicker::showSelection()
{
    for (QAction* action : m_menu->actions()) {
        if (action->isCheckable()) action->setChecked(m_selected.contains(action->data().toString()));
    }
    setText(summary());
    updateGeometry();
}

QString OCRLanguagePicker::name(const QString& code) const
{
    return LanguageDisplayName::of(code, m_localization);
}

} // namespace tulvo
