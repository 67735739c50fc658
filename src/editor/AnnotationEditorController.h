#pragma once

// The model behind every annotation editor (marking up a region in place over the selection overlay,
// the editor window): the document being edited, the active tool, the selection, undo, the state of
// every pointer gesture and draft, and the OCR mode. The style new elements get with its memory per
// tool (`style()`), the inline fields (`inlineText()`) and moving, resizing and rotating elements
// (`transforms()`) are objects of their own that the controller owns and that hold their own state.
// The canvas and the toolbar read it and call its operations; they change a document only through it.
//
// Observing: every assignment of a published value emits `published()` (the toolbar re-evaluates);
// every operation that changes what the canvas shows calls `onChange` once at its end (the canvas
// repaints). Assigning a published value never calls `onChange`.
//
// Undo: one pointer gesture, inline edit, command or style gesture (a slider drag) is one step,
// recorded only when the document changed. A burst of steps (scroll steps, nudges, adjusters) and a
// live colour change are steps with a merge id: each joins the step on top while that is of the same
// id, nothing else was recorded, undone or redone since, and its last step is less than 0.6 s (a
// colour: 0.4 s) old. Selection, tool and style are never undone.
//
// Coordinates are the base image's pixels, origin top-left, y down. Main thread only; delayed work
// runs through the main queue bound to the controller's lifetime.

#include "annotation/AnnotationDocument.h"
#include "annotation/AnnotationElement.h"
#include "annotation/AnnotationImage.h"
#include "annotation/AnnotationTool.h"
#include "annotation/Coordinates.h"
#include "annotation/HitIndex.h"
#include "annotation/MosaicEngine.h"
#include "annotation/RGBAColor.h"
#include "annotation/SegmentCurve.h"
#include "annotation/SelectionHandles.h"
#include "annotation/UndoStack.h"
#include "core/Clock.h"
#include "core/Lifetime.h"
#include "editor/AnnotationStyleStore.h"
#include "editor/EditingHost.h"
#include "editor/EditorDrafts.h"
#include "editor/EditorInlineText.h"
#include "editor/EditorMarquee.h"
#include "editor/EditorSelectionCommands.h"
#include "editor/EditorStyle.h"
#include "editor/EditorTool.h"
#include "editor/EditorTransforms.h"
#include "editor/EditorTranslation.h"
#include "editor/Published.h"
#include "editor/WheelSizing.h"
#include "settings/SettingsService.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tulvo {
class MainQueue;
class TranslationPipeline;
} // namespace tulvo

namespace tulvo::editor {

class AnnotationElementClipboard;
class EditorClipboard;
class RecentAnnotationColors;

using annotation::AnnotationDocument;
using annotation::AnnotationElement;
using annotation::AnnotationImage;
using annotation::AnnotationSnapshot;
using annotation::AnnotationStyle;
using annotation::AnnotationTool;
using annotation::Handle;
using annotation::Point;
using annotation::Rect;
using annotation::RGBAColor;
using annotation::Size;

// What an editor is given by its host; made once by the application (the element clipboard and the
// recent colours are one per process) and shared by every open editor.
struct EditorServices {
    std::shared_ptr<MainQueue> mainQueue;
    // "Now" for the double tap on a tool button and for which undo steps merge.
    std::shared_ptr<const Clock> clock;
    // The style defaults (`annotationStyleDefaults`) are kept here; none: nothing is read or kept.
    SettingsService* settings = nullptr;
    EditorClipboard* clipboard = nullptr;
    AnnotationElementClipboard* elementClipboard = nullptr;
    RecentAnnotationColors* recentColors = nullptr;
    // The desktop's double-click interval in seconds (a second tap on a tool resets it).
    double doubleClickInterval = 0.4;
    // Translate mode: the pipeline that reads and translates the base image, and the rest of
    // translation the editor asks for. Without both the mode does nothing.
    TranslationPipeline* translationPipeline = nullptr;
    EditorTranslationHost* translation = nullptr;
};

class AnnotationEditorController : public QObject, public EditingHost {
    Q_OBJECT

public:
    struct OCRState {
        enum class Phase { idle, running, ready };
        Phase phase = Phase::idle;
        // With `ready`: the recognised plain text is not empty.
        bool hasText = false;
        bool operator==(const OCRState&) const = default;
    };

    static constexpr int kUndoLimit = 100;
    // A step of a burst or a live colour change joins the step before it when that is younger than
    // this; the burst's writes of the stored defaults wait as long for its rest.
    static constexpr double kStyleGestureEndDelay = 0.6;
    static constexpr double kColorGestureCommitDelay = 0.4;

