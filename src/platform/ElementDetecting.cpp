#include "platform/ElementDetecting.h"

#include <QStringList>

#include <cmath>

namespace tulvo {

bool isNearlySameFrame(const QRectF& a, const QRectF& b)
{
    return std::abs(a.left() - b.left()) <= kSameFrameTolerance &&
           std::abs(a.top() - b.top()) <= kSameFrameTolerance &&
           std::abs(a.width() - b.width()) <= kSameFrameTolerance &&
           std::abs(a.height() - b.height()) <= kSameFrameTolerance;
}

ElementChain buildElementChain(const ElementHandle& hit, int maxDepth, ElementTreeReading& tree)
{
    ElementChain chain;
    ElementHandle element = hit;
    for (int visited = 0; element && visited < maxDepth; ++visited) {
        const std::optional<QRectF> frame = tree.frame(element);
        if (frame && frame->width() >= 1 && frame->height() >= 1 &&
            (chain.empty() || !isNearlySameFrame(*frame, chain.back().frame)))
            chain.push_back({element, *frame});
        // The last level's container is not asked for: it would not be visited.
        if (visited + 1 < maxDepth) element = tree.parent(element);
    }
    return chain;
}

std::optional<QString> readableText(std::span<const std::optional<QString>> candidates)
{
    for (const std::optional<QString>& candidate : candidates)
        if (candidate && !candidate->trimmed().isEmpty()) return *candidate;
    return std::nullopt;
}

QString describePoint(QPointF point)
{
    return QStringLiteral("(%1, %2)").arg(point.x()).arg(point.y());
}

QString describeFrame(const QRectF& frame)
{
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height());
}

QString describeFrames(const ElementChain& chain)
{
    QStringList frames;
    for (const DetectedElement& element : chain)
        frames.append(describeFrame(element.frame));
    return u'[' + frames.join(QStringLiteral(", ")) + u']';
}

bool isAXDebugEnabled()
{
    return qEnvironmentVariableIsSet("TULVO_AX_DEBUG");
}

void axLogTo(std::FILE* stream, const std::function<QString()>& message)
{
    if (!isAXDebugEnabled() || !stream) return;
    // One write per line, so lines from several threads do not interleave.
    const QByteArray line = "[AX] " + message().toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stream);
    std::fflush(stream);
}

} // namespace tulvo
