#pragma once

// A settings page as the settings window builds it: over the fixture's settings and a build target,
// with the requests it makes answered by `pageRequests` (a test double of the test's choosing).

#include "interfacesettings/LookSettings.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsWindowController.h"
#include "settingswindow/SettingsWindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QStringList>

#include <memory>
#include <set>
#include <vector>

namespace tulvo {

template <typename Page, typename Requests> class SettingsPageFixture : public SettingsWindowFixture {
protected:
    SettingsPageFixture()
    {
        // Requests that save into a folder save into the test's own.
        if constexpr (requires { pageRequests.defaultFolderPath; })
            pageRequests.defaultFolderPath = folder.filePath(QStringLiteral("Captures"));
    }

    // The page made anew over what `over` (the fixture's settings by default) holds now.
    Page& open(BuildTarget target = BuildTarget::tulvoDirect, SettingsService* over = nullptr)
    {
        page.reset();
        root.reset();
        SettingsWindowDeps made = deps(features, target);
        windowDeps = std::make_unique<SettingsWindowDeps>(SettingsWindowDeps{
            .settings = over ? *over : settings,
            .localization = made.localization,
            .mainQueue = made.mainQueue,
            .permissions = made.permissions,
            .hotkeys = made.hotkeys,
            .keyCodeFor = made.keyCodeFor,
            .requests = made.requests,
            .appearance = made.appearance,
            .features = made.features,
            .commands = made.commands,
            .target = made.target,
            .pages = windowPages(),
        });
        root = std::make_unique<SettingsRootView>(*windowDeps);
        page = std::make_unique<Page>(*root, pageRequests);
        return *page;
    }
    void TearDown() override
    {
        page.reset();
        root.reset();
        clock->close();
    }
    // The pages the window is given besides its own; none.
    virtual std::vector<SettingsPageContribution> windowPages() { return {}; }

    // The page made anew in the look of `mode` that `controller`'s window takes, shown at `size` as
    // the active window.
    Page& openInLook(SettingsWindowController& controller, AppearanceMode mode, QSize size,
                     BuildTarget target = BuildTarget::tulvoDirect)
    {
        settings.update<LookSettings>([mode](LookSettings& s) { s.appearanceMode = mode; });
        mainQueue->runPending();
        controller.show();
        Page& shown = open(target);
        shown.setPalette(controller.window()->palette());
        shown.setAutoFillBackground(true);
        shown.resize(size);
        shown.show();
        QApplication::setActiveWindow(&shown);
        return shown;
    }
    // Walking the focus chain from `start` meets every control of `wanted`, each of which takes Tab
    // and names itself for assistive tools.
    static void expectReachedWithTab(QWidget* start, const std::vector<QWidget*>& wanted)
    {
        std::set<QWidget*> reached;
        QWidget* at = start;
        for (int step = 0; step < 400 && at; ++step, at = at->nextInFocusChain())
            reached.insert(at);
        for (QWidget* widget : wanted) {
            ASSERT_TRUE(widget);
            EXPECT_TRUE(widget->focusPolicy() & Qt::TabFocus) << widget->metaObject()->className();
            EXPECT_TRUE(reached.contains(widget)) << widget->metaObject()->className();
            EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->metaObject()->className();
        }
    }

    QString text(const char* key) const { return texts->string(QString::fromLatin1(key)); }

    // The user picks the entry labelled `label`.
    static void choose(QComboBox& picker, const QString& label)
    {
        const int index = picker.findText(label);
        ASSERT_GE(index, 0) << label.toStdString();
        picker.setCurrentIndex(index);
        Q_EMIT picker.activated(index);
    }
    // The keys a shortcut row shows, in its capsules.
    static QStringList keysShown(const SettingsRow& row)
    {
        QStringList keys;
        for (KeyCapsule* capsule : row.findChildren<KeyCapsule*>())
            keys << capsule->text();
        return keys;
    }

    FeatureSet features{Feature::settingsWindow, Feature::screenCapture, Feature::screenRecording,
                        Feature::audioRecording, Feature::pinning,       Feature::presentation};
    Requests pageRequests;
    std::unique_ptr<SettingsWindowDeps> windowDeps;
    std::unique_ptr<SettingsRootView> root;
    std::unique_ptr<Page> page;
};

} // namespace tulvo
