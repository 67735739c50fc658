#include "quicklook/QuickLookWindow.h"

#include "core/BackgroundExecutor.h"
#include "core/MainQueue.h"
#include "core/RegularFile.h"
#include "files/FileMetadata.h"
#include "files/ImageDownsampler.h"
#include "files/PdfDocument.h"
#include "localization/Localizer.h"
#include "media/MediaPlayer.h"
#include "quicklook/QuickLookThumbnail.h"
#include "system/SecurityScopedFileAccess.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeType>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace tulvo::quicklook_window_detail {

constexpr QSize defaultWindowSize{900, 700};
constexpr int fileIconSide = 128;

// An image fitted into the widget, aspect kept, never enlarged past its pixels.
class ImagePreview final : public QWidget {
public:
    explicit ImagePreview(QImage image, QWidget* parent = nullptr)
        : QWidget(parent), m_image(std::move(image))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QSize fitted = m_image.size();
        if (fitted.width() > width() || fitted.height() > height()) fitted.scale(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.drawImage(target, m_image);
    }

private:
    QImage m_image;
};

// HTML as formatted text only: nothing it names (images, style sheets, other files) is loaded. The
// document asks itself, so this holds on whatever thread it is parsed and in whatever view it shows.
class ResourceFreeTextDocument final : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

// The markup parsed into a document for the main thread: parsing up to maxTextBytes of HTML takes long
// enough to hold up the GUI thread, so it happens on the reading thread.
std::unique_ptr<QTextDocument> parsedHtml(const QString& markup)
{
    auto document = std::make_unique<ResourceFreeTextDocument>();
    document->setHtml(markup);
    // Only the thread an object belongs to can hand it on; the view that shows it lives on the main thread.
    if (const QCoreApplication* application = QCoreApplication::instance())
        document->moveToThread(application->thread());
    return document;
}

// The pictures of a video, scaled to fit and centred; nothing for audio.
class FrameView final : public QWidget {
public:
    using QWidget::QWidget;
    void setFrame(const QImage& frame)
    {
        m_frame = frame;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_frame.isNull()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSize fitted = m_frame.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.drawImage(target, m_frame);
    }

private:
    QImage m_frame;
};

// A player for audio and video with one play/pause button.
class MediaPreview final : public QWidget {
public:
    MediaPreview(const QUrl& url, std::unique_ptr<MediaPlayer> player, const Localizer& texts,
                 QWidget* parent = nullptr)
        : QWidget(parent), m_texts(texts), m_player(std::move(player))
    {
        auto* layout = new QVBoxLayout(this);
        m_video = new FrameView(this);
        layout->addWidget(m_video, 1);
        m_button = new QPushButton(this);
        layout->addWidget(m_button, 0, Qt::AlignHCenter);
        setPlaying(false);
        m_player->setFrameReceiver([this](const QImage& frame) { m_video->setFrame(frame); });
        // At its end the file stays loaded: the button plays it again from the start.
        m_player->load(url, false, [this] {
            setPlaying(false);
            m_player->seek(0, {});
        });
        QObject::connect(m_button, &QPushButton::clicked, this, [this] {
            if (m_playing) {
                m_player->pause();
            } else {
                m_player->play();
            }
            setPlaying(!m_playing);
        });
    }
    ~MediaPreview() override
    {
        m_player->setFrameReceiver({});
        m_player->pause();
    }

private:
    void setPlaying(bool playing)
    {
        m_playing = playing;
        m_button->setText(
            m_texts.text(playing ? QStringLiteral("quicklook.pause") : QStringLiteral("quicklook.play")));
    }

    const Localizer& m_texts;
    std::unique_ptr<MediaPlayer> m_player;
    FrameView* m_video = nullptr;
    QPushButton* m_button = nullptr;
    bool m_playing = false;
};

