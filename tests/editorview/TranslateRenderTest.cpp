// Pictures of an editor's image after a translation run (Latin and CJK translations over light and
// dark pictures) and of the translate row, for looking at (written under the build folder); each
// translation is checked to be drawn over its source text. Also the row of a pair whose language
// data is missing, in the program's own English.

#include "editor/TranslatingEditorFixture.h"

#include "annotation/DocumentRenderer.h"
#include "editorview/TranslateRow.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"
#include "localization/Localization.h"
#include "ui/PanelTheme.h"

#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QPainter>

namespace tulvo::editor_testing {

namespace translate_render_test {

QString renderFolder()
{
    const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR "/editorview-renders");
    QDir().mkpath(folder);
    return folder;
}

// Draws `row` at twice its size on the toolbar's background into `file` of the render folder.
bool saveRow(editorview::TranslateRow& row, bool dark, const QString& file)
{
    // The toolbar's panel gives its rows the look.
    row.setPalette(widgets::barPalette(PanelTheme(dark)));
    // As wide as it asks to be, as the toolbar makes it (adjustSize would stop at the screen's size).
    row.resize(row.sizeHint());
    row.layout()->activate();
    QImage strip(row.size() * 2 + QSize(24, 24), QImage::Format_ARGB32_Premultiplied);
    strip.setDevicePixelRatio(2);
    strip.fill(PanelTheme(dark).background());
    QPainter painter(&strip);
    row.render(&painter, QPoint(6, 6), QRegion(), QWidget::DrawChildren);
    painter.end();
    return strip.save(renderFolder() + QLatin1Char('/') + file);
}

struct Look {
    const char* name;
    bool dark;
    // The translations of the two lines.
    QString first;
    QString second;
};

} // namespace translate_render_test

using namespace translate_render_test;

class TranslateRenderTest : public TranslatingEditorFixture, public ::testing::WithParamInterface<Look> {
protected:
    TranslateRenderTest() { ::tulvo::testing::widgetApplication(); }

    // A page with two dark (or light) lines of text drawn where the recognizer reports them.
    QImage page(bool dark)
    {
        QImage image(1000, 800, QImage::Format_ARGB32_Premultiplied);
        image.fill(dark ? QColor(30, 30, 34) : QColor(250, 250, 246));
        QPainter painter(&image);
        painter.setPen(dark ? QColor(235, 235, 235) : QColor(20, 20, 20));
        QFont font(QStringLiteral("Nimbus Sans"));
        font.setPixelSize(26);
        painter.setFont(font);
        painter.drawText(QRectF(100, 100, 420, 34), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Über den Wolken"));
        painter.drawText(QRectF(100, 400, 260, 34), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Narrow"));
        return image;
    }
};

TEST_P(TranslateRenderTest, TranslatedImageAndRow)
{
    const Look look = GetParam();
    baseImage = page(look.dark);
    recognizeLines({translating_editor::line(QStringLiteral("Über den Wolken"), 100, 100, 420, 34),
                    translating_editor::line(QStringLiteral("Narrow"), 100, 400, 260, 34)});
    startRun();
    ASSERT_EQ(translator.calls.size(), 1u);
    TranslationService::Outcome outcome;
    const QString translations[] = {look.first, look.second};
    for (std::size_t i = 0; i < translator.calls[0].requests.size() && i < 2; ++i) {
        const auto& request = translator.calls[0].requests[i];
        outcome.results.push_back(
            {request.id, request.text, translations[i], QStringLiteral("de"), QStringLiteral("en")});
    }
    outcome.pair = {QStringLiteral("de"), QStringLiteral("en")};
    outcome.engineName = QStringLiteral("Fake engine");
    outcome.providerID = QStringLiteral("cloud");
    translator.calls[0].done(std::move(outcome));
    settle();
    ASSERT_EQ(editor().translatedElementIDs().size(), 2u);

    const std::optional<QImage> rendered = annotation::DocumentRenderer::render(editor().document());
    ASSERT_TRUE(rendered);
    const QString name = QString::fromLatin1(look.name);
    EXPECT_TRUE(
        rendered->save(renderFolder() + QStringLiteral("/translated-") + name + QStringLiteral(".png")));
    // The translation covers its source: the picture changed inside the first line's box.
    const QImage before = baseImage.copy(100, 100, 420, 34);
    EXPECT_NE(rendered->copy(100, 100, 420, 34).convertToFormat(before.format()), before);

    KeyLocalizer texts;
    editorview::TranslateRow row(editor(), {.texts = &texts, .mainQueue = mainQueue, .dark = look.dark});
    EXPECT_TRUE(saveRow(row, look.dark, QStringLiteral("translate-row-") + name + QStringLiteral(".png")));
    EXPECT_LE(row.height(), editorview::TranslateRow::kHeight);
}

class MissingPairRenderTest : public TranslatingEditorFixture {
protected:
    MissingPairRenderTest() { ::tulvo::testing::widgetApplication(); }
};

TEST_F(MissingPairRenderTest, TheRowNamesThePackageToInstall)
{
    startRun();
    translator.fail(TranslationError::languagePackMissing(QStringLiteral("en"), QStringLiteral("gl"),
                                                          QStringLiteral("apertium-en-gl")));
    settle();
    const std::unique_ptr<LocalizationManager> english = ::tulvo::testing::shippedLocalization();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        editorview::TranslateRow row(editor(),
                                     {.texts = english.get(), .mainQueue = mainQueue, .dark = dark});
        EXPECT_TRUE(saveRow(row, dark,
                            QStringLiteral("translate-row-missing-pair-") +
                                (dark ? QStringLiteral("dark") : QStringLiteral("light")) +
                                QStringLiteral(".png")));
        EXPECT_LE(row.height(), editorview::TranslateRow::kHeight);
        // What the picture shows: the package's name, not cut off.
        EXPECT_TRUE(row.statusLabel()->text().contains(QStringLiteral("apertium-en-gl")))
            << row.statusLabel()->text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Looks, TranslateRenderTest,
    ::testing::Values(Look{"latin-light", false, QStringLiteral("Über den Wolken, Übermut"),
                           QStringLiteral("Ü")},
                      Look{"latin-dark", true, QStringLiteral("Above the clouds"), QStringLiteral("Narrow")},
                      Look{"cjk-light", false, QStringLiteral("在云层之上"), QStringLiteral("窄")},
                      Look{"cjk-dark", true, QStringLiteral("雲の上で"), QStringLiteral("狭い")}),
    [](const ::testing::TestParamInfo<Look>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace tulvo::editor_testing
