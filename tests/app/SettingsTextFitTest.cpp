// Every settings page, each sub-tab too, laid out at the settings window's default size in the shipped
// tables with long words (German, Spanish, French) and with CJK glyphs and taller lines (Japanese,
// Korean, both Chinese): no label, button, sub-tab or field placeholder has less room than its text
// needs, no page's column is wider than its scroll area shows, and no page pushes the window wider
// than the screen.
//
// With TULVO_RENDER_DIR set, each page is also kept there as a PNG, drawn whole (not only the part
// the window scrolls to), for a look by eye.

#include "AppGraphFixture.h"
#include "AppModules.h"
#include "interfacesettings/LanguageSettings.h"
#include "localization/Localization.h"
#include "settings/SettingsStore.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsNavigator.h"
#include "settingswindow/SettingsRootView.h"
#include "settingswindow/SettingsWindowController.h"
#include "settingswindow/SettingsWindowModule.h"
#include "translation/TranslationProviderConfiguration.h"
#include "translation/TranslationSettings.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyleOptionFrame>
#include <QTextBoundaryFinder>
#include <QTextDocument>

namespace tulvo::testing {

namespace settings_text_fit_test {

QString describe(const QWidget& widget, const QString& text)
{
    return QString::fromLatin1(widget.metaObject()->className()) + u' ' + widget.objectName() + u" \""_qs +
           text + u"\" in "_qs + QString::number(widget.width()) + u'x' + QString::number(widget.height());
}

// The pieces of `text` between the places where a line may break (by the Unicode line breaking
// rules Qt wraps with), without their trailing spaces.
QStringList unbreakablePieces(const QString& text)
{
    QStringList pieces;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const QString piece = text.mid(start, finder.position() - start).trimmed();
        if (!piece.isEmpty()) pieces << piece;
        start = finder.position();
    }
    return pieces;
}

// The texts of `top` that do not fit their widgets, one line each.
QStringList cutTexts(QWidget& top)
{
    QStringList cut;
    QList<QWidget*> widgets = top.findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (!widget->isVisibleTo(&top) || widget->width() <= 0) continue;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            QString text = label->text();
            if (text.isEmpty()) continue;
            if (label->textFormat() == Qt::RichText ||
                (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
                QTextDocument document;
                document.setHtml(text);
                text = document.toPlainText();
            }
            const QFontMetrics metrics(label->font());
            const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                              -label->margin(), -label->margin());
            if (label->wordWrap()) {
                // Wrapped lines break only where a line may break: a piece wider than the label (a
                // long word; never a single CJK character) runs out of it.
                for (const QString& piece : unbreakablePieces(text))
                    if (metrics.horizontalAdvance(piece) > room.width())
                        cut << describe(*label, text) + u": \""_qs + piece + u"\" is wider"_qs;
                if (label->heightForWidth(label->width()) > label->height())
                    cut << describe(*label, text) + u": its wrapped lines need "_qs +
                               QString::number(label->heightForWidth(label->width())) + u" high"_qs;
                continue;
            }
            const QStringList lines = text.split(u'\n');
            for (const QString& line : lines)
                if (metrics.horizontalAdvance(line) > room.width())
                    cut << describe(*label, text) + u": the line needs "_qs +
                               QString::number(metrics.horizontalAdvance(line)) + u" wide"_qs;
            if (metrics.height() * lines.size() > room.height() + 1)
                cut << describe(*label, text) + u": its lines need "_qs +
                           QString::number(metrics.height() * lines.size()) + u" high"_qs;
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            const QString text = button->text().remove(u'&');
            if (text.isEmpty()) continue;
            // Qt's own buttons know the room their text and frame need; the kit's painted ones at
            // least need the text's.
            const bool stock = qobject_cast<QPushButton*>(button) || qobject_cast<QCheckBox*>(button) ||
                               qobject_cast<QRadioButton*>(button);
            const int needed =
                stock ? button->sizeHint().width() : QFontMetrics(button->font()).horizontalAdvance(text);
            if (needed > button->width())
                cut << describe(*button, text) + u": needs "_qs + QString::number(needed) + u" wide"_qs;
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            // The chosen item's text with the arrow beside it. The style draws the text 1 in from the
            // edit field's left edge, clipped to the field: what must fit is the text's ink, not its
            // advance (a closing full-width bracket, as in "（单声道）", leaves half its advance blank).
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            option.frame = combo->hasFrame();
            option.currentText = combo->currentText();
            const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                               QStyle::SC_ComboBoxEditField, combo);
            const QRect ink = QFontMetrics(combo->font()).boundingRect(combo->currentText());
            const int needed = 1 + ink.x() + ink.width();
            if (!combo->currentText().isEmpty() && needed > field.width())
                cut << describe(*combo, combo->currentText()) + u": needs "_qs + QString::number(needed) +
                           u" wide"_qs;
        } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
            const QString placeholder = field->placeholderText();
            if (placeholder.isEmpty() || !field->text().isEmpty()) continue;
            QStyleOptionFrame option;
            option.initFrom(field);
            option.lineWidth =
                field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
            const QRect contents =
                field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
            // Each icon action takes its icon's width and a margin; the text sits 2 from its edges.
            const int icons =
                int(field->actions().size()) * (field->style()->pixelMetric(QStyle::PM_SmallIconSize) + 6);
            const QMargins margins = field->textMargins();
            const int room = contents.width() - margins.left() - margins.right() - icons - 4;
            const int needed = QFontMetrics(field->font()).horizontalAdvance(placeholder);
            if (needed > room)
                cut << describe(*field, placeholder) + u": the placeholder needs "_qs +
                           QString::number(needed) + u" wide of "_qs + QString::number(room);
        }
    }
    return cut;
}