    // Without a style store the stored defaults are read from `services.settings`; with
    // `persistsDefaults` later style changes are written back there.
    AnnotationEditorController(AnnotationDocument document, EditorServices services,
                               std::optional<AnnotationStyleStore> styleStore, bool persistsDefaults,
                               QObject* parent = nullptr);
    ~AnnotationEditorController() override;

    // Called after every operation that changes what the canvas shows; one hook, the last
    // assignment wins. Does nothing until a host sets it.
    std::function<void()> onChange;
    // The host's copy of all recognised text (OCR mode); false when there was none.
    std::function<bool()> onCopyAllRecognizedText;

    // Host flags.
    bool allowsCropTool = true;
    bool supportsOCR = false;
    // Set by a host that offers translation; without it translate mode cannot be toggled.
    bool supportsTranslation = false;
    // Whether finishing may pin the result: not while a pin is marked up where it stands, whose result
    // the pin shows anyway (an annotation session opened in a pin may).
    bool offersPin = true;
    // Set by the canvas while Space is held over it.
    bool spacePanActive = false;

    // ---- Published state (assignments emit `published()`).
private:
    std::function<void()> m_announce;

public:
    Published<AnnotationDocument> document;
    Published<bool> toolbarPlacedAbove;
    Published<bool> ocrMode;
    Published<OCRState> ocrState;
    Published<std::optional<QUuid>> selectedID;
    Published<std::set<QUuid>> coSelectedIDs;
    Published<bool> canUndo;
    Published<bool> canRedo;
    // ---- Translate mode (EditorTranslate.cpp)
    Published<bool> translateMode;
    Published<TranslateState> translateState;
    // Whole seconds since the current run started.
    Published<int> translateElapsedSeconds;
    // The pair of the last successful translation.
    Published<std::optional<TranslationLanguagePair>> lastTranslationPair;
    // The dictionary entry of the recognised text when that text is one word.
    Published<std::optional<DictionaryEntry>> dictionary;
    // The engine the editor translates with.
    Published<QString> translateProviderID;

private:
    // Its values announce through `m_announce`, so it is made after it.
    EditorStyle m_style;

public:
    // The active tool. Assigning a different tool runs the tool switch (selection cleared unless
    // kept, the tool's colour and style memory shown). The live-only tools leave the tool as it is.
    AnnotationTool tool() const { return m_tool; }
    void setTool(AnnotationTool tool);

    annotation::MosaicEngine& mosaic() { return *m_mosaic; }
    const EditorServices& services() const { return m_services; }

    // ---- Document and selection (AnnotationEditorController.cpp, EditorCommands.cpp)
    // The element with `id`; none for no id or an id the document does not hold.
    std::optional<AnnotationElement> element(const std::optional<QUuid>& id) const;
    // The id of the front-most element hit at `at` within `tolerance` (HitTesting::topmost's answer),
    // found through an index of the document's elements kept between calls.
    std::optional<QUuid> elementAt(Point at, double tolerance) const;
    std::vector<QUuid> allSelectedIDs() const;
    void selectAll();
    void clearSelection();
    void deleteSelected();
    void nudgeSelected(double dx, double dy);
    void duplicateSelected();
    // Whether copySelected() (and so cutSelected()) would copy: one element is selected and there is
    // a clipboard to copy it to.
    bool canCopySelected() const;
    bool copySelected();
    bool cutSelected();
    bool pasteElement();
    void performUndo();
    void performRedo();
    void cycleColor(bool backward);
    void changeSelectionLayer(bool forward, bool toEdge);
    void moveSelected(bool forward);
    void moveSelectedToEdge(bool front);
    // The flattened document (base image, elements, crop); nothing when it cannot be drawn.
    std::optional<QImage> flattenImage() const;
    std::optional<QByteArray> flattenPNG() const;

    // ---- Tools and new-element style (EditorTools.cpp)
    AnnotationStyle currentStyle() const;
    // The tool whose style the controls show: with a selection the tool that draws its kind.
    AnnotationTool styleStateTool() const;
    static std::optional<AnnotationTool> toolFor(const annotation::AnnotationKind& kind);
    // The built-in widths of the stroke tools.
    static const std::map<AnnotationTool, double>& defaultToolWidths();
    static const std::vector<RGBAColor>& colorPalette();

    // ---- Moving, resizing and rotating elements, a lens's source and zoom
    EditorTransforms& transforms() { return m_transforms; }
    const EditorTransforms& transforms() const { return m_transforms; }

