// Region translation as a user meets it in the program itself, on a real X display: the screenshot
// shortcut opens the overlay, its translate mode's key and a drag over another application's text,
// then Return, open a translation card that reads the text and has the configured cloud engine
// translate it. The engine is a chat-completions server on the loopback address of the test's own;
// its API key lives in a private GNOME Keyring on a session bus of the test's own, where the program
// finds it as a user's. A single English word gets the offline dictionary's entry on its card.

#include "X11AppTest.h"
#include "capture/ScreenCaptureSettings.h"
#include "core/ModuleLoader.h"
#include "fakes/FakeHttpServer.h"
#include "fakes/PrivateSessionBus.h"
#include "hotkeys/HotkeyBinding.h"
#include "platform/ModuleOCREngine.h"
#include "translation/TranslationKeychain.h"
#include "translation/TranslationProviderConfiguration.h"
#include "translation/TranslationSettings.h"
#include "translationcardview/TranslationCardPanel.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

namespace tulvo::testing {

namespace translation_end_to_end_detail {

constexpr auto kAccount = "loopback-engine";
constexpr auto kApiKey = "sk-loopback-test-key";
constexpr auto kKeyringPassword = "tulvo-test";
constexpr auto kSecretServiceName = "org.freedesktop.secrets";

// What the engine answers for each text it is given; any other text comes back marked.
const std::map<QString, QString>& translations()
{
    static const std::map<QString, QString> table{{u"HELLO WORLD"_qs, u"HALLO WELT"_qs},
                                                  {u"house"_qs, u"Haus"_qs}};
    return table;
}

QString translated(const QString& text)
{
    const auto found = translations().find(text.simplified());
    return found != translations().end() ? found->second : u"?"_qs + text;
}

// A chat-completions engine: a batch gets the JSON array of its translations as the reply's content,
// a streamed request the one translation as a delta and then the end of the stream.
FakeHttpServer::Reply chatCompletionsReply(const FakeHttpServer::Request& request)
{
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QJsonArray messages = body.value(u"messages"_qs).toArray();
    const QString userText = messages.isEmpty() ? QString() : messages.last()[u"content"_qs].toString();
    FakeHttpServer::Reply reply;
    if (body.value(u"stream"_qs).toBool()) {
        const QJsonObject delta{
            {u"choices"_qs,
             QJsonArray{QJsonObject{{u"delta"_qs, QJsonObject{{u"content"_qs, translated(userText)}}}}}}};
        reply.headers = {{"Content-Type", "text/event-stream"}};
        reply.body = serverSentEvents({QJsonDocument(delta).toJson(QJsonDocument::Compact), "[DONE]"});
        return reply;
    }
    QJsonArray answers;
    for (const QJsonValue& text : QJsonDocument::fromJson(userText.toUtf8()).array())
        answers.append(translated(text.toString()));
    const QJsonObject message{
        {u"role"_qs, u"assistant"_qs},
        {u"content"_qs, QString::fromUtf8(QJsonDocument(answers).toJson(QJsonDocument::Compact))}};
    reply.headers = {{"Content-Type", "application/json"}};
    reply.body =
        QJsonDocument(QJsonObject{{u"choices"_qs, QJsonArray{QJsonObject{{u"message"_qs, message}}}}})
            .toJson(QJsonDocument::Compact);
    return reply;
}

// A Python that has Tk and the secret service's GObject bindings; empty when there is none.
QString pythonWithTkAndSecret()
{
    const QStringList candidates{QStandardPaths::findExecutable(u"python3"_qs, {u"/usr/bin"_qs}),
                                 QStandardPaths::findExecutable(u"python3"_qs)};
    for (const QString& python : candidates) {
        if (python.isEmpty()) continue;
        const ChildRun probe =
            runChild(python, {u"-c"_qs, u"import tkinter, gi; gi.require_version('Secret', '1'); "
                                        "from gi.repository import Secret"_qs});
        if (probe.finished && probe.exitCode == 0) return python;
    }
    return {};
}

// Stores the secret read from standard input for the account given, with the schema the program
// reads its keys with.
constexpr auto kStoreKeyScript = R"(
import sys, gi
gi.require_version('Secret', '1')
from gi.repository import Secret
service, account = sys.argv[1], sys.argv[2]
schema = Secret.Schema.new(service, Secret.SchemaFlags.NONE, {'account': Secret.SchemaAttributeType.STRING})
if not Secret.password_store_sync(schema, {'account': account}, Secret.COLLECTION_DEFAULT,
                                  service + ' (' + account + ')', sys.stdin.read(), None):
    sys.exit(1)
)";

// A borderless window the window manager leaves where it is put, showing the text given in large
// black letters on white; says "shown" once it is on the screen.
constexpr auto kTextWindowScript = R"(
import sys, tkinter
root = tkinter.Tk()
root.overrideredirect(True)
root.geometry(sys.argv[1])
root.configure(background='white')
tkinter.Label(root, text=sys.argv[2], font=('DejaVu Sans', -56, 'bold'), foreground='black',
              background='white').pack(expand=True, fill='both')
root.wait_visibility()
root.update()
print('shown', flush=True)
root.mainloop()
)";

