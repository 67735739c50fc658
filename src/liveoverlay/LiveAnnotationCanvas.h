#pragma once

// The live canvas: the ink a user draws over the live screen of one display (presentation mode makes
// one per display, the recording session one). It owns an annotation document whose base image is a
// fully transparent image of the canvas's size, so everything drawn is ink over whatever is on screen,
// and it draws with the live tools, selects, moves, resizes and erases elements, edits text and step
// badges inline, shows a fading laser trail, lets ink expire after a set lifetime and keeps its own
// undo history.
//
// What it has in common with the annotation editor is the editor's: the elements and their undo
// history are the annotation engine's, the drawing tools are the editor's tools (annotation::AnnotationTool
// adds only the laser and the eraser) with their drafts, cursor kinds and element kinds; moving and
// resizing the selection are the editor's transforms, committing a typed text or badge label is the
// editor's inline editing, the commands on the selection (delete, duplicate, drawing order, nudge,
// recolour, resize to a preset, clear) are the editor's selection commands and the selecting marquee
// is the editor's marquee, all over this canvas as their editing host and on its undo history, each
// with live drawing's rules; the selection rules, the lines of the text field, badge numbering and an
// arrow's eased bend are the editor's own pieces. What is live drawing's alone: the laser trail, ink
// that fades, the eraser's strokes and drawing only when the host turns it on.
//
// This is the model: it holds all the state and every operation, and no widget. The view
// (LiveAnnotationCanvasView) paints it and forwards the pointer to it:
//  - Coordinates: the view is y-down like the document, so a view point IS the image point; laser
//    samples and the size hint's anchor use the same coordinates.
//  - Pointer events come in as points with modifier flags and a click count (LivePointerEvent); the
//    wheel as deltas (LiveWheelEvent).
//  - Redraws go out through `onNeedsDisplay(rect)`: the area to repaint, or none for the whole canvas.
//  - The cursor is data (LiveCanvasCursor), which the view maps to a QCursor; `onCursorChange`
//    carries a new one while no button is down and at every drag step.
//  - Timers (arrow-bend easing, laser, ink expiry, size hint, wheel and nudge commit) run on the
//    injected main queue bound to the canvas's lifetime, and ages use the injected clock's monotonic
//    time (`uptime()`), so tests move time by hand. Destroying the canvas stops every timer; a pending
//    wheel or nudge edit is then not recorded.
//
// The hosts own the keyboard: they map keys to the commands below, pick tools with LiveTools::tool,
// set the colour with setColor(), and forward Shift and Alt changes to updateDraftModifiers().
// Keys: Ctrl selects (selection toggles and the marquee), Alt draws from the centre, Shift
// constrains.
//
// Main thread only. The operations are defined across several files, one per behaviour, named at
// each group below.

#include "annotation/AnnotationDocument.h"
#include "annotation/AnnotationElement.h"
#include "annotation/Coordinates.h"
#include "annotation/HitIndex.h"
#include "annotation/MosaicEngine.h"
#include "annotation/RGBAColor.h"
#include "annotation/SegmentCurve.h"
#include "annotation/SelectionHandles.h"
#include "annotation/UndoStack.h"
#include "core/Clock.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "editor/EditingHost.h"
#include "editor/EditorDraftBend.h"
#include "editor/EditorInlineText.h"
#include "editor/EditorMarquee.h"
#include "editor/EditorSelectionCommands.h"
#include "editor/EditorTransforms.h"
#include "editor/InlineFieldLines.h"
#include "editor/WheelSizing.h"
#include "liveoverlay/LiveCanvasTimer.h"
#include "liveoverlay/LiveSizePreset.h"
#include "liveoverlay/LiveTools.h"

#include <QImage>
#include <QPainterPath>
#include <QString>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QMimeData;
class QPainter;

