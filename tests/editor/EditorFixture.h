#pragma once

// One annotation editor over a plain image, with time, the main queue, the settings file and both
// clipboards in the test's hands. The controller is made on first use so a test can change the
// document or the stored defaults first.

#include "editor/AnnotationEditorController.h"
#include "editor/AnnotationEditorSettings.h"
#include "editor/AnnotationElementClipboard.h"
#include "editor/AnnotationStyleStore.h"
#include "editor/RecentAnnotationColors.h"
#include "fakes/FakeEditorClipboard.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/SettingsRig.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace tulvo::editor_testing {

using namespace tulvo::annotation;
using tulvo::editor::AnnotationEditorController;
using tulvo::editor::EditorStyle;

inline QImage plainImage(int width = 1000, int height = 800, QColor color = QColor(40, 120, 200))
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

class EditorFixture : public ::testing::Test {
protected:
    AnnotationEditorController& controller()
    {
        if (!m_controller) {
            m_controller = std::make_unique<AnnotationEditorController>(
                AnnotationDocument(baseImage, scale, std::nullopt, elements), services(), styleStore,
                persistsDefaults);
            m_controller->onChange = [this] { ++changes; };
        }
        return *m_controller;
    }

    editor::EditorServices services()
    {
        return {.mainQueue = mainQueue,
                .clock = clock,
                .settings = settings.service.get(),
                .clipboard = editorClipboard,
                .elementClipboard = &elementClipboard,
                .recentColors = &recentColors,
                .doubleClickInterval = 0.4};
    }

    // Moves time on, running what falls due.
    void advance(double seconds) { clock->advance(seconds); }

    // The stored style defaults as JSON; null when nothing is stored.
    nlohmann::json storedDefaults() const
    {
        const std::optional<QByteArray> data = defaults.dataForKey(kStyleKey);
        if (!data) return nullptr;
        return nlohmann::json::parse(data->constBegin(), data->constEnd());
    }
    // Stores the style memory as the editor does (none: forgets it).
    void storeDefaults(const nlohmann::json& document)
    {
        storeStyleData(QByteArray::fromStdString(document.dump()));
    }
    void storeStyleData(std::optional<QByteArray> data)
    {
        settings.service->set(&AnnotationEditorSettings::styleDefaults, std::move(data));
    }
    // The style memory as a load of the settings reads it now.
    editor::AnnotationStyleStore loadedStyle() const
    {
        return editor::AnnotationStyleStore::load(
            settings.reloaded<AnnotationEditorSettings>().styleDefaults);
    }

    // The key the style memory is stored under.
    static inline const QString kStyleKey = QStringLiteral("annotationStyleDefaults");

    QImage baseImage = plainImage();
    double scale = 1;
    // The document's elements when the controller is made.
    std::vector<AnnotationElement> elements;
    std::optional<editor::AnnotationStyleStore> styleStore;
    bool persistsDefaults = true;

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    settings_testing::SettingsRig settings;
    UserDefaults& defaults = *settings.defaults;
    FakeEditorClipboard clipboard;
    // The clipboard the editor is given: the fake above unless a test brings another.
    editor::EditorClipboard* editorClipboard = &clipboard;
    editor::AnnotationElementClipboard elementClipboard;
    editor::RecentAnnotationColors recentColors{*settings.service, mainQueue};
    // Calls of the controller's onChange.
    int changes = 0;

private:
    std::unique_ptr<AnnotationEditorController> m_controller;
};

} // namespace tulvo::editor_testing
