#pragma once

// The commands of the clipboard panel: what its row menu, its "more" menu, its chrome menus, its
// multi-selection bar and its keys offer, each one command of the registry (CommandScope::panel).
// They are registered when the panel's model is made and leave with it; a command of a feature the
// build lacks (pinning, sync, the paste queue, the preview window, text expansion, the settings
// window) is not registered, so nothing offers it and its key passes through.
//
// What a command acts on is the panel's state when it runs: the clip a menu was opened on while that
// menu runs it (Subject), else the selection. A move acts on the category the menu's row names.
//
// Main thread.

#include "core/ClipItem.h"
#include "core/Subscription.h"
#include "panel/PanelState.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace tulvo {

class ClipboardPanelViewModel;
class CommandRegistry;

// The ids of the panel's commands.
namespace panel_command {
inline constexpr QStringView paste = u"panel.paste";
inline constexpr QStringView pasteAsText = u"panel.pasteAsText";
inline constexpr QStringView pasteAll = u"panel.pasteAll";
inline constexpr QStringView startPasteQueue = u"panel.startPasteQueue";
inline constexpr QStringView clearSelection = u"panel.clearSelection";
inline constexpr QStringView copy = u"panel.copy";
inline constexpr QStringView rename = u"panel.rename";
inline constexpr QStringView editAbbreviation = u"panel.editAbbreviation";
inline constexpr QStringView moveToCategory = u"panel.moveToCategory";
inline constexpr QStringView removeFromCategory = u"panel.removeFromCategory";
inline constexpr QStringView newCategoryWithSelection = u"panel.newCategoryWithSelection";
inline constexpr QStringView pin = u"panel.pin";
inline constexpr QStringView toggleSnippet = u"panel.toggleSnippet";
inline constexpr QStringView quickLook = u"panel.quickLook";
inline constexpr QStringView save = u"panel.save";
inline constexpr QStringView uploadOriginal = u"panel.uploadOriginal";
inline constexpr QStringView deleteClips = u"panel.delete";
inline constexpr QStringView undoDelete = u"panel.undoDelete";
// Ctrl+E: the content editor of a text, a link or a colour; the annotation editor of an image.
inline constexpr QStringView edit = u"panel.edit";
inline constexpr QStringView annotate = u"panel.annotate";
inline constexpr QStringView togglePreview = u"panel.togglePreview";
inline constexpr QStringView openSettings = u"panel.openSettings";
inline constexpr QStringView manageCategories = u"panel.manageCategories";
inline constexpr QStringView toggleAllPins = u"panel.toggleAllPins";
// Registered where the program translates: Ctrl+Shift+T translates the clip (in the preview, or in a
// floating card in the bar modes); the row menu copies the text read in a picture.
inline constexpr QStringView translate = u"panel.translate";
inline constexpr QStringView copyRecognizedText = u"panel.copyRecognizedText";
// Ctrl+1 ... Ctrl+9: "panel.pasteItem1" ... "panel.pasteItem9".
QString pasteItem(int digit);
inline constexpr int kPasteItemCount = 9;
// Registered by the panel's window (PanelWindowController): they act on the window, not the list.
inline constexpr QStringView close = u"panel.close";
inline constexpr QStringView quit = u"panel.quit";
inline constexpr QStringView toggleDisplayMode = u"panel.toggleDisplayMode";
} // namespace panel_command

class PanelCommands {
public:
    // Registers the commands `model` answers in `registry` until this object goes. Both outlive it.
    PanelCommands(ClipboardPanelViewModel& model, CommandRegistry& registry);
    ~PanelCommands();

    PanelCommands(const PanelCommands&) = delete;
    PanelCommands& operator=(const PanelCommands&) = delete;

    CommandRegistry& registry() const { return m_registry; }

    // While it lives, the commands act on `clip` (the clip a menu was opened on) and a move files the
    // clips under `categoryID`; the previous subject comes back when it ends.
    class Subject {
    public:
        Subject(PanelCommands& commands, const ClipItem& clip, std::optional<QString> categoryID = {});
        ~Subject();
        Subject(const Subject&) = delete;
        Subject& operator=(const Subject&) = delete;

    private:
        PanelCommands& m_commands;
        std::optional<ClipItem> m_previousClip;
        std::optional<QString> m_previousCategory;
    };

    // Runs the command on `clip` (see Subject); false when it is not registered or not enabled.
    bool trigger(QStringView id, const ClipItem& clip, std::optional<QString> categoryID = {});

private:
    void registerCommands();
    // The clip the command acts on: the subject, else the selected clip.
    std::optional<ClipItem> target() const;
    // Whether `clip` is one of two or more multi-selected clips.
    bool inMultiSelection(const ClipItem& clip) const;
    // The clips an operation on `clip` is for: the multi-selection it belongs to (in the order its
    // clips were selected), else the clip.
    std::vector<ClipID> targetIDs(const ClipItem& clip) const;
    // With a subject: selects it as a click does, without scrolling.
    void selectSubject();
    int multiSelectionCount() const;
    QString text(const QString& key) const;
    QString countText(const QString& key) const;

    ClipboardPanelViewModel& m_model;
    CommandRegistry& m_registry;
    std::optional<ClipItem> m_subject;
    std::optional<QString> m_category;
    Subscription m_registration;
};

} // namespace tulvo
