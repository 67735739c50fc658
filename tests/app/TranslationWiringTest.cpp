#include "AppGraphFixture.h"
#include "AppModules.h"
#include "editor/AnnotationEditorController.h"
#include "editorview/AnnotationCanvasView.h"
#include "editorview/AnnotationToolbar.h"
#include "editorview/TranslateRow.h"
#include "fakes/FakeHttpServer.h"
#include "fakes/FakeOnDeviceTranslation.h"
#include "interfacesettings/LookSettings.h"
#include "localization/Localization.h"
#include "pinimage/PinnedImageInteractiveHostView.h"
#include "pins/PinsModule.h"
#include "pinwindow/PinnedImagePanel.h"
#include "screencapture/ScreenCaptureModule.h"
#include "screenshotoverlay/ScreenshotOverlaySettings.h"
#include "screenshotoverlay/ScreenshotOverlayState.h"
#include "screenshotoverlay/ScreenshotOverlayView.h"
#include "screenshotoverlay/ScreenshotSelectionGeometry.h"
#include "settings/SettingsService.h"
#include "translation/TranslationProviderConfiguration.h"
#include "translation/TranslationSettings.h"
#include "translationcard/TranslationResultModel.h"
#include "translationcardview/TranslationCardPanel.h"
#include "translationcardview/TranslationResultView.h"
#include "widgets/BarButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

namespace tulvo::testing {

namespace translation_wiring_test {

// A chat-completions engine: every text of a batch comes back upper-cased.
FakeHttpServer::Reply upperCases(const FakeHttpServer::Request& request)
{
    const QJsonArray messages =
        QJsonDocument::fromJson(request.body).object().value(u"messages"_qs).toArray();
    const QString asked = messages.isEmpty() ? QString() : messages.last()[u"content"_qs].toString();
    QJsonArray answers;
    for (const QJsonValue& text : QJsonDocument::fromJson(asked.toUtf8()).array())
        answers.append(text.toString().toUpper());
    const QJsonObject message{
        {u"role"_qs, u"assistant"_qs},
        {u"content"_qs, QString::fromUtf8(QJsonDocument(answers).toJson(QJsonDocument::Compact))}};
    FakeHttpServer::Reply reply;
    reply.headers = {{"Content-Type", "application/json"}};
    reply.body =
        QJsonDocument(QJsonObject{{u"choices"_qs, QJsonArray{QJsonObject{{u"message"_qs, message}}}}})
            .toJson(QJsonDocument::Compact);
    return reply;
}

} // namespace translation_wiring_test

// Translation reaches the pins and follows the settings over the real application graph: a pin's
// translate, the pins a translation card makes and the look of the open cards.
class TranslationWiringTest : public AppGraphTest {
protected:
    void SetUp() override
    {
        AppGraphTest::SetUp();
        showOneDisplay();
        recognizeTextEverywhere();
        beforeLaunch();
        launch();
        ASSERT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
        ASSERT_NE(moduleOf<PinsModule>(*delegate), nullptr);
        ASSERT_NE(moduleOf<PinsModule>(*delegate)->manager(), nullptr);
    }

    // A cloud engine whose key is stored: translation can be offered. It answers on the loopback
    // address, so no request leaves the machine. The list holds it alone; the on-device engine is
    // put before it, as for every user who adds an engine.
    void keyAnEngine()
    {
        server.route("/v1/chat/completions", translation_wiring_test::upperCases);
        TranslationProviderConfiguration engine =
            makeConfiguration(TranslationProviderTemplate::customChatCompletions, u"wiring"_qs);
        engine.endpoint = server.origin() + u"/v1"_qs;
        engine.model = u"wiring-model"_qs;
        platform->secrets->put(engine.keychainAccount, u"sk-wiring"_qs);
        delegate->settingsService().update<TranslationSettings>([&engine](TranslationSettings& settings) {
            settings.providers = QJsonDocument(QJsonArray{engine.toJson()}).toJson(QJsonDocument::Compact);
            settings.keyFlags[engine.keychainAccount] = true;
            settings.targetLanguage = u"de"_qs;
        });
    }

    // What the platform offers besides the fixture's: set before the program starts.
    virtual void beforeLaunch() {}

    PinnedImageManager& pins() { return *moduleOf<PinsModule>(*delegate)->manager(); }

    FakeHttpServer server;

