#include "panel/SnippetContentEditing.h"

#include "core/CaptureConfig.h"
#include "core/Lifetime.h"
#include "core/TextRules.h"
#include "panel/OffMainThread.h"
#include "pasteboard/PasteboardReader.h"

#include <utility>

namespace tulvo {

namespace {

const QString kSaved = QStringLiteral("toast.saved");
const QString kContentEmpty = QStringLiteral("toast.contentEmpty");
const QString kClipboardEmpty = QStringLiteral("toast.clipboardEmpty");
const QString kReplaced = QStringLiteral("toast.replacedFromClipboard");

} // namespace

SnippetContentEditing::SnippetContentEditing(PanelToasts& toasts, HistoryList& list,
                                             const PanelRequests& requests, PanelServicesForList services,
                                             const Lifetime& lifetime)
    : m_toasts(toasts), m_list(list), m_requests(requests), m_services(std::move(services)),
      m_lifetime(lifetime)
{
}

std::optional<CapturedClip> SnippetContentEditing::snippetTextClip(const QString& text, TimePoint now)
{
    const QString trimmed = text::trimmedWhitespaceAndNewlines(text);
    if (trimmed.isEmpty()) return std::nullopt;
    return PasteboardReader::textClip(trimmed, now);
}

QString SnippetContentEditing::failureToastKey(Operation operation, const StoreFailure& failure)
{
    if (failure.is(ClipStoreError::duplicateContent)) return QStringLiteral("toast.identicalExists");
    switch (operation) {
    case Operation::saveEdits: break;
    case Operation::saveEditsAndTextExpansion:
        if (failure.is(ClipStoreError::duplicateSnippetAbbreviation))
            return QStringLiteral("toast.abbrevTaken");
        if (failure.is(ClipStoreError::notSnippet)) return QStringLiteral("toast.onlySnippetsExpansion");
        break;
    case Operation::replaceFromClipboard: return QStringLiteral("toast.couldNotReplace");
    }
    return QStringLiteral("toast.couldNotSaveChanges");
}

void SnippetContentEditing::saveSnippetEdits(ClipID id, const std::optional<QString>& title,
                                             const std::optional<QString>& content)
{
    save(Operation::saveEdits, id, title, content, std::nullopt);
}

void SnippetContentEditing::saveSnippetEditsAndTextExpansion(ClipID id, const std::optional<QString>& title,
                                                             const std::optional<QString>& content,
                                                             const std::optional<QString>& abbreviation)
{
    save(Operation::saveEditsAndTextExpansion, id, title, content, abbreviation);
}

void SnippetContentEditing::save(Operation operation, ClipID id, const std::optional<QString>& title,
                                 const std::optional<QString>& content,
                                 const std::optional<QString>& abbreviation)
{
    std::optional<CapturedClip> clip;
    if (content) {
        clip = snippetTextClip(*content, m_services.clock->now());
        // Blank text saves nothing at all, not even the title.
        if (!clip) {
            m_toasts.showToastKey(kContentEmpty);
            return;
        }
    }
    std::optional<std::optional<QString>> expansion;
    if (operation == Operation::saveEditsAndTextExpansion) expansion = abbreviation;
    writeInOrder(operation, id, std::move(clip), title, std::move(expansion));
}

void SnippetContentEditing::replaceSnippetFromClipboard(ClipID id, const std::optional<QString>& title)
{
    m_requests.clipboard->readRaw(m_lifetime.bind([this, id, title](RawPasteboard read) {
        // Exactly as a copy would be captured, under the default rules (not the user's filters):
        // nothing for an empty clipboard or one marked not to be recorded.
        std::optional<CapturedClip> clip =
            PasteboardReader().makeClip(read, CaptureConfig::defaults(), m_services.clock->now());
        if (!clip) {
            m_toasts.showToastKey(kClipboardEmpty);
            return;
        }
        writeInOrder(Operation::replaceFromClipboard, id, std::move(clip), title, std::nullopt);
    }));
}

void SnippetContentEditing::writeInOrder(Operation operation, ClipID id, std::optional<CapturedClip> content,
                                         std::optional<QString> title,
                                         std::optional<std::optional<QString>> abbreviation)
{
    runOffMain<StoreResult<void>>(
        m_services, m_lifetime,
        [id, content = std::move(content), title = std::move(title),
         abbreviation = std::move(abbreviation)](ClipStore& store) -> StoreResult<void> {
            if (content) {
                if (auto replaced = store.replaceContent(id, *content); !replaced)
                    return std::unexpected(replaced.error());
            }
            if (auto titled = store.setCustomTitle(id, title); !titled) return titled;
            if (abbreviation) {
                const bool enabled =
                    *abbreviation && !text::trimmedWhitespaceAndNewlines(**abbreviation).isEmpty();
                if (auto set = store.setTextExpansion(id, *abbreviation, enabled); !set) return set;
            }
            return {};
        },
        [this, operation](StoreResult<void> result) {
            if (!result) {
                m_toasts.showToastKey(failureToastKey(operation, result.error()));
                return;
            }
            m_list.reloadManagedSnippets([this, operation] {
                if (operation == Operation::saveEditsAndTextExpansion)
                    m_requests.textExpansion->rulesChanged();
                m_toasts.showToastKey(operation == Operation::replaceFromClipboard ? kReplaced : kSaved);
            });
        });
}

} // namespace tulvo
