#include "editor/ElementSelection.h"

#include "annotation/ElementBounds.h"

#include <gtest/gtest.h>

using namespace tulvo;
using namespace tulvo::editor;

namespace {

// Four fixed ids, ordered as the set orders them: a < b < c < d.
struct SelectionIds {
    QUuid a, b, c, d;
    SelectionIds()
    {
        std::set<QUuid> sorted;
        while (sorted.size() < 4)
            sorted.insert(QUuid::createUuid());
        auto it = sorted.begin();
        a = *it++;
        b = *it++;
        c = *it++;
        d = *it;
    }
};

struct SelectionPair {
    std::optional<QUuid> primary;
    std::set<QUuid> co;
    bool operator==(const SelectionPair&) const = default;
};

} // namespace

TEST(ElementSelection, ClicksMovePrimaryAndGroupTogether)
{
    const SelectionIds id;
    enum class Op { deselect, makePrimary };
    struct Case {
        const char* name;
        SelectionPair before;
        Op op;
        QUuid target;
        SelectionPair after;
    };
    const Case cases[] = {
        {"deselecting the primary promotes the first co-selected",
         {id.c, {id.b, id.d}},
         Op::deselect,
         id.c,
         {id.b, {id.d}}},
        {"deselecting the lone primary empties", {id.c, {}}, Op::deselect, id.c, {std::nullopt, {}}},
        {"deselecting a co-selected keeps the primary",
         {id.a, {id.b, id.c}},
         Op::deselect,
         id.c,
         {id.a, {id.b}}},
        {"a new primary keeps the old one in the group",
         {id.a, {id.b}},
         Op::makePrimary,
         id.d,
         {id.d, {id.a, id.b}}},
        {"a co-selected becomes primary", {id.a, {id.b, id.c}}, Op::makePrimary, id.b, {id.b, {id.a, id.c}}},
        {"the primary again changes nothing", {id.a, {id.b}}, Op::makePrimary, id.a, {id.a, {id.b}}},
        {"a first primary on nothing", {std::nullopt, {}}, Op::makePrimary, id.a, {id.a, {}}},
    };
    for (const Case& c : cases) {
        SelectionPair s = c.before;
        if (c.op == Op::deselect)
            ElementSelection::deselect(s.primary, s.co, c.target);
        else
            ElementSelection::makePrimary(s.primary, s.co, c.target);
        EXPECT_EQ(s, c.after) << c.name;
        // Every selected element is listed once, the primary last.
        const std::vector<QUuid> all = ElementSelection::allIDs(s.primary, s.co);
        EXPECT_EQ(all.size(), s.co.size() + (s.primary ? 1 : 0)) << c.name;
        if (s.primary) {
            EXPECT_EQ(all.back(), *s.primary) << c.name;
        }
    }
}

TEST(ElementSelection, APressDeselectsJoinsOrSelectsAloneByTheModifierAndTheSelection)
{
    const SelectionIds id;
    using Press = ElementSelection::ElementPress;
    struct Case {
        const char* name;
        SelectionPair before;
        QUuid pressed;
        bool additive;
        Press outcome;
        SelectionPair after;
    };
    const Case cases[] = {
        {"the modifier on a co-selected element takes it out", {id.a, {id.b, id.c}}, id.b, true,
         Press::deselected, {id.a, {id.c}}},
        {"the modifier on the primary promotes the first co-selected", {id.a, {id.b}}, id.a, true,
         Press::deselected, {id.b, {}}},
        {"the modifier on an unselected element adds it as the primary", {id.a, {id.b}}, id.d, true,
         Press::madePrimary, {id.d, {id.a, id.b}}},
        {"a plain press on a co-selected element makes it the primary", {id.a, {id.b, id.c}}, id.c, false,
         Press::madePrimary, {id.c, {id.a, id.b}}},
        {"a plain press on the primary keeps the group", {id.a, {id.b}}, id.a, false, Press::madePrimary,
         {id.a, {id.b}}},
        {"a plain press elsewhere selects the element alone", {id.a, {id.b, id.c}}, id.d, false,
         Press::selectedAlone, {id.d, {}}},
        {"a plain press with nothing selected", {std::nullopt, {}}, id.d, false, Press::selectedAlone, {id.d, {}}},
    };
    for (const Case& c : cases) {
        SelectionPair s = c.before;
        EXPECT_EQ(ElementSelection::press(s.primary, s.co, c.pressed, c.additive), c.outcome) << c.name;
        EXPECT_EQ(s, c.after) << c.name;
    }
}