// The same window showing the lines given, one per argument after the geometry, in columns of
// `rows` short lines set well apart: each line is a text block of its own.
constexpr auto kLinesWindowScript = R"(
import sys, tkinter
root = tkinter.Tk()
root.overrideredirect(True)
root.geometry(sys.argv[1])
root.configure(background='white')
rows, width, pitch = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
for index, line in enumerate(sys.argv[5:]):
    tkinter.Label(root, text=line, font=('DejaVu Sans', -18), foreground='black',
                  background='white').place(x=10 + (index // rows) * width, y=8 + (index % rows) * pitch)
root.wait_visibility()
root.update()
print('shown', flush=True)
root.mainloop()
)";

// 64 short English lines, as a window's labels and menu items are.
QStringList screenfulOfLines()
{
    return {u"My brother reads a long book"_qs,
            u"Open the window"_qs,
            u"Save the document"_qs,
            u"The red house"_qs,
            u"Print preview"_qs,
            u"Delete all files"_qs,
            u"New folder"_qs,
            u"Thank you very much"_qs,
            u"Where is the station"_qs,
            u"The cat sleeps"_qs,
            u"Close the door"_qs,
            u"Show hidden files"_qs,
            u"Recent documents"_qs,
            u"Select all"_qs,
            u"Find and replace"_qs,
            u"Check for updates"_qs,
            u"The old chair"_qs,
            u"She walks to school"_qs,
            u"Click here"_qs,
            u"Cancel the order"_qs,
            u"Open a new tab"_qs,
            u"The green tree"_qs,
            u"Export as text"_qs,
            u"Import a picture"_qs,
            u"Rename the file"_qs,
            u"The small dog"_qs,
            u"Go back"_qs,
            u"The blue sky"_qs,
            u"Send a message"_qs,
            u"Read the letter"_qs,
            u"Add a contact"_qs,
            u"The white cloud"_qs,
            u"Clear the history"_qs,
            u"Sort by name"_qs,
            u"The big city"_qs,
            u"Write a note"_qs,
            u"The black horse"_qs,
            u"Start the game"_qs,
            u"Stop the music"_qs,
            u"The warm water"_qs,
            u"Copy the link"_qs,
            u"Paste the text"_qs,
            u"The long road"_qs,
            u"Lock the screen"_qs,
            u"The cold night"_qs,
            u"Move to trash"_qs,
            u"The yellow flower"_qs,
            u"Play the video"_qs,
            u"The happy child"_qs,
            u"Change the colour"_qs,
            u"The new car"_qs,
            u"Open the map"_qs,
            u"The quiet room"_qs,
            u"Print the page"_qs,
            u"The first day"_qs,
            u"Zoom in"_qs,
            u"The last train"_qs,
            u"Share the photo"_qs,
            u"The empty box"_qs,
            u"Turn off the light"_qs,
            u"The open door"_qs,
            u"Choose a colour"_qs,
            u"The fast bird"_qs,
            u"Leave the room"_qs};
}

// What the apertium program gives for each of `texts` alone, with the options the program runs it
// with; a few runs at a time.
QStringList apertiumAlone(const QStringList& texts)
{
    constexpr qsizetype kAtOnce = 8;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LC_ALL"_qs, u"C.UTF-8"_qs);
    QStringList translated;
    for (qsizetype first = 0; first < texts.size(); first += kAtOnce) {
        std::vector<std::unique_ptr<QProcess>> runs;
        for (qsizetype index = first; index < std::min(first + kAtOnce, texts.size()); ++index) {
            auto& process = runs.emplace_back(std::make_unique<QProcess>());
            process->setProcessEnvironment(environment);
            process->start(u"apertium"_qs, {u"-u"_qs, u"eng-spa"_qs});
            process->write(texts.at(index).toUtf8());
            process->closeWriteChannel();
        }
        for (const auto& process : runs)
            translated << (process->waitForFinished(60000)
                               ? QString::fromUtf8(process->readAllStandardOutput())
                               : u"<apertium did not finish>"_qs);
    }
    return translated;
}

} // namespace translation_end_to_end_detail

class TranslationEndToEndTest : public X11AppProcessTest {
protected:
    // Where the text window lies.
    static constexpr QRect kTextWindow{200, 260, 560, 140};