namespace tulvo {

namespace editor {
class AnnotationElementClipboard;
class EditorClipboard;
} // namespace editor

class LiveContextMenuHost;
struct LiveContextMenuAction;
struct LiveContextMenuContext;
struct LiveContextMenuEnvironment;

// The modifier keys held during a pointer event, by their Linux names.
struct LiveModifiers {
    // Constrains: straight lines at 30-degree steps, squares and circles, kept proportions.
    bool shift = false;
    // New shapes grow from their centre.
    bool alt = false;
    // Selection (toggle, marquee) and opacity on the wheel.
    bool ctrl = false;
    bool operator==(const LiveModifiers&) const = default;
};

// One press, drag or release of the left button.
struct LivePointerEvent {
    // View point = image point (y-down).
    annotation::Point point;
    LiveModifiers modifiers;
    // 2 for a double click.
    int clickCount = 1;
};

// One wheel or trackpad scroll step.
struct LiveWheelEvent {
    annotation::Point point;
    // Positive makes things larger. A mouse wheel gives notches (1 per notch: Qt's angle delta / 120);
    // a trackpad gives pixels with `precise` set.
    double deltaX = 0;
    double deltaY = 0;
    bool precise = false;
    LiveModifiers modifiers;
};

// The pointer's look over the canvas, as data the view maps to a QCursor.
struct LiveCanvasCursor {
    enum class Shape { arrow, crosshair, openHand, closedHand, iBeam, brush, badge };
    Shape shape = Shape::arrow;
    // brush: the round brush's diameter; badge: the badge's diameter.
    double diameter = 0;
    // brush and badge.
    annotation::RGBAColor color{};
    // badge: the label the next step badge gets.
    QString label;
    bool operator==(const LiveCanvasCursor&) const = default;
};

// One sample of a laser trail and when it was taken (monotonic seconds).
struct LaserSample {
    annotation::Point point;
    double at = 0;
    bool operator==(const LaserSample&) const = default;
};

// When an element appeared (monotonic seconds) and its full opacity, for ink expiry.
struct InkBirthday {
    double at = 0;
    double opacity = 1;
    bool operator==(const InkBirthday&) const = default;
};

// The inline text editor while text or a badge label is edited. The view shows a field from it and
// reports its text back.
struct LiveTextField {
    QString text;
    double fontSize = 18;
    annotation::RGBAColor color{};
    QString fontName;
    bool centered = false;
    // How the field's lines sit: their height, headroom and baseline, as the view lays them out.
    editor::InlineFieldLines lines;
    // When set, fixes the baseline offset of every line of the field.
    std::optional<double> baselineAscent;
    // The field's frame in view coordinates.
    annotation::Rect frame;
};

// What a live canvas is given: made once by its host.
struct LiveCanvasServices {
    // Timers run here.
    std::shared_ptr<MainQueue> mainQueue;
    // Ages, fades and throttles read its monotonic time (uptime()).
    std::shared_ptr<const Clock> clock;
    // The element clipboard shared with the annotation editor (one per process); none: copy and
    // paste of elements do nothing.
    editor::AnnotationElementClipboard* elementClipboard = nullptr;
};

// Privately an editing host: the editor's transforms move and resize its elements, and the editor's
// inline editing commits its texts and badge labels.
class LiveAnnotationCanvas : private editor::EditingHost {
public:
    // What the current pointer gesture is doing.
    class DragMode {
    public:
        enum class Case { resize, none, draft, move, erase, marquee, laser };

        // Dragging one handle of the single selected element.
        static DragMode resize(annotation::Handle handle) { return DragMode(Case::resize, handle); }
        static DragMode none() { return DragMode(Case::none); }
        static DragMode draft() { return DragMode(Case::draft); }
        static DragMode move() { return DragMode(Case::move); }
        static DragMode erase() { return DragMode(Case::erase); }
        static DragMode marquee() { return DragMode(Case::marquee); }
        static DragMode laser() { return DragMode(Case::laser); }

        Case kind() const { return m_case; }
        // The dragged handle, only with resize.
        std::optional<annotation::Handle> handle() const { return m_handle; }
        bool operator==(const DragMode&) const = default;

    private:
        explicit DragMode(Case c, std::optional<annotation::Handle> handle = std::nullopt)
            : m_case(c), m_handle(handle)
        {
        }
        Case m_case;
        std::optional<annotation::Handle> m_handle;
    };

