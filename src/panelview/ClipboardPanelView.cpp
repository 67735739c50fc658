#include "panelview/ClipboardPanelView.h"
#include "panelview/ClipTranslationPane.h"

#include "interfacesettings/LookSettings.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panelview/BarCategoryTabs.h"
#include "panelview/BarPanelView.h"
#include "panelview/CategoryTabBar.h"
#include "panelview/ClipCardView.h"
#include "panelview/ClipDrag.h"
#include "panelview/ClipListPane.h"
#include "panelview/ClipRowContextMenu.h"
#include "panelview/DragPreviewMorpher.h"
#include "panelview/InlineAbbreviationField.h"
#include "panelview/PanelBottomOverlays.h"
#include "panelview/PanelChromeMenu.h"
#include "panelview/PanelTopBar.h"
#include "panelview/PreviewBody.h"
#include "panelview/PreviewBottomBar.h"
#include "panelview/PreviewColumn.h"
#include "panelview/PreviewContentViews.h"
#include "panelview/PreviewTextEditor.h"
#include "previews/FileContentThumbnail.h"
#include "previews/LinkPreview.h"
#include "ui/SourceAppIcon.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>

namespace tulvo {

using namespace panel_layout;

namespace {

// The clip list with its drag-out and the source applications' icons.
ClipListPane* makeListPane(ClipboardPanelViewModel& model, SourceAppIcon* appIcons, QWidget* parent)
{
    auto* pane = new ClipListPane(model, parent);
    if (appIcons) {
        pane->appIcon = [appIcons](const SourceApp& app, double points, bool dark) {
            return appIcons->cachedBitmap(app, points, dark, SourceAppIcon::fillTileZoom);
        };
        QObject::connect(appIcons, &SourceAppIcon::bitmapReady, pane, [pane] { pane->viewport()->update(); });
    }
    return pane;
}

} // namespace

ClipboardPanelView::ClipboardPanelView(ClipboardPanelViewModel& model, SourceAppIcon* appIcons,
                                       PreviewServices previews, QWidget* parent)
    : QWidget(parent), m_model(model), m_texts(model.texts()),
      m_dragMorpher(std::make_unique<DragPreviewMorpher>(model.mainQueue())),
      m_previewServices(std::move(previews))
{
    setObjectName(QStringLiteral("clipboardPanelView"));
    m_topBar = new PanelTopBar(model, m_texts, this);
    m_listPane = makeListPane(model, appIcons, this);
    m_listPane->onContextMenu = [this](const ClipItem& clip, const QPoint& globalPos) {
        ClipRowContextMenu::popup(m_model, clip, globalPos, m_listPane, m_theme);
    };
    m_listPane->onStartDrag = [this](const std::vector<ClipItem>& clips, QWidget* source) {
        startDrag(clips, source);
    };
    m_preview = new PreviewPane(model, m_texts, this);
    buildPreview();
    m_divider = new ListPreviewDivider(this);
    m_divider->onChanged = [this](double delta) {
        m_model.setListWidth(m_listWidthDrag.changed(delta, m_model.settings().listWidth));
    };
    m_divider->onEnded = [this] { m_listWidthDrag.ended(); };
    m_overlays = new PanelBottomOverlays(model, m_texts, *this);
    m_overlays->setBarColumn(m_listPane);
    m_bar = new BarPanelView(model, m_texts, this);
    markChromeSurface();
    // Cards get the list rows' menu, drag-out and application icons.
    m_bar->strip()->setCardSetUp([this, appIcons](ClipCardView& card) {
        // Ages read in the interface language.
        card.languageCode = [this] { return AppLanguage::code(m_model.language().language.resolved()); };
        card.onContextMenu = [this, &card](const ClipItem& clip, const QPoint& globalPos) {
            ClipRowContextMenu::popup(m_model, clip, globalPos, &card, m_theme);
        };
        card.onStartDrag = [this](const std::vector<ClipItem>& clips, QWidget* source) {
            startDrag(clips, source);
        };
        // A web link's card shows the site's icon.
        card.linkIcon = [this](const QUrl& url, double size, QWidget* parent) -> QWidget* {
            auto* icon = new LinkPreviewIcon(m_previewServices, parent);
            icon->setTheme(m_theme);
            icon->update(LinkPreviewIconInput{url, size});
            return icon;
        };
        // A card's abbreviation is edited in place, over its header.
        card.abbreviationField = [this](const ClipItem& clip, double fontSize, QWidget* parent) -> QWidget* {
            return new InlineAbbreviationField(m_model, clip, AbbreviationSurface::overlay, fontSize, m_theme,
                                               parent);
        };
        card.fileThumbnail = [this](const QString& path, int maxPixel, ClipCardView::FileThumbDone done) {
            // Drawn in the background through the previews' thumbnail cache; without one, file cards
            // show the file tile.
            const PreviewServices& services = m_previewServices;
            if (services.thumbnails && services.executor && services.mainQueue)
                FileThumbnails::load(services.thumbnails, *services.executor, services.mainQueue, path,
                                     maxPixel, std::move(done));
        };
        if (appIcons) {
            card.appIcon = [appIcons](const SourceApp& app, double points, bool dark) {
                return appIcons->cachedBitmap(app, points, dark, 1.0);
            };
            QObject::connect(appIcons, &SourceAppIcon::bitmapReady, &card, [&card] { card.update(); });
        }
    });
    // A drag of clips shrinks its image while it rests over a category tab of either row.
    m_topBar->tabs()->tabBar()->setDragMorpher(m_dragMorpher.get());
    m_bar->categoryTabs()->setDragMorpher(m_dragMorpher.get());
    m_topBar->raise();
    m_divider->raise();

    connect(&m_model, &ClipboardPanelViewModel::settingsChanged, this, &ClipboardPanelView::applySettings);
    connect(&m_model, &ClipboardPanelViewModel::searchFocusRequested, this, &ClipboardPanelView::focusSearch);
    connect(&m_model, &ClipboardPanelViewModel::selectionChanged, this,
            &ClipboardPanelView::selectionChanged);
    // The selection current now is not a change.
    m_lastSelectedID = m_model.selection().selectedID;
    applySettings();
}

ClipboardPanelView::~ClipboardPanelView() = default;

// The selected clip's preview: its content, the strip of facts and actions under it, and the editor
// that takes its place while the clip's text is edited.
void ClipboardPanelView::buildPreview()
{
    if (!m_previewServices.mainQueue) m_previewServices.mainQueue = m_model.mainQueue();
    if (!m_previewServices.texts) m_previewServices.texts = m_texts;
    auto* body = new PreviewBody(m_model, m_previewSnapshots);
    PreviewContentViews::install(
        *body, m_model, m_previewServices,
        makePreviewActions(m_model, [services = m_previewServices](const QString& text) {
            return writeDerivedText(services, text);
        }));
    m_preview->setBody(body);
    m_preview->setBottomBar(new PreviewBottomBar(m_model, m_model.mainQueue()));
    m_preview->setTranslationPane(new ClipTranslationPane(m_model, m_model.mainQueue()));
    auto* editor = new PreviewTextEditor(m_model);
    editor->onOpened = [this] { m_preview->showEditor(true); };
    editor->onClosed = [this] { m_preview->showEditor(false); };
    // The saved content shows once the preview loads the clip again.
    editor->onSaved = [this](const ClipItem&) { m_model.requestPreviewReload(); };
    m_preview->setEditor(editor);
}

// The drag carries the payload prepared for the pressed clip (the whole multi-selection when it
// belongs to one), so it starts from that clip.
void ClipboardPanelView::startDrag(const std::vector<ClipItem>& clips, QWidget* source)
{
    const auto pressed = m_model.state().drag.pendingDragItemID;
    const auto found =
        std::ranges::find_if(clips, [&](const ClipItem& clip) { return pressed && clip.id == *pressed; });
    if (found == clips.end()) return;
    ClipDrag::StartOptions options;
    options.morpher = m_dragMorpher.get();
    ClipDrag::start(m_model, *found, source, m_theme, options);
}

PanelSearchField* ClipboardPanelView::searchField() const
{
    return m_topBar->searchField();
}

void ClipboardPanelView::setSystemDark(bool dark)
{
    m_systemDark = dark;
    updateTheme();
}

void ClipboardPanelView::applySettings()
{
    const PanelSettings& settings = m_model.settings();
    const bool bar = isBar(settings.panelDisplayMode);
    // A bar's height is the bar's own (its handle keeps it within the bar limits).
    const MinimumSize minimum = windowMinimumSize(settings.previewVisible);
    setMinimumSize(qRound(minimum.width), bar ? 0 : qRound(minimum.height));
    m_bar->setVisible(bar);
    m_topBar->setVisible(!bar);
    m_listPane->setVisible(!bar);
    m_divider->setVisible(!bar && settings.previewVisible);
    m_preview->setVisible(!bar && settings.previewVisible);
    if (bar) m_bar->raise();
    updateTheme();
    layoutColumns();
}

void ClipboardPanelView::updateTheme()
{
    const LookSettings& look = m_model.look();
    const PanelTheme theme = PanelTheme::forSettings(look.appearanceMode, look.accentColor, m_systemDark);
    if (theme == m_theme && m_themeApplied) return;
    m_theme = theme;
    m_themeApplied = true;
    m_topBar->setTheme(theme);
    m_divider->setTheme(theme);
    m_preview->setTheme(theme);
    m_overlays->setTheme(theme);
    m_listPane->setTheme(theme);
    m_bar->setTheme(theme);
    update();
    Q_EMIT themeChanged();
}

QSize ClipboardPanelView::minimumSizeHint() const
{
    const PanelSettings& settings = m_model.settings();
    const MinimumSize minimum = windowMinimumSize(settings.previewVisible);
    // A bar's height is the bar's own.
    return {qRound(minimum.width), isBar(settings.panelDisplayMode) ? 0 : qRound(minimum.height)};
}

QSize ClipboardPanelView::sizeHint() const
{
    const PanelSettings& settings = m_model.settings();
    return {qRound(settings.windowWidth), qRound(settings.windowHeight)};
}

// A right click reaches the root from the deepest widget under the pointer, so each container that
// is bare panel surface there says so: the top bars, and the tab strips around and between their
// pills (a right click on a pill opens the tab's own menu and stops there). Rows, cards, the
// preview and the buttons are not.
void ClipboardPanelView::markChromeSurface()
{
    CategoryTabsSection* tabs = m_topBar->tabs();
    QScrollArea* strip = tabs->strip();
    for (QWidget* surface :
         {static_cast<QWidget*>(m_topBar), static_cast<QWidget*>(tabs), static_cast<QWidget*>(strip),
          strip->viewport(), strip->widget(), static_cast<QWidget*>(tabs->tabBar()),
          static_cast<QWidget*>(m_bar), static_cast<QWidget*>(m_bar->categoryTabs())}) {
        if (surface) surface->setProperty(panel_chrome_menu::kChromeSurfaceProperty, true);
    }
}

void ClipboardPanelView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!panel_chrome_menu::isChromeSurface(this, childAt(event->pos()))) {
        event->ignore();
        return;
    }
    event->accept();
    panel_chrome_menu::popup(m_model, event->globalPos(), this, m_theme);
}

