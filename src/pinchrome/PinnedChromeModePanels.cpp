#include "pinchrome/PinnedChromeModePanels.h"

#include "localization/Localizer.h"
#include "pinsession/PinnedImageSessionController.h"

#include <QHBoxLayout>

namespace tulvo {

namespace A = PinnedImageChromeButtonAppearance;

namespace {

const QString kFinish = QString::fromLatin1(A::finishSymbolName);

// The symbol, tooltip key and highlight of a mode button, from whether its mode is on.
struct ModeLook {
    QString symbol;
    QString helpKey;
    bool active;
};

ModeLook modeLook(bool isOn, const char* offSymbol, const char* offHelpKey, const char* onHelpKey)
{
    if (isOn) return {kFinish, QString::fromLatin1(onHelpKey), A::showsActiveHighlight(true)};
    return {QString::fromLatin1(offSymbol), QString::fromLatin1(offHelpKey), A::showsActiveHighlight(false)};
}

void apply(PinnedImageChromeIconButton& button, const ModeLook& look, const Localizer& texts,
           std::function<void()> action)
{
    button.update(look.symbol, texts.text(look.helpKey), look.active, std::move(action));
}

PinnedImageChromeIconButton* addButton(QHBoxLayout& row, QWidget* parent)
{
    auto* button = new PinnedImageChromeIconButton({}, {}, false, {}, parent);
    row.addWidget(button, 0, Qt::AlignCenter);
    return button;
}

} // namespace

PinnedImageTransformControlsView::PinnedImageTransformControlsView(
    PinnedImageSessionController& sessionController, const Localizer& texts, std::function<void()> onRotate,
    std::function<void()> onToggleImageTextSelection, bool showsImageTextSelection, QWidget* parent)
    : PinnedChromeCapsule(parent), m_sessionController(sessionController), m_texts(texts),
      m_onRotate(std::move(onRotate)), m_onToggleImageTextSelection(std::move(onToggleImageTextSelection)),
      m_rotate(addButton(row(), this))
{
    if (showsImageTextSelection) m_selectText = addButton(row(), this);
    connect(&m_sessionController, &PinnedImageSessionController::isSelectingImageTextChanged, this,
            [this] { refresh(); });
    refresh();
}

void PinnedImageTransformControlsView::refresh()
{
    m_rotate->update(QStringLiteral("rotate.right"), m_texts.text(QStringLiteral("sticker.rotate90.help")),
                     false, m_onRotate);
    if (m_selectText)
        apply(*m_selectText,
              modeLook(m_sessionController.isSelectingImageText(), "text.viewfinder",
                       "sticker.selectText.help", "sticker.finishSelecting.help"),
              m_texts, m_onToggleImageTextSelection);
}

PinnedModeToggleView::PinnedModeToggleView(PinnedImageSessionController& sessionController,
                                           const Localizer& texts, Mode mode, std::function<void()> onToggle,
                                           QWidget* parent)
    : PinnedChromeCapsule(parent), m_sessionController(sessionController), m_texts(texts), m_mode(mode),
      m_onToggle(std::move(onToggle)), m_button(addButton(row(), this))
{
    connect(&m_sessionController, m_mode.changed, this, [this] { refresh(); });
    refresh();
}

void PinnedModeToggleView::refresh()
{
    apply(*m_button,
          modeLook((m_sessionController.*m_mode.isOn)(), m_mode.symbol, m_mode.offHelpKey, m_mode.onHelpKey),
          m_texts, m_onToggle);
}

PinnedTextEditView::PinnedTextEditView(PinnedImageSessionController& sessionController,
                                       const Localizer& texts, std::function<void()> onToggleEdit,
                                       QWidget* parent)
    : PinnedModeToggleView(sessionController, texts,
                           {&PinnedImageSessionController::isEditingText,
                            &PinnedImageSessionController::isEditingTextChanged, "square.and.pencil",
                            "sticker.editText.help", "sticker.finishEditing.help"},
                           std::move(onToggleEdit), parent)
{
}

PinnedBrowseToggleView::PinnedBrowseToggleView(PinnedImageSessionController& sessionController,
                                               const Localizer& texts, std::function<void()> onToggle,
                                               QWidget* parent)
    : PinnedModeToggleView(sessionController, texts,
                           {&PinnedImageSessionController::isBrowsingContent,
                            &PinnedImageSessionController::isBrowsingContentChanged, "cursorarrow.click.2",
                            "sticker.browse.help", "sticker.finishBrowsing.help"},
                           std::move(onToggle), parent)
{
}

PinnedFontSizeToggleButton::PinnedFontSizeToggleButton(PinnedImageSessionController& sessionController,
                                                       const Localizer& texts, std::function<void()> onToggle,
                                                       QWidget* parent)
    : PinnedImageChromeIconButton({}, {}, false, {}, parent), m_sessionController(sessionController),
      m_texts(texts), m_onToggle(std::move(onToggle))
{
    connect(&m_sessionController, &PinnedImageSessionController::showsFontSizeSliderChanged, this,
            [this] { refresh(); });
    refresh();
}

void PinnedFontSizeToggleButton::refresh()
{
    update(QStringLiteral("textformat.size"), m_texts.text(QStringLiteral("preview.fontSize")),
           A::showsActiveHighlight(m_sessionController.showsFontSizeSlider()), m_onToggle);
}

PinnedImageActionsView::PinnedImageActionsView(const Localizer& texts, std::function<void()> onCopy,
                                               std::function<void()> onClose, std::function<void()> onEdit,
                                               QWidget* fontSizeToggle, QWidget* parent)
    : PinnedChromeCapsule(parent)
{
    if (fontSizeToggle) {
        fontSizeToggle->setParent(this);
        row().addWidget(fontSizeToggle, 0, Qt::AlignCenter);
    }
    if (onEdit)
        addButton(row(), this)
            ->update(QStringLiteral("pencil.tip.crop.circle"),
                     texts.text(QStringLiteral("sticker.edit.help")), false, std::move(onEdit));
    // Localized like every other chrome tooltip, in the words of the pin's context menu.
    addButton(row(), this)
        ->update(QStringLiteral("doc.on.doc"), texts.text(QStringLiteral("menu.copy")), false,
                 std::move(onCopy));
    addButton(row(), this)
        ->update(QStringLiteral("xmark"), texts.text(QStringLiteral("sticker.close")), false,
                 std::move(onClose));
}

} // namespace tulvo