    // The size hint on screen: where (view point) and until when (monotonic seconds).
    struct SizeHint {
        annotation::Point at;
        double until = 0;
        bool operator==(const SizeHint&) const = default;
    };

    // Everything the canvas keeps besides the host-set properties, in one place. Hosts and tests read
    // it through state(); only the canvas's own operations change it.
    struct State {
        std::optional<QUuid> selectedID;
        // Further selected elements; the order of the set is the order of allSelectedIDs().
        std::set<QUuid> coSelectedIDs;
        // What the current erase gesture will remove.
        std::set<QUuid> erasePending;
        std::optional<annotation::Rect> eraseMarquee;
        DragMode dragMode = DragMode::none();
        // Set only while dragMode is draft.
        std::optional<QUuid> draftID;
        annotation::Point dragStartImage;
        annotation::Point lastDragImage;
        // The document before the gesture, recorded for undo when the gesture changed anything.
        std::optional<annotation::AnnotationSnapshot> gestureBaseline;
        bool gestureChanged = false;
        // The document before a run of wheel or nudge edits.
        std::optional<annotation::AnnotationSnapshot> wheelBaseline;
        std::optional<LiveCanvasTimer> wheelCommitTimer;
        annotation::RGBAColor currentColor = annotation::colors::red;
        std::vector<std::vector<LaserSample>> laserStrokes;
        std::optional<LiveCanvasTimer> laserTimer;
        std::map<QUuid, InkBirthday> birthdays;
        std::optional<LiveCanvasTimer> expiryTimer;
        // Set while a step badge's label is edited.
        std::optional<double> editingBadgeRadius;
        // The size a tool takes when chosen with the wheel or a preset while nothing was selected.
        std::map<annotation::AnnotationTool, double> pendingSizes;
        std::optional<SizeHint> sizeHint;
        std::optional<LiveCanvasTimer> sizeHintTimer;
        std::optional<LiveTextField> textField;
        annotation::Point textAnchorImage;
        double textFieldHugWidth = 0;
    };

    // ---- State and set-up (LiveAnnotationCanvas.cpp)

    static constexpr int kUndoLimit = 100;

    // A canvas of `size` points (rounded, at least 1 x 1) with no elements and an empty history.
    LiveAnnotationCanvas(annotation::Size size, LiveCanvasServices services);
    // Stops every timer; a pending wheel or nudge edit is not recorded.
    ~LiveAnnotationCanvas();
    LiveAnnotationCanvas(const LiveAnnotationCanvas&) = delete;
    LiveAnnotationCanvas& operator=(const LiveAnnotationCanvas&) = delete;

    // The transparent base of a size in points: sides rounded half away from zero, at least 1; ARGB32
    // premultiplied, sRGB, fully transparent.
    static QImage transparentBase(annotation::Size size);

    // Host-set properties: plain values the canvas reads.
    // The canvas reacts to the pointer only when true. Turning it off ends no gesture: a host that
    // turns it off calls endStroke().
    bool isDrawingEnabled = false;
    annotation::AnnotationTool tool = annotation::AnnotationTool::freehand;
    // When true, a plain click on an unselected element draws instead of selecting it.
    bool selectionRequiresCommand = false;
    // The host of the context menu's host rows; not owned (the host outlives its canvases or clears it).
    LiveContextMenuHost* contextMenuHost = nullptr;
    // Called when inline text editing starts or ends.
    std::function<void()> onTextEditingChange;
    // Called after the document may have changed (the end of every gesture and the document commands).
    std::function<void()> onDocumentChange;
    // Font size of new text and the base size of the text and step tools; changing it alters no element.
    double fontSize = 18;

    // Installed by the view: repaint this rectangle (view coordinates), or everything for none.
    std::function<void(std::optional<annotation::Rect>)> onNeedsDisplay;
    // Installed by the view: show this cursor.
    std::function<void(const LiveCanvasCursor&)> onCursorChange;

    const State& state() const { return m_state; }
    // The bend an arrow draft shows, easing towards the one its gesture asks for.
    const editor::EditorDraftBend& draftBend() const { return m_draftBend; }
    const annotation::AnnotationDocument& document() const { return m_document; }
    annotation::MosaicEngine& mosaic() { return *m_mosaic; }

