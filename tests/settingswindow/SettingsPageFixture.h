#pragma once

// A settings page as the settings window builds it: over the fixture's settings and a build target,
// with the requests it makes answered by `pageRequests` (a test double of the test's choosing).

#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsWindowFixture.h"

#include <QComboBox>
#include <QStringList>

#include <memory>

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

    const AppSettings& record() const { return settings.current(); }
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
