#include "recordingtargets/RecordingDestination.h"

#include "product/BuildTarget.h"
#include "recordingtypes/RecordingFiles.h"

#include <QLocale>

#include <cmath>

namespace tulvo {

namespace {

// A fixed locale keeps the digits, the literal word and the 24-hour clock the same for every user.
QString stamped(const QString& kind, const QDateTime& date, const QString& ext, const QTimeZone& timeZone,
                const BuildTarget& target)
{
    const QString stamp = QLocale::c().toString(date.toTimeZone(timeZone), u"yyyy-MM-dd 'at' HH.mm.ss");
    return target.displayName() + kind + stamp + u'.' + ext;
}

} // namespace

QString RecordingDestination::fileName(const QDateTime& date, const QString& ext, const QTimeZone& timeZone)
{
    return fileName(date, ext, timeZone, BuildTarget::current());
}

QString RecordingDestination::fileName(const QDateTime& date, const QString& ext, const QTimeZone& timeZone,
                                       const BuildTarget& target)
{
    return stamped(QStringLiteral(" Recording "), date, ext, timeZone, target);
}

QString RecordingDestination::audioFileName(const QDateTime& date, const QString& ext,
                                            const QTimeZone& timeZone)
{
    return audioFileName(date, ext, timeZone, BuildTarget::current());
}

QString RecordingDestination::audioFileName(const QDateTime& date, const QString& ext,
                                            const QTimeZone& timeZone, const BuildTarget& target)
{
    return stamped(QStringLiteral(" Audio "), date, ext, timeZone, target);
}

QString RecordingDestination::durationString(double seconds)
{
    // Beyond this many seconds (about 68 years) the text stops growing rather than overflow.
    constexpr double kLongest = 2147483647.0;
    const double rounded = std::round(seconds); // halves away from zero
    const long long whole =
        std::isfinite(rounded) && rounded > 0 ? (long long)std::min(rounded, kLongest) : 0;
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

std::expected<QString, RecordingError> RecordingDestination::createFreeFile(const QString& folder,
                                                                            const QString& fileName)
{
    return tulvo::createFreeFile(folder, fileName, kMaxNumberedNames, 0666);
}

} // namespace tulvo