    bool hasSelection() const;
    bool isEditingText() const;
    // The label the next step badge gets.
    QString nextStepLabel() const;
    bool canUndo() const;
    bool canRedo() const;

    // Resizes the canvas and its document (presentation mode, when a display changes): elements are
    // scaled, the undo history starts afresh; the same rounded size changes nothing.
    void resizeCanvas(annotation::Size size);

    // The co-selected ids in the set's order, then the primary when set and not among them.
    std::vector<QUuid> allSelectedIDs() const;
    // The first element with the id, or null.
    const annotation::AnnotationElement* element(const QUuid& id) const;

    // ---- Pointer gestures (LiveCanvasGestures.cpp)

    static constexpr double kHitTolerance = 6;
    static constexpr double kLeaderTolerance = 6;
    static constexpr double kHandlePickRadius = 8;
    // How far outside a text's visual box its corner handles sit.
    static constexpr double kTextHandleOutset = 8;

    void mouseDown(const LivePointerEvent& event);
    void mouseDragged(const LivePointerEvent& event);
    // Always ends the gesture, also while drawing is disabled.
    void mouseUp(const LivePointerEvent& event);
    // The pointer moved over the canvas with no button down, or entered it: the cursor for the point.
    void mouseMoved(annotation::Point point);
    // The pointer left the canvas: the arrow cursor.
    void mouseExited();
    // Ends the gesture in progress and commits it: one undo step when it changed the document, then
    // onDocumentChange.
    void finishGesture();
    // The selecting marquee's rectangle while one is dragged.
    std::optional<annotation::Rect> marqueeRect() const { return m_marquee.rect(); }
    // The handle of the single selected element under a point, or none.
    std::optional<annotation::Handle> handleHit(annotation::Point point) const;
    // The cursor for a point when no button is down.
    LiveCanvasCursor cursorAt(annotation::Point point) const;
    // The cursor during a drag, by drag mode.
    LiveCanvasCursor dragCursor() const;
    // The handles of one element as the canvas draws and picks them, in image coordinates, in
    // drawing order: a text's four outset corners, else the engine's handles (the leader spawn only
    // for step badges).
    static std::vector<annotation::HandlePoint> liveHandles(const annotation::AnnotationElement& element);
    // The four corner handles of a text element: top-left, top-right, bottom-left, bottom-right.
    static std::vector<annotation::HandlePoint> textHandles(const annotation::AnnotationElement& element);

    // ---- Wheel sizing and size hint (LiveCanvasWheel.cpp)

    static constexpr double kPreciseWheelFactor = 0.1;
    static constexpr double kShiftWheelFactor = 10;
    static constexpr double kOpacityWheelFactor = 0.02;
    // What the wheel changes, by how much a step and within which range. Steps come in the points of
    // wheelDelta(); opacity moves kOpacityWheelFactor a point.
    static constexpr editor::WheelSizes kLiveWheel{.opacity = {{0.05, 1}, kOpacityWheelFactor},
                                                   .fontSize = {{8, 120}, 1},
                                                   .lineWidth = {{1, 50}, 1},
                                                   .toolLettering = {{10, 160}, 1},
                                                   .toolWidth = {{1, 60}, 1}};
    static constexpr double kWheelCommitDelay = 0.5;
    static constexpr double kSizeHintLife = 1.1;
    static constexpr double kSizeHintInterval = 0.05;
    static constexpr double kSizeHintFade = 0.35;