    // A still image pin of `picture`, on screen.
    PinnedImagePanel* pinPicture(const QImage& picture)
    {
        PinnedImagePayload payload;
        payload.image = picture;
        payload.pasteboardType = UTI::png;
        payload.title = u"picture"_qs;
        moduleOf<PinsModule>(*delegate)->pinToDesktop({PinnedContentPayload(payload)});
        const std::vector<PinnedImagePanel*> windows = pinWindows();
        return windows.size() == 1 ? windows.front() : nullptr;
    }

    // The editor of a pin marked up in place; null while it is not.
    static const editor::AnnotationEditorController* pinEditor(const PinnedImagePanel& pin)
    {
        const auto* canvas = qobject_cast<editorview::AnnotationCanvasView*>(pin.content());
        return canvas ? &canvas->controller() : nullptr;
    }

    // Types `key` into the pin; whether the pin took it.
    static bool press(PinnedImagePanel& pin, Qt::Key key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&pin, &event);
        return event.isAccepted();
    }

    // The titles of the pin's context menu, opened by a right click on its picture; picks `pick`'s
    // entry when one is given.
    QStringList contextMenu(PinnedImagePanel& pin, const QString& pick = {})
    {
        auto* picture = pin.findChild<PinnedImageInteractiveHostView*>();
        EXPECT_NE(picture, nullptr);
        if (!picture) return {};
        const QString picked = pick.isEmpty() ? QString() : delegate->localization().text(pick);
        auto titles = std::make_shared<QStringList>();
        // The menu runs a loop of its own: it is read from inside it.
        QTimer::singleShot(0, [picked, titles] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* menu = qobject_cast<QMenu*>(widget);
                if (!menu || !menu->isVisible()) continue;
                QAction* chosen = nullptr;
                for (QAction* action : menu->actions()) {
                    if (action->isSeparator()) continue;
                    const QString title = action->text().section(u'\t', 0, 0);
                    *titles << title;
                    if (!picked.isEmpty() && title == picked) chosen = action;
                }
                if (chosen) chosen->trigger();
                menu->close();
            }
        });
        const QPointF at = picture->rect().center();
        QMouseEvent rightPress(QEvent::MouseButtonPress, at, picture->mapToGlobal(at), Qt::RightButton,
                               Qt::RightButton, Qt::NoModifier);
        QCoreApplication::sendEvent(picture, &rightPress);
        return *titles;
    }

    QString translateTitle() const { return delegate->localization().text(u"sticker.translate"_qs); }

    static TranslationCardPanel* cardPanel()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* card = qobject_cast<TranslationCardPanel*>(widget); card && card->isVisible())
                return card;
        return nullptr;
    }

    // Translates `region` of the display (global, y down) from the tray's command; the card is
    // on screen with the recognised text.
    TranslationCardPanel* translateRegion(const QRectF& region)
    {
        keyAnEngine();
        EXPECT_TRUE(delegate->commands().trigger(u"translation.region"_qs));
        EXPECT_TRUE(driveUntil([&] {
            const ScreenshotOverlayView* overlay = overlayView();
            return overlay && overlay->state().hasFrozen();
        })) << "no overlay to pick the region on";
        if (!overlayView()) return nullptr;
        delegate->settingsService().set(&ScreenshotOverlaySettings::lastRegionGlobal,
                                        ScreenshotSelectionGeometry::regionText(region));
        overlayView()->state().perform(OverlayKeyAction::takeLastRegion);
        EXPECT_TRUE(driveUntil([&] {
            const TranslationCardPanel* card = cardPanel();
            return card && card->model().phase() == TranslationResultModel::Phase::ready;
        })) << "no card with the region's text";
        return cardPanel();
    }
};

TEST_F(TranslationWiringTest, APinOffersNoTranslateWhileNoEngineCanBeUsed)
{
    PinnedImagePanel* pin = pinPicture(displayPicture);
    ASSERT_NE(pin, nullptr);
    const QStringList menu = contextMenu(*pin);
    ASSERT_TRUE(menu.contains(delegate->localization().text(u"sticker.edit"_qs))) << "the menu did not open";
    EXPECT_FALSE(menu.contains(translateTitle()));
    EXPECT_FALSE(press(*pin, Qt::Key_T)) << "T is left to the window";

    // Editing started after it shows T started nothing: the editor opens out of translate mode.
    ASSERT_TRUE(press(*pin, Qt::Key_Return));
    ASSERT_TRUE(driveUntil([&] { return pinEditor(*pin) != nullptr; }));
    EXPECT_FALSE(pinEditor(*pin)->translateMode());
}