TEST(ElementSelection, PruningDropsGoneElementsAndPromotesASurvivor)
{
    const SelectionIds id;
    SelectionPair s{id.d, {id.a, id.b, id.c}};
    ElementSelection::prune(s.primary, s.co, [&](const QUuid& each) { return each == id.b || each == id.c; });
    EXPECT_EQ(s, (SelectionPair{id.b, {id.c}}));
    ElementSelection::prune(s.primary, s.co, [](const QUuid&) { return false; });
    EXPECT_EQ(s, SelectionPair{});
}

TEST(ElementSelection, AMarqueeAddsWhatItTouchesToTheSelectionItBeganWith)
{
    const SelectionIds id;
    SelectionPair s;
    // Nothing selected at the start: the topmost touched element becomes the primary.
    ElementSelection::applyMarquee(s.primary, s.co, std::nullopt, {}, {id.c, id.a});
    EXPECT_EQ(s, (SelectionPair{id.a, {id.c}}));
    // Growing and shrinking again starts from the baseline, not from the last step.
    ElementSelection::applyMarquee(s.primary, s.co, id.b, {id.d}, {id.a});
    EXPECT_EQ(s, (SelectionPair{id.b, {id.a, id.d}}));
    ElementSelection::applyMarquee(s.primary, s.co, id.b, {id.d}, {});
    EXPECT_EQ(s, (SelectionPair{id.b, {id.d}}));
    ElementSelection::applyMarquee(s.primary, s.co, std::nullopt, {}, {});
    EXPECT_EQ(s, SelectionPair{});
}

TEST(ElementSelection, MarqueesTakeInElementsByTheHostsRule)
{
    using annotation::AnnotationElement;
    using annotation::Rect;
    const auto element = [](annotation::AnnotationKind kind, Rect box) {
        return AnnotationElement{QUuid::createUuid(), std::move(kind), annotation::Geometry::rect(box),
                                 annotation::AnnotationStyle{}};
    };
    AnnotationElement square = element(annotation::AnnotationKind::rectangle(), {100, 100, 100, 100});
    const Rect box = annotation::ElementBounds::visualBox(square);
    AnnotationElement turned = square;
    turned.style.rotation = 45; // its corners reach past its unturned box
    const AnnotationElement watermark =
        element(annotation::AnnotationKind::watermark(QStringLiteral("draft")), {0, 0, 400, 400});

    struct Case {
        const char* name;
        const AnnotationElement& candidate;
        Rect marquee;
        bool sharedArea;
        bool touchingEdge;
    };
    const Case cases[] = {
        {"across the box", square, {box.midX(), box.midY(), 200, 200}, true, true},
        {"on the right edge", square, {box.maxX(), box.minY(), 20, 20}, false, true},
        {"outside the box, over a rotated corner",
         turned,
         {box.maxX() + 5, box.midY() - 5, 10, 10},
         false,
         true},
        {"beside an unrotated box", square, {box.maxX() + 5, box.midY() - 5, 10, 10}, false, false},
        {"over a watermark", watermark, {10, 10, 20, 20}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<AnnotationElement> elements{c.candidate};
        EXPECT_EQ(ElementSelection::touchedBy(elements, c.marquee, ElementSelection::MarqueeHit::sharedArea)
                          .size() == 1,
                  c.sharedArea);
        EXPECT_EQ(ElementSelection::touchedBy(elements, c.marquee, ElementSelection::MarqueeHit::touchingEdge)
                          .size() == 1,
                  c.touchingEdge);
    }
}
