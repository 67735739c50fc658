#pragma once

// What a key typed into a pin window does, by the pin's kind and mode. The pin window asks this for
// every key press it receives and performs the answer; a key answered `pass` goes on to the focused
// view (a text pin's editor takes its plain keys, Delete and the arrows that way).
//
// Modifiers in the desktop's names: Ctrl is the shortcut modifier (Ctrl+W, Ctrl+=), Super+H hides or
// shows every pin, Shift makes an arrow move ten pixels. Ctrl+C copies the text selected in an image
// while there is some, else the pin's content; while a text pin is edited, Ctrl+X, C, V, A and Z are
// its editor's. Pure.

#include <QPointF>
#include <QString>
#include <Qt>

namespace tulvo {

namespace PinnedImageKeyCommands {

enum class Action {
    pass,
    close,
    finishTextEditing,
    finishImageTextSelection,
    // Moves the pin by `Outcome::offset` (global coordinates, y down).
    move,
    toggleAllVisibility,
    toggleTextEditing,
    zoomIn,
    zoomOut,
    resetZoom,
    makeOpaque,
    toggleShadow,
    save,
    toggleImageTextSelection,
    rotate,
    flipHorizontally,
    flipVertically,
    toggleVideoPlayback,
    // Marks a still image up in place.
    beginImageEditing,
    // Copies the pin's content, as its Copy entry does.
    copy,
    // Copies the text selected in the image.
    copyImageTextSelection,
    // Translates the still image in its in-place editor.
    translate,
};

struct KeyPress {
    int key = 0; // Qt::Key
    Qt::KeyboardModifiers modifiers;
    // What the key types, as Qt reports it.
    QString text;
};

// What the pin is and what it can do now.
struct PinFacts {
    bool isBrowsing = false;
    bool isEditingText = false;
    bool isSelectingImageText = false;
    // An image without a video.
    bool isStillImage = false;
    bool isImage = false;
    bool isText = false;
    // The pin has a player for its video.
    bool hasVideoPlayer = false;
    // The still image can be marked up in place.
    bool canEditImage = false;
    // The desktop can read text in images.
    bool supportsImageText = false;
    // A translation engine can be used now.
    bool canTranslate = false;
    // The pin's content can be saved to a file here.
    bool canSave = false;
    // Text is selected in the image (selection on, and the selection covers some text).
    bool hasImageTextSelection = false;
};

struct Outcome {
    Outcome(Action action = Action::pass, QPointF offset = {}) : action(action), offset(offset) {}
    Action action;
    QPointF offset;
    bool operator==(const Outcome&) const = default;
};

Outcome route(const KeyPress& press, const PinFacts& facts);

} // namespace PinnedImageKeyCommands

} // namespace tulvo