TEST_F(TranslationWiringTest, APinsTranslateTurnsItsEditorToTranslatingItsPicture)
{
    struct Case {
        const char* name;
        std::function<void(PinnedImagePanel&)> translate;
    };
    const Case cases[] = {
        {"the menu's Translate",
         [this](PinnedImagePanel& pin) {
             const QStringList menu = contextMenu(pin, u"sticker.translate"_qs);
             EXPECT_TRUE(menu.contains(translateTitle())) << "the menu offers no translate";
         }},
        {"the T key", [](PinnedImagePanel& pin) { EXPECT_TRUE(press(pin, Qt::Key_T)); }},
    };
    keyAnEngine();
    QImage picture(48, 32, QImage::Format_RGB32);
    picture.fill(QColor(240, 200, 40));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PinnedImagePanel* pin = pinPicture(picture);
        ASSERT_NE(pin, nullptr);
        const int questions = platform->ocrEngine->questions;
        c.translate(*pin);
        ASSERT_TRUE(driveUntil([&] { return pinEditor(*pin) != nullptr; })) << "the pin is not marked up";
        const editor::AnnotationEditorController& editor = *pinEditor(*pin);
        EXPECT_TRUE(editor.translateMode());
        EXPECT_EQ(editor.document->base.convertToFormat(QImage::Format_RGB32), picture);
        // The picture is read for its text and translated by the engine the user set up, not by the
        // on-device one listed before it, which this system lacks.
        EXPECT_EQ(editor.translateProviderID(), u"wiring"_qs);
        EXPECT_TRUE(driveUntil([&] {
            const editor::TranslateState::Phase phase = editor.translateState().phase;
            return platform->ocrEngine->questions > questions &&
                   phase != editor::TranslateState::Phase::idle &&
                   phase != editor::TranslateState::Phase::running;
        })) << "the run never ended";
        EXPECT_EQ(editor.translateState().phase, editor::TranslateState::Phase::ready)
            << editor.translateState().message.toStdString();

        pins().closeAll();
        ASSERT_TRUE(driveUntil([&] { return pins().stickerCount() == 0 && pinWindows().empty(); }));
    }
    // The engine was asked once: the second picture's text came from its first answer.
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(TranslationWiringTest, APinMarkedUpFromItsMenusEditOffersTranslateInItsToolbar)
{
    keyAnEngine();
    PinnedImagePanel* pin = pinPicture(displayPicture);
    ASSERT_NE(pin, nullptr);
    const QStringList menu = contextMenu(*pin, u"sticker.edit"_qs);
    ASSERT_TRUE(menu.contains(delegate->localization().text(u"sticker.edit"_qs)))
        << "the menu offers no edit";
    ASSERT_TRUE(driveUntil([&] { return pinEditor(*pin) != nullptr; })) << "the pin is not marked up";
    EXPECT_TRUE(pinEditor(*pin)->supportsTranslation);
    EXPECT_FALSE(pinEditor(*pin)->translateMode()) << "editing alone does not translate";

    // The editor's toolbar floats beside the pin with its translate button, which turns the mode on.
    QAbstractButton* translate = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* toolbar = widget->findChild<editorview::AnnotationToolbar*>();
            toolbar && toolbar->isVisible())
            translate = toolbar->findChild<QAbstractButton*>(u"translate"_qs);
    ASSERT_NE(translate, nullptr) << "the toolbar has no translate button";
    EXPECT_TRUE(translate->isVisible());
    ASSERT_TRUE(translate->isEnabled());
    translate->click();
    EXPECT_TRUE(driveUntil([&] { return pinEditor(*pin) && pinEditor(*pin)->translateMode(); }));
}

TEST_F(TranslationWiringTest, ACardsPinOpensBelowTheTranslatedRegion)
{
    const QRectF region(8, 6, 30, 20);
    TranslationCardPanel* card = translateRegion(region);
    ASSERT_NE(card, nullptr);
    card->model().pinText(TranslationResultModel::CopiedColumn::source, false);
    ASSERT_TRUE(driveUntil([&] { return pins().stickerCount() == 1; }));
    const PinnedStickerSnapshot pinned = pins().snapshots().front();
    const auto* text = pinned.payload.as<PinnedTextPayload>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, QString::fromUtf16(kRecognizedText));
    // Left-aligned with the region, its top 24 pixels below the region's bottom edge.
    EXPECT_EQ(pinned.frame.topLeft(), QPointF(region.left(), region.bottom() + 24));
}

