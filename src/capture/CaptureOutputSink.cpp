#include "capture/CaptureOutputSink.h"

#include "core/UTI.h"
#include "pasteboard/OwnPasteboard.h"
#include "platform/GeneralPasteboard.h"

namespace tulvo {

PendingScreenshotPNG::PendingScreenshotPNG(std::shared_ptr<PromisedData> data) : m_data(std::move(data)) {}

PendingScreenshotPNG::~PendingScreenshotPNG()
{
    // Nothing more comes: readers still waiting are refused rather than left waiting.
    m_data->fulfil({});
}

void PendingScreenshotPNG::fulfil(const QByteArray& png) const
{
    m_data->fulfil(png);
}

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

bool CaptureOutputSink::writePromisedPNGToPasteboard(std::shared_ptr<PromisedData> png)
{
    return OwnPasteboard::writePromised(m_pasteboard, {{Representation{UTI::png, {}}}}, UTI::png,
                                        std::move(png), OwnPasteboardWrite::alreadyRecorded, &m_ownWrites)
        .has_value();
}

bool CaptureOutputSink::writeFileToPasteboard(const QUrl& file)
{
    return OwnPasteboard::writeFileURLs(m_pasteboard, {file}, OwnPasteboardWrite::alreadyRecorded,
                                        &m_ownWrites);
}

} // namespace tulvo
