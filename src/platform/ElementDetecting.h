#pragma once

// The interface elements of other applications (a button, a text field, a list, a pane) as the
// desktop's accessibility service reports them. The selection overlay offers the element under the
// pointer and its containers as capture regions.
//
// Coordinates are those of the X screen's root window: pixels, origin at the top left, y down (the
// space accessibility services report on X11). Callers convert to and from their own spaces.
//
// Asking another application may take a while, and the main thread never waits on another process:
// every question is answered later, on the main thread through the main queue, and only while the
// caller's lifetime lasts. Each call to another application is bounded by a time-out.

#include "core/Lifetime.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tulvo {

// One element of another application; what it holds is the detector's business. Handles may be
// kept and released on any thread.
class ElementReference {
public:
    virtual ~ElementReference() = default;

protected:
    ElementReference() = default;
    ElementReference(const ElementReference&) = default;
    ElementReference& operator=(const ElementReference&) = default;
};
using ElementHandle = std::shared_ptr<const ElementReference>;

struct DetectedElement {
    ElementHandle element;
    // Root-window coordinates.
    QRectF frame;

    bool operator==(const DetectedElement&) const = default;
};

// Innermost first.
using ElementChain = std::vector<DetectedElement>;

class ElementDetecting {
public:
    virtual ~ElementDetecting() = default;

    // How many levels the selection overlay asks for.
    static constexpr int kOverlayMaxDepth = 16;
    // The role of a web page's content: a pointer there lands on one element for the whole page
    // until the browser exposes its tree.
    static constexpr auto kWebDocumentRole = u"document web";

    // Whether elements can be detected: the build offers it and the accessibility service answers.
    // Main thread; may ask the session bus (bounded by its time-out).
    virtual bool isAvailable() = 0;

    // The element of application `pid` at `point` and its containers, at most `maxDepth` levels,
    // innermost first (see buildElementChain for which levels are kept); empty when nothing answers.
    // A newer request supersedes this one while it waits or runs: a superseded request is never
    // answered.
    virtual void elementChain(QPointF point, qint64 pid, int maxDepth, const Lifetime& owner,
                              std::function<void(ElementChain)> done) = 0;

    // The element's role ("push button", "text", "document web", ...), or nothing.
    virtual void role(ElementHandle element, const Lifetime& owner,
                      std::function<void(std::optional<QString>)> done) = 0;

    // The element's text (see readableText), or nothing. Password fields are never read.
    virtual void text(ElementHandle element, const Lifetime& owner,
                      std::function<void(std::optional<QString>)> done) = 0;

    // Asks application `pid` to expose its elements, for toolkits that only do so on request.
    // Returns at once; nothing remembers what was asked.
    virtual void enableAccessibility(qint64 pid) = 0;

protected:
    ElementDetecting() = default;
    ElementDetecting(const ElementDetecting&) = default;
    ElementDetecting& operator=(const ElementDetecting&) = default;
};

// What walking up from an element needs of the element tree.
class ElementTreeReading {
public:
    virtual ~ElementTreeReading() = default;
    // The element's frame, or nothing when it has none.
    virtual std::optional<QRectF> frame(const ElementHandle& element) = 0;
    // The element's container, or null when it has none or it cannot be read.
    virtual ElementHandle parent(const ElementHandle& element) = 0;

protected:
    ElementTreeReading() = default;
    ElementTreeReading(const ElementTreeReading&) = default;
    ElementTreeReading& operator=(const ElementTreeReading&) = default;
};

// Frames that differ by at most this much in each of left, top, width and height stand for one
// level: the innermost of nested elements of nearly the same size is kept.
inline constexpr double kSameFrameTolerance = 2.0;

// Walks from `hit` through its containers, visiting at most `maxDepth` elements (none below 1).
// An element is kept with its frame when the frame is at least 1 x 1 and not within
// kSameFrameTolerance of the frame kept last; an element without a usable frame is skipped but its
// container is still visited. The walk ends at an element without a container.
ElementChain buildElementChain(const ElementHandle& hit, int maxDepth, ElementTreeReading& tree);

// Whether `a` and `b` are within kSameFrameTolerance of each other in every measure.
bool isNearlySameFrame(const QRectF& a, const QRectF& b);

// The first candidate that has something besides white space, as it was read (untrimmed); the
// candidates in order of preference: the text contents, the name, the description, the selected text.
std::optional<QString> readableText(std::span<const std::optional<QString>> candidates);

// "(x, y)" and "(x, y, width, height)", as debug lines write them.
QString describePoint(QPointF point);
QString describeFrame(const QRectF& frame);
// "[(x, y, w, h), ...]"
QString describeFrames(const ElementChain& chain);

// Whether accessibility debug lines are written: the environment variable TULVO_AX_DEBUG is present,
// whatever its value (also empty).
bool isAXDebugEnabled();

// Writes "[AX] " + the message + a line feed to `stream` when debug lines are on; the message is
// only built then.
void axLogTo(std::FILE* stream, const std::function<QString()>& message);
// The same on standard error.
inline void axLog(const std::function<QString()>& message)
{
    axLogTo(stderr, message);
}

} // namespace tulvo