    // The wheel over the canvas: sizes or fades the selection, else sets the current tool's size.
    // False while drawing is disabled: the view passes the event on.
    bool scrollWheel(const LiveWheelEvent& event);
    // Records a pending run of wheel or nudge edits as one undo step.
    void commitPendingWheelGesture();
    // The size hint's plate, sample and label, in view coordinates, for its painter; none while no hint
    // shows. `labelSize` is the label's size in the hint's font.
    struct SizeHintLayout {
        annotation::Rect plate;
        // The dot's diameter, or the letter's point size.
        double sampleSize = 0;
        // Text and step tools show the letter "A", the others a dot.
        bool letter = false;
        // Where the dot's bounding square or the letter's baseline starts.
        annotation::Point sampleOrigin;
        QString label;
        // The label's top-left corner.
        annotation::Point labelOrigin;
        // 0 to 1: the fade of the hint's last moments.
        double alpha = 0;
        annotation::RGBAColor ink{};
    };
    std::optional<SizeHintLayout> sizeHintLayout(annotation::Size labelSize) const;
    // Paints the hint (last, above everything else).
    void drawSizeHint(QPainter& painter) const;

    // ---- Drafts and arrow bending (LiveCanvasDrafts.cpp)

    // A badge drawn here gets a leader once dragged this far from its centre.
    static constexpr double kMinimumLeaderLength = 12;
    static constexpr double kStrokeSimplifyTolerance = 0.75;

    // Reshapes the draft for the current image point.
    void updateDraft(annotation::Point current, bool constrained, bool fromCenter);
    // Shift or Alt changed mid-drag: reshapes the draft at the last drag point.
    void updateDraftModifiers(bool constrained, bool fromCenter);

    // ---- Selection and editing commands (LiveCanvasEditing.cpp)

    static constexpr double kDuplicateOffset = 16;

    // The document holds at least one element.
    bool hasStrokes() const;
    void clearSelection();
    // Selects every element, the topmost as primary.
    void selectAllElements();
    void deleteSelection();
    // Copies 16 points right and down, on top; the copies become the selection.
    void duplicateSelection();
    // One step, or to the front (forward) or back, in the drawing order.
    void changeSelectionLayer(bool forward, bool toEdge);
    // Moves the selection; a run of nudges is one undo step after 0.5 s of quiet.
    void nudgeSelection(double dx, double dy);
    void undo();
    void redo();
    // Removes all ink (and the laser trail) as one undoable change.
    void clear();
    // Ends the pointer gesture in progress, if any, as a mouse up would.
    void endStroke();

    // ---- Element clipboard, image paste and drops (LiveCanvasClipboard.cpp, by "livelayers")

    // Pasted elements land this far right of and below what was copied (again with every paste), as
    // far as a duplicate does.
    static constexpr double kPasteOffset = kDuplicateOffset;
    // Device pixels per point when the view tells none.
    static constexpr double kDefaultBackingScale = 2;
    // Installed by the view: the pointer's view point, for centring a pasted picture under it (used
    // only when inside the canvas).
    std::function<std::optional<annotation::Point>()> pointerLocation;
    // Installed by the view: device pixels per point of the canvas's screen.
    std::function<double()> backingScaleFactor;

    // Copies the selection to the element clipboard, noting the clipboard's change count; false
    // with nothing selected. The desktop clipboard is not written.
    bool copySelection(const editor::EditorClipboard& pasteboard);
    bool cutSelection(const editor::EditorClipboard& pasteboard);
    // The copied elements (one offset further each time) while nothing else was copied since, else a
    // picture the clipboard holds, else the copied elements: one undo step, selected. False while
    // drawing is off, while text is typed, or with nothing usable.
    bool pasteClipboard(const editor::EditorClipboard& pasteboard);
    // The clipboard's picture as an image element; false without one.
    bool pasteImage(const editor::EditorClipboard& pasteboard);
    // The picture as a selected image element, fitted into the canvas around the anchor (image
    // point; none: the centre): one undo step. An open text field is discarded first.
    QUuid insertImage(const annotation::AnnotationImage& image, std::optional<annotation::Point> anchor);
    // A drag that names a local picture file or carries picture data, while drawing is on.
    bool canAcceptDrop(const QMimeData& data) const;
    // The dropped picture centred on the drop point; also while text is typed (the typed text goes).
    bool performDrop(const QMimeData& data, annotation::Point at);

    // ---- Colour and size changes (LiveCanvasStyle.cpp)

