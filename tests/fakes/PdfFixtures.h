#pragma once

// PDF files for the tests of the PDF pin: pages of given sizes, each filled with its own colour, and
// a PDF locked with a password nobody knows.

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QMarginsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <vector>

namespace tulvo::testing {

struct PdfFixturePage {
    QSizeF points;
    QColor colour;
};

// One page per entry, each filled with its colour edge to edge.
inline bool writeColouredPdf(const QString& path, const std::vector<PdfFixturePage>& pages)
{
    if (pages.empty()) return false;
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(QPageSize(pages.front().points, QPageSize::Point, QString(), QPageSize::ExactMatch));
    QPainter painter(&writer);
    for (std::size_t index = 0; index < pages.size(); ++index) {
        if (index > 0) {
            writer.setPageSize(
                QPageSize(pages[index].points, QPageSize::Point, QString(), QPageSize::ExactMatch));
            if (!writer.newPage()) return false;
        }
        painter.fillRect(QRectF(QPointF(0, 0), pages[index].points), pages[index].colour);
    }
    return painter.end();
}

// A one-page PDF whose standard security handler asks for a user password (the empty one does not
// open it): readers see a locked document.
inline bool writeLockedPdf(const QString& path)
{
    const QByteArray hex32(64, 'A');
    const std::vector<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>",
        "<< /Filter /Standard /V 1 /R 2 /O <" + hex32 + "> /U <" + hex32 + "> /P -4 >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    std::vector<qsizetype> offsets;
    for (std::size_t index = 0; index < objects.size(); ++index) {
        offsets.push_back(pdf.size());
        pdf += QByteArray::number(qulonglong(index + 1)) + " 0 obj\n" + objects[index] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(qulonglong(objects.size() + 1)) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(qlonglong(offset)).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(qulonglong(objects.size() + 1)) +
           " /Root 1 0 R /Encrypt 4 0 R /ID [<00112233445566778899AABBCCDDEEFF> "
           "<00112233445566778899AABBCCDDEEFF>] >>\nstartxref\n" +
           QByteArray::number(qlonglong(xref)) + "\n%%EOF\n";
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size();
}

} // namespace tulvo::testing
