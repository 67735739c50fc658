#include "panel/PanelCommands.h"

#include "core/CommandRegistry.h"
#include "panel/ClipEditing.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panel/PanelTexts.h"

namespace tulvo {

namespace {

// What Ctrl+E opens: the content editor for these kinds, the annotation editor for an image.
bool hasEditableContent(const ClipItem& clip)
{
    switch (clip.kind) {
    case ClipKind::text:
    case ClipKind::richText:
    case ClipKind::html:
    case ClipKind::color:
    case ClipKind::link: return true;
    default: return false;
    }
}

bool isImage(const ClipItem& clip)
{
    return clip.kind == ClipKind::image || clip.subkind == ClipSubkind::imageFile;
}

Command panelCommand(QStringView id, Feature feature, const char* labelKey, const char* symbol,
                     const char* shortcut, std::function<void()> run)
{
    Command command;
    command.id = id.toString();
    command.scope = CommandScope::panel;
    command.feature = feature;
    command.labelKey = QString::fromLatin1(labelKey);
    command.symbol = QString::fromLatin1(symbol);
    command.defaultShortcut = QString::fromLatin1(shortcut);
    command.run = std::move(run);
    return command;
}

} // namespace

QString panel_command::pasteItem(int digit)
{
    return QStringLiteral("panel.pasteItem%1").arg(digit);
}

PanelCommands::PanelCommands(ClipboardPanelViewModel& model, CommandRegistry& registry)
    : m_model(model), m_registry(registry)
{
    registerCommands();
}

PanelCommands::~PanelCommands() = default;

PanelCommands::Subject::Subject(PanelCommands& commands, const ClipItem& clip,
                                std::optional<QString> categoryID)
    : m_commands(commands), m_previousClip(std::exchange(commands.m_subject, clip)),
      m_previousCategory(std::exchange(commands.m_category, std::move(categoryID)))
{
}

PanelCommands::Subject::~Subject()
{
    m_commands.m_subject = std::move(m_previousClip);
    m_commands.m_category = std::move(m_previousCategory);
}

bool PanelCommands::trigger(QStringView id, const ClipItem& clip, std::optional<QString> categoryID)
{
    const Subject subject(*this, clip, std::move(categoryID));
    return m_registry.trigger(id);
}

std::optional<ClipItem> PanelCommands::target() const
{
    return m_subject ? m_subject : m_model.selected();
}

bool PanelCommands::inMultiSelection(const ClipItem& clip) const
{
    const auto& selected = m_model.state().selection.multiSelectedIDs;
    return selected.size() >= 2 && selected.contains(clip.id);
}

std::vector<ClipID> PanelCommands::targetIDs(const ClipItem& clip) const
{
    if (!inMultiSelection(clip)) return {clip.id};
    return m_model.state().selection.selection.multiSelectionOrder;
}

void PanelCommands::selectSubject()
{
    if (m_subject) m_model.navigation().selectFromPointer(*m_subject);
}

int PanelCommands::multiSelectionCount() const
{
    return static_cast<int>(m_model.state().selection.multiSelectedIDs.size());
}

QString PanelCommands::text(const QString& key) const
{
    return panelText(m_model.texts(), key);
}

QString PanelCommands::countText(const QString& key) const
{
    return panelText(m_model.texts(), key, multiSelectionCount());
}

void PanelCommands::registerCommands()
{
    ClipboardPanelViewModel& model = m_model;
    const PanelRequests& requests = model.requests();
    constexpr Feature panel = Feature::clipboardPanel;
    // The title of an item that names the multi-selection's size when the clip belongs to it.
    const auto singleOrCount = [this](const char* single, const char* counted) {
        return [this, single, counted] {
            const std::optional<ClipItem> clip = target();
            return clip && inMultiSelection(*clip) ? countText(QString::fromLatin1(counted))
                                                   : text(QString::fromLatin1(single));
        };
    };
    std::vector<Command> commands;

    commands.push_back(
        panelCommand(panel_command::paste, panel, "menu.paste", "doc.on.clipboard", "Return", [this, &model] {
            if (!m_subject) return model.pasteSelected(false);
            // Exactly what a plain click on the row does.
            model.selectionRules().clearMultiSelection();
            selectSubject();
            model.requestPaste(*m_subject, false);
        }));
    commands.push_back(panelCommand(panel_command::pasteAsText, panel, "menu.pasteAsText", "text.alignleft",
                                    "Ctrl+Return", [this, &model] {
                                        selectSubject();
                                        model.pasteSelected(true);
                                    }));
    commands.push_back(panelCommand(panel_command::pasteAll, panel, "panel.multiSelect.pasteAll", "", "",
                                    [&model] { model.pasteSelected(false); }));
    if (requests.pasteQueue) {
        Command queue = panelCommand(panel_command::startPasteQueue, Feature::pasteQueue, "menu.pasteQueueN",
                                     "list.number", "Shift+Return", [&model] { model.startPasteQueue(); });
        queue.buttonLabelKey = QStringLiteral("panel.multiSelect.pasteQueue");
        queue.title = [this] { return countText(QStringLiteral("menu.pasteQueueN")); };
        commands.push_back(std::move(queue));
    }
    commands.push_back(panelCommand(panel_command::clearSelection, panel, "panel.multiSelect.clear", "", "",
                                    [&model] { model.selectionRules().clearMultiSelection(); }));
    commands.push_back(
        panelCommand(panel_command::copy, panel, "menu.copy", "doc.on.doc", "Ctrl+C", [this, &model] {
            if (const auto clip = target()) model.copyFromPointer(*clip);
        }));
    commands.push_back(panelCommand(panel_command::rename, panel, "category.menu.rename", "pencil", "Ctrl+R",
                                    [this, &model] {
                                        const auto clip = target();
                                        if (!clip) return;
                                        if (m_subject)
                                            selectSubject();
                                        else
                                            model.selectionRules().setSelectedID(clip->id);
                                        model.clipEditing().dismissInlineEditors();
                                        model.clipEditing().setRenamingItemID(clip->id);
                                    }));
    if (model.textExpansionEnabled()) {
        Command abbreviation = panelCommand(panel_command::editAbbreviation, Feature::textExpansion,
                                            "menu.setAbbreviation", "keyboard", "Ctrl+K", [this, &model] {
                                                if (const auto clip = target())
                                                    model.clipEditing().requestAbbreviationEdit(*clip);
                                            });
        abbreviation.title = [this, &model] {
            const auto clip = target();
            const auto active = clip ? activeAbbreviation(*clip) : std::nullopt;
            if (!active) return text(QStringLiteral("menu.setAbbreviation"));
            return panelText(model.texts(), QStringLiteral("menu.editAbbreviation"),
                             model.expansionSettings().prefix + *active);
        };
        commands.push_back(std::move(abbreviation));
    }
    commands.push_back(panelCommand(panel_command::moveToCategory, panel, "menu.moveToCategory", "folder", "",
                                    [this, &model] {
                                        const auto clip = target();
                                        if (!clip || !m_category) return;
                                        const std::vector<ClipID> ids = targetIDs(*clip);
                                        // Choosing the category the clip is filed under takes it out again.
                                        const bool single = ids.size() == 1 && ids.front() == clip->id;
                                        std::optional<QString> destination = m_category;
                                        if (single && clip->manualCategoryID == m_category)
                                            destination.reset();
                                        model.moveItems(ids, destination);
                                    }));
    commands.push_back(panelCommand(panel_command::removeFromCategory, panel, "menu.removeFromCategory",
                                    "folder.badge.minus", "", [this, &model] {
                                        // The move reports a store failure in its toast.
                                        if (const auto clip = target())
                                            model.moveItems(targetIDs(*clip), std::nullopt);
                                    }));
    commands.push_back(panelCommand(panel_command::newCategoryWithSelection, panel,
                                    "menu.newCategoryEllipsis", "folder.badge.plus", "", [this, &model] {
                                        if (const auto clip = target())
                                            model.categoryEditing().openCategoryCreatePrompt(
                                                targetIDs(*clip));
                                    }));
    if (requests.pinning) {
        Command pin = panelCommand(panel_command::pin, Feature::pinning, "panel.pinToDesktop", "pin", "",
                                   [this, &model] {
                                       selectSubject();
                                       model.requestPinImage();
                                   });
        pin.title = singleOrCount("panel.pinToDesktop", "menu.pinN");
        commands.push_back(std::move(pin));
        commands.push_back(panelCommand(panel_command::toggleAllPins, Feature::pinning,
                                        "sc.toggle-stickers.title", "", "Meta+H", [&model] {
                                            if (model.requests().pinning)
                                                model.requests().pinning->toggleAllPinsHidden();
                                        }));
    }
    Command snippet = panelCommand(panel_command::toggleSnippet, panel, "menu.addToSnippets", "star",
                                   "Ctrl+S", [this, &model] {
                                       selectSubject();
                                       model.toggleSnippetSelected();
                                   });
    snippet.checkedSymbol = QStringLiteral("star.fill");
    // On: the clip is a snippet, or every loaded clip of its multi-selection is.
    snippet.checked = [this, &model] {
        const auto clip = target();
        if (!clip) return false;
        if (!inMultiSelection(*clip)) return clip->isSnippet;
        const auto& selected = model.state().selection.multiSelectedIDs;
        for (const ClipItem& listed : model.state().list.items)
            if (selected.contains(listed.id) && !listed.isSnippet) return false;
        return true;
    };
    snippet.title = [this, checked = snippet.checked] {
        const auto clip = target();
        const bool on = checked();
        if (clip && inMultiSelection(*clip))
            return countText(on ? QStringLiteral("menu.removeNFromSnippets")
                                : QStringLiteral("menu.addNToSnippets"));
        return text(on ? QStringLiteral("menu.removeFromSnippets") : QStringLiteral("menu.addToSnippets"));
    };
    commands.push_back(std::move(snippet));
    if (model.hasFeature(Feature::quickLook)) {
        commands.push_back(panelCommand(panel_command::quickLook, Feature::quickLook, "menu.view", "eye",
                                        "Ctrl+I", [this, &model] {
                                            selectSubject();
                                            model.toggleQuickLook();
                                        }));
    }
    commands.push_back(panelCommand(panel_command::save, panel, "menu.saveToFile", "square.and.arrow.down",
                                    "Ctrl+D", [this, &model] {
                                        selectSubject();
                                        model.saveSelectedToFile();
                                    }));
    // Uploading belongs to sync: without it there is nothing to send the original to.
    if (model.hasFeature(Feature::sync)) {
        Command upload = panelCommand(panel_command::uploadOriginal, Feature::sync,
                                      "sync.list.uploadOriginal", "icloud.and.arrow.up", "", [this, &model] {
                                          if (const auto clip = target())
                                              model.syncSituations().uploadOriginal(clip->id);
                                      });
        // An upload already under way is not started twice.
        upload.enabled = [this, &model] {
            const auto clip = target();
            return clip && !model.state().sync.syncUploadProgress.contains(clip->id);
        };
        commands.push_back(std::move(upload));
    }
    Command remove = panelCommand(panel_command::deleteClips, panel, "common.delete", "trash",
                                  "Ctrl+Backspace", [this, &model] {
                                      if (m_subject && !inMultiSelection(*m_subject)) {
                                          model.selectionRules().clearMultiSelection();
                                          selectSubject();
                                      }
                                      model.deleteSelected();
                                  });
    remove.title = singleOrCount("common.delete", "menu.deleteN");
    commands.push_back(std::move(remove));
    commands.push_back(panelCommand(panel_command::undoDelete, panel, "sc.undo.title", "", "Ctrl+Z",
                                    [&model] { model.undoDelete(); }));

    Command edit =
        panelCommand(panel_command::edit, panel, "preview.edit", "pencil", "Ctrl+E", [this, &model] {
            const auto clip = target();
            if (!clip) return;
            if (hasEditableContent(*clip))
                model.requestContentEdit();
            else
                model.requestAnnotateImage();
        });
    // A key with nothing to edit passes through.
    edit.enabled = [this, &model] {
        const auto clip = target();
        return clip &&
               (hasEditableContent(*clip) || (model.hasFeature(Feature::annotation) && isImage(*clip)));
    };
    commands.push_back(std::move(edit));
    if (model.hasFeature(Feature::annotation)) {
        Command annotate =
            panelCommand(panel_command::annotate, Feature::annotation, "preview.annotate",
                         "pencil.tip.crop.circle", "", [&model] { model.requestAnnotateImage(); });
        annotate.enabled = [this] {
            const auto clip = target();
            return clip && isImage(*clip);
        };
        commands.push_back(std::move(annotate));
    }
    // Translation is there when the program has it; whether an engine can run is asked each time, so
    // a key stored in the settings counts at once.
    if (model.services().translation) {
        // Titled as the preview's translate button.
        Command translate = panelCommand(panel_command::translate, Feature::translation, "preview.translate",
                                         "translate", "Ctrl+Shift+T", [this, &model] {
                                             selectSubject();
                                             model.translateSelected();
                                         });
        translate.enabled = [this, &model] {
            const auto clip = target();
            return clip && model.clipTranslations().isAvailable() && ClipTranslations::isTranslatable(*clip);
        };
        commands.push_back(std::move(translate));
        Command copyText = panelCommand(panel_command::copyRecognizedText, Feature::translation,
                                        "card.action.copyText", "text.viewfinder", "", [this, &model] {
                                            if (const auto clip = target())
                                                model.clipTranslations().copyRecognizedText(*clip);
                                        });
        copyText.enabled = [this] {
            const auto clip = target();
            return clip && ClipTranslations::canCopyRecognizedText(*clip);
        };
        commands.push_back(std::move(copyText));
    }
    Command preview = panelCommand(panel_command::togglePreview, panel, "panel.showPreview", "sidebar.right",
                                   "Ctrl+B", [&model] { model.togglePreviewVisible(); });
    preview.title = [this, &model] {
        return text(model.settings().previewVisible ? QStringLiteral("panel.hidePreview")
                                                    : QStringLiteral("panel.showPreview"));
    };
    commands.push_back(std::move(preview));
    if (model.hasFeature(Feature::settingsWindow))
        commands.push_back(panelCommand(panel_command::openSettings, Feature::settingsWindow, "menu.settings",
                                        "gearshape", "Ctrl+,", [&model] { model.openSettings(); }));
    if (model.hasFeature(Feature::clipboardSettings))
        commands.push_back(panelCommand(panel_command::manageCategories, Feature::clipboardSettings,
                                        "category.menu.manage", "rectangle.stack", "",
                                        [&model] { model.manageCategories(); }));
    for (int digit = 1; digit <= panel_command::kPasteItemCount; ++digit) {
        Command item = panelCommand(panel_command::pasteItem(digit), panel, "sc.quick.title", "", "",
                                    [&model, digit] { model.pasteShortcut(digit); });
        item.defaultShortcut = QStringLiteral("Ctrl+%1").arg(digit);
        commands.push_back(std::move(item));
    }
    m_registration = m_registry.add(std::move(commands));
}

} // namespace tulvo
