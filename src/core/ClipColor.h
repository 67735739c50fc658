#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

namespace tulvo {

// A colour written as text in a clip ("#abc", "rgb(...)", "hsl(...)").
class ClipColor {
public:
    // One alternative notation of the colour.
    struct Format {
        QString label;
        QString value;
        bool operator==(const Format&) const = default;
    };

    // Clamps every channel to 0...255 and alpha to 0...1 (not-a-number alpha becomes 0).
    ClipColor(std::int64_t red, std::int64_t green, std::int64_t blue, double alpha);

    int red() const { return m_red; }
    int green() const { return m_green; }
    int blue() const { return m_blue; }
    double alpha() const { return m_alpha; }

    // "#RRGGBB" in upper case; alpha is not shown.
    QString hex() const;
    // HEX, RGB, HSL and CSS VAR, in that order.
    std::vector<Format> formats() const;

    // The colour a text stands for, or nothing.
    static std::optional<ClipColor> parse(QStringView text);
    // Among several texts of one copy, the display form of the one to show as its colour.
    static std::optional<QString> preferredDisplayText(const QStringList& texts);

    bool operator==(const ClipColor&) const = default;

private:
    int m_red = 0;
    int m_green = 0;
    int m_blue = 0;
    double m_alpha = 1.0;
};

} // namespace tulvo
