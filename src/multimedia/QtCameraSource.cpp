#include "multimedia/QtCameraSource.h"

#include "core/Lifetime.h"
#include "core/MainQueue.h"

#include <QCamera>
#include <QCameraDevice>
#include <QCameraFormat>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QThread>
#include <QVideoFrame>
#include <QVideoSink>

#include <cstdint>
#include <mutex>

namespace tulvo {

// Named, not anonymous: the capture is a member's type, and the file is compiled in a unity batch.
namespace qt_camera_source_impl {

constexpr QSize kFullHD(1920, 1080);
constexpr QSize kHD(1280, 720);

CameraDevice deviceOf(const QCameraDevice& device)
{
    return {.id = QString::fromUtf8(device.id()), .name = device.description()};
}

// The camera's format for `quality` (see the header); an invalid format when the camera lists none.
QCameraFormat formatFor(const QCameraDevice& device, CameraQuality quality)
{
    const QList<QCameraFormat> formats = device.videoFormats();
    const auto best = [&](auto accepts) {
        QCameraFormat chosen;
        for (const QCameraFormat& format : formats) {
            if (!accepts(format)) continue;
            const QSize size = format.resolution();
            const QSize chosenSize = chosen.resolution();
            const bool larger =
                qint64(size.width()) * size.height() > qint64(chosenSize.width()) * chosenSize.height();
            const bool sameButFaster = size == chosenSize && format.maxFrameRate() > chosen.maxFrameRate();
            if (chosen.isNull() || larger || sameButFaster) chosen = format;
        }
        return chosen;
    };
    const auto ofSize = [&](QSize size) {
        return best([size](const QCameraFormat& f) { return f.resolution() == size; });
    };
    if (quality == CameraQuality::hd1080) {
        if (const QCameraFormat format = ofSize(kFullHD); !format.isNull()) return format;
    }
    if (const QCameraFormat format = ofSize(kHD); !format.isNull()) return format;
    return best([](const QCameraFormat&) { return true; });
}

// The camera and what carries its pictures; made, used and destroyed on the camera thread.
struct Capture {
    QMediaCaptureSession session;
    QVideoSink sink;
    QCamera camera;

    explicit Capture(const QCameraDevice& device) : camera(device) {}
    // The session lets go of the camera and the sink before either goes.
    ~Capture()
    {
        camera.stop();
        session.setCamera(nullptr);
        session.setVideoSink(nullptr);
    }
};

} // namespace qt_camera_source_impl

struct QtCameraSource::Private {
    std::shared_ptr<MainQueue> mainQueue;
    QThread thread;
    // Lives on the camera thread: what runs there is queued to it.
    QObject* context = nullptr;

    // Guards the handlers and their generation, and is held while a handler runs, so that stop()
    // returns only once no handler runs.
    std::mutex handlerLock;
    std::uint64_t generation = 0;
    FrameHandler onFrame;
    ErrorHandler onError;

    // Main thread.
    std::optional<CameraDevice> active;
    // Camera thread.
    std::unique_ptr<qt_camera_source_impl::Capture> capture;

    // Last: ends first, so no error is reported once the source is gone.
    Lifetime lifetime;

    void onCameraThread(std::function<void()> work)
    {
        QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
    }

    // Tells the error handler of capture `started`, unless another capture was started or stopped
    // since.
    void report(CameraError error, std::uint64_t started)
    {
        mainQueue->async(lifetime, [this, error, started] {
            ErrorHandler handler;
            {
                const std::lock_guard guard(handlerLock);
                if (started != generation) return;
                handler = onError;
            }
            if (handler) handler(error);
        });
    }

    void deliver(const QVideoFrame& frame, std::uint64_t started)
    {
        if (!frame.isValid()) return;
        const QImage image = frame.toImage();
        if (image.isNull()) return;
        const std::lock_guard guard(handlerLock);
        if (started == generation && onFrame) onFrame(image);
    }

