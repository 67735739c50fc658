#pragma once

// A one-page PDF of 100 x 50 points whose left half is red, for the tests that open or draw PDFs.

#include <QMarginsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

namespace tulvo::testing {

inline void writeHalfRedPdf(const QString& path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QSizeF(100, 50), QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    painter.fillRect(QRect(0, 0, writer.width() / 2, writer.height()), Qt::red);
}

} // namespace tulvo::testing