    // The style of a new element drawn with the tool.
    annotation::AnnotationStyle currentStyle(annotation::AnnotationTool tool) const;
    // Makes the colour current and recolours the selection (one undo step when there is one).
    void setColor(const annotation::RGBAColor& color);
    // Resizes the selection to the preset, or sets the current tool's size when nothing is selected.
    void applySize(LiveSizePreset preset);
    // The canvas's font size for the text and step tools, else the tool's default line width.
    double baseSize(annotation::AnnotationTool tool) const;

    // ---- Context-menu bridge (LiveCanvasContextMenu.cpp, by "livemenu"); the menu presenter itself
    // lives with the view.

    // A right click at a view point: none while drawing is off, without a host or when the host offers
    // no menu (then nothing changes); else commits an open text field and gives the menu's context.
    std::optional<LiveContextMenuContext> beginContextMenu(annotation::Point point);
    // After every menu beginContextMenu() opened has closed: tells the host.
    void endContextMenu();
    // What was clicked and what is selected: may select the clicked element, or clear the selection
    // on empty canvas.
    LiveContextMenuContext contextMenuContext(annotation::Point point,
                                              const LiveContextMenuEnvironment& environment);
    // Carries out a row: the editing ones here, the others by the host (dropped without one).
    void perform(const LiveContextMenuAction& action);

    // ---- Text and badge editing (LiveCanvasText.cpp, by "livelayers")

    static constexpr double kTextFieldInitialWidth = 260;
    static constexpr double kTextFieldInitialHeight = 30;
    // A new text's field is at least this wide, also when empty.
    static constexpr double kTextFieldMinimumWidth = 200;
    // Installed by the view: the field opened, moved, changed its look or closed.
    std::function<void()> onTextFieldChange;

    void beginTextEditing(annotation::Point at);
    void beginTextEditing(const annotation::AnnotationElement& existing);
    void beginBadgeEditing(const annotation::AnnotationElement& existing);
    void installTextField(double fontSize, const annotation::RGBAColor& color, const QString& text,
                          const QString& fontName, bool centered);
    void layoutTextField();
    void commitTextEditing();
    void cancelTextEditing();
    // Closes the field, discarding what was typed.
    void tearDownTextField();
    void textFieldDidChange(const QString& text);

    // ---- Laser pointer (LiveCanvasLaser.cpp, by "livelayers")

    static constexpr double kLaserTrailLife = 0.55;
    static constexpr double kLaserInterval = 1.0 / 60.0;
    // A new sample closer than this to the last one only refreshes its time.
    static constexpr double kLaserMergeDistance = 1.5;
    static constexpr int kLaserSubdivisions = 4;
    // The whole ribbon and its end dots, composited once.
    static constexpr double kLaserTrailAlpha = 0.72;
    static constexpr double kLaserMaxHalfWidth = 4;
    static constexpr double kLaserHeadHaloDiameter = 18;
    static constexpr double kLaserHeadHaloAlpha = 0.35;
    static constexpr double kLaserHeadCoreDiameter = 7;
    static constexpr double kLaserHeadCoreAlpha = 0.9;
    // Below this tangent length the ribbon's normal is (0, 1).
    static constexpr double kLaserDegenerateTangent = 0.001;

    // The ribbon's half width for a sample of that age: 4 when new, 1.5 at the end of its life.
    static double laserHalfWidth(double age);
    // What the trail covers now, grown by the head's halo; none without samples.
    std::optional<annotation::Rect> laserBounds() const;
    void appendLaserSample(annotation::Point point);
    void ensureLaserTimer();
    void tickLaser();
    void drawLaserTrail(QPainter& painter) const;
    // Catmull-Rom resampling through every sample, times interpolated alike; fewer than 3 samples or
    // subdivisions below 2 come back unchanged.
    static std::vector<LaserSample> laserSmoothed(const std::vector<LaserSample>& stroke, int subdivisions);
    static QPainterPath laserRibbon(const std::vector<LaserSample>& stroke, double now);
    void clearLaser();

    // ---- Ink expiry (LiveCanvasInkExpiry.cpp, by "livelayers")

    static constexpr double kExpiryInterval = 0.05;
    // Elements fade out linearly during this last part of their life.
    static constexpr double kExpiryFade = 0.6;
    // Smaller opacity differences are not written.
    static constexpr double kExpiryOpacityTolerance = 0.002;

