#include "captureview/CaptureCardCommands.h"

#include "captureview/CaptureCardView.h"
#include "captureview/CaptureGlyphButton.h"
#include "captureview/CardCommandsRig.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/WidgetTestApplication.h"

#include <QEnterEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo {

using captureview_testing::CardCommandsRig;
using namespace Qt::StringLiterals;

namespace capture_card_commands_test {

// Which of a card's actions ran, by name.
struct Runs {
    std::vector<QString> log;
    CaptureCardItem::Action action(QString name)
    {
        return [this, name] { log.push_back(name); };
    }
};

std::vector<QString> ids(const CommandRegistry& registry)
{
    std::vector<QString> listed;
    for (const Command* command : registry.inScope(CommandScope::captureCard))
        listed.push_back(command->id);
    return listed;
}

} // namespace capture_card_commands_test

using namespace capture_card_commands_test;

class CaptureCardCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { testing::widgetApplication(); }

    std::unique_ptr<CaptureCardView> card(CaptureCardItem item, const CardCommandsRig& rig)
    {
        CaptureCardHost host;
        host.item = std::move(item);
        CaptureCardViewDeps deps;
        deps.texts = &texts;
        deps.commands = rig.commands;
        auto view = std::make_unique<CaptureCardView>(std::move(host), std::move(deps));
        view->show();
        return view;
    }

    static void hover(QWidget& view)
    {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), view.mapToGlobal(QPointF(5, 5)));
        QCoreApplication::sendEvent(&view, &enter);
    }

    static std::vector<QString> symbols(const CaptureCardView& view)
    {
        std::vector<QString> shown;
        for (const auto* button : view.buttons())
            shown.push_back(button->symbol());
        return shown;
    }

    static void click(CaptureCardView& view, const QString& symbol)
    {
        for (auto* button : view.buttons())
            if (button->symbol() == symbol) {
                QTest::mouseClick(button, Qt::LeftButton, {}, QRect(QPoint(), button->size()).center());
                return;
            }
        ADD_FAILURE() << "no button " << symbol.toStdString();
    }

    static CaptureCardItem everything(Runs& runs, const char* prefix)
    {
        const auto named = [&runs, prefix](const char* verb) {
            return runs.action(QLatin1String(prefix) + u'.' + QLatin1String(verb));
        };
        CaptureCardItem item;
        item.onCopy = named("copy");
        item.onCopyText = named("copyText");
        item.onTranslate = named("translate");
        item.onEdit = named("edit");
        item.onPin = named("pin");
        item.onReveal = named("reveal");
        item.onDelete = named("delete");
        return item;
    }

    KeyLocalizer texts;
};

TEST_F(CaptureCardCommandsTest, PinAndTranslateExistOnlyWhileTheirFeaturesRunAndTheirButtonsWithThem)
{
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running ? "pinning and translation running" : "neither running");
        CardCommandsRig rig(running);
        std::vector<QString> expectedIds{u"captureCard.copy"_s, u"captureCard.copyText"_s,
                                         u"captureCard.edit"_s, u"captureCard.reveal"_s,
                                         u"captureCard.delete"_s};
        std::vector<QString> expectedSymbols{
            u"doc.on.doc"_s, u"text.viewfinder"_s, u"pencil.tip.crop.circle"_s,
            u"folder"_s,     u"trash"_s,           u"xmark"_s};
        if (running) {
            expectedIds.insert(expectedIds.begin() + 2, u"captureCard.translate"_s);
            expectedIds.insert(expectedIds.begin() + 4, u"captureCard.pin"_s);
            expectedSymbols.insert(expectedSymbols.begin() + 2, u"translate"_s);
            expectedSymbols.insert(expectedSymbols.begin() + 4, u"pin"_s);
        }
        EXPECT_EQ(ids(rig.registry), expectedIds);

        Runs runs;
        auto view = card(everything(runs, "card"), rig);
        hover(*view);
        EXPECT_EQ(symbols(*view), expectedSymbols);
        // Without the command, the item's own action is not reachable by id either.
        EXPECT_EQ(rig.registry.trigger(u"captureCard.pin"), running);
        EXPECT_EQ(runs.log, running ? std::vector<QString>{u"card.pin"_s} : std::vector<QString>{});
    }
}

TEST_F(CaptureCardCommandsTest, ACommandActsOnTheCardInFrontAndIsEnabledWhenThatCardOffersIt)
{
    CardCommandsRig rig;
    const Command* reveal = rig.registry.find(CaptureCardCommandIds::reveal);
    ASSERT_NE(reveal, nullptr);
    EXPECT_EQ(reveal->scope, CommandScope::captureCard);
    EXPECT_EQ(reveal->labelKey, u"card.action.reveal"_s);
    EXPECT_FALSE(reveal->isEnabled()) << "no card on screen";

    Runs runs;
    auto first = card(everything(runs, "first"), rig);
    // The second card has no file: nothing to reveal or delete.
    CaptureCardItem unsaved;
    unsaved.onCopy = runs.action(u"second.copy"_s);
    auto second = card(std::move(unsaved), rig);

    // The card shown last is in front.
    EXPECT_FALSE(reveal->isEnabled());
    EXPECT_FALSE(rig.registry.trigger(CaptureCardCommandIds::reveal));
    EXPECT_TRUE(rig.registry.trigger(CaptureCardCommandIds::copy));

    // A click on a card's button runs it on that card, which comes to the front.
    hover(*first);
    click(*first, u"folder"_s);
    EXPECT_TRUE(reveal->isEnabled());
    EXPECT_TRUE(rig.registry.trigger(CaptureCardCommandIds::copy));

    hover(*second);
    click(*second, u"doc.on.doc"_s);
    EXPECT_FALSE(reveal->isEnabled());

    // A card that goes is no longer in front.
    second.reset();
    EXPECT_TRUE(reveal->isEnabled());
    first.reset();
    EXPECT_FALSE(rig.registry.trigger(CaptureCardCommandIds::copy));
    EXPECT_EQ(runs.log,
              (std::vector<QString>{u"second.copy"_s, u"first.reveal"_s, u"first.copy"_s, u"second.copy"_s}));
}

TEST_F(CaptureCardCommandsTest, ACardWhoseCommandsAreGoneShowsOnlyItsCloseButton)
{
    auto rig = std::make_unique<CardCommandsRig>();
    Runs runs;
    auto view = card(everything(runs, "card"), *rig);
    rig.reset();
    hover(*view);
    EXPECT_EQ(symbols(*view), std::vector<QString>{u"xmark"_s});
}

} // namespace tulvo
