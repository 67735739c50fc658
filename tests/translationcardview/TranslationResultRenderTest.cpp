// Renders the card into PNGs (beside the test program, in translationcardview_renders/) in both
// layouts, light and dark, with long, CJK, failed and running content, and checks what can be
// measured: the columns do not overlap, nothing is cut at the top, and the frame is drawn.

#include "CardViewFixture.h"

#include "translationcardview/TranslationResultColumns.h"
#include "translationcardview/TranslationResultHeader.h"
#include "translationcardview/TranslationResultSections.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace tulvo::card_view_testing {

class TranslationResultRenderTest : public CardViewFixture {
protected:
    static constexpr int kWidth = 520;
    static constexpr int kHeight = 380;

    void SetUp() override
    {
        preferences->setProviders({cloudEngine(QStringLiteral("alpha"), QStringLiteral("Alpha")),
                                   cloudEngine(QStringLiteral("beta"), QStringLiteral("Beta")),
                                   TranslationProviderConfiguration::onDevice()});
    }

    QImage render(const PanelTheme& theme)
    {
        view->setTheme(theme);
        view->resize(kWidth, kHeight);
        view->show();
        mainQueue->runPending();
        QCoreApplication::processEvents();
        QImage image(QSize(kWidth, kHeight) * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        view->render(&image);
        return image;
    }

    // Light and dark side by side.
    QImage save(const QString& name)
    {
        const QImage light = render(PanelTheme(false, AccentColor::blue));
        const QImage dark = render(PanelTheme(true, AccentColor::amber));
        QImage both(QSize(2 * kWidth + 20, kHeight + 20) * 2, QImage::Format_ARGB32_Premultiplied);
        both.setDevicePixelRatio(2);
        both.fill(QColor(128, 128, 128));
        QPainter painter(&both);
        painter.drawImage(QPointF(10, 10), light);
        painter.drawImage(QPointF(kWidth + 10, 10), dark);
        painter.end();
        const QString dir =
            QCoreApplication::applicationDirPath() + QStringLiteral("/translationcardview_renders");
        QDir().mkpath(dir);
        EXPECT_TRUE(both.save(dir + u'/' + name + QStringLiteral(".png")));
        view->hide();
        return light;
    }

    static QRect inView(const QWidget* widget, const QWidget* view)
    {
        return QRect(widget->mapTo(view, QPoint(0, 0)), widget->size());
    }
};

TEST_F(TranslationResultRenderTest, SideBySideColumnsDoNotOverlapAndNothingIsCutAtTheTop)
{
    makeReadyCard(
        TranslationCardLayout::horizontal,
        QString(QStringLiteral("A long paragraph of recognised text that wraps over several lines. "))
            .repeated(6),
        QString(QStringLiteral("这是一段很长的翻译文字，会换行显示。")).repeated(6));
    const QImage light = save(QStringLiteral("side-by-side-long-cjk"));
    TranslationResultColumns* columns = view->columns();
    const QRect source = inView(columns->sourceBox(), view.get());
    const QRect translation = inView(columns->translationBox(), view.get());
    EXPECT_LT(source.right(), translation.left());
    EXPECT_GT(source.width(), kWidth / 3);
    EXPECT_NEAR(source.width(), translation.width(), 2);
    // The header and the editors start inside the frame.
    EXPECT_GE(inView(view->header(), view.get()).top(), int(TranslationResultView::kPadding));
    EXPECT_GE(inView(columns->sourceEditor(), view.get()).top(), inView(view->header(), view.get()).bottom());
    // The frame's corner is transparent, its edge is painted.
    EXPECT_EQ(qAlpha(light.pixel(0, 0)), 0);
    EXPECT_GT(qAlpha(light.pixel(kWidth, 2 * 40)), 0);
}

TEST_F(TranslationResultRenderTest, StackedSectionsRenderRunningFailedAndKeptStates)
{
    makeReadyCard(TranslationCardLayout::vertical, QStringLiteral("Hello world"),
                  QStringLiteral("Hallo Welt"));
    model->setKeptOnScreen(true);
    model->toggleSection(QStringLiteral("beta"));
    mainQueue->runPending();
    ASSERT_FALSE(work.textCalls.empty());
    save(QStringLiteral("stacked-running"));
    auto sections = view->sections()->engineSections();
    ASSERT_EQ(sections.size(), 3u);
    // Sections stack without overlapping, below the source section.
    const QRect sourceRect = inView(view->sections()->sourceSection(), view.get());
    const QRect first = inView(sections[0], view.get());
    const QRect second = inView(sections[1], view.get());
    EXPECT_LE(sourceRect.bottom(), first.top());
    EXPECT_LE(first.bottom(), second.top());

    work.textCalls.back().done(std::unexpected(TranslationError::network(QStringLiteral("offline"))));
    mainQueue->runPending();
    ASSERT_EQ(sections[1]->body(), TranslationCardEngineSection::Body::failed);
    save(QStringLiteral("stacked-failed"));
}

TEST_F(TranslationResultRenderTest, RecognizingAndTargetChooserStates)
{
    makeRegionCard(TranslationCardLayout::horizontal);
    model->start();
    save(QStringLiteral("side-by-side-recognizing"));
    EXPECT_EQ(view->columns()->translationBody(), TranslationResultColumns::Body::recognizing);
}

TEST_F(TranslationResultRenderTest, TheTargetChoosersLanguageButtonsAreShownWhole)
{
    // English text with an English target and no second language: the card asks for a target,
    // offering languages with long names.
    for (const TranslationCardLayout layout : {TranslationCardLayout::horizontal, TranslationCardLayout::vertical}) {
        const bool sideBySide = layout == TranslationCardLayout::horizontal;
        SCOPED_TRACE(sideBySide ? "side by side" : "stacked");
        view.reset();
        model.reset();
        makeRegionCard(layout);
        model->start();
        TextBlock block;
        block.text = QStringLiteral("Good morning");
        block.pixelBox = QRectF(0, 0, 40, 20);
        block.lineHeight = 20;
        block.confidence = 1;
        ASSERT_FALSE(work.recognitions.empty());
        work.recognitions.back()({block});
        mainQueue->runPending();
        ASSERT_FALSE(work.blockCalls.empty());
        for (auto& call : work.blockCalls)
            call.done(std::unexpected(TranslationError::targetUndecided(QStringLiteral("en"))));
        work.blockCalls.clear();
        save(sideBySide ? QStringLiteral("side-by-side-target-chooser") : QStringLiteral("stacked-target-chooser"));
        view->show();
        QCoreApplication::processEvents();

        const QList<QPushButton*> buttons = view->findChildren<QPushButton*>();
        std::vector<QPushButton*> offered;
        for (QPushButton* button : buttons)
            if (button->isVisible() && preferences->offeredLanguages().contains(button->objectName()))
                offered.push_back(button);
        // Four in each section that asks.
        ASSERT_GE(offered.size(), 4u);
        for (QPushButton* button : offered) {
            SCOPED_TRACE(button->text().toStdString());
            const QRect inView(button->mapTo(view.get(), QPoint(0, 0)), button->size());
            EXPECT_TRUE(QRect(QPoint(0, 0), view->size()).contains(inView));
            EXPECT_GE(button->width(), button->sizeHint().width()) << "its name is cut";
        }
        // The two columns keep their halves of the card.
        if (sideBySide) {
            EXPECT_GE(view->columns()->sourceEditor()->width(), view->width() * 2 / 5);
        }
        view->hide();
    }
}

} // namespace tulvo::card_view_testing