    double elementLifetime() const { return m_elementLifetime; }
    // 0 or less stops expiry and restores full opacities; a positive value stamps every element
    // without a birthday and starts the expiry tick.
    void setElementLifetime(double seconds);
    void stampBirthday(const QUuid& id);
    void stampMissingBirthdays();
    void ensureExpiry();
    void tickExpiry();
    void restoreExpiringOpacities();
    void adjustOpacityQuietly(const QUuid& id, double opacity);

    // ---- Drawing and ink snapshots (LiveCanvasDrawing.cpp, by "livelayers")

    static constexpr double kHandleDotDiameter = 7;
    // Room around an element's drawn extent for its selection chrome, in repaint areas.
    static constexpr double kChromeMargin = 12;
    // Colours of the selection chrome and the erase rectangle; the view sets them from its palette
    // before every pass.
    QColor chromeAccent = QColor(0x0a, 0x84, 0xff);
    QColor chromeSecondary = QColor(0x80, 0x80, 0x80);

    // The pass, clipped to `dirty` (view coordinates) when given: elements (those an erase will
    // remove at half opacity), erase rectangle, selection chrome, marquee, the typed text's frame,
    // laser trail and size hint.
    void draw(QPainter& painter, std::optional<annotation::Rect> dirty) const;
    // The elements alone in a transparent sRGB image of the canvas size times the scale (at least
    // 1 x 1 pixel).
    std::optional<QImage> renderInk(double scale) const;
    void drawSelectionChrome(QPainter& painter, const annotation::AnnotationElement& element,
                             bool withHandles) const;
    void drawSelectionMarquee(QPainter& painter) const;
    void drawEraseMarquee(QPainter& painter) const;
    // A dashed accent rectangle: line width 1, 4 on, 3 off.
    void drawDashedFrame(QPainter& painter, const annotation::Rect& rect) const;
    // A white dot of diameter 7 ringed with the accent.
    void drawHandleDot(QPainter& painter, annotation::Point at) const;
    // What an element's pixels and its chrome may cover: its visual box grown by its stroke, outline,
    // shadow and the chrome margin (the whole canvas for kinds drawn across it).
    annotation::Rect drawnBounds(const annotation::AnnotationElement& element) const;
    static annotation::Rect outsetRect(const annotation::Rect& rect, double by);
    static annotation::Rect unitedRect(const annotation::Rect& a, const annotation::Rect& b);

private:
    // Decoded pictures of image elements, kept between passes.
    mutable annotation::AnnotationImageDecodeCache m_images;

public:
private:
    // ---- State and set-up
    // Monotonic seconds of the injected clock.
    double now() const;
    void setNeedsDisplay(std::optional<annotation::Rect> dirty = std::nullopt);
    void setCursor(const LiveCanvasCursor& cursor);
    void notifyDocumentChange();
    LiveCanvasTimer startTimer(double interval, bool repeats, std::function<void()> tick);
    // The elements of allSelectedIDs() that exist, in that order.
    std::vector<annotation::AnnotationElement> resolvedSelection() const;
    annotation::AnnotationElement* mutableElement(const QUuid& id);

    // ---- Pointer gestures
    // The front-most element within the hit tolerance of an image point.
    std::optional<QUuid> elementAt(annotation::Point point) const;
    // Clears the selection and starts a draft (or new text) at the point.
    void beginDrawing(annotation::Point point, const LiveModifiers& modifiers);
    void beginMove(annotation::Point point);
    // The size a tool draws with now: its pending size, else its default line width.
    double toolSize(annotation::AnnotationTool tool) const;

    // ---- Wheel sizing
    // The wheel's signed delta after the precise and Shift factors.
    static double wheelDelta(const LiveWheelEvent& event);
    void adjustPendingSize(const LiveWheelEvent& event);
    void showSizeHint(annotation::Point at);
    void tickSizeHint();
    void armWheelCommit();

    // ---- Drafts
    // The draft branch of finishGesture().
    void finishDraft();

