#include "captureview/CaptureCardCommands.h"

#include "captureview/CaptureCardView.h"
#include "core/CommandRegistry.h"

#include <algorithm>

namespace tulvo {

namespace {

struct CardRow {
    const char16_t* id;
    Feature feature;
    // Registered only while the feature runs; the others come with screen capture itself.
    bool needsFeature;
    const char16_t* labelKey;
    const char16_t* symbol;
    double rotation;
    CaptureCardItem::Action CaptureCardItem::*action;
};

// In the row's order. Copying the found text belongs to the card: it reads its own capture.
constexpr CardRow kRows[] = {
    {CaptureCardCommandIds::copy, Feature::screenCapture, false, u"card.action.copy", u"doc.on.doc", 0,
     &CaptureCardItem::onCopy},
    {CaptureCardCommandIds::copyText, Feature::screenCapture, false, u"card.action.copyText",
     u"text.viewfinder", 0, &CaptureCardItem::onCopyText},
    {CaptureCardCommandIds::translate, Feature::translation, true, u"card.action.translate", u"translate", 0,
     &CaptureCardItem::onTranslate},
    {CaptureCardCommandIds::edit, Feature::annotation, false, u"card.action.edit", u"pencil.tip.crop.circle",
     0, &CaptureCardItem::onEdit},
    {CaptureCardCommandIds::pin, Feature::pinning, true, u"card.action.pin", u"pin", 45,
     &CaptureCardItem::onPin},
    {CaptureCardCommandIds::reveal, Feature::screenCapture, false, u"card.action.reveal", u"folder", 0,
     &CaptureCardItem::onReveal},
    {CaptureCardCommandIds::remove, Feature::screenCapture, false, u"card.action.delete", u"trash", 0,
     &CaptureCardItem::onDelete},
};

} // namespace

CaptureCardCommands::CaptureCardCommands(CommandRegistry& registry) : m_registry(registry)
{
    const FeatureSet running = registry.features();
    std::vector<Command> commands;
    for (const CardRow& row : kRows) {
        if (row.needsFeature && !running.has(row.feature)) continue;
        Command command;
        command.id = QString::fromUtf16(row.id);
        command.scope = CommandScope::captureCard;
        command.feature = row.feature;
        command.labelKey = QString::fromUtf16(row.labelKey);
        command.symbol = QString::fromUtf16(row.symbol);
        const auto action = row.action;
        command.run = [this, action] {
            const CaptureCardView* card = front();
            if (!card) return;
            // A copy: the action may close the card, and its item with it.
            const CaptureCardItem::Action run = card->host().item.*action;
            if (run) run();
        };
        command.enabled = [this, action] {
            const CaptureCardView* card = front();
            return card && static_cast<bool>(card->host().item.*action);
        };
        commands.push_back(std::move(command));
    }
    m_registration = registry.add(std::move(commands));
}

CaptureCardCommands::~CaptureCardCommands() = default;

std::vector<CaptureCardCommands::Button> CaptureCardCommands::row(const CaptureCardItem& item) const
{
    std::vector<Button> buttons;
    for (const CardRow& row : kRows) {
        const Command* command = m_registry.find(QStringView(row.id));
        if (!command || !(item.*row.action)) continue;
        buttons.push_back({command->id, command->symbol, command->labelKey, row.rotation});
    }
    return buttons;
}

CaptureCardView* CaptureCardCommands::front() const
{
    return m_cards.front();
}

Subscription CaptureCardCommands::enter(CaptureCardView& card)
{
    return m_cards.enter(&card);
}

bool CaptureCardCommands::trigger(CaptureCardView& card, QStringView id)
{
    m_cards.bringToFront([&card](CaptureCardView& up) { return &up == &card; });
    return m_registry.trigger(id);
}

} // namespace tulvo