// At most `limit` bytes from the start of a regular file.
std::optional<QByteArray> readPrefix(const QString& path, qint64 limit)
{
    std::optional<RegularFile::Descriptor> descriptor = RegularFile::open(path);
    if (!descriptor) return std::nullopt;
    QFile file;
    if (!file.open(descriptor->fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) return std::nullopt;
    return file.read(limit);
}

QString decodeText(const QByteArray& bytes, bool html)
{
    QStringDecoder decoder =
        html ? QStringDecoder::decoderForHtml(bytes)
             : QStringDecoder(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
    if (!decoder.isValid()) decoder = QStringDecoder(QStringConverter::Utf8);
    return decoder.decode(bytes);
}

QWidget* textPreview(const QString& text)
{
    auto* view = new QPlainTextEdit;
    view->setReadOnly(true);
    view->setPlainText(text);
    return view;
}

// The file's icon, its name and, when there is one, the line that describes it.
QWidget* filePreview(const QString& path, const std::optional<QString>& description)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->addStretch(1);
    auto* icon = new QLabel(box);
    icon->setPixmap(QPixmap::fromImage(QuickLookThumbnail::fileIcon(path, fileIconSide)));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto* name = new QLabel(QFileInfo(path).fileName(), box);
    name->setAlignment(Qt::AlignCenter);
    name->setTextFormat(Qt::PlainText);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    layout->addWidget(name);
    auto* line = new QLabel(description.value_or(QString()), box);
    line->setAlignment(Qt::AlignCenter);
    line->setTextFormat(Qt::PlainText);
    layout->addWidget(line);
    layout->addStretch(1);
    return box;
}

// The first pages drawn; none when the file is no PDF that can be read.
std::vector<QImage> pdfPages(const QString& path)
{
    std::optional<RegularFile::Descriptor> descriptor = RegularFile::open(path);
    if (!descriptor) return {};
    QFile file;
    if (!file.open(descriptor->fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) return {};
    // The document reads the file as it renders: the file stays open until the pages are drawn.
    const std::unique_ptr<PdfDocument> document = PdfDocument::open(file);
    if (!document) return {};
    std::vector<QImage> pages;
    const int count = std::min(document->pageCount(), QuickLookWindow::maxPDFPages);
    for (int index = 0; index < count; ++index) {
        const QSizeF points = document->pageSize(index);
        if (!(points.width() > 0)) continue;
        const double dpi = 72.0 * QuickLookWindow::pdfPageWidth / points.width();
        QImage image = document->render(index, dpi);
        if (!image.isNull()) pages.push_back(std::move(image));
    }
    return pages;
}

QWidget* pdfPreview(const std::vector<QImage>& images)
{
    auto* pages = new QWidget;
    auto* layout = new QVBoxLayout(pages);
    for (const QImage& image : images) {
        auto* label = new QLabel(pages);
        label->setPixmap(QPixmap::fromImage(image));
        label->setAlignment(Qt::AlignHCenter);
        layout->addWidget(label);
    }
    auto* scroll = new QScrollArea;
    scroll->setWidget(pages);
    scroll->setWidgetResizable(true);
    return scroll;
}

} // namespace tulvo::quicklook_window_detail

namespace tulvo {

namespace detail = quicklook_window_detail;

QuickLookContent::QuickLookContent() = default;
QuickLookContent::~QuickLookContent() = default;
QuickLookContent::QuickLookContent(QuickLookContent&&) noexcept = default;
QuickLookContent& QuickLookContent::operator=(QuickLookContent&&) noexcept = default;

QuickLookPreviewKind quickLookPreviewKind(const QString& path)
{
    // Only a regular file is opened for its content: a FIFO or a device named like a video or a
    // picture would hold up the window's reader until a writer came, or never end.
    if (!RegularFile::isRegular(path)) return QuickLookPreviewKind::file;
    const QMimeType type = QuickLookThumbnail::contentType(path);
    const QString name = type.name();
    if (type.inherits(QStringLiteral("application/pdf"))) return QuickLookPreviewKind::pdf;
    if (name.startsWith(u"image/") && QImageReader::supportedMimeTypes().contains(name.toLatin1())) {
        return QuickLookPreviewKind::image;
    }
    if (type.inherits(QStringLiteral("text/html"))) return QuickLookPreviewKind::html;
    if (type.inherits(QStringLiteral("text/rtf")) || type.inherits(QStringLiteral("application/rtf"))) {
        return QuickLookPreviewKind::richText;
    }
    if (name.startsWith(u"audio/") || name.startsWith(u"video/")) return QuickLookPreviewKind::media;
    if (type.inherits(QStringLiteral("text/plain"))) return QuickLookPreviewKind::text;
    return QuickLookPreviewKind::file;
}

QuickLookContent loadQuickLookContent(const SecurityScopedFileAccess& fileAccess, const Localizer& texts,
                                      const QUrl& url)
{
    QuickLookContent content;
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
    const QuickLookPreviewKind kind =
        url.isLocalFile() ? quickLookPreviewKind(path) : QuickLookPreviewKind::file;
    switch (kind) {
    case QuickLookPreviewKind::image:
        if (auto image = ImageDownsampler::downsample(fileAccess, url, QuickLookWindow::maxImagePixel)) {
            content.kind = kind;
            content.image = std::move(image->image);
            return content;
        }
        break;
    case QuickLookPreviewKind::text:
    case QuickLookPreviewKind::richText:
    case QuickLookPreviewKind::html:
        if (auto bytes = detail::readPrefix(path, QuickLookWindow::maxTextBytes)) {
            content.kind = kind;
            if (kind == QuickLookPreviewKind::html)
                content.html = detail::parsedHtml(detail::decodeText(*bytes, true));
            else
                content.text = detail::decodeText(*bytes, false);
            return content;
        }
        break;
    case QuickLookPreviewKind::pdf:
        content.pdfPages = detail::pdfPages(path);
        if (!content.pdfPages.empty()) {
            content.kind = kind;
            return content;
        }
        break;
    // Described too: without a player it is shown as any other file.
    case QuickLookPreviewKind::media: content.kind = kind; break;
    case QuickLookPreviewKind::file: break;
    }
    content.description = FileMetadata::describe(fileAccess, path, texts);
    return content;
}

QuickLookWindow::QuickLookWindow(std::shared_ptr<const SecurityScopedFileAccess> fileAccess,
                                 std::shared_ptr<const Localizer> texts, std::shared_ptr<MainQueue> mainQueue,
                                 std::shared_ptr<BackgroundExecutor> executor,
                                 std::shared_ptr<MediaPlayerMaking> players, QWidget* parent)
    : QWidget(parent, Qt::Window), m_fileAccess(std::move(fileAccess)), m_texts(std::move(texts)),
      m_mainQueue(std::move(mainQueue)), m_executor(std::move(executor)), m_players(std::move(players))
{
    resize(detail::defaultWindowSize);
    auto* layout = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_title);
    m_stack = new QStackedLayout;
    layout->addLayout(m_stack, 1);
}

QuickLookWindow::~QuickLookWindow()
{
    // No content arrives from here on.
    m_lifetime.end();
    endControl();
}

bool QuickLookWindow::isPanelVisible() const
{
    return isVisible();
}

void QuickLookWindow::orderOut()
{
    hide();
}

void QuickLookWindow::makeKeyAndOrderFront()
{
    if (!m_controllingPresenter) {
        std::shared_ptr<QuickLookPresenter> presenter = m_presenter.lock();
        if (presenter && presenter->acceptsPreviewPanelControl()) {
            m_controllingPresenter = presenter;
            presenter->beginPreviewPanelControl(*this);
        }
    }
    if (!isVisible()) {
        // Centred on the screen under the pointer, and no larger than it.
        const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen) screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QRect area = screen->availableGeometry();
            resize(size().boundedTo(area.size()));
            move(area.center() - rect().center());
        }
    }
    show();
    raise();
    activateWindow();
}