    void SetUp() override
    {
        using namespace translation_end_to_end_detail;
        X11AppProcessTest::SetUp();
        if (HasFatalFailure()) return;
        for (const QString& tool : {u"dbus-daemon"_qs, u"gnome-keyring-daemon"_qs})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool.toStdString()
                             << " is missing (packages dbus-daemon, gnome-keyring): the program's API key "
                                "lives in the secret service";
        python = pythonWithTkAndSecret();
        if (python.isEmpty())
            GTEST_SKIP() << "no python3 with tkinter and the secret service's bindings (packages python3-tk, "
                            "python3-gi, gir1.2-secret-1)";

        ASSERT_TRUE(QDir().mkpath(runtimeFolder()));
        ASSERT_TRUE(QFile::setPermissions(runtimeFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                               QFileDevice::ExeOwner));
        ASSERT_TRUE(QDir().mkpath(home.filePath(u"bus"_qs)));
        auto started = PrivateSessionBus::start(home.filePath(u"bus"_qs), u"translation-end-to-end"_qs);
        ASSERT_TRUE(started.has_value()) << started.error().toStdString();
        bus = std::move(*started);
        startKeyring();
        if (HasFatalFailure()) return;
        storeKey();
        if (HasFatalFailure()) return;

        engine.route("/v1/chat/completions", chatCompletionsReply);
    }

    void TearDown() override
    {
        X11AppProcessTest::TearDown();
        for (QProcess* process : {&textWindow, &panel, &keyring}) {
            if (process->state() == QProcess::NotRunning) continue;
            process->kill();
            process->waitForFinished(5000);
        }
        bus.reset();
    }

    QString runtimeFolder() const { return home.filePath(u"run"_qs); }