    // ---- Selection and editing commands
    void pruneDanglingSelection();
    // Puts back the document an undo or redo gave, if any.
    void applyRestored(const std::optional<annotation::AnnotationSnapshot>& restored);

    // ---- Context-menu bridge
    // Takes the leader lines off the selected step badges, as one undo step.
    void removeSelectedLeaders();

    // ---- Text and badge editing
    // The existing text or badge a field is open on.
    std::optional<QUuid> editedElementID() const;
    // Closes the field once the edit has been committed or cancelled.
    void closeTextField();

    // ---- As the editing host of the editor's transforms and inline editing
    const annotation::AnnotationDocument& editedDocument() const override { return m_document; }
    // Marks the gesture under way as a change.
    void modifyDocument(const std::function<void(annotation::AnnotationDocument&)>& change) override;
    annotation::AnnotationStyle newElementStyle() const override;
    // New elements go on top.
    void insertElement(const annotation::AnnotationElement& element) override;
    std::optional<QUuid> primarySelection() const override { return m_state.selectedID; }
    const std::set<QUuid>& coSelection() const override { return m_state.coSelectedIDs; }
    void setPrimarySelection(std::optional<QUuid> primary) override { m_state.selectedID = primary; }
    void setCoSelection(std::set<QUuid> co) override { m_state.coSelectedIDs = std::move(co); }
    // The undo group is the gesture's baseline.
    void beginUndoGroup() override;
    void commitUndoGroup() override;
    bool revertUndoGroup() override;
    void recordUndoStep(const annotation::AnnotationSnapshot& before) override;
    // A burst (wheel steps, nudges) is one undo step once it has rested for kWheelCommitDelay.
    void changeInBurst(const std::function<void()>& change) override;
    void elementsChanged() override { setNeedsDisplay(); }

    LiveCanvasServices m_services;
    State m_state;
    annotation::AnnotationDocument m_document;
    // Live drawing's marquee takes in an element only where its visual box shares area with it.
    editor::EditorMarquee m_marquee{*this, editor::ElementSelection::MarqueeHit::sharedArea};
    // Moves and resizes the selection during a move or resize gesture.
    editor::EditorTransforms m_transforms{*this, nullptr};
    // Which element a field is open on, and what its commit or cancel does to the document.
    editor::EditorInlineText m_inlineText{*this, nullptr};
    // Live drawing duplicates and reorders the whole selection, on top; a copied badge's leader keeps
    // pointing at what the original points at.
    editor::EditorSelectionCommands m_selectionCommands{
        *this,
        {.layerOrder = editor::SelectionCommands::LayerOrder::wholeSelectionAsBlock,
         .duplicateScope = editor::SelectionCommands::DuplicateScope::selection,
         .copiedLeader = editor::SelectionCommands::CopiedLeader::keepsItsTarget,
         .duplicatePlacement = editor::SelectionCommands::Placement::onTop,
         .duplicateOffset = {kDuplicateOffset, kDuplicateOffset}}};
    // The wheel sizes a text's lettering and every other element's width, and fades the selection
    // with Ctrl; live drawing keeps no style memory.
    editor::WheelSizing m_wheelSizing{
        *this,
        nullptr,
        {.sizes = kLiveWheel,
         .property = editor::WheelSizing::Rules::Property::fontSizeElseLineWidth,
         .ctrlStepsOpacity = true}};
    // Only an arrow bends while drawn here; the easing stops once the drag is over.
    editor::EditorDraftBend m_draftBend{
        *this,
        m_services.mainQueue,
        m_lifetime,
        {.bendingKinds = {annotation::AnnotationKind::Case::arrow}},
        [this] { return m_state.dragMode.kind() == DragMode::Case::draft ? m_state.draftID : std::nullopt; }};
    // The index elementAt() finds the element under the pointer through, kept for the elements.
    annotation::HitCache m_hits;
    std::unique_ptr<annotation::MosaicEngine> m_mosaic;
    annotation::UndoStack m_undoStack{kUndoLimit};
    double m_elementLifetime = 0;
    // Last: ends first, so no timer work starts while the members go.
    Lifetime m_lifetime;
};

} // namespace tulvo