TEST_F(TranslationWiringTest, OpenCardsTakeTheChosenLookAndAccent)
{
    TranslationCardPanel* card = translateRegion(QRectF(8, 6, 30, 20));
    ASSERT_NE(card, nullptr);
    ASSERT_NE(card->view(), nullptr);
    // The desktop is light here and the settings follow it.
    ASSERT_FALSE(card->view()->theme().isDark());
    ASSERT_NE(card->view()->theme().accentColor(), AccentColor::amber);

    delegate->settingsService().update<LookSettings>([](LookSettings& settings) {
        settings.appearanceMode = AppearanceMode::dark;
        settings.accentColor = AccentColor::amber;
    });
    EXPECT_TRUE(card->view()->theme().isDark());
    EXPECT_EQ(card->view()->theme().accentColor(), AccentColor::amber);

    delegate->settingsService().update<LookSettings>(
        [](LookSettings& settings) { settings.appearanceMode = AppearanceMode::light; });
    EXPECT_FALSE(card->view()->theme().isDark());
    EXPECT_EQ(card->view()->theme().accentColor(), AccentColor::amber);
}

// A machine whose on-device translation lacks English → Galician, which a system package provides.
class MissingPairWiringTest : public TranslationWiringTest {
protected:
    void beforeLaunch() override
    {
        auto onDevice = std::make_shared<FakeOnDeviceTranslation>();
        onDevice->statuses[{u"en"_qs, u"gl"_qs}] = OnDeviceTranslation::PackStatus::supported;
        onDevice->packages[{u"en"_qs, u"gl"_qs}] = u"apertium-en-gl"_qs;
        platform->onDevice = onDevice;
        platform->languages->setAnswer({{u"en"_qs, 0.99}});
    }
};

TEST_F(MissingPairWiringTest, APinsTranslateRowNamesThePackageToInstallAndOffersNothingToPress)
{
    delegate->settingsService().update<TranslationSettings>([](TranslationSettings& settings) {
        settings.providers = QJsonDocument(QJsonArray{TranslationProviderConfiguration::onDevice().toJson()})
                                 .toJson(QJsonDocument::Compact);
        settings.targetLanguage = u"gl"_qs;
    });
    PinnedImagePanel* pin = pinPicture(displayPicture);
    ASSERT_NE(pin, nullptr);
    ASSERT_TRUE(press(*pin, Qt::Key_T));
    ASSERT_TRUE(driveUntil([&] { return pinEditor(*pin) != nullptr; })) << "the pin is not marked up";
    const editor::AnnotationEditorController& editor = *pinEditor(*pin);
    ASSERT_TRUE(driveUntil([&] {
        const editor::TranslateState::Phase phase = editor.translateState().phase;
        return phase != editor::TranslateState::Phase::idle &&
               phase != editor::TranslateState::Phase::running;
    })) << "the run never ended";
    ASSERT_EQ(editor.translateState().phase, editor::TranslateState::Phase::needsLanguagePack)
        << editor.translateState().message.toStdString();

    // The toolbar beside the pin shows its translate row, which says what to install.
    editorview::TranslateRow* row = nullptr;
    ASSERT_TRUE(driveUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* toolbar = widget->findChild<editorview::AnnotationToolbar*>();
                toolbar && toolbar->isVisible())
                row = toolbar->findChild<editorview::TranslateRow*>();
        return row && row->isVisible();
    })) << "the toolbar shows no translate row";
    EXPECT_EQ(row->statusText(),
              u"The language data for English \u2192 Galician is not installed. Install the "
              u"package apertium-en-gl, then translate again."_qs);
    // Translate again, the engines and the target languages: nothing for the missing pair.
    QStringList offered;
    for (const widgets::BarButton* button : row->findChildren<widgets::BarButton*>())
        if (button->isVisible()) offered << button->symbol();
    offered.sort();
    EXPECT_EQ(offered, (QStringList{u"arrow.clockwise"_qs, u"cpu"_qs, u"globe"_qs}));
}

} // namespace tulvo::testing
