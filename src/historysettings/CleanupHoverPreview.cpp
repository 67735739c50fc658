#include "historysettings/CleanupHoverPreview.h"

#include "core/ClipStore.h"
#include "core/FileURLPathDecoder.h"
#include "core/MainQueue.h"
#include "panel/ClipDocuments.h"
#include "panel/ClipText.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panel/PanelImages.h"
#include "settingswindow/SettingsKit.h"
#include "ui/SymbolRegistry.h"

#include <QApplication>
#include <QFileInfo>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStandardItemModel>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tulvo {

namespace cleanup_preview_detail {

constexpr double kCornerRadius = 8;
constexpr int kPathSpacing = 4;

// The image scaled to fit, its aspect ratio kept, centred.
class FittedImage : public QWidget {
public:
    FittedImage(QImage image, QWidget* parent) : QWidget(parent), m_image(std::move(image)) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_image.isNull()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                            fitted);
        painter.drawImage(target, m_image);
    }

private:
    QImage m_image;
};

// The window's own surface: the window colour, rounded, with a hairline border.
class PreviewFrame : public QWidget {
public:
    PreviewFrame()
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(CleanupPreviewPlacement::kWidth, CleanupPreviewPlacement::kHeight);
        QPainterPath outline;
        outline.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        // Without a compositor a translucent window is black where it is clear: cut the corners off.
        setMask(QRegion(outline.toFillPolygon().toPolygon()));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), palette().color(QPalette::Window));
        QColor border = palette().color(QPalette::WindowText);
        border.setAlphaF(0.18f);
        painter.setPen(QPen(border, 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    }
};

} // namespace cleanup_preview_detail

// MARK: placement

QPoint CleanupPreviewPlacement::origin(const QRect& anchor, const std::vector<QRect>& windows,
                                       const std::vector<Screen>& screens,
                                       const std::optional<Screen>& primary)
{
    const QPoint centre(anchor.x() + anchor.width() / 2, anchor.y() + anchor.height() / 2);
    std::optional<QRect> host;
    for (const QRect& window : windows)
        if (window.contains(centre) && (!host || window.width() < host->width())) host = window;
    const int hostMinX = host ? host->x() : anchor.x();
    const int hostMaxX = host ? host->x() + host->width() : anchor.x() + anchor.width();

    int x = hostMaxX + kGap;
    int y = centre.y() - kHeight / 2;

    std::optional<Screen> screen;
    for (const Screen& candidate : screens)
        if (candidate.frame.intersects(anchor)) {
            screen = candidate;
            break;
        }
    if (!screen) screen = primary;
    if (!screen) return {x, y};

    const QRect& visible = screen->available;
    const int visibleMaxX = visible.x() + visible.width();
    const int visibleMaxY = visible.y() + visible.height();
    if (visibleMaxX - kScreenMargin < x + kWidth) x = hostMinX - kGap - kWidth;
    // Lower bound first: on a screen narrower than the window the right edge wins.
    x = std::min(std::max(x, visible.x() + kScreenMargin), visibleMaxX - kWidth - kScreenMargin);
    y = std::min(std::max(y, visible.y() + kScreenMargin), visibleMaxY - kHeight - kScreenMargin);
    return {x, y};
}

// MARK: dependencies

CleanupPreviewDeps CleanupPreviewDeps::of(ClipboardPanelViewModel& model)
{
    return CleanupPreviewDeps{
        .documents = model.documents(),
        .images = model.images(),
        .textReader = model.textReader(),
        .store = model.services().store,
        .executor = model.services().executor,
        .mainQueue = model.services().mainQueue,
    };
}

// MARK: the view

CleanupHoverPreview::CleanupHoverPreview(const ClipItem& item, const CleanupPreviewDeps& deps,
                                         QWidget* parent)
    : QWidget(parent), m_item(item), m_deps(deps)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kInset, kInset, kInset, kInset);
    rebuild();
    load();
}

CleanupHoverPreview::~CleanupHoverPreview()
{
    m_documentRequest.cancel();
    // The text view may show the document: it goes before the document does.
    delete m_view;
    m_view = nullptr;
}

CleanupHoverPreview::Content CleanupHoverPreview::content() const
{
    if (!m_loaded) return Content::loading;
    if (!m_image.isNull()) return Content::image;
    if (m_document) return Content::document;
    if (!m_paths.isEmpty()) return Content::paths;
    return Content::text;
}