    // ---- The element being drawn and the bend points of the selection
    EditorDrafts& drafts() { return m_drafts; }
    const EditorDrafts& drafts() const { return m_drafts; }

    // ---- Pointer gestures (EditorGestures.cpp)
    void pointerDown(Point at, bool constrained, bool fromCenter, bool additive);
    void pointerDragged(Point to, bool constrained, bool fromCenter);
    void pointerUp();
    bool isMarqueeSelecting() const { return m_marquee.isActive(); }
    std::optional<Rect> marqueeRect() const { return m_marquee.rect(); }

    // ---- Marquee, region, images, style gestures (EditorRegion.cpp)
    void applyMarqueeSelection(const Rect& rect);
    void adjustRegion(const QImage& newBase, Size elementOffsetPixels);
    QUuid insertImage(const AnnotationImage& image, std::optional<Point> at);
    void beginStyleGesture();
    void endStyleGesture();
    // Closes the live colour change under way: its step takes no further changes, and the colour is
    // written to the stored defaults.
    void commitColorGesture();
    // Runs `body` as one step of a burst: recorded with the burst's merge id, so it joins the burst's
    // step while that is open.
    void transientChange(const std::function<void()>& body);

    // ---- Inline text, badge and watermark fields
    EditorInlineText& inlineText() { return m_inlineText; }
    const EditorInlineText& inlineText() const { return m_inlineText; }
    double newTextFontSize() const { return m_style.textFontSize; }

    // ---- The style new elements get and the selection's style, with their memory per tool
    EditorStyle& style() { return m_style; }
    const EditorStyle& style() const { return m_style; }

    // ---- Scroll adjustments (EditorScroll.cpp)
    std::optional<double> adjustOpacity(const QUuid& id, double step);
    void adjustLeaderWidth(const QUuid& id, double step);
    void adjustPrimaryProperty(double step);
    void adjustToolProperty(double step);

    // ---- OCR mode (EditorTools.cpp)
    void toggleOCRMode();

    // ---- Translate mode (EditorTranslate.cpp)
    // Turns translate mode on (showing translations, or translating when there are none) or off
    // (hiding them).
    void toggleTranslate();
    // Starts a run now over the base image; a run under way is cancelled (its late answer dropped).
    void translateNow();
    // Changes the engine and translates again; an engine that cannot be used fails the state.
    void switchTranslateProvider(const TranslationProviderConfiguration& configuration);
    // Translates again into `language`, which later translations of the process use too.
    void retranslate(const QString& language);
    // The configured engines the toolbar offers.
    std::vector<TranslationProviderConfiguration> translateProviders() const;
    // The editor can translate, and an engine can be used now.
    bool translationAvailable() const;
    // "<source> → <target>" in the interface language.
    QString pairLabel(const TranslationLanguagePair& pair) const;
    // The tool or the selection has style controls to show.
    bool showsStyleControls() const;
    // Translate mode is on, OCR mode off and there are no style controls: the toolbar shows its
    // translate row.
    bool showsTranslateRow() const;

    // ---- Translated elements (EditorTranslations.cpp)
    std::vector<QUuid> translatedElementIDs() const;
    bool hasTranslations() const;
    // At least one translated element is hidden.
    bool translationsHidden() const;
    bool translationsShown() const;
    // Hides or shows every translated element; hiding drops them from the selection. Not undoable.
    void setTranslationsHidden(bool hidden);
    // Writes the translated texts to the clipboard as the program's own copy; false when there was
    // no text or the clipboard did not take it.
    bool copyTranslations();

    // ---- As the host of its transforms and inline fields (AnnotationEditorController.cpp)
    const AnnotationDocument& editedDocument() const override { return document(); }
    void modifyDocument(const std::function<void(AnnotationDocument&)>& change) override;
    AnnotationStyle newElementStyle() const override { return currentStyle(); }
    void insertElement(const AnnotationElement& element) override { insertRespectingZOrder(element); }
    std::optional<QUuid> primarySelection() const override { return selectedID(); }
    const std::set<QUuid>& coSelection() const override { return coSelectedIDs(); }
    void setPrimarySelection(std::optional<QUuid> primary) override { selectedID = primary; }
    void setCoSelection(std::set<QUuid> co) override { coSelectedIDs = std::move(co); }
    void beginUndoGroup() override { m_gestureBaseline = document->snapshot(); }
    void commitUndoGroup() override { commitGestureBaseline(); }
    bool revertUndoGroup() override;
    void recordUndoStep(const AnnotationSnapshot& before) override;
    // A burst's steps join while it is younger than kStyleGestureEndDelay.
    void changeInBurst(const std::function<void()>& change) override { transientChange(change); }
    void elementsChanged() override { notifyChange(); }

Q_SIGNALS:
    // A published value was assigned.
    void published();

private:
    friend class EditorDrafts;
    friend class EditorInlineText;
    friend class EditorStyle;
    friend class EditorTransforms;