void ClipboardPanelView::resizeEvent(QResizeEvent*)
{
    layoutColumns();
}

void ClipboardPanelView::layoutColumns()
{
    const PanelSettings& settings = m_model.settings();
    m_bar->setGeometry(rect());
    const int barHeight = m_topBar->preferredHeight();
    m_topBar->setGeometry(0, 0, width(), barHeight);
    const int columnsTop = barHeight + qRound(kThemeDividerHeight);
    const int columnsHeight = std::max(0, height() - columnsTop);
    const int pad = qRound(kListVerticalPadding);
    if (settings.previewVisible) {
        // The list keeps its stored width; the preview takes the rest.
        const int listWidth = std::min(width(), qRound(settings.listWidth));
        m_listPane->setGeometry(0, columnsTop + pad, listWidth, std::max(0, columnsHeight - 2 * pad));
        m_preview->setGeometry(listWidth, columnsTop, std::max(0, width() - listWidth), columnsHeight);
        const int grab = m_divider->width();
        m_divider->setGeometry(listWidth - grab / 2, columnsTop, grab, columnsHeight);
    } else {
        m_listPane->setGeometry(0, columnsTop + pad, width(), std::max(0, columnsHeight - 2 * pad));
    }
    m_overlays->place();
}

void ClipboardPanelView::paintEvent(QPaintEvent*)
{
    // The bar panel draws its own rounded background.
    if (m_bar->isVisibleTo(this)) return;
    QPainter painter(this);
    painter.fillRect(rect(), m_theme.background());
}

void ClipboardPanelView::showEvent(QShowEvent*)
{
    focusSearch();
}

void ClipboardPanelView::focusSearch()
{
    activeSearchField()->lineEdit()->setFocus(Qt::OtherFocusReason);
}

bool ClipboardPanelView::searchFocused() const
{
    return activeSearchField()->lineEdit()->hasFocus();
}

PanelSearchField* ClipboardPanelView::activeSearchField() const
{
    return m_bar->isVisibleTo(this) ? m_bar->searchField() : m_topBar->searchField();
}

void ClipboardPanelView::selectionChanged()
{
    const std::optional<ClipID> selected = m_model.selection().selectedID;
    if (m_lastSelectedID && *m_lastSelectedID == selected) return;
    m_lastSelectedID = selected;
    if (!searchFocused() && !m_model.hasInlineTextSession()) focusSearch();
}

} // namespace tulvo