    // The program, the keyring and the key's helper share the test's bus and runtime folder.
    QProcessEnvironment environment() const override
    {
        QProcessEnvironment environment = X11AppProcessTest::environment();
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_qs, bus ? bus->address() : QString());
        environment.insert(u"XDG_RUNTIME_DIR"_qs, runtimeFolder());
        if (!programsFirst.isEmpty())
            environment.insert(u"PATH"_qs, programsFirst + u':' + environment.value(u"PATH"_qs));
        return environment;
    }

    // A keyring of the test's own, made and unlocked with the password on its input, serving the
    // test's bus until the test ends.
    void startKeyring()
    {
        using namespace translation_end_to_end_detail;
        keyring.setProcessEnvironment(environment());
        keyring.setProcessChannelMode(QProcess::MergedChannels);
        keyring.start(u"gnome-keyring-daemon"_qs,
                      {u"--foreground"_qs, u"--unlock"_qs, u"--components=secrets"_qs});
        ASSERT_TRUE(keyring.waitForStarted(10000));
        keyring.write(kKeyringPassword);
        keyring.closeWriteChannel();
        const QDBusConnection connection = bus->connection();
        ASSERT_TRUE(connection.isConnected());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return keyring.state() == QProcess::NotRunning ||
                       connection.interface()->isServiceRegistered(QString::fromLatin1(kSecretServiceName));
            },
            30000));
        ASSERT_EQ(keyring.state(), QProcess::Running) << "the keyring daemon ended:\n"
                                                      << keyring.readAll().toStdString();
    }

    void storeKey()
    {
        using namespace translation_end_to_end_detail;
        QProcess helper;
        helper.setProcessEnvironment(environment());
        helper.setProcessChannelMode(QProcess::MergedChannels);
        helper.start(python,
                     {u"-c"_qs, QString::fromLatin1(kStoreKeyScript),
                      QString::fromUtf16(TranslationKeychain::service), QString::fromLatin1(kAccount)});
        ASSERT_TRUE(helper.waitForStarted(10000));
        helper.write(kApiKey);
        helper.closeWriteChannel();
        ASSERT_TRUE(helper.waitForFinished(30000));
        ASSERT_EQ(helper.exitCode(), 0) << "the key was not stored:\n" << helper.readAll().toStdString();
    }

    // The loopback engine after the on-device one, as an engine the user adds is listed (the
    // on-device engine has no English-German pair and hands the text to it), its key flagged as
    // stored, German the target; the region is exactly the one dragged once element snapping is off.
    // The engines, the key flag and the languages, written before the application starts (which
    // writes the file again with the adjusted settings).
    void writeTranslationSettings() const
    {
        using namespace translation_end_to_end_detail;
        const auto cloud = TranslationProviderConfiguration::make(
            QString::fromLatin1(kAccount), u"Loopback"_qs, TranslationProviderKind::chatCompletions,
            engine.origin() + u"/v1"_qs, u"loopback-model"_qs, false);
        writeEngines({TranslationProviderConfiguration::onDevice().toJson(), cloud.toJson()}, u"de"_qs);
    }

    // The engines `list`, the loopback engine's key flagged as stored, `target` the target and English
    // the second language.
    void writeEngines(const QJsonArray& list, const QString& target) const
    {
        using namespace translation_end_to_end_detail;
        UserDefaults defaults(home.filePath(u"config/Tulvo/settings.json"_qs));
        SettingsStore store(defaults);
        TranslationSettings settings = store.load<TranslationSettings>();
        settings.providers = QJsonDocument(list).toJson(QJsonDocument::Compact);
        settings.providerOrderMigrated = true;
        settings.keyFlags[QString::fromLatin1(kAccount)] = true;
        settings.targetLanguage = target;
        settings.secondaryLanguage = u"en"_qs;
        settings.languageHintDismissed = true;
        store.save(settings);
    }

    // Shows `text` in the text window and waits until its letters are on the screen.
    void showText(const QString& text)
    {
        using namespace translation_end_to_end_detail;
        textWindow.setProcessEnvironment(environment());
        textWindow.start(python, {u"-c"_qs, QString::fromLatin1(kTextWindowScript),
                                  QStringLiteral("%1x%2+%3+%4")
                                      .arg(kTextWindow.width())
                                      .arg(kTextWindow.height())
                                      .arg(kTextWindow.x())
                                      .arg(kTextWindow.y()),
                                  text});
        ASSERT_TRUE(textWindow.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return textWindow.canReadLine(); }, 20000))
            << textWindow.readAllStandardError().toStdString();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QImage now = screen();
                if (now.isNull()) return false;
                const QImage shown = now.copy(kTextWindow);
                return pixelsOf(shown, qRgb(255, 255, 255)) > shown.width() * shown.height() / 2 &&
                       pixelsOf(shown, qRgb(0, 0, 0)) > 1000;
            },
            20000));
    }

    // The translation card's frame, when one is on the screen: the program's one window as wide as
    // a card opens.
    std::optional<QRect> cardFrame() const
    {
        const std::vector<QRect> frames = visibleFrames();
        const auto found = std::ranges::find_if(frames, [](const QRect& frame) {
            return frame.width() == int(TranslationCardPanel::kDefaultWidth);
        });
        return found == frames.end() ? std::nullopt : std::optional<QRect>(*found);
    }

    // The screenshot shortcut, the translate mode's key, a drag over the text window's text and Return.
    void translateRegion(QPoint from, QPoint to)
    {
        const QString keys = hotkey_binding::displayName(HotkeySettings::kDefaultScreenshotHotkey).toLower();
        const qsizetype held = output.count("overlay: holding the keyboard and pointer");
        ASSERT_TRUE(press(keys));
        ASSERT_TRUE(QTest::qWaitFor([&] { return overlayShown(); }, 20000)) << failureContext().toStdString();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return output.count("overlay: holding the keyboard and pointer") > held; }, 20000))
            << failureContext().toStdString();
        ASSERT_TRUE(press(u"t"_qs));
        ASSERT_TRUE(drag(from, to));
        ASSERT_TRUE(press(u"Return"_qs));
    }

    // The lines the text recognizer reads in `card`, with their boxes in the card's pixels.
    std::vector<OCREngineLine> cardLines(const QImage& card)
    {
        if (!recognizer)
            recognizer = std::make_unique<ModuleOCREngine>(
                std::make_shared<ModuleLoader>(QStringLiteral(TULVO_MODULE_DIR)));
        // Twice the size reads the card's small print as well as its headings.
        constexpr int kScale = 2;
        const QImage larger =
            card.scaled(card.size() * kScale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        auto lines = recognizer->recognize(larger, {u"eng"_qs}, {});
        if (!lines) return {};
        for (OCREngineLine& line : *lines)
            line.box = QRect(line.box.topLeft() / kScale, line.box.size() / kScale);
        return *lines;
    }

    static QString joined(const std::vector<OCREngineLine>& lines)
    {
        QStringList texts;
        for (const OCREngineLine& line : lines)
            texts << line.text;
        return texts.join(u'\n');
    }

    // Waits until a card is up, done (its title names the target language, `targetName`) and the
    // recognizer reads `wanted` in one of its lines; the card's frame and that line, the picture saved as
    // `name` in the build folder. None when that never came.
    struct CardReading {
        QRect frame;
        QImage picture;
        OCREngineLine line;
        QString all;
        std::vector<OCREngineLine> lines;
    };
    std::optional<CardReading> waitForCardReading(const QString& wanted, const QString& name,
                                                  const QString& targetName = u"German"_qs)
    {
        return waitForReading([this] { return cardFrame(); }, wanted, name, targetName);
    }

    // The same for the window `frameNow` finds.
    std::optional<CardReading> waitForReading(const std::function<std::optional<QRect>()>& frameNow,
                                              const QString& wanted, const QString& name,
                                              const QString& targetName = u"German"_qs)
    {
        CardReading reading;
        std::optional<OCREngineLine> found;
        const bool came = QTest::qWaitFor(
            [&] {
                const std::optional<QRect> frame = frameNow();
                if (!frame) return false;
                const QImage now = screen();
                if (now.isNull()) return false;
                reading.frame = *frame;
                reading.picture = now.copy(*frame);
                const std::vector<OCREngineLine> lines = cardLines(reading.picture);
                reading.all = joined(lines);
                reading.lines = lines;
                const auto line = std::ranges::find_if(
                    lines, [&](const OCREngineLine& read) { return read.text.contains(wanted); });
                if (line == lines.end()) return false;
                found = *line;
                return reading.all.contains(targetName);
            },
            60000);
        // The test program lives in the build folder's tests folder.
        if (!reading.picture.isNull())
            reading.picture.save(QCoreApplication::applicationDirPath() + u"/../"_qs + name);
        EXPECT_TRUE(came) << "the window never read \"" << wanted.toStdString() << "\"; it read:\n"
                          << reading.all.toStdString() << "\n"
                          << failureContext().toStdString();
        if (!came) return std::nullopt;
        reading.line = *found;
        return reading;
    }

    // The translation history's entries as the program wrote them, oldest first.
    std::vector<QJsonObject> historyEntries() const
    {
        std::vector<QJsonObject> entries;
        QDirIterator files(home.path(), {u"translation-history.jsonl"_qs}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadOnly)) continue;
            for (const QByteArray& line : file.readAll().split('\n'))
                if (!line.trimmed().isEmpty()) entries.push_back(QJsonDocument::fromJson(line).object());
        }
        return entries;
    }

    // The program's translation log.
    QString translationLog() const
    {
        QFile file(home.filePath(u"state/Tulvo/translation.log"_qs));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The text on the clipboard; empty when there is none.
    static QString clipboardText()
    {
        const ChildRun run =
            runChild(u"xclip"_qs, {u"-selection"_qs, u"clipboard"_qs, u"-t"_qs, u"UTF8_STRING"_qs, u"-o"_qs});
        return run.finished && run.exitCode == 0 ? QString::fromUtf8(run.output) : QString();
    }

    // Points at the engine's section, below its text `line`, and clicks the copy button that shows at
    // the right end of the section's action row while the pointer is over it: the button is the
    // first symbol that comes up in the card's right margin below the line. Whether it was found.
    bool clickCopyBelow(const CardReading& reading)
    {
        const QRect& frame = reading.frame;
        const QPoint inSection = frame.topLeft() + reading.line.box.center() + QPoint(0, 20);
        if (!xdotool({u"mousemove"_qs, QString::number(inSection.x()), QString::number(inSection.y())}))
            return false;
        // The copy button's symbol lies in the rightmost 32 pixels (the pin's is left of them).
        const QRect strip(frame.width() - 32, reading.line.box.bottom() + 1, 32,
                          frame.height() - reading.line.box.bottom() - 1);
        const auto dark = [](QRgb pixel) { return qGray(pixel) < 170; };
        std::optional<QPoint> button;
        const bool shown = QTest::qWaitFor(
            [&] {
                const QImage now = screen();
                if (now.isNull()) return false;
                const QImage card = now.copy(frame);
                QRect symbol;
                for (int y = strip.top(); y <= strip.bottom() && y < card.height(); ++y) {
                    bool rowHasOne = false;
                    for (int x = strip.left(); x <= strip.right(); ++x) {
                        if (!dark(card.pixel(x, y)) || dark(reading.picture.pixel(x, y))) continue;
                        symbol |= QRect(x, y, 1, 1);
                        rowHasOne = true;
                    }
                    // The first symbol ends at the first row without its pixels.
                    if (!rowHasOne && !symbol.isNull()) break;
                }
                if (symbol.isNull()) return false;
                button = frame.topLeft() + symbol.center();
                return true;
            },
            20000);
        if (!shown) return false;
        return xdotool({u"mousemove"_qs, QString::number(button->x()), QString::number(button->y()),
                        u"click"_qs, u"1"_qs});
    }

    // Starts a tint2 panel along the top of the screen for this test and waits until the window
    // manager leaves its strip out of the work area; the panel's lower edge.
    int startTopPanel()
    {
        const QString tint2 = QStandardPaths::findExecutable(u"tint2"_qs);
        if (tint2.isEmpty()) {
            ADD_FAILURE() << "scripts/bootstrap installs tint2";
            return 0;
        }
        QFile defaults(u"/etc/xdg/tint2/tint2rc"_qs);
        if (!defaults.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "tint2's own configuration is missing";
            return 0;
        }
        QString config = QString::fromUtf8(defaults.readAll());
        config.replace(QRegularExpression(u"(?m)^panel_position = .*$"_qs),
                       u"panel_position = top center horizontal"_qs);
        QFile written(home.filePath(u"tint2rc"_qs));
        if (!written.open(QIODevice::WriteOnly) || written.write(config.toUtf8()) < 0) {
            ADD_FAILURE() << "cannot write the panel's configuration";
            return 0;
        }
        written.close();
        panel.setProcessEnvironment(displayEnvironment());
        panel.start(tint2, {u"-c"_qs, written.fileName()});
        int top = 0;
        const bool reserved = QTest::qWaitFor(
            [&] {
                const ChildRun run = runChild(u"xprop"_qs, {u"-root"_qs, u"_NET_WORKAREA"_qs});
                const QStringList numbers = QString::fromUtf8(run.output).section(u'=', 1).split(u',');
                top = numbers.size() >= 4 ? numbers.at(1).trimmed().toInt() : 0;
                return top > 0;
            },
            20000);
        if (!reserved) ADD_FAILURE() << "the panel reserved no strip at the top";
        return top;
    }

    QString python;
    // A folder searched for programs before the system's; empty: none.
    QString programsFirst;
    std::unique_ptr<PrivateSessionBus> bus;
    QProcess panel;
    QProcess keyring;
    QProcess textWindow;
    FakeHttpServer engine;
    std::unique_ptr<ModuleOCREngine> recognizer;
};

