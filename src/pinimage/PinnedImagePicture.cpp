#include "pinimage/PinnedImagePicture.h"

#include "core/BackgroundExecutor.h"
#include "core/MainQueue.h"
#include "media/BoundedImageDecoder.h"

#include <algorithm>

namespace tulvo {

std::shared_ptr<PinnedImagePicture> PinnedImagePicture::holding(const QImage& decoded)
{
    return std::make_shared<PinnedImagePicture>(decoded, QByteArray(), nullptr, nullptr);
}

PinnedImagePicture::PinnedImagePicture(QImage decoded, QByteArray encoded,
                                       std::shared_ptr<MainQueue> mainQueue, BackgroundExecutor* executor)
    : m_image(std::move(decoded)), m_encoded(std::move(encoded)), m_size(m_image.size()),
      m_format(m_image.format()), m_devicePixelRatio(m_image.devicePixelRatio()),
      m_mainQueue(std::move(mainQueue)), m_executor(executor)
{
    if (m_encoded.isEmpty() || !m_mainQueue || !m_executor || m_image.isNull()) m_reproducible = false;
}

PinnedImagePicture::~PinnedImagePicture() = default;

QImage PinnedImagePicture::decode(const QByteArray& encoded, QSize size, QImage::Format format, double ratio)
{
    ImageDecodeLimits limits;
    // The picture was held decoded already: decoding it again may take as much.
    const qint64 bytes = qint64(size.width()) * size.height() * 4;
    limits.allocationLimitMB = std::max<int>(limits.allocationLimitMB, int(bytes / (1024 * 1024)) + 1);
    limits.maxSourcePixels =
        std::max<std::int64_t>(limits.maxSourcePixels, qint64(size.width()) * size.height());
    auto result = BoundedImageDecoder::decode(encoded, limits);
    if (!result || result->image.size() != size) return {};
    QImage image = std::move(result->image);
    if (image.format() != format) image.convertTo(format);
    image.setDevicePixelRatio(ratio);
    return image;
}

void PinnedImagePicture::whenDecoded(std::function<void()> ready)
{
    m_releaseWanted = false;
    if (isDecoded()) {
        if (ready) ready();
        return;
    }
    if (ready) m_waiting.push_back(std::move(ready));
    if (m_decoding) return;
    m_decoding = true;
    auto deliver =
        onMainThread<QImage>(m_mainQueue, m_lifetime, [this](const QImage& image) { decoded(image); });
    m_executor->post([encoded = m_encoded, size = m_size, format = m_format, ratio = m_devicePixelRatio,
                      deliver = std::move(deliver)] { deliver(decode(encoded, size, format, ratio)); });
}

bool PinnedImagePicture::decodeIfSmall()
{
    if (isDecoded()) return true;
    if (qint64(m_size.width()) * m_size.height() > kSynchronousDecodePixels) return false;
    m_releaseWanted = false;
    m_image = decode(m_encoded, m_size, m_format, m_devicePixelRatio);
    return !m_image.isNull();
}

void PinnedImagePicture::decoded(const QImage& image)
{
    m_decoding = false;
    if (m_image.isNull()) m_image = image;
    // Bytes that were checked give the picture back; were they to fail all the same, nothing waits
    // for ever on a picture that will not come.
    auto waiting = std::exchange(m_waiting, {});
    if (m_image.isNull()) return;
    for (auto& ready : waiting)
        ready();
}

void PinnedImagePicture::release()
{
    if (m_image.isNull() || m_reproducible == false || m_decoding) return;
    if (m_reproducible == true) {
        m_image = QImage();
        return;
    }
    m_releaseWanted = true;
    if (m_checking) return;
    m_checking = true;
    auto deliver = onMainThread<bool>(m_mainQueue, m_lifetime, [this](bool same) { checked(same); });
    m_executor->post([held = m_image, encoded = m_encoded, deliver = std::move(deliver)]() mutable {
        const bool same = decode(encoded, held.size(), held.format(), held.devicePixelRatio()) == held;
        // Both pictures go before the answer does: the one released on its arrival goes for good.
        held = QImage();
        deliver(same);
    });
}

void PinnedImagePicture::checked(bool reproducible)
{
    m_checking = false;
    m_reproducible = reproducible;
    if (reproducible && std::exchange(m_releaseWanted, false)) release();
}

} // namespace tulvo