QString CleanupHoverPreview::shownText() const
{
    return m_text.isEmpty() ? m_item.preview : m_text;
}

void CleanupHoverPreview::load()
{
    switch (m_item.kind) {
    case ClipKind::richText:
    case ClipKind::html:
        m_documentRequest = m_deps.documents.attributedDocument(
            m_item.id, m_lifetime.bind([this](std::shared_ptr<QTextDocument> doc) {
                if (!doc) {
                    loadFirstTextChunk();
                    return;
                }
                m_document = std::move(doc);
                finish();
            }));
        return;
    case ClipKind::fileURL: {
        auto apply = onMainThread<std::vector<QString>>(
            m_deps.mainQueue, m_lifetime, [this](std::vector<QString> paths) {
                if (paths.size() != 1) {
                    m_paths = QStringList(paths.begin(), paths.end());
                    finish();
                    return;
                }
                m_deps.images.fileClipShowsAsSingleImage(
                    m_item.id, m_lifetime.bind([this, paths](bool single) {
                        if (single) {
                            loadImage();
                            return;
                        }
                        m_paths = QStringList(paths.begin(), paths.end());
                        finish();
                    }));
            });
        m_deps.executor->post([store = m_deps.store, id = m_item.id, apply = std::move(apply)] {
            // A store that cannot answer leaves no paths, and so the clip's preview text.
            auto representations = store->representations(id);
            apply(representations ? FileURLPathDecoder::paths(*representations) : std::vector<QString>{});
        });
        return;
    }
    case ClipKind::image: loadImage(); return;
    case ClipKind::text:
    case ClipKind::color:
    case ClipKind::link:
    case ClipKind::other: loadFirstTextChunk(); return;
    }
}

void CleanupHoverPreview::loadImage()
{
    m_deps.images.sizedDisplayImage(m_item, kImagePixels,
                                    m_lifetime.bind([this](std::optional<SizedImage> image) {
                                        if (image) m_image = std::move(image->image);
                                        finish();
                                    }));
}

void CleanupHoverPreview::loadFirstTextChunk()
{
    // Only the first piece (at most ClipText::firstChunkBytes): very long texts stay cheap to hover.
    m_chunks = m_deps.textReader.plainTextChunks(m_item.id, m_lifetime.bind([this](PlainTextChunk chunk) {
        m_chunks.cancel();
        m_text = std::move(chunk.text);
        finish();
    }),
                                                 m_lifetime.bind([this] { finish(); }));
}

void CleanupHoverPreview::finish()
{
    if (m_loaded) return;
    m_loaded = true;
    rebuild();
}

void CleanupHoverPreview::rebuild()
{
    delete m_view;
    m_view = nullptr;
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    switch (content()) {
    case Content::loading: {
        auto* holder = new QWidget(this);
        auto* centred = new QVBoxLayout(holder);
        centred->addStretch();
        centred->addWidget(new CleanupLoadingIndicator(holder), 0, Qt::AlignHCenter);
        centred->addStretch();
        m_view = holder;
        break;
    }
    case Content::image: m_view = new cleanup_preview_detail::FittedImage(m_image, this); break;
    case Content::document: {
        auto* view = new QTextEdit(this);
        view->setFrameShape(QFrame::NoFrame);
        view->setReadOnly(true);
        view->setTextInteractionFlags(Qt::NoTextInteraction);
        view->setDocument(m_document.get());
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_view = view;
        break;
    }
    case Content::paths: {
        auto* model = new QStandardItemModel(this);
        const QImage symbol = Symbols::image(QStringLiteral("doc"), 14, devicePixelRatioF(),
                                             palette().color(QPalette::WindowText));
        for (const QString& path : std::as_const(m_paths)) {
            auto* row = new QStandardItem(QFileInfo(path).fileName());
            row->setEditable(false);
            if (!symbol.isNull()) row->setIcon(QIcon(QPixmap::fromImage(symbol)));
            model->appendRow(row);
        }
        auto* view = new QListView(this);
        model->setParent(view);
        view->setModel(model);
        view->setFrameShape(QFrame::NoFrame);
        view->setTextElideMode(Qt::ElideMiddle);
        view->setSpacing(cleanup_preview_detail::kPathSpacing / 2);
        view->setSelectionMode(QAbstractItemView::NoSelection);
        view->setFocusPolicy(Qt::NoFocus);
        view->setUniformItemSizes(true);
        m_view = view;
        break;
    }
    case Content::text: {
        auto* view = new QPlainTextEdit(this);
        view->setFrameShape(QFrame::NoFrame);
        view->setReadOnly(true);
        view->setTextInteractionFlags(Qt::NoTextInteraction);
        QFont font = view->font();
        font.setPixelSize(kTextPixelSize);
        view->setFont(font);
        view->setPlainText(shownText());
        m_view = view;
        break;
    }
    }
    m_view->setAutoFillBackground(false);
    if (auto* scroll = qobject_cast<QAbstractScrollArea*>(m_view)) {
        QPalette clear = scroll->palette();
        clear.setColor(QPalette::Base, Qt::transparent);
        scroll->setPalette(clear);
        scroll->viewport()->setAutoFillBackground(false);
    }
    layout->addWidget(m_view);
}