TEST_F(TranslationEndToEndTest, ATranslatedRegionShowsTheEnginesTranslationAndCopiesIt)
{
    using namespace translation_end_to_end_detail;
    if (HasFatalFailure() || IsSkipped()) return;
    showText(u"HELLO WORLD"_qs);
    if (HasFatalFailure()) return;
    writeTranslationSettings();
    storeRecord<ScreenCaptureSettings>([](ScreenCaptureSettings& s) { s.elementSnap = false; });
    ASSERT_TRUE(startApplication()) << failureContext().toStdString();

    translateRegion(kTextWindow.topLeft() + QPoint(10, 10), kTextWindow.bottomRight() - QPoint(10, 10));
    if (HasFatalFailure()) return;
    const std::optional<CardReading> card = waitForCardReading(u"HALLO WELT"_qs, u"translation-card.png"_qs);
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->all.contains(u"HELLO WORLD"_qs)) << "the card shows the text it read\n"
                                                       << card->all.toStdString();
    // The on-device engine has no English-German pair: the heading over the translation names the
    // loopback engine that made it, and nothing on the card says it was translated on the device.
    EXPECT_FALSE(card->all.contains(u"On-device"_qs)) << card->all.toStdString();
    const OCREngineLine* heading = nullptr;
    for (const OCREngineLine& line : card->lines)
        if (line.box.bottom() < card->line.box.top() &&
            (!heading || line.box.bottom() > heading->box.bottom()))
            heading = &line;
    ASSERT_NE(heading, nullptr) << card->all.toStdString();
    EXPECT_TRUE(heading->text.contains(u"Loopback"_qs))
        << "the line above the translation: " << heading->text.toStdString();
    // The history names it too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !historyEntries().empty(); }, 20000));
    EXPECT_EQ(historyEntries().back().value(u"engine"_qs).toString(), u"Loopback"_qs);

    ASSERT_EQ(engine.requestCount(), 1);
    const FakeHttpServer::Request asked = engine.requests().front();
    EXPECT_EQ(asked.header("Authorization"), QByteArray("Bearer ") + kApiKey);
    EXPECT_TRUE(asked.body.contains("HELLO WORLD")) << asked.body.toStdString();

    // Its copy button puts the translation on the clipboard; nothing asks the engine again.
    ASSERT_NE(clipboardText(), u"HALLO WELT"_qs);
    ASSERT_TRUE(clickCopyBelow(*card)) << "no copy button showed\n" << failureContext().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return clipboardText() == u"HALLO WELT"_qs; }, 20000))
        << clipboardText().toStdString() << "\n"
        << failureContext().toStdString();
    EXPECT_EQ(engine.requestCount(), 1);

    // The key went to the engine only: not to the program's output nor, in the clear, to any file
    // of the home it ran in (logs, settings, the keyring's own encrypted file).
    EXPECT_FALSE(output.contains(kApiKey));
    QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly)) continue;
        EXPECT_FALSE(file.readAll().contains(kApiKey)) << file.fileName().toStdString();
    }
}