// The scrolled columns of `top` wider than the room their scroll area shows: what is wider runs
// under the vertical scroll bar, or past the window's edge, and is cut there.
QStringList overflowingColumns(QWidget& top)
{
    QStringList overflowing;
    for (QScrollArea* scroll : top.findChildren<QScrollArea*>()) {
        if (!scroll->isVisibleTo(&top) || !scroll->widget()) continue;
        const int room = scroll->viewport()->width();
        const int needed = std::max(scroll->widget()->width(), scroll->widget()->minimumSizeHint().width());
        if (needed > room)
            overflowing << describe(*scroll, QString()) + u": its column is "_qs + QString::number(needed) +
                               u" wide in a view "_qs + QString::number(room) + u" wide"_qs;
    }
    return overflowing;
}

// Keeps the shown page whole (the scrolled content at its full height) as a PNG when asked to.
void keep(SettingsWindowController& window, const QString& name)
{
    const QString folder = qEnvironmentVariable("TULVO_RENDER_DIR");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    window.window()->grab().save(QDir(folder).filePath(name + u".png"_qs));
    QWidget* page = window.root()->currentPage();
    if (!page) return;
    QList<QScrollArea*> scrolls = page->findChildren<QScrollArea*>();
    if (auto* own = qobject_cast<QScrollArea*>(page)) scrolls.prepend(own);
    for (QScrollArea* scroll : scrolls)
        if ((scroll == page || scroll->isVisibleTo(page)) && scroll->widget())
            scroll->widget()->grab().save(QDir(folder).filePath(name + u"-whole.png"_qs));
}

} // namespace settings_text_fit_test

