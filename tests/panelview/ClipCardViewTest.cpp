#include "ClipListPaneFixture.h"

#include "core/UTI.h"
#include "panelview/ClipCardView.h"
#include "panelview/InlineRenameField.h"

#include <QImage>

#include <gtest/gtest.h>

namespace tulvo::panelview_testing {

class ClipCardViewTest : public ClipListPaneFixture {
protected:
    static constexpr int kCardWidth = 240;
    static constexpr int kCardHeight = 260;

    // The model over `count` text clips, and a card of the clip listed at `index`.
    void makeCard(int count = 10, std::size_t index = 2)
    {
        store->addTextClips(1, count);
        for (ClipID id = 1; id <= count; ++id)
            store->setRepresentations(id, {{UTI::plainText, QByteArray::number(id)}});
        makeModel();
        // In a strip, as in the bar.
        host = std::make_unique<QWidget>();
        host->resize(kCardWidth + 20, kCardHeight + 20);
        card = new ClipCardView(*model, host.get());
        card->move(10, 10);
        card->now = [this] { return nowValue; };
        card->setCardWidth(kCardWidth);
        card->resize(kCardWidth, kCardHeight);
        card->setClip(clipAt(index));
        host->show();
        QCoreApplication::processEvents();
    }

    void send(QEvent::Type type, QPointF pos, Qt::MouseButton button = Qt::NoButton,
              Qt::MouseButtons buttons = Qt::NoButton, Qt::KeyboardModifiers modifiers = {})
    {
        QMouseEvent event(type, pos, card->mapToGlobal(pos), button, buttons, modifiers);
        QCoreApplication::sendEvent(card, &event);
    }
    void press(QPointF pos, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {})
    {
        send(QEvent::MouseButtonPress, pos, button, button, modifiers);
    }
    void release(QPointF pos, Qt::MouseButton button = Qt::LeftButton)
    {
        send(QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
    }
    void clickAt(QPointF pos, Qt::KeyboardModifiers modifiers = {})
    {
        press(pos, Qt::LeftButton, modifiers);
        release(pos);
    }
    void enter()
    {
        QEnterEvent event(QPointF(10, 100), QPointF(10, 100), card->mapToGlobal(QPointF(10, 100)));
        QCoreApplication::sendEvent(card, &event);
    }
    QPointF bodyPoint() const { return QPointF(kCardWidth / 2.0, kCardHeight / 2.0); }

    // The card goes first; the reads it started then run out, so nothing they hold outlives the test.
    void TearDown() override
    {
        host.reset();
        card = nullptr;
        settle();
    }

    TimePoint nowValue = 0;
    std::unique_ptr<QWidget> host;
    ClipCardView* card = nullptr;
};

TEST_F(ClipCardViewTest, PointerMovingOntoTheCardSelectsWithoutScrollingUnlessAMultiSelectionExists)
{
    makeCard();
    model->navigation().selectFromPointer(clipAt(0));
    // Slid under a resting pointer: hovered, but the selection waits for the pointer to move.
    enter();
    EXPECT_TRUE(card->isHovered());
    send(QEvent::MouseMove, QPointF(10, 100), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(selectedID(), idAt(0));
    send(QEvent::MouseMove, QPointF(14, 102), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(selectedID(), idAt(2));
    EXPECT_FALSE(state().selection.selectionScrollAnchor);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(card, &leave);
    model->navigation().handleModifiedClick(clipAt(0), true, false);
    model->navigation().handleModifiedClick(clipAt(1), true, false);
    const auto before = selectedID();
    enter();
    send(QEvent::MouseMove, QPointF(20, 110), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(selectedID(), before);
}

TEST_F(ClipCardViewTest, ClickPastesAndModifiedClicksOnlySelect)
{
    makeCard();
    model->navigation().handleModifiedClick(clipAt(0), true, false);
    clickAt(bodyPoint(), Qt::ControlModifier);
    EXPECT_TRUE(requests.pasted().empty());
    EXPECT_TRUE(state().selection.multiSelectedIDs.contains(idAt(2)));

    clickAt(bodyPoint());
    ASSERT_EQ(requests.pasted().size(), 1u);
    EXPECT_EQ(requests.pasted()[0], std::make_pair(idAt(2), false));
    EXPECT_TRUE(state().selection.multiSelectedIDs.empty());
    EXPECT_EQ(selectedID(), idAt(2));
}

TEST_F(ClipCardViewTest, RightClickSelectsAndAsksForTheMenu)
{
    makeCard();
    std::optional<ClipID> menuFor;
    card->onContextMenu = [&](const ClipItem& clip, const QPoint&) { menuFor = clip.id; };
    press(bodyPoint(), Qt::RightButton);
    release(bodyPoint(), Qt::RightButton);
    EXPECT_EQ(menuFor, idAt(2));
    EXPECT_EQ(selectedID(), idAt(2));
}

TEST_F(ClipCardViewTest, TitleClickRenamesInPlaceAndTheBodyThenDoesNotPaste)
{
    makeCard();
    const auto frames = card->headerFrames();
    ASSERT_FALSE(frames.title.isEmpty());
    clickAt(frames.title.center());
    EXPECT_EQ(state().editing.renamingItemID, idAt(2));
    ASSERT_TRUE(waitFor([&] { return card->renameField() != nullptr; }));
    EXPECT_EQ(card->renameField()->clipID(), idAt(2));
    EXPECT_TRUE(requests.pastes.empty());
    clickAt(bodyPoint());
    EXPECT_TRUE(requests.pastes.empty());

    model->clipEditing().setRenamingItemID(std::nullopt);
    EXPECT_TRUE(waitFor([&] { return card->renameField() == nullptr; }));
}

TEST_F(ClipCardViewTest, TimeClickTogglesTheDateAndBack)
{
    nowValue = 1'000'000.0 + 150;
    makeCard();
    const QString age = card->timeText();
    EXPECT_TRUE(age.contains(QLatin1String("ago"))) << age.toStdString();
    const QPointF time = card->headerFrames().time.center();
    clickAt(time);
    EXPECT_TRUE(card->showsAbsoluteTime());
    EXPECT_NE(card->timeText(), age);
    clickAt(card->headerFrames().time.center());
    EXPECT_FALSE(card->showsAbsoluteTime());
    EXPECT_EQ(card->timeText(), age);
}

TEST_F(ClipCardViewTest, DragCarriesTheMultiSelectionItBelongsTo)
{
    makeCard();
    std::vector<std::vector<ClipID>> dragged;
    card->onStartDrag = [&](const std::vector<ClipItem>& clips, QWidget* source) {
        EXPECT_EQ(source, card);
        std::vector<ClipID> ids;
        for (const ClipItem& clip : clips)
            ids.push_back(clip.id);
        dragged.push_back(ids);
    };
    for (std::size_t index : {4u, 2u, 0u})
        model->navigation().handleModifiedClick(clipAt(index), true, false);
    // Started on the title: still a drag of the card, not a rename.
    const QPointF start = card->headerFrames().title.center();
    press(start);
    settle();
    send(QEvent::MouseMove, start + QPointF(0, 8), Qt::NoButton, Qt::LeftButton);
    release(start + QPointF(0, 8));
    ASSERT_EQ(dragged.size(), 1u);
    EXPECT_EQ(dragged[0], (std::vector<ClipID>{idAt(4), idAt(2), idAt(0)}));
    EXPECT_FALSE(state().editing.renamingItemID);

    model->selectionRules().clearMultiSelection();
    press(bodyPoint());
    settle();
    send(QEvent::MouseMove, bodyPoint() + QPointF(8, 0), Qt::NoButton, Qt::LeftButton);
    release(bodyPoint() + QPointF(8, 0));
    ASSERT_EQ(dragged.size(), 2u);
    EXPECT_EQ(dragged[1], std::vector<ClipID>{idAt(2)});
}

TEST_F(ClipCardViewTest, TextPreviewLoadsIntoTheFooter)
{
    makeCard();
    EXPECT_TRUE(waitFor([&] {
        settle();
        return card->footerText().contains(QLatin1String("character"));
    })) << card->footerText().toStdString();
}

TEST_F(ClipCardViewTest, HeaderTakesTheApplicationsColourOrFallsBackToTheKind)
{
    makeCard();
    EXPECT_EQ(card->headerColor(), clipcard::kindHeaderColor(clipAt(2)));

    ClipItem fromApp = clipAt(2);
    fromApp.source = SourceApp{QStringLiteral("test.card.Green"), QStringLiteral("Green")};
    int asked = 0;
    card->appIcon = [&](const SourceApp&, double points, bool) -> std::optional<QImage> {
        ++asked;
        QImage icon(static_cast<int>(points), static_cast<int>(points), QImage::Format_ARGB32);
        icon.fill(QColor(0, 200, 0));
        return icon;
    };
    card->setClip(fromApp);
    const QColor colour = card->headerColor();
    EXPECT_NEAR(colour.hsvHueF(), 1.0 / 3, 0.01);
    EXPECT_NEAR(colour.hsvSaturationF(), 0.85, 0.01);

    // Painted: the header's top-left corner area carries the colour.
    const QImage painted = card->grab().toImage();
    const QColor pixel = painted.pixelColor(20, 4);
    EXPECT_NEAR(pixel.hsvHueF(), 1.0 / 3, 0.02);

    ClipItem unknown = clipAt(2);
    unknown.source = SourceApp{QStringLiteral("test.card.NoIcon"), QStringLiteral("NoIcon")};
    card->appIcon = nullptr;
    card->setClip(unknown);
    EXPECT_EQ(card->headerColor(), clipcard::kindHeaderColor(unknown));
}

TEST_F(ClipCardViewTest, ASourceWithoutAnIconShowsTheKindsSymbolNotAnInitial)
{
    makeCard();
    ClipItem bare = clipAt(2);
    bare.source.reset();
    card->setClip(bare);
    const QRect iconArea = card->headerFrames().icon.toAlignedRect();
    const QImage kindSymbol = card->grab(iconArea).toImage();

    // An application without a desktop entry has no icon: its card looks like one without a source
    // where the icon would be, whatever its name.
    int asked = 0;
    card->appIcon = [&](const SourceApp&, double, bool) -> std::optional<QImage> {
        ++asked;
        return std::nullopt;
    };
    for (const std::optional<QString>& name :
         {std::optional<QString>(QStringLiteral("XTerm")), std::optional<QString>()}) {
        ClipItem fromApp = bare;
        fromApp.source = SourceApp{QStringLiteral("XTerm"), name};
        card->setClip(fromApp);
        EXPECT_EQ(card->grab(iconArea).toImage(), kindSymbol)
            << name.value_or(QStringLiteral("<none>")).toStdString();
    }
    EXPECT_GT(asked, 0);

    // With an icon at hand, the icon is drawn there.
    card->appIcon = [](const SourceApp&, double points, bool) -> std::optional<QImage> {
        QImage icon(static_cast<int>(points), static_cast<int>(points), QImage::Format_ARGB32);
        icon.fill(QColor(0, 200, 0));
        return icon;
    };
    ClipItem withIcon = bare;
    withIcon.source = SourceApp{QStringLiteral("org.example.Green"), QStringLiteral("Green")};
    card->setClip(withIcon);
    EXPECT_NE(card->grab(iconArea).toImage(), kindSymbol);
}

TEST_F(ClipCardViewTest, FooterShowsTheHintOrTheMultiSelectionNumber)
{
    makeCard();
    card->setShortcut(3);
    card->setSelected(false);
    const QImage plain = card->grab().toImage();
    card->setMultiSelectionNumber(2);
    const QImage numbered = card->grab().toImage();
    EXPECT_NE(plain, numbered);
    card->setMultiSelectionNumber(std::nullopt);
    EXPECT_EQ(card->grab().toImage(), plain);
}

} // namespace tulvo::panelview_testing

namespace tulvo::panelview_testing {

TEST_F(ClipCardViewTest, CompactCardPutsTitleAndTimeOnOneRow)
{
    makeCard();
    const auto regular = card->headerFrames();
    EXPECT_GT(regular.time.top(), regular.title.bottom() - 1) << "regular: the time under the title";
    EXPECT_EQ(regular.icon.width(), 56);

    card->setCardWidth(219.9);
    card->resize(220, kCardHeight);
    const auto compact = card->headerFrames();
    EXPECT_NEAR(compact.time.center().y(), compact.title.center().y(), 1) << "compact: one row";
    EXPECT_GT(compact.time.left(), compact.title.right());
    EXPECT_EQ(compact.icon.width(), 24);
    EXPECT_LE(compact.icon.bottom(), 34);
}

TEST_F(ClipCardViewTest, WebLinksShowTheSiteIconOverTheBodyAndOtherLinksTheirText)
{
    makeCard();
    std::vector<QUrl> asked;
    card->linkIcon = [&](const QUrl& url, double size, QWidget* parent) -> QWidget* {
        asked.push_back(url);
        EXPECT_EQ(size, clipcard::kLinkIconSize);
        auto* icon = new QWidget(parent);
        icon->setObjectName(QStringLiteral("siteIcon"));
        return icon;
    };
    const auto linkClip = [&](const QString& text) {
        ClipItem clip = clipAt(2);
        clip.kind = ClipKind::link;
        clip.preview = text;
        clip.plainText = text;
        return clip;
    };
    card->setClip(linkClip(QStringLiteral("https://example.com/a")));
    auto* icon = card->findChild<QWidget*>(QStringLiteral("siteIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->isVisibleTo(card));
    EXPECT_FALSE(icon->geometry().isEmpty());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front(), QUrl(QStringLiteral("https://example.com/a")));

    // The same link again keeps the icon; a mail address shows the text column, without an icon.
    card->setClip(linkClip(QStringLiteral("https://example.com/a")));
    EXPECT_EQ(asked.size(), 1u);
    card->setClip(linkClip(QStringLiteral("mailto:someone@example.com")));
    QCoreApplication::processEvents();
    EXPECT_EQ(card->findChild<QWidget*>(QStringLiteral("siteIcon")), nullptr);
}

} // namespace tulvo::panelview_testing