TEST_F(TranslationEndToEndTest, ARegionIsTranslatedOnTheDeviceByApertium)
{
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_FALSE(QStandardPaths::findExecutable(u"apertium"_qs).isEmpty())
        << "scripts/bootstrap installs apertium and apertium-eng-spa";
    showText(u"The red house"_qs);
    if (HasFatalFailure()) return;
    // The on-device engine alone, English into Spanish.
    writeEngines({TranslationProviderConfiguration::onDevice().toJson()}, u"es"_qs);
    storeRecord<ScreenCaptureSettings>([](ScreenCaptureSettings& s) { s.elementSnap = false; });
    // A desktop panel with its tray along the top of the screen, where the card's corner is.
    const int panelBottom = startTopPanel();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(startApplication()) << failureContext().toStdString();

    translateRegion(kTextWindow.topLeft() + QPoint(10, 10), kTextWindow.bottomRight() - QPoint(10, 10));
    if (HasFatalFailure()) return;
    const std::optional<CardReading> card =
        waitForCardReading(u"casa roja"_qs, u"translation-card-on-device.png"_qs, u"Spanish"_qs);
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->all.contains(u"red house"_qs)) << "the card shows the text it read\n"
                                                     << card->all.toStdString();
    EXPECT_EQ(engine.requestCount(), 0) << "no text left the machine";
    EXPECT_GE(card->frame.top(), panelBottom) << "the card covers the panel's tray";
}