    // Camera thread.
    void open(const QCameraDevice& device, CameraQuality quality, std::uint64_t started)
    {
        capture.reset();
        capture = std::make_unique<qt_camera_source_impl::Capture>(device);
        if (const QCameraFormat format = qt_camera_source_impl::formatFor(device, quality); !format.isNull())
            capture->camera.setCameraFormat(format);
        capture->session.setCamera(&capture->camera);
        capture->session.setVideoSink(&capture->sink);
        QObject::connect(
            &capture->sink, &QVideoSink::videoFrameChanged, &capture->sink,
            [this, started](const QVideoFrame& frame) { deliver(frame, started); }, Qt::DirectConnection);
        QObject::connect(&capture->camera, &QCamera::errorOccurred, &capture->camera,
                         [this, started](QCamera::Error error) {
                             if (error != QCamera::NoError) report(CameraError::noUsableInput, started);
                         });
        if (!capture->camera.isAvailable()) {
            report(CameraError::noUsableInput, started);
            capture.reset();
            return;
        }
        capture->camera.start();
    }
};

QtCameraSource::QtCameraSource(std::shared_ptr<MainQueue> mainQueue) : m_d(std::make_unique<Private>())
{
    m_d->mainQueue = std::move(mainQueue);
    m_d->thread.setObjectName(QStringLiteral("camera"));
    m_d->context = new QObject;
    m_d->context->moveToThread(&m_d->thread);
    m_d->thread.start();
}

QtCameraSource::~QtCameraSource()
{
    stop();
    m_d->lifetime.end();
    Private* d = m_d.get();
    // The capture and the context go on their own thread, which then ends.
    m_d->onCameraThread([d] {
        d->capture.reset();
        delete d->context;
        QThread::currentThread()->quit();
    });
    m_d->thread.wait();
}

std::vector<CameraDevice> QtCameraSource::devices() const
{
    std::vector<CameraDevice> result;
    for (const QCameraDevice& device : QMediaDevices::videoInputs())
        result.push_back(qt_camera_source_impl::deviceOf(device));
    return result;
}

std::optional<CameraDevice> QtCameraSource::defaultDevice() const
{
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull()) return std::nullopt;
    return qt_camera_source_impl::deviceOf(device);
}

bool QtCameraSource::isAuthorized() const
{
    return defaultDevice().has_value();
}

void QtCameraSource::start(const std::optional<QString>& deviceID, CameraQuality quality,
                           FrameHandler onFrame, ErrorHandler onError)
{
    stop();
    QCameraDevice chosen = QMediaDevices::defaultVideoInput();
    if (deviceID) {
        for (const QCameraDevice& device : QMediaDevices::videoInputs())
            if (QString::fromUtf8(device.id()) == *deviceID) chosen = device;
    }
    std::uint64_t started = 0;
    {
        const std::lock_guard guard(m_d->handlerLock);
        started = ++m_d->generation;
        m_d->onFrame = std::move(onFrame);
        m_d->onError = std::move(onError);
    }
    if (chosen.isNull()) {
        m_d->report(CameraError::noDevice, started);
        return;
    }
    m_d->active = qt_camera_source_impl::deviceOf(chosen);
    Private* d = m_d.get();
    m_d->onCameraThread([d, chosen, quality, started] { d->open(chosen, quality, started); });
}

void QtCameraSource::setQuality(CameraQuality quality)
{
    if (!m_d->active) return;
    Private* d = m_d.get();
    m_d->onCameraThread([d, quality] {
        if (!d->capture) return;
        const QCameraFormat format =
            qt_camera_source_impl::formatFor(d->capture->camera.cameraDevice(), quality);
        if (!format.isNull() && !(format == d->capture->camera.cameraFormat()))
            d->capture->camera.setCameraFormat(format);
    });
}

void QtCameraSource::stop()
{
    {
        const std::lock_guard guard(m_d->handlerLock);
        ++m_d->generation;
        m_d->onFrame = {};
        m_d->onError = {};
    }
    if (!m_d->active) return;
    m_d->active.reset();
    Private* d = m_d.get();
    m_d->onCameraThread([d] { d->capture.reset(); });
}

std::optional<CameraDevice> QtCameraSource::activeDevice() const
{
    return m_d->active;
}

} // namespace tulvo