// MARK: the controller

CleanupPreviewController::CleanupPreviewController(CleanupPreviewDeps deps) : m_deps(std::move(deps)) {}

CleanupPreviewController::~CleanupPreviewController()
{
    m_lifetime.end();
    cancel();
}

void CleanupPreviewController::requestShow(const ClipItem& item, const QRect& anchor, const QPalette& palette)
{
    m_hideWork.cancel();
    if (m_currentID == item.id && m_panel) return;
    m_showWork.cancel();
    m_showWork = m_deps.mainQueue->after(kShowDelay, m_lifetime,
                                         [this, item, anchor, palette] { present(item, anchor, palette); });
}

void CleanupPreviewController::requestHide()
{
    m_showWork.cancel();
    m_hideWork.cancel();
    m_hideWork = m_deps.mainQueue->after(kHideDelay, m_lifetime, [this] { cancel(); });
}

void CleanupPreviewController::cancel()
{
    m_showWork.cancel();
    m_hideWork.cancel();
    m_panel.reset();
    m_currentID.reset();
}

void CleanupPreviewController::present(const ClipItem& item, const QRect& anchor, const QPalette& palette)
{
    // Never reused: each clip gets a fresh window, made after the old one is gone.
    m_panel.reset();

    std::vector<QRect> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowType() != Qt::ToolTip)
            windows.push_back(window->frameGeometry());
    std::vector<CleanupPreviewPlacement::Screen> screens;
    for (QScreen* screen : QGuiApplication::screens())
        screens.push_back({screen->geometry(), screen->availableGeometry()});
    std::optional<CleanupPreviewPlacement::Screen> primary;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        primary = CleanupPreviewPlacement::Screen{screen->geometry(), screen->availableGeometry()};

    auto panel = std::make_unique<cleanup_preview_detail::PreviewFrame>();
    panel->setPalette(palette);
    auto* layout = new QVBoxLayout(panel.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* preview = new CleanupHoverPreview(item, m_deps, panel.get());
    layout->addWidget(preview);
    panel->move(CleanupPreviewPlacement::origin(anchor, windows, screens, primary));
    panel->show();
    m_preview = preview;
    m_panel = std::move(panel);
    m_currentID = item.id;
}

// MARK: the loading indicator

CleanupLoadingIndicator::CleanupLoadingIndicator(QWidget* parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
}

void CleanupLoadingIndicator::paintEvent(QPaintEvent*)
{
    constexpr int kSpokes = 8;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const double radius = std::min(width(), height()) / 2.0;
    for (int spoke = 0; spoke < kSpokes; ++spoke) {
        QColor ink = settingskit::secondary(*this);
        // The spoke at the current step is darkest; the ones behind it fade.
        const int age = (m_step - spoke + kSpokes) % kSpokes;
        ink.setAlphaF(static_cast<float>(1.0 - 0.8 * age / kSpokes));
        painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
        const double angle = 2 * std::numbers::pi * spoke / kSpokes;
        const QPointF direction(std::sin(angle), -std::cos(angle));
        painter.drawLine(direction * radius * 0.45, direction * radius * 0.9);
    }
}

void CleanupLoadingIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // An animation frame, not a wait: Qt's timer is the one meant for it.
    if (!m_timer) m_timer = startTimer(100);
}

void CleanupLoadingIndicator::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_timer) killTimer(m_timer);
    m_timer = 0;
}

void CleanupLoadingIndicator::timerEvent(QTimerEvent*)
{
    m_step = (m_step + 1) % 8;
    update();
}

} // namespace tulvo
