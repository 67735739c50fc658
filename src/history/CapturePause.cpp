#include "history/CapturePause.h"

#include "core/CommandRegistry.h"
#include "core/MainQueue.h"
#include "core/TrayCommands.h"
#include "history/ClipboardCaptureSettings.h"
#include "localization/Localizer.h"
#include "settings/SettingsService.h"

#include <limits>

namespace tulvo {

namespace {

constexpr double kSecondsPerMinute = 60;

} // namespace

CapturePause::CapturePause(SettingsService& settings, std::shared_ptr<const Clock> clock,
                           std::shared_ptr<MainQueue> mainQueue)
    : m_settings(settings), m_clock(std::move(clock)), m_mainQueue(std::move(mainQueue))
{
}

CapturePause::~CapturePause()
{
    cancelExpiry();
}

void CapturePause::pause(std::optional<double> until)
{
    ClipboardCaptureSettings settings = m_settings.current<ClipboardCaptureSettings>();
    settings.paused = true;
    settings.pausedUntil = until;
    m_settings.update<ClipboardCaptureSettings>([until](ClipboardCaptureSettings& changed) {
        changed.paused = true;
        changed.pausedUntil = until;
    });
    scheduleExpiry(settings);
}

void CapturePause::pauseForMinutes(std::int64_t minutes)
{
    if (minutes < 1) return;
    pause(m_clock->now() + static_cast<double>(minutes) * kSecondsPerMinute);
}

bool CapturePause::pauseForTypedMinutes(const QString& text)
{
    const std::optional<std::int64_t> minutes = typedMinutes(text);
    if (!minutes) return false;
    pauseForMinutes(*minutes);
    return true;
}

void CapturePause::resume()
{
    cancelExpiry();
    m_settings.update<ClipboardCaptureSettings>([](ClipboardCaptureSettings& changed) {
        changed.paused = false;
        changed.pausedUntil.reset();
    });
}

void CapturePause::scheduleExpiry(const ClipboardCaptureSettings& settings)
{
    cancelExpiry();
    if (!settings.paused || !settings.pausedUntil) return;
    const double remaining = *settings.pausedUntil - m_clock->now();
    if (!(remaining > 0)) {
        resume();
        return;
    }
    const std::uint64_t generation = ++m_expiryGeneration;
    m_expiryArmed = true;
    m_expiry = m_mainQueue->after(remaining, m_lifetime, [this, generation] {
        if (generation != m_expiryGeneration) return;
        m_expiryArmed = false;
        resume();
    });
}

void CapturePause::cancelExpiry()
{
    m_expiry.cancel();
    m_expiry = {};
    m_expiryArmed = false;
    ++m_expiryGeneration;
}

void CapturePause::offerCommands(CommandRegistry& commands, const Localizer& texts,
                                 PauseMinutesAsking& askMinutes)
{
    const auto paused = [this] { return m_settings.current<ClipboardCaptureSettings>().paused; };
    const auto recording = [this] { return !m_settings.current<ClipboardCaptureSettings>().paused; };
    const auto pauseCommand = [&](QStringView id, const char* labelKey, std::function<void()> run) {
        Command command;
        command.id = id.toString();
        command.scope = CommandScope::tray;
        command.feature = Feature::history;
        command.labelKey = QString::fromLatin1(labelKey);
        command.run = std::move(run);
        command.enabled = recording;
        return command;
    };
    std::vector<Command> list;
    list.push_back(pauseCommand(tray_command::pauseIndefinitely, "menu.pause.indefinitely",
                                [this] { pause(std::nullopt); }));
    constexpr const char* kDurationKeys[] = {"menu.pause.1m",  "menu.pause.2m",  "menu.pause.5m",
                                             "menu.pause.15m", "menu.pause.30m", "menu.pause.1h",
                                             "menu.pause.3h",  "menu.pause.8h"};
    static_assert(std::size(kDurationKeys) == std::size(tray_command::pauseDurations));
    for (std::size_t index = 0; index < std::size(kDurationKeys); ++index) {
        const tray_command::PauseDuration duration = tray_command::pauseDurations[index];
        list.push_back(pauseCommand(duration.command, kDurationKeys[index],
                                    [this, minutes = duration.minutes] { pauseForMinutes(minutes); }));
    }
    list.push_back(pauseCommand(tray_command::pauseCustom, "menu.pause.custom", [this, &askMinutes] {
        if (const std::optional<QString> typed = askMinutes.askPauseMinutes()) pauseForTypedMinutes(*typed);
    }));
    Command resuming = pauseCommand(tray_command::resume, "menu.resume", [this] { resume(); });
    resuming.enabled = paused;
    // A timed pause says how long it has left.
    resuming.title = [this, &texts] {
        const ClipboardCaptureSettings& settings = m_settings.current<ClipboardCaptureSettings>();
        if (!settings.pausedUntil) return texts.text(QStringLiteral("menu.resume"));
        return texts.text(QStringLiteral("menu.resume.remaining"),
                          remainingText(texts, *settings.pausedUntil - m_clock->now()));
    };
    list.push_back(std::move(resuming));
    m_commands = commands.add(std::move(list));
}

std::optional<std::int64_t> CapturePause::typedMinutes(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    qsizetype at = begin;
    bool negative = false;
    if (at < end && (text[at] == u'+' || text[at] == u'-')) negative = text[at++] == u'-';
    if (at == end) return std::nullopt;
    std::int64_t value = 0;
    for (; at < end; ++at) {
        const char16_t c = text[at].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        const int digit = c - u'0';
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    if (negative || value <= 0) return std::nullopt;
    return std::min(value, kLongestCustomMinutes);
}

QString CapturePause::remainingText(const Localizer& texts, double seconds)
{
    const ClipboardCaptureSettings::PauseRemaining remaining =
        ClipboardCaptureSettings::pauseRemainingComponents(seconds);
    const QString hours = QString::number(remaining.hours);
    const QString minutes = QString::number(remaining.minutes);
    if (remaining.hours > 0 && remaining.minutes > 0)
        return texts.text(QStringLiteral("pause.remaining.hoursMinutes"), hours, minutes);
    if (remaining.hours > 0) return texts.text(QStringLiteral("pause.remaining.hours"), hours);
    return texts.text(QStringLiteral("pause.remaining.minutes"), minutes);
}

} // namespace tulvo
