#include "editor/RecentAnnotationColors.h"

#include "core/MainQueue.h"
#include "editor/AnnotationEditorSettings.h"
#include "settings/SettingsService.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <variant>

namespace tulvo::editor {

namespace {

// Closer than this on every one of red, green and blue is the same colour to the eye.
constexpr double kSameColorTolerance = 0.02;

} // namespace

bool isApproximately(const annotation::RGBAColor& first, const annotation::RGBAColor& second)
{
    return std::abs(first.red - second.red) < kSameColorTolerance &&
           std::abs(first.green - second.green) < kSameColorTolerance &&
           std::abs(first.blue - second.blue) < kSameColorTolerance;
}

RecentAnnotationColors::RecentAnnotationColors(SettingsService& settings,
                                               std::shared_ptr<MainQueue> mainQueue)
    : m_settings(settings), m_mainQueue(std::move(mainQueue)),
      m_colors(load(settings.current<AnnotationEditorSettings>().recentColors))
{
}

RecentAnnotationColors::~RecentAnnotationColors() = default;

void RecentAnnotationColors::noteUse(const annotation::RGBAColor& color)
{
    m_pending.cancel();
    m_pending = m_mainQueue->after(kCommitDelay, m_lifetime, [this, color] { commit(color); });
}

void RecentAnnotationColors::commit(const annotation::RGBAColor& color)
{
    std::erase_if(m_colors, [&](const annotation::RGBAColor& each) { return isApproximately(each, color); });
    m_colors.insert(m_colors.begin(), color);
    if (m_colors.size() > std::size_t(kCapacity)) m_colors.resize(kCapacity);
    save();
    Q_EMIT changed();
}

void RecentAnnotationColors::save()
{
    nlohmann::json list = nlohmann::json::array();
    for (const annotation::RGBAColor& color : m_colors)
        list.push_back({color.red, color.green, color.blue});
    m_settings.set(&AnnotationEditorSettings::recentColors,
                   std::optional<QByteArray>(QByteArray::fromStdString(list.dump())));
}

std::vector<annotation::RGBAColor> RecentAnnotationColors::load(const std::optional<QByteArray>& stored)
{
    if (!stored) return {};
    const QByteArray& encoded = *stored;
    const auto json = nlohmann::json::parse(encoded.constBegin(), encoded.constEnd(), nullptr, false);
    if (json.is_discarded() || !json.is_array()) return {};
    std::vector<annotation::RGBAColor> colors;
    for (const auto& entry : json) {
        if (!entry.is_array()) return {};
        if (!std::all_of(entry.begin(), entry.end(), [](const auto& number) { return number.is_number(); }))
            return {};
        if (entry.size() < 3) continue;
        colors.push_back({entry[0].get<double>(), entry[1].get<double>(), entry[2].get<double>(), 1.0});
    }
    return colors;
}

} // namespace tulvo::editor
