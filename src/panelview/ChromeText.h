#pragma once

// Small helpers the panel's chrome shares: texts by key and fonts by point size.

#include "localization/Localizer.h"

#include <QFont>
#include <QString>

namespace tulvo::chrome_text {

// The text of `key`, the key itself without texts.
inline QString text(const Localizer* texts, const QString& key)
{
    return texts ? texts->text(key) : key;
}

// The system font at `points` (1 pt = 1 logical pixel) and weight.
inline QFont font(double points, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(qRound(points));
    font.setWeight(weight);
    return font;
}

} // namespace tulvo::chrome_text
