#include "translation/ApertiumTranslation.h"

#include "translation/ApertiumPairs.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

namespace tulvo {

namespace apertium_detail {

// How often a run looks at its stop token and its time limit.
constexpr int kPollMilliseconds = 25;
// The most of the program's error output kept in a failure.
constexpr qsizetype kErrorOutputLimit = 400;

QString modesFolder(const QString& dataFolder)
{
    return dataFolder + QStringLiteral("/modes");
}

// Every text of a request goes to Apertium in one run, as paragraphs of one input: Apertium keeps a
// blank line between paragraphs as it is and ends a sentence there, so each paragraph comes back
// translated as it would alone. What Apertium would not give back as it stands is kept aside: the
// white space around a text (it would merge into the separator) and the paragraph breaks inside one
// (they would split it), which go back in place around and between its translated paragraphs.
class Batch {
public:
    static Batch of(const std::vector<OnDeviceTranslation::Request>& requests)
    {
        static const QRegularExpression paragraphBreak(QStringLiteral("\\s*\\n\\s*\\n\\s*"));
        Batch batch;
        for (const OnDeviceTranslation::Request& request : requests) {
            const QString& text = request.sourceText;
            Text shaped;
            qsizetype begin = 0;
            qsizetype end = text.size();
            while (begin < end && text.at(begin).isSpace())
                ++begin;
            while (end > begin && text.at(end - 1).isSpace())
                --end;
            shaped.before = text.left(begin);
            shaped.after = text.mid(end);
            const QString core = text.mid(begin, end - begin);
            qsizetype from = 0;
            if (!core.isEmpty()) {
                for (QRegularExpressionMatchIterator breaks = paragraphBreak.globalMatch(core);
                     breaks.hasNext();) {
                    const QRegularExpressionMatch found = breaks.next();
                    batch.m_pieces.append(core.mid(from, found.capturedStart() - from));
                    shaped.breaks.append(found.captured());
                    from = found.capturedEnd();
                }
                batch.m_pieces.append(core.mid(from));
                shaped.pieces = shaped.breaks.size() + 1;
            }
            batch.m_texts.push_back(std::move(shaped));
        }
        return batch;
    }

    qsizetype pieceCount() const { return m_pieces.size(); }
    QString input() const { return m_pieces.join(kSeparator); }

    // The translations of the texts, in order, from Apertium's output; an error when the output does
    // not hold one paragraph per piece sent.
    std::expected<QStringList, QString> split(const QString& output) const
    {
        const QStringList translated = output.split(kSeparator);
        if (translated.size() != m_pieces.size())
            return std::unexpected(QStringLiteral("answered %1 paragraph(s) for the %2 sent")
                                       .arg(translated.size())
                                       .arg(m_pieces.size()));
        QStringList texts;
        qsizetype next = 0;
        for (const Text& shaped : m_texts) {
            QString text = shaped.before;
            for (qsizetype piece = 0; piece < shaped.pieces; ++piece) {
                if (piece > 0) text += shaped.breaks.at(piece - 1);
                text += translated.at(next++);
            }
            texts.append(text + shaped.after);
        }
        return texts;
    }

private:
    static constexpr QLatin1StringView kSeparator{"\n\n"};

    struct Text {
        QString before;
        QString after;
        // The paragraph breaks between its pieces.
        QStringList breaks;
        qsizetype pieces = 0;
    };