TEST_F(TranslationEndToEndTest, AScreenfulOfBlocksIsTranslatedOnTheDeviceInOneGo)
{
    using namespace translation_end_to_end_detail;
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_FALSE(QStandardPaths::findExecutable(u"apertium"_qs).isEmpty())
        << "scripts/bootstrap installs apertium and apertium-eng-spa";
    // Four columns of sixteen lines over most of the screen.
    const QRect window(20, 20, 1240, 760);
    const QStringList lines = screenfulOfLines();
    ASSERT_EQ(lines.size(), 64);
    textWindow.setProcessEnvironment(environment());
    textWindow.start(python, QStringList{u"-c"_qs, QString::fromLatin1(kLinesWindowScript),
                                         QStringLiteral("%1x%2+%3+%4")
                                             .arg(window.width())
                                             .arg(window.height())
                                             .arg(window.x())
                                             .arg(window.y()),
                                         u"16"_qs, u"310"_qs, u"46"_qs} +
                                 lines);
    ASSERT_TRUE(textWindow.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return textWindow.canReadLine(); }, 20000))
        << textWindow.readAllStandardError().toStdString();
    // The program finds an apertium that counts its runs before handing over to the real one.
    const QString apertium = QStandardPaths::findExecutable(u"apertium"_qs);
    programsFirst = home.filePath(u"bin"_qs);
    ASSERT_TRUE(QDir().mkpath(programsFirst));
    QFile counting(programsFirst + u"/apertium"_qs);
    ASSERT_TRUE(counting.open(QIODevice::WriteOnly));
    counting.write("#!/bin/sh\necho run >> \"$(dirname \"$0\")/runs\"\nexec '" + apertium.toUtf8() +
                   "' \"$@\"\n");
    counting.close();
    ASSERT_TRUE(
        counting.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    writeEngines({TranslationProviderConfiguration::onDevice().toJson()}, u"es"_qs);
    storeRecord<ScreenCaptureSettings>([](ScreenCaptureSettings& s) { s.elementSnap = false; });
    ASSERT_TRUE(startApplication()) << failureContext().toStdString();

    translateRegion(window.topLeft() + QPoint(2, 2), window.bottomRight() - QPoint(2, 2));
    if (HasFatalFailure()) return;
    // The region is taken: the window goes, so that it covers no part of the card.
    textWindow.kill();
    textWindow.waitForFinished(5000);
    const std::optional<CardReading> card =
        waitForCardReading(u"hermano"_qs, u"translation-card-screenful.png"_qs, u"Spanish"_qs);
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->all.contains(u"too long"_qs)) << card->all.toStdString();
    EXPECT_EQ(engine.requestCount(), 0) << "no text left the machine";

    // The engine had the 64 blocks in one call, and answered well within its time limit.
    const QString log = translationLog();
    const QRegularExpression done(u"engine\\.done[^\\n]* apple en→es (\\d+) segment\\(s\\) in (\\d+)ms"_qs);
    const QRegularExpressionMatch answered = done.match(log);
    ASSERT_TRUE(answered.hasMatch()) << log.toStdString();
    EXPECT_EQ(answered.captured(1).toInt(), 64) << log.toStdString();
    EXPECT_LT(answered.captured(2).toInt(), 5000) << "the on-device limit is 15 s";
    QFile runs(programsFirst + u"/runs"_qs);
    ASSERT_TRUE(runs.open(QIODevice::ReadOnly));
    EXPECT_EQ(runs.readAll(), QByteArray("run\n")) << "one apertium run for the whole region";

    // Each block's translation is what apertium gives that block alone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !historyEntries().empty(); }, 20000));
    const QJsonObject entry = historyEntries().back();
    const QStringList sources = entry.value(u"source"_qs).toString().split(u'\n');
    const QStringList translations = entry.value(u"translation"_qs).toString().split(u'\n');
    ASSERT_EQ(sources.size(), 64) << entry.value(u"source"_qs).toString().toStdString();
    ASSERT_EQ(translations.size(), sources.size());
    const QStringList alone = apertiumAlone(sources);
    for (qsizetype index = 0; index < sources.size(); ++index)
        EXPECT_EQ(translations.at(index), alone.at(index)) << sources.at(index).toStdString();
}

