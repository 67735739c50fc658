#pragma once

// The last four custom colours people picked in any editor, newest first, kept in the settings'
// `annotationRecentColors` (arrays of red, green, blue in 0...1). A use is committed 0.8 s after the
// last one, so dragging through a colour picker records only where it stopped. One per process.

#include "annotation/RGBAColor.h"
#include "core/Clock.h"
#include "core/Lifetime.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace tulvo {
class MainQueue;
class SettingsService;
} // namespace tulvo

namespace tulvo::editor {

// Two colours whose red, green and blue each differ by less than 0.02; alpha is not compared. The
// swatch of the current colour and the recent list's duplicates are found with it.
bool isApproximately(const annotation::RGBAColor& first, const annotation::RGBAColor& second);

class RecentAnnotationColors : public QObject {
    Q_OBJECT

public:
    static constexpr int kCapacity = 4;
    static constexpr double kCommitDelay = 0.8;
    // Reads the stored list now. `settings` outlives the list.
    RecentAnnotationColors(SettingsService& settings, std::shared_ptr<MainQueue> mainQueue);
    ~RecentAnnotationColors() override;

    const std::vector<annotation::RGBAColor>& colors() const { return m_colors; }
    // A custom colour was used; it joins the list once no other use follows within the delay.
    void noteUse(const annotation::RGBAColor& color);

    // The stored list, in stored order: a value of any other shape than an array of arrays of
    // numbers gives none; entries with fewer than three numbers are skipped; alpha is always 1.
    static std::vector<annotation::RGBAColor> load(const std::optional<QByteArray>& stored);

Q_SIGNALS:
    // The list changed (a use was committed).
    void changed();

private:
    void commit(const annotation::RGBAColor& color);
    void save();

    SettingsService& m_settings;
    std::shared_ptr<MainQueue> m_mainQueue;
    std::vector<annotation::RGBAColor> m_colors;
    Cancellable m_pending;
    Lifetime m_lifetime;
};

} // namespace tulvo::editor
