#include "capture/CaptureOutputSink.h"

#include "core/UTI.h"
#include "pasteboard/OwnPasteboard.h"

namespace tulvo {

std::optional<QByteArray> CaptureDelivery::imageData() const
{
    if (const auto* image = std::get_if<Image>(&content)) return image->png;
    return std::nullopt;
}

bool CaptureOutputSink::writePNGToPasteboard(const QByteArray& png)
{
    return OwnPasteboard::write(m_pasteboard, {{Representation{UTI::png, png}}},
                                OwnPasteboardWrite::alreadyRecorded, &m_ownWrites);
}

bool CaptureOutputSink::writeFileToPasteboard(const QUrl& file)
{
    return OwnPasteboard::writeFileURLs(m_pasteboard, {file}, OwnPasteboardWrite::alreadyRecorded,
                                        &m_ownWrites);
}

} // namespace tulvo