TEST_F(TranslationEndToEndTest, ASingleWordGetsTheDictionarysEntryOnItsCard)
{
    if (HasFatalFailure() || IsSkipped()) return;
    showText(u"house"_qs);
    if (HasFatalFailure()) return;
    writeTranslationSettings();
    storeRecord<ScreenCaptureSettings>([](ScreenCaptureSettings& s) { s.elementSnap = false; });
    ASSERT_TRUE(startApplication()) << failureContext().toStdString();

    translateRegion(kTextWindow.topLeft() + QPoint(10, 10), kTextWindow.bottomRight() - QPoint(10, 10));
    if (HasFatalFailure()) return;
    // The entry of the offline dictionary (WordNet's first sense of the noun and its examples, then
    // the verb's senses, which come last: the card is read once they show).
    const std::optional<CardReading> card =
        waitForCardReading(u"provide housing for"_qs, u"dictionary-card.png"_qs);
    ASSERT_TRUE(card) << "and the verb's senses";
    EXPECT_TRUE(card->all.contains(u"a dwelling that serves as living quarters"_qs))
        << card->all.toStdString();
    EXPECT_TRUE(card->all.contains(u"he has a house on Cape Cod"_qs)) << card->all.toStdString();
    // The engine translated the word all the same, once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.requestCount() > 0; }, 20000));
    EXPECT_EQ(engine.requestCount(), 1);
    EXPECT_TRUE(engine.requests().front().body.contains("house"));
}

TEST_F(TranslationEndToEndTest, TheSelectedClipIsTranslatedInThePanelsPane)
{
    if (HasFatalFailure() || IsSkipped()) return;
    writeTranslationSettings();
    storeRecord<ScreenCaptureSettings>([](ScreenCaptureSettings& s) { s.elementSnap = false; });
    ASSERT_TRUE(startApplication()) << failureContext().toStdString();

    // Another program copies a text; the program records it.
    QProcess copier;
    copier.setProcessEnvironment(environment());
    copier.start(u"xclip"_qs, {u"-selection"_qs, u"clipboard"_qs, u"-i"_qs});
    ASSERT_TRUE(copier.waitForStarted(10000));
    copier.write("HELLO WORLD");
    copier.closeWriteChannel();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::vector<ClipItem> clips = history();
            return !clips.empty() && clips.front().preview == u"HELLO WORLD"_qs;
        },
        20000))
        << failureContext().toStdString();

    // The panel opens on it; Ctrl+Shift+T translates it in the pane under the preview.
    const QString panelKeys = hotkey_binding::displayName(HotkeySettings::kDefaultOpenPanelHotkey).toLower();
    ASSERT_TRUE(press(panelKeys));
    const auto panelFrame = [this]() -> std::optional<QRect> {
        const std::vector<QRect> frames = visibleFrames();
        const auto largest = std::ranges::max_element(
            frames, {}, [](const QRect& frame) { return qint64(frame.width()) * frame.height(); });
        return largest == frames.end() ? std::nullopt : std::optional<QRect>(*largest);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return panelFrame().has_value(); }, 20000))
        << failureContext().toStdString();
    // The panel may take the keyboard a moment after it shows: the key is pressed until it is heard.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            press(u"ctrl+shift+t"_qs);
            return QTest::qWaitFor([&] { return engine.requestCount() > 0; }, 2000);
        },
        30000))
        << "the panel never asked the engine\n"
        << failureContext().toStdString();
    const std::optional<CardReading> pane =
        waitForReading(panelFrame, u"HALLO WELT"_qs, u"panel-translation.png"_qs);
    ASSERT_TRUE(pane);
    EXPECT_EQ(engine.requestCount(), 1);
    EXPECT_TRUE(engine.requests().front().body.contains("HELLO WORLD"));
    copier.kill();
    copier.waitForFinished(5000);
}

} // namespace tulvo::testing