void QuickLookWindow::reloadData()
{
    showItem(0);
}

void QuickLookWindow::setDataSource(std::weak_ptr<QuickLookPreviewDataSource> dataSource)
{
    m_dataSource = std::move(dataSource);
}

void QuickLookWindow::setDelegate(std::weak_ptr<QuickLookPreviewDelegate> delegate)
{
    m_delegate = std::move(delegate);
}

void QuickLookWindow::setPreview(QWidget* view, std::optional<QuickLookPreviewKind> kind)
{
    if (m_preview != nullptr) {
        m_stack->removeWidget(m_preview);
        // Deleted at once: a player must stop with its preview.
        delete m_preview;
    }
    m_preview = view;
    m_currentKind = kind;
    if (view != nullptr) {
        m_stack->addWidget(view);
        m_stack->setCurrentWidget(view);
    }
}

void QuickLookWindow::clearPreview()
{
    // A load under way now shows nothing.
    ++m_generation;
    m_loading = false;
    setPreview(nullptr, std::nullopt);
    m_title->clear();
}

void QuickLookWindow::showItem(qsizetype index)
{
    clearPreview();
    const std::shared_ptr<QuickLookPreviewDataSource> source = m_dataSource.lock();
    if (!source) return;
    const qsizetype count = source->numberOfPreviewItems();
    if (count <= 0) return;
    index = std::clamp<qsizetype>(index, 0, count - 1);
    const std::optional<QuickLookItem> item = source->previewItemAt(index);
    if (!item) return;
    m_currentIndex = index;
    const QUrl url = item->previewItemURL();
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
    const QString name = item->title.isEmpty() ? QFileInfo(path).fileName() : item->title;
    setWindowTitle(name);
    m_title->setText(count > 1 ? m_texts->text(QStringLiteral("quicklook.itemPosition"), name,
                                               qint64(index + 1), qint64(count))
                               : name);

    // The icon and name until the content is read.
    m_loading = true;
    setPreview(detail::filePreview(path, std::nullopt), std::nullopt);
    // Only the hop back is bound to the window: its destructor never waits for a slow file.
    // A dropped result is freed on the main thread, where its document belongs.
    auto shown = m_lifetime.bind([this, generation = m_generation, url](QuickLookContent& content) {
        if (generation != m_generation) return;
        showContent(url, std::move(content));
    });
    m_executor->post([access = m_fileAccess, texts = m_texts, mainQueue = m_mainQueue, url,
                      shown = std::move(shown)]() mutable {
        auto content = std::make_shared<QuickLookContent>(loadQuickLookContent(*access, *texts, url));
        mainQueue->async(
            [shown = std::move(shown), content = std::move(content)]() mutable { shown(*content); });
    });
}