class SettingsTextFitTest : public AppGraphTest, public ::testing::WithParamInterface<AppLanguage::Value> {
protected:
    void SetUp() override
    {
        AppGraphTest::SetUp();
        settings_testing::storeRecord<LanguageSettings>(
            defaults, [this](LanguageSettings& settings) { settings.language = GetParam(); });
        // The translation page lists engines of every kind, unnamed, so each shows its kind's title.
        using Kind = TranslationProviderConfiguration::Kind;
        QJsonArray engines{TranslationProviderConfiguration::onDevice().toJson()};
        for (const auto& [id, kind] : {std::pair{u"chat"_qs, Kind::chatCompletions},
                                       std::pair{u"messages"_qs, Kind::messagesAPI},
                                       std::pair{u"document"_qs, Kind::documentTranslation}})
            engines.append(TranslationProviderConfiguration::make(id, QString(), kind,
                                                                  u"https://api.example.com/v1"_qs, u"m"_qs, true)
                               .toJson());
        settings_testing::storeRecord<TranslationSettings>(defaults, [&engines](TranslationSettings& translation) {
            translation.providers = QJsonDocument(engines).toJson(QJsonDocument::Compact);
        });
        launch();
        ASSERT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
        ASSERT_EQ(delegate->localization().language(), AppLanguage(GetParam()));
        settingsWindow = moduleOf<SettingsWindowModule>(*delegate)->controller();
        ASSERT_NE(settingsWindow, nullptr);
    }

    // Lays the window out as it would be on screen.
    static void settle()
    {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
    }

    // The cut texts of the window as it is now, and its width.
    void check(const QString& place, QStringList& faults)
    {
        settle();
        QWidget& window = *settingsWindow->window();
        for (const QString& cut : settings_text_fit_test::cutTexts(window))
            faults << place + u": "_qs + cut;
        for (const QString& overflow : settings_text_fit_test::overflowingColumns(window))
            faults << place + u": "_qs + overflow;
        // A window may grow for longer texts, never past the screen.
        const int screenWidth = window.screen()->availableGeometry().width();
        if (window.width() > screenWidth || window.minimumWidth() > screenWidth)
            faults << place + u": the window is "_qs + QString::number(window.width()) +
                          u" wide, at least "_qs + QString::number(window.minimumWidth()) +
                          u", on a screen "_qs + QString::number(screenWidth) + u" wide"_qs;
        settings_text_fit_test::keep(*settingsWindow,
                                     u"settings-"_qs + AppLanguage(GetParam()).id() + u'-' + place);
    }

    SettingsWindowController* settingsWindow = nullptr;
};

TEST_P(SettingsTextFitTest, EveryPageShowsItsTextsWholeAtTheDefaultSize)
{
    settingsWindow->open({SettingsSection::general, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
                         nullptr);
    settle();
    SettingsRootView& root = *settingsWindow->root();
    const std::vector<SettingsSection> sections = root.sidebarSections();
    ASSERT_GT(sections.size(), 5u) << "the window has hardly any pages";

    QStringList faults;
    int checked = 0;
    for (const SettingsSection section : sections) {
        root.navigator().setSelection(section);
        settle();
        QWidget* page = root.currentPage();
        ASSERT_NE(page, nullptr) << rawName(section).toStdString();
        // A page with sub-tabs is checked on each of them.
        SettingsSegmentedTabs* tabs = nullptr;
        for (auto* bar : page->findChildren<SettingsSegmentedTabs*>())
            if (bar->isVisibleTo(page) && bar->parentWidget() == page) tabs = bar;
        if (!tabs) {
            check(rawName(section), faults);
            ++checked;
            continue;
        }
        for (int index = 0; tabs->segment(index); ++index) {
            tabs->segment(index)->click();
            check(rawName(section) + u'-' + QString::number(index), faults);
            ++checked;
        }
    }
    EXPECT_GT(checked, int(sections.size()));
    EXPECT_TRUE(faults.isEmpty()) << "cut in " << AppLanguage(GetParam()).id().toStdString() << ":\n  "
                                  << faults.join(u"\n  "_qs).toStdString();
}

INSTANTIATE_TEST_SUITE_P(LongAndTallTexts, SettingsTextFitTest,
                         ::testing::Values(AppLanguage::de, AppLanguage::ja, AppLanguage::es, AppLanguage::fr,
                                           AppLanguage::ko, AppLanguage::zh, AppLanguage::zhHant),
                         [](const ::testing::TestParamInfo<AppLanguage::Value>& info) {
                             // A test name takes letters, digits and underscores only: zh-Hant is zh_Hant.
                             return AppLanguage(info.param).id().replace(u'-', u'_').toStdString();
                         });

} // namespace tulvo::testing
