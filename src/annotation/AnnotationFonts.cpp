#include "annotation/AnnotationFonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLoggingCategory>
#include <QRawFont>
#include <QStandardPaths>
#include <QStringList>

#include <cmath>

namespace tulvo::annotation::AnnotationFonts {

namespace {

Q_LOGGING_CATEGORY(fontLog, "tulvo.annotation.fonts")

// Where Debian's fonts-urw-base35 puts the faces, below a system data folder.
constexpr auto kRegularFile = "fonts/opentype/urw-base35/NimbusSans-Regular.otf";
constexpr auto kBoldFile = "fonts/opentype/urw-base35/NimbusSans-Bold.otf";

// What a font of no usable size gets, as the platform fonts do.
constexpr double kDefaultPixelSize = 12;

// Lines are measured at an eighth of the reference size and scaled up. Qt's FreeType engine keeps a
// glyph's metrics only while the glyph's box fits in 255 pixels, so at the reference size every
// advance query loads and scales the glyph's outline again; at 125 pixels the glyphs fit and stay
// cached. Where 125 × 64 is a whole multiple of the face's em, every advance and kerning value there
// is exact in Qt's 1/64-pixel units, so the scaled sum is the reference measure exactly.
constexpr int kMeasuringPixelSize = kReferencePixelSize / 8;
constexpr double kMeasuringScale = static_cast<double>(kReferencePixelSize) / kMeasuringPixelSize;
constexpr int kFixedPointUnits = 64;

struct Face {
    QString family; // empty: the default sans-serif
    LineMetrics metrics;
};

struct Families {
    Face regular;
    Face bold;
};

// Loads one face; its family, or an empty text (with a log line) when it cannot be had.
QString loadFamily(const char* relativePath)
{
    const QString path =
        QStandardPaths::locate(QStandardPaths::GenericDataLocation, QLatin1String(relativePath));
    const int id = path.isEmpty() ? -1 : QFontDatabase::addApplicationFont(path);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        qCWarning(fontLog).noquote() << "annotation font" << relativePath
                                     << "could not be loaded; texts use the default sans-serif";
        return {};
    }
    return families.front();
}

QFont makeFont(const QString& family, bool bold)
{
    QFont result;
    if (family.isEmpty()) {
        result.setStyleHint(QFont::SansSerif);
        result.setFamilies({QStringLiteral("sans-serif")});
    } else {
        result.setFamilies({family});
    }
    result.setWeight(bold ? QFont::Bold : QFont::Normal);
    result.setHintingPreference(QFont::PreferNoHinting);
    result.setPixelSize(kReferencePixelSize);
    return result;
}

qint16 readInt16(const QByteArray& table, qsizetype offset)
{
    return static_cast<qint16>((static_cast<quint8>(table[offset]) << 8) |
                               static_cast<quint8>(table[offset + 1]));
}

// Ascender, descender and line gap of the face's horizontal header, in reference pixels; a face
// without one falls back to what Qt measures.
LineMetrics readLineMetrics(const QFont& font)
{
    constexpr qsizetype kLineGapEnd = 10;
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray header = raw.fontTable("hhea");
    const double unitsPerEm = raw.unitsPerEm();
    if (header.size() >= kLineGapEnd && unitsPerEm > 0) {
        const double factor = kReferencePixelSize / unitsPerEm;
        return {readInt16(header, 4) * factor, -readInt16(header, 6) * factor, readInt16(header, 8) * factor};
    }
    const QFontMetricsF metrics(font);
    return {metrics.ascent(), metrics.descent(), metrics.leading()};
}

Face loadFace(const char* relativePath, bool bold)
{
    const QString family = loadFamily(relativePath);
    return {family, readLineMetrics(makeFont(family, bold))};
}

// The faces are looked up once per process, like the application's own font list they extend.
const Families& families()
{
    static const Families loaded = [] {
        return Families{loadFace(kRegularFile, false), loadFace(kBoldFile, true)};
    }();
    return loaded;
}

const Face& face(const QString& name)
{
    return name == helveticaBold ? families().bold : families().regular;
}

// One face's metrics at the measuring and the reference size, made once per thread: fonts and their
// engines belong to the thread that uses them.
class LineMeasurer {
public:
    LineMeasurer(const QFont& reference)
        : m_reference(reference), m_measuring(withPixelSize(reference, kMeasuringPixelSize)),
          m_raw(QRawFont::fromFont(withPixelSize(reference, kMeasuringPixelSize)))
    {
        const double unitsPerEm = m_raw.unitsPerEm();
        const auto units = static_cast<int>(unitsPerEm);
        m_exact = m_raw.isValid() && units > 0 && units == unitsPerEm &&
                  (kMeasuringPixelSize * kFixedPointUnits) % units == 0;
    }

    double advance(const QString& line) const
    {
        if (m_exact && scalesExactly(line)) return m_measuring.horizontalAdvance(line) * kMeasuringScale;
        return m_reference.horizontalAdvance(line);
    }

private:
    static QFont withPixelSize(QFont font, int pixelSize)
    {
        font.setPixelSize(pixelSize);
        return font;
    }

    // Only glyphs of the face itself scale exactly: a character it lacks is set in a fallback face
    // of another em, and a tab or other control character is laid out in fixed pixels.
    bool scalesExactly(const QString& line) const
    {
        for (const QChar c : line)
            if (c.isSurrogate() || !c.isPrint() || !m_raw.supportsCharacter(c)) return false;
        return true;
    }

    QFontMetricsF m_reference;
    QFontMetricsF m_measuring;
    QRawFont m_raw;
    bool m_exact = false;
};

const LineMeasurer& measurer(const QString& name)
{
    thread_local const LineMeasurer regular(font(helvetica));
    thread_local const LineMeasurer bold(font(helveticaBold));
    return name == helveticaBold ? bold : regular;
}

} // namespace

void registerFonts()
{
    (void)families();
}

QFont font(const QString& name)
{
    return makeFont(face(name).family, name == helveticaBold);
}

double horizontalAdvance(const QString& name, const QString& line)
{
    return measurer(name).advance(line);
}

LineMetrics lineMetrics(const QString& name)
{
    return face(name).metrics;
}

double scale(double pixelSize)
{
    const double size = std::isfinite(pixelSize) && pixelSize > 0 ? pixelSize : kDefaultPixelSize;
    return size / kReferencePixelSize;
}

} // namespace tulvo::annotation::AnnotationFonts