    // ---- Core (AnnotationEditorController.cpp)
    // Records `baseline` as one undo step when the document differs from it, then refreshes
    // canUndo/canRedo; true when a step was recorded.
    bool recordIfChanged(const AnnotationSnapshot& baseline);
    // Records the pointer gesture's or inline edit's baseline the same way, then forgets it.
    void commitGestureBaseline();
    void refreshUndoFlags();
    void notifyChange();
    // The merge ids of the undo steps that join their predecessors.
    enum class MergeId { styleSteps = 1, liveColor };
    // Records the change since `before` as a step with a merge id (see UndoStack::recordMerging).
    void recordMergingStep(const AnnotationSnapshot& before, MergeId id, double window);
    // Holds back writing the stored defaults until the burst under way rests.
    void holdBurstWrites();

    // ---- Tools (EditorTools.cpp)
    void handleToolChange(AnnotationTool previous);

    // ---- Translate mode (EditorTranslate.cpp, EditorTranslations.cpp)
    struct TranslateRun;
    // Cancels the run under way: it is logged as cancelled and its answer is dropped.
    void cancelTranslateRun();
    void startTranslateTicker();
    void stopTranslateTicker();
    void scheduleTranslateTick();
    // Puts the output's translated elements in place of the document's, as one undo step.
    void replaceTranslations(const std::vector<AnnotationElement>& elements);
    // Looks the text up in the dictionary when it is one word; clears the entry otherwise.
    void lookUpWord(const QString& text);

    // ---- Commands (EditorCommands.cpp)
    void insertRespectingZOrder(const AnnotationElement& element);
    EditorSelectionCommands& selectionCommands() { return m_selectionCommands; }
    // Undo (or redo with `forward`) after closing a pending colour change or burst of steps.
    void stepThroughHistory(bool forward);

    // ---- Gestures (EditorGestures.cpp)
    void pressOnElement(const AnnotationElement& hit, Point at, bool additive);
    void startDraft(Point at);
    void discardTinyDraft(const QUuid& id);
    // After a marquee step: the style controls show a primary the marquee made.
    void syncMarqueePrimary(const std::optional<QUuid>& before);
    void tidyFreehandDraft(const QUuid& id);

    // ---- Stored state
    EditorServices m_services;
    Lifetime m_lifetime;
    AnnotationTool m_tool = AnnotationTool::arrow;
    bool m_keepSelectionOnToolChange = false;
    std::unique_ptr<annotation::MosaicEngine> m_mosaic;
    annotation::HitCache m_hits;
    annotation::UndoStack m_undo{kUndoLimit};

    std::optional<AnnotationSnapshot> m_gestureBaseline;
    std::optional<Point> m_cropStart;
    // The editor's marquee takes in what it meets, on a touching edge too.
    EditorMarquee m_marquee{*this, ElementSelection::MarqueeHit::touchingEdge};
    std::optional<AnnotationSnapshot> m_styleGestureBaseline;
    // A style gesture's many steps (a slider drag, a burst of wheel steps) write the stored
    // defaults once, when it ends.
    std::optional<SettingsService::FileBatch> m_styleGestureWrites;
    // The writes of the stored defaults held back during a burst, and their release at its rest.
    std::optional<SettingsService::FileBatch> m_burstWrites;
    Cancellable m_burstWritesRelease;
    EditorInlineText m_inlineText{*this, &m_style};
    EditorTransforms m_transforms{*this, &m_style};
    EditorDrafts m_drafts{*this};
    // The editor duplicates only the primary (on top, effects below) with its leader along, and
    // reorders the primary alone, keeping the region effects below.
    EditorSelectionCommands m_selectionCommands{*this, EditorSelectionCommands::Rules{}};
    // The wheel steps each selected element's own property, and the style controls follow.
    WheelSizing m_wheelSizing{*this, &m_style, WheelSizing::Rules{}};
    // The translation run under way, if any.
    std::shared_ptr<TranslateRun> m_translateRun;
    // Set while the elapsed-seconds ticker runs.
    std::optional<Cancellable> m_translateTicker;
    // Numbers the dictionary look-ups: only the newest one's answer is kept.
    std::uint64_t m_lookUpGeneration = 0;
};

} // namespace tulvo::editor