    QStringList m_pieces;
    std::vector<Text> m_texts;
};

} // namespace apertium_detail

// ---- The process runner ----

ApertiumProcess::ApertiumProcess(QString program, std::chrono::milliseconds timeLimit)
    : m_program(std::move(program)), m_timeLimit(timeLimit)
{
}

QString ApertiumProcess::resolved() const
{
    if (m_program.contains(u'/')) {
        const QFileInfo file(m_program);
        return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(m_program);
}

bool ApertiumProcess::isInstalled() const
{
    return !resolved().isEmpty();
}

std::expected<QString, ApertiumRunning::Failure> ApertiumProcess::translate(const QString& dataFolder,
                                                                            const QString& mode,
                                                                            const QString& text,
                                                                            std::stop_token stop)
{
    using Kind = Failure::Kind;
    const QString program = resolved();
    if (program.isEmpty())
        return std::unexpected(Failure{Kind::failed, QStringLiteral("%1 is not installed").arg(m_program)});
    if (stop.stop_requested()) return std::unexpected(Failure{Kind::cancelled, {}});

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The linguistic tools read and write UTF-8 only under a UTF-8 locale.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    // -u: unknown words come back as they are, without Apertium's "*" marks.
    process.start(program, {QStringLiteral("-u"), QStringLiteral("-d"), dataFolder, mode});
    QElapsedTimer elapsed;
    elapsed.start();
    if (!process.waitForStarted(static_cast<int>(m_timeLimit.count())))
        return std::unexpected(Failure{Kind::failed, process.errorString()});
    process.write(text.toUtf8());
    process.closeWriteChannel();

    while (process.state() != QProcess::NotRunning &&
           !process.waitForFinished(apertium_detail::kPollMilliseconds)) {
        if (process.state() == QProcess::NotRunning) break;
        const bool cancelled = stop.stop_requested();
        if (!cancelled && elapsed.elapsed() < m_timeLimit.count()) continue;
        process.kill();
        process.waitForFinished(-1);
        if (cancelled) return std::unexpected(Failure{Kind::cancelled, {}});
        return std::unexpected(
            Failure{Kind::timedOut,
                    QStringLiteral("apertium %1 took longer than %2 ms").arg(mode).arg(m_timeLimit.count())});
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        QString detail = QString::fromUtf8(process.readAllStandardError())
                             .trimmed()
                             .left(apertium_detail::kErrorOutputLimit);
        if (detail.isEmpty()) detail = QStringLiteral("exit code %1").arg(process.exitCode());
        return std::unexpected(
            Failure{Kind::failed, QStringLiteral("apertium %1 failed: %2").arg(mode, detail)});
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// ---- The on-device translation ----

ApertiumTranslation::ApertiumTranslation(std::shared_ptr<ApertiumRunning> runner, QString dataFolder)
    : m_runner(std::move(runner)), m_dataFolder(std::move(dataFolder))
{
}

bool ApertiumTranslation::isSupported() const
{
    return m_runner && m_runner->isInstalled();
}

OnDeviceTranslation::PackStatus ApertiumTranslation::status(const QString& source, const QString& target)
{
    if (apertium::findPair(apertium::readInstalledPairs(apertium_detail::modesFolder(m_dataFolder)), source,
                           target))
        return PackStatus::installed;
    return apertium::debianPackage(source, target) ? PackStatus::supported : PackStatus::unsupported;
}

std::vector<std::pair<QString, QString>> ApertiumTranslation::installedPairs() const
{
    std::vector<std::pair<QString, QString>> pairs;
    for (const apertium::InstalledPair& pair :
         apertium::readInstalledPairs(apertium_detail::modesFolder(m_dataFolder)))
        pairs.emplace_back(pair.source, pair.target);
    return pairs;
}

std::optional<QString> ApertiumTranslation::packageName(const QString& source, const QString& target) const
{
    return apertium::debianPackage(source, target);
}

std::expected<std::vector<OnDeviceTranslation::Response>, OnDeviceTranslation::Failure>
ApertiumTranslation::translate(const std::vector<Request>& requests, const std::optional<QString>& source,
                               const QString& target, bool, std::stop_token stop)
{
    using Kind = Failure::Kind;
    if (!isSupported()) return std::unexpected(Failure{Kind::unavailable, {}});
    if (!source) return std::unexpected(Failure{Kind::unableToIdentifyLanguage, {}});
    const std::optional<apertium::InstalledPair> pair = apertium::findPair(
        apertium::readInstalledPairs(apertium_detail::modesFolder(m_dataFolder)), *source, target);
    if (!pair) {
        const Kind kind =
            apertium::debianPackage(*source, target) ? Kind::notInstalled : Kind::unsupportedLanguagePairing;
        return std::unexpected(Failure{kind, {}});
    }

    if (stop.stop_requested()) return std::unexpected(Failure{Kind::cancelled, {}});
    const apertium_detail::Batch batch = apertium_detail::Batch::of(requests);
    std::vector<Response> responses;
    responses.reserve(requests.size());
    if (batch.pieceCount() == 0) {
        for (const Request& request : requests)
            responses.push_back({request.clientIdentifier, request.sourceText, pair->source, pair->target});
        return responses;
    }
    std::expected<QString, ApertiumRunning::Failure> translated =
        m_runner->translate(m_dataFolder, pair->mode, batch.input(), stop);
    if (!translated) {
        if (translated.error().kind == ApertiumRunning::Failure::Kind::cancelled)
            return std::unexpected(Failure{Kind::cancelled, {}});
        return std::unexpected(Failure{Kind::other, translated.error().description});
    }
    std::expected<QStringList, QString> texts = batch.split(*translated);
    if (!texts)
        return std::unexpected(
            Failure{Kind::other, QStringLiteral("apertium %1 %2").arg(pair->mode, texts.error())});
    for (std::size_t index = 0; index < requests.size(); ++index)
        responses.push_back({requests[index].clientIdentifier,
                             std::move((*texts)[static_cast<qsizetype>(index)]), pair->source, pair->target});
    return responses;
}

} // namespace tulvo
