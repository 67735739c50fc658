// The abbreviation field that replaces a row's chip while the abbreviation is edited, and the chip's
// looks.

#include "ClipListPaneFixture.h"

#include "panel/ClipEditing.h"
#include "panelview/AbbreviationChip.h"
#include "panelview/ClipListRows.h"
#include "panelview/ClipRowPainter.h"
#include "panelview/InlineAbbreviationField.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo::panelview_testing {

class AbbreviationFieldTexts final : public Localizer {
public:
    QString string(const QString& key) const override { return key; }
    QString string(const QString& key, std::span<const LocalizationArgument>) const override { return key; }
};

class InlineAbbreviationFieldTest : public ClipListPaneFixture {
protected:
    using Operation = InMemoryClipStore::Operation;

    InlineAbbreviationFieldTest()
    {
        adjustServices = [this](PanelServices& services) { services.texts = &keys; };
    }

    void SetUp() override
    {
        store->addTextClips(1, 5);
        // Newest first: ids 5, 4, 3, 2, 1 at rows 0 to 4.
        store->update(
            store->item(2).value().value().withSnippet(true).withTextExpansion(QStringLiteral("sig"), true));
        store->update(
            store->item(4).value().value().withSnippet(true).withTextExpansion(QStringLiteral("mail"), true));
        makePane();
        QObject::connect(model.get(), &ClipboardPanelViewModel::toastChanged, [this] {
            if (model->toast()) toasts.push_back(*model->toast());
        });
    }

    ClipItem listed(ClipID id) const { return model->items()[state().list.itemIndexByID.at(id)]; }

    // Opens the field on the clip and waits for the abbreviations in use.
    InlineAbbreviationField* open(ClipID id)
    {
        model->requestAbbreviationEdit(listed(id));
        settle();
        QCoreApplication::processEvents();
        return pane->abbreviationField();
    }
    std::optional<QString> stored(ClipID id) { return store->item(id).value()->snippetAbbreviation; }
    int writes() const { return store->callCount(Operation::setTextExpansion); }

    AbbreviationFieldTexts keys;
    std::vector<QString> toasts;
};

TEST_F(InlineAbbreviationFieldTest, OpensInPlaceOfTheChipWithTheCurrentAbbreviation)
{
    InlineAbbreviationField* field = open(4);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(field->clipID(), 4);
    EXPECT_EQ(field->text(), QStringLiteral("mail"));
    EXPECT_EQ(field->width(), static_cast<int>(InlineAbbreviationField::kWidth));
    EXPECT_EQ(field->lineEdit()->placeholderText(), QStringLiteral("abbrev.field.placeholder"));
    const QRectF row = pane->rowRect(static_cast<int>(state().list.itemIndexByID.at(4)));
    EXPECT_TRUE(row.contains(QRectF(field->geometry()).center())) << "the field is not on its row";
    const QRectF title = ClipRowPainter(PanelTheme(), keys)
                             .titleRect(row, listed(4), ClipListRows(*model).row(1, listed(4)), std::nullopt);
    EXPECT_LE(title.right(), field->geometry().left()) << "the title runs under the field";
    // Its frame reaches the click-outside rule in window coordinates.
    ASSERT_TRUE(waitFor([&] { return !state().editing.abbreviationEditorFrame.isEmpty(); }));
    EXPECT_EQ(state().editing.abbreviationEditorFrame,
              QRectF(field->mapTo(field->window(), QPointF(0, 0)), QSizeF(field->size())));

    model->clipEditing().dismissInlineEditors();
    QCoreApplication::processEvents();
    EXPECT_EQ(pane->abbreviationField(), nullptr);
}

