#pragma once

// What the overlay's keyboard-hint panel says: the situation it describes (`HintPanelState`, chosen
// by the overlay) and the title, hint rows and mode chips shown for it (`HintPanelContent`).
//
// Every text comes from one localization key. A hint row's text holds its description and its key
// label separated by the first "|" ("Cancel|Esc"); a text without a bar is all description. The
// keys of a state are fixed here (`hintPanelKeys`); `HintPanelContent::content` looks them up in the
// program's Localizer where the panel is filled. A row that tells an overlay command's key (and the
// footer, which tells how to hide the panel) is shown only while that command is registered
// (`offeredHintKeys`). Main thread, like the overlay.

#include "annotation/AnnotationKind.h"
#include "annotation/AnnotationTool.h"
#include "capture/ScreenshotOverlay.h"
#include "screenshotoverlay/CaptureModeShortcuts.h"

#include <QString>

#include <concepts>
#include <optional>
#include <vector>

namespace tulvo {

class CommandRegistry;

// The hint for the annotation elements that are selected.
struct SelectedHint {
    // The localization key of the selected element's kind, for the title; none for a selection of
    // several elements or of an element that is gone.
    std::optional<QString> titleToolKey;
    // The element carries text that can be edited.
    bool editableText = false;
    // The element is a magnifier (its lens is moved and zoomed instead of turned).
    bool isMagnifier = false;

    // Several elements selected.
    static SelectedHint generic() { return {}; }
    // One element of `kind` selected (none: the element is not in the document).
    static SelectedHint forKind(std::optional<annotation::AnnotationKind::Case> kind);

    bool operator==(const SelectedHint&) const = default;
};

class HintPanelState {
public:
    enum class Case {
        // Nothing chosen or dragged yet; carries the overlay's mode.
        idle,
        // Annotating with the select tool and nothing selected; carries whether windows of the
        // region's composition can be removed.
        pointer,
        // Annotating with another tool and nothing selected.
        tool,
        // Annotating with elements selected.
        selected,
        // A region is being dragged out.
        dragging,
        // Interface elements are being picked.
        elementPick,
        // A text, step badge or watermark is being edited.
        textEditing,
        // The recognised text of the region is shown for selecting.
        ocr,
    };

    static HintPanelState idle(ScreenshotOverlay::Mode mode);
    static HintPanelState pointer(bool canRemoveWindows);
    static HintPanelState tool(annotation::AnnotationTool tool);
    static HintPanelState selected(SelectedHint hint);
    static HintPanelState dragging() { return HintPanelState(Case::dragging); }
    static HintPanelState elementPick() { return HintPanelState(Case::elementPick); }
    static HintPanelState textEditing() { return HintPanelState(Case::textEditing); }
    static HintPanelState ocr() { return HintPanelState(Case::ocr); }

    Case kind() const { return m_case; }
    // The payload of `idle`, `pointer`, `tool` and `selected`; the defaults for other cases.
    ScreenshotOverlay::Mode mode() const { return m_mode; }
    bool canRemoveWindows() const { return m_canRemoveWindows; }
    annotation::AnnotationTool activeTool() const { return m_tool; }
    const SelectedHint& selectedHint() const { return m_selected; }

    // Equal cases with equal payloads.
    bool operator==(const HintPanelState&) const = default;

private:
    explicit HintPanelState(Case c) : m_case(c) {}

    Case m_case;
    ScreenshotOverlay::Mode m_mode = ScreenshotOverlay::Mode::annotate;
    bool m_canRemoveWindows = false;
    annotation::AnnotationTool m_tool = annotation::AnnotationTool::select;
    SelectedHint m_selected;
};

// The localization keys of a state's content.
struct HintPanelKeys {
    QString titleKey;
    // The key whose text fills the title's one conversion; none for a title without one.
    std::optional<QString> titleArgumentKey;
    std::vector<QString> rowKeys;
    // The mode chips, with this target marked as the current one; only before a region is chosen.
    std::optional<CaptureModeTarget> modes;

    bool operator==(const HintPanelKeys&) const = default;
};

// The keys for `state`. `offersElementDetection`: whether picking interface elements is offered,
// which adds its row to the idle hints.
HintPanelKeys hintPanelKeys(const HintPanelState& state, bool offersElementDetection);

// The overlay commands whose keys the hint row of `rowKey` tells; empty for a row that tells no
// command (a drag, a click, the wheel). The footer's key, "hint.footer", tells the hint toggle's.
std::vector<QStringView> hintRowCommands(QStringView rowKey);
// `keys` without the rows none of whose commands `commands` holds; without a registry, without any
// command's row.
HintPanelKeys offeredHintKeys(HintPanelKeys keys, const CommandRegistry* commands);
// Whether the footer is shown: the hint toggle is registered.
bool offersHintFooter(const CommandRegistry* commands);

// The texts the localization gives: a Localizer, or anything with its `string` and `text` lookups.
template <typename Texts>
concept HintTexts = requires(const Texts& texts, const QString& key)
{
    QString(texts.string(key));
    QString(texts.text(key, key));
};

struct HintPanelContent {
    struct Row {
        // The description, on the left.
        QString text;
        // The key label, in a key cap on the right; empty for none.
        QString key;

        // The row of a localized hint text: before the first "|" the description, after it the
        // key label (further bars stay in the label); without a bar all description.
        static Row fromText(const QString& value);

        bool operator==(const Row&) const = default;
    };

    QString title;
    std::vector<Row> rows;
    std::optional<CaptureModeTarget> modes;
    // How to hide the panel; empty when it cannot be hidden from the keyboard.
    QString footer;

    bool operator==(const HintPanelContent&) const = default;

    // The content shown for `state` with the keys of `commands`, its texts looked up in `texts`.
    template <HintTexts Texts>
    static HintPanelContent content(const HintPanelState& state, bool offersElementDetection,
                                    const CommandRegistry* commands, const Texts& texts)
    {
        const HintPanelKeys keys = offeredHintKeys(hintPanelKeys(state, offersElementDetection), commands);
        HintPanelContent content;
        content.title =
            keys.titleArgumentKey
                ? QString(texts.text(keys.titleKey, QString(texts.string(*keys.titleArgumentKey))))
                : QString(texts.string(keys.titleKey));
        content.rows.reserve(keys.rowKeys.size());
        for (const QString& key : keys.rowKeys)
            content.rows.push_back(Row::fromText(texts.string(key)));
        content.modes = keys.modes;
        if (offersHintFooter(commands)) content.footer = QString(texts.string(QStringLiteral("hint.footer")));
        return content;
    }
};

} // namespace tulvo