void QuickLookWindow::showContent(const QUrl& url, QuickLookContent&& content)
{
    m_loading = false;
    QuickLookPreviewKind kind = content.kind;
    QWidget* view = nullptr;
    switch (kind) {
    case QuickLookPreviewKind::image: view = new detail::ImagePreview(std::move(content.image)); break;
    case QuickLookPreviewKind::text:
    case QuickLookPreviewKind::richText: view = detail::textPreview(content.text); break;
    case QuickLookPreviewKind::html: {
        if (!content.html) break;
        // Links are not followed.
        auto* browser = new QTextBrowser;
        browser->setOpenLinks(false);
        browser->setOpenExternalLinks(false);
        // Parsed already: the view only lays it out, in the view's own font as its own text would be.
        QTextDocument* document = content.html.release();
        document->setParent(browser);
        document->setDefaultFont(browser->font());
        browser->setDocument(document);
        view = browser;
        break;
    }
    case QuickLookPreviewKind::pdf: view = detail::pdfPreview(content.pdfPages); break;
    case QuickLookPreviewKind::media:
        // Without a player the file is shown by its icon and description.
        if (auto player = m_players ? m_players->makePlayer() : nullptr)
            view = new detail::MediaPreview(url, std::move(player), *m_texts);
        break;
    case QuickLookPreviewKind::file: break;
    }
    if (view == nullptr) {
        kind = QuickLookPreviewKind::file;
        view =
            detail::filePreview(url.isLocalFile() ? url.toLocalFile() : url.toString(), content.description);
    }
    setPreview(view, kind);
}

void QuickLookWindow::keyPressEvent(QKeyEvent* event)
{
    if (const std::shared_ptr<QuickLookPreviewDelegate> delegate = m_delegate.lock()) {
        if (delegate->handlePreviewPanelEvent(*event)) return;
    }
    switch (event->key()) {
    case Qt::Key_Escape: orderOut(); return;
    case Qt::Key_Left:
    case Qt::Key_Up:
        if (m_currentIndex > 0) showItem(m_currentIndex - 1);
        return;
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (const auto source = m_dataSource.lock();
            source && m_currentIndex + 1 < source->numberOfPreviewItems()) {
            showItem(m_currentIndex + 1);
        }
        return;
    default: QWidget::keyPressEvent(event);
    }
}

void QuickLookWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A minimised window is still open.
    if (!isMinimized()) {
        clearPreview();
        endControl();
    }
}

void QuickLookWindow::endControl()
{
    std::shared_ptr<QuickLookPresenter> presenter = std::exchange(m_controllingPresenter, nullptr);
    m_dataSource.reset();
    m_delegate.reset();
    if (presenter) presenter->endPreviewPanelControl(*this);
}

} // namespace tulvo