TEST_F(InlineAbbreviationFieldTest, WhiteSpaceNeverEntersTheText)
{
    InlineAbbreviationField* field = open(3);
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field->lineEdit(), QStringLiteral("a b"));
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
    // The caret stays among the characters that remain.
    field->lineEdit()->setCursorPosition(1);
    QTest::keyClick(field->lineEdit(), Qt::Key_Space);
    QTest::keyClicks(field->lineEdit(), QStringLiteral("x"));
    EXPECT_EQ(field->text(), QStringLiteral("axb"));
    field->lineEdit()->selectAll();
    field->lineEdit()->insert(QStringLiteral("on\te\u00a0two"));
    EXPECT_EQ(field->text(), QStringLiteral("onetwo"));
    field->lineEdit()->setText(QStringLiteral("Up\nDown"));
    EXPECT_EQ(field->text(), QStringLiteral("UpDown"));
}

TEST_F(InlineAbbreviationFieldTest, TheRingTurnsRedWhileTheTextCollidesWithAnotherSnippet)
{
    struct Case {
        ClipID clip;
        QString text;
        bool clashes;
    };
    const std::vector<Case> cases{
        {3, QStringLiteral("SIG"), true},       {3, QStringLiteral("si"), true},
        {3, QStringLiteral("signature"), true}, {3, QStringLiteral("ma"), true},
        {3, QStringLiteral("x"), false},        {3, QString(), false},
        {2, QStringLiteral("sig"), false},      {2, QStringLiteral("signs"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        InlineAbbreviationField* field = open(c.clip);
        ASSERT_NE(field, nullptr);
        ASSERT_EQ(state().editing.abbreviationTriggers.size(), 2u);
        field->lineEdit()->setText(c.text);
        EXPECT_EQ(field->clashes(), c.clashes);
        model->clipEditing().dismissInlineEditors();
        QCoreApplication::processEvents();
    }
}

TEST_F(InlineAbbreviationFieldTest, NoRingBeforeTheAbbreviationsInUseHaveLoaded)
{
    model->requestAbbreviationEdit(listed(3));
    QCoreApplication::processEvents();
    InlineAbbreviationField* field = pane->abbreviationField();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(state().editing.abbreviationTriggers.empty()) << "the load was not pending";
    field->lineEdit()->setText(QStringLiteral("sig"));
    EXPECT_FALSE(field->clashes());
    settle();
    EXPECT_TRUE(field->clashes()) << "the loaded abbreviations did not reach the open field";
}

TEST_F(InlineAbbreviationFieldTest, ReturnOnACollisionKeepsTheFieldOpenAndClickingAwayClosesIt)
{
    InlineAbbreviationField* field = open(3);
    ASSERT_NE(field, nullptr);
    const int before = writes();
    field->lineEdit()->setText(QStringLiteral("sig"));
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    settle();
    EXPECT_EQ(state().editing.abbreviationEditingItemID, ClipID(3));
    EXPECT_EQ(pane->abbreviationField(), field);
    EXPECT_EQ(field->text(), QStringLiteral("sig"));
    EXPECT_EQ(toasts, std::vector<QString>{QStringLiteral("toast.abbrevConflict")});

    model->clipEditing().requestAbbreviationCommit();
    settle();
    EXPECT_FALSE(state().editing.abbreviationEditingItemID);
    EXPECT_EQ(toasts.size(), 2u);
    EXPECT_EQ(writes(), before) << "a colliding abbreviation was written";
    EXPECT_FALSE(stored(3));
    QCoreApplication::processEvents();
    EXPECT_EQ(pane->abbreviationField(), nullptr);
}

TEST_F(InlineAbbreviationFieldTest, EachWayOfCommittingStoresWhatChanged)
{
    enum class Way { returnKey, focusLoss, token };
    struct Case {
        const char* name;
        ClipID clip;
        QString text;
        Way way;
        bool writes;
        std::optional<QString> abbreviation;
    };
    const std::vector<Case> cases{
        {"empty without one", 3, QString(), Way::focusLoss, false, std::nullopt},
        {"new by Return", 3, QStringLiteral("addr"), Way::returnKey, true, QStringLiteral("addr")},
        {"new by focus loss", 1, QStringLiteral("zip"), Way::focusLoss, true, QStringLiteral("zip")},
        {"new by token", 5, QStringLiteral("tel"), Way::token, true, QStringLiteral("tel")},
        {"unchanged", 4, QStringLiteral("mail"), Way::returnKey, false, QStringLiteral("mail")},
        {"emptied", 2, QString(), Way::returnKey, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InlineAbbreviationField* field = open(c.clip);
        ASSERT_NE(field, nullptr);
        const int before = writes();
        toasts.clear();
        field->lineEdit()->setText(c.text);
        switch (c.way) {
        case Way::returnKey: QTest::keyClick(field->lineEdit(), Qt::Key_Return); break;
        case Way::focusLoss: {
            QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
            QCoreApplication::sendEvent(field->lineEdit(), &out);
            break;
        }
        case Way::token: model->clipEditing().requestAbbreviationCommit(); break;
        }
        settle();
        EXPECT_FALSE(state().editing.abbreviationEditingItemID);
        EXPECT_EQ(writes() > before, c.writes);
        if (!c.writes) {
            EXPECT_TRUE(toasts.empty());
        }
        const auto active = activeAbbreviation(listed(c.clip));
        EXPECT_EQ(active, c.abbreviation);
        QCoreApplication::processEvents();
        EXPECT_EQ(pane->abbreviationField(), nullptr);
    }
}

TEST_F(InlineAbbreviationFieldTest, APopupOfTheFieldDoesNotEndTheEdit)
{
    InlineAbbreviationField* field = open(3);
    ASSERT_NE(field, nullptr);
    field->lineEdit()->setText(QStringLiteral("new"));
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(field->lineEdit(), &popup);
    settle();
    EXPECT_EQ(state().editing.abbreviationEditingItemID, ClipID(3));
}

TEST(AbbreviationChipTest, LooksByScreenAndExpansionSetting)
{
    // The looks measure their text with the application's fonts.
    testing::widgetApplication();
    const PanelTheme theme(true, AccentColor::blue);
    const auto white = [](double alpha) {
        QColor color(Qt::white);
        color.setAlphaF(static_cast<float>(alpha));
        return color;
    };
    struct Case {
        AbbreviationSurface surface;
        bool on;
        abbreviation_chip::Look look;
    };
    const std::vector<Case> cases{
        // The accent's text, darkened where the accent alone would not read on its own tint.
        {AbbreviationSurface::panel,
         true,
         {theme.accentSoftText(), theme.accentSoft(), theme.accentLine(), false}},
        {AbbreviationSurface::panel,
         false,
         {theme.fgTertiary(), QColor(Qt::transparent), theme.fgTertiary(), true}},
        {AbbreviationSurface::overlay, true, {white(1.0), white(0.22), white(0.35), false}},
        {AbbreviationSurface::overlay, false, {white(0.7), white(0), white(0.6), true}},
    };
    for (const Case& c : cases) {
        const auto look = abbreviation_chip::look(c.surface, c.on, theme);
        EXPECT_EQ(look.text, c.look.text);
        EXPECT_EQ(look.fill.alpha(), c.look.fill.alpha());
        if (c.look.fill.alpha() > 0) {
            EXPECT_EQ(look.fill, c.look.fill);
        }
        EXPECT_EQ(look.outline, c.look.outline);
        EXPECT_EQ(look.struckThrough, c.look.struckThrough);
    }
    EXPECT_EQ(abbreviation_chip::text(QStringLiteral(";"), QStringLiteral("sig")), QStringLiteral(";sig"));
    const QSizeF wide = abbreviation_chip::size(QString(40, u'w'), 11, 90);
    EXPECT_EQ(wide.width(), 90) << "a long abbreviation widens the chip past its cap";
}

} // namespace tulvo::panelview_testing
