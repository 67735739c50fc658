#include "panelview/PreviewBottomBar.h"
#include "core/ByteCount.h"
#include "core/UTI.h"
#include "fakes/WidgetTestApplication.h"
#include "panel/ContentFixture.h"
#include "panel/PanelFeatureFixture.h"
#include "panelview/PreviewBottomBarRules.h"
#include "panelview/PreviewMoreMenu.h"
#include "pin/PinnedContentViews.h"
#include "ui/PanelButtons.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo::panel_testing {

namespace {

using Role = PreviewBarButtonRole;
using Form = PreviewSyncMark::Form;
using Action = PreviewSyncMark::Action;

// One line per button: "role symbol [shortcut] tooltipKey", with " off", " selected", " 45deg".
std::vector<std::string> describe(const std::vector<PreviewBarButton>& buttons)
{
    std::vector<std::string> lines;
    for (const PreviewBarButton& button : buttons) {
        static const char* const roles[] = {"pin", "edit", "annotate", "snippet"};
        QString line = QString::fromLatin1(roles[static_cast<int>(button.role)]) + u' ' + button.symbol;
        if (button.shortcut) line += QStringLiteral(" [%1]").arg(*button.shortcut);
        line += u' ' + button.tooltipKey;
        if (!button.enabled) line += QStringLiteral(" off");
        if (button.selected) line += QStringLiteral(" selected");
        if (button.rotationDegrees != 0) line += QStringLiteral(" %1deg").arg(button.rotationDegrees);
        lines.push_back(line.toStdString());
    }
    return lines;
}

PreviewBarFacts factsOf(ClipKind kind, ClipSubkind subkind = ClipSubkind::none)
{
    PreviewBarFacts facts;
    facts.kind = kind;
    facts.subkind = subkind;
    facts.pinnableToDesktop = true;
    facts.pinningAvailable = true;
    facts.annotationAvailable = true;
    // What the application answers: whether its pins have a view for such a clip.
    facts.hasPinnedView = PinnedContentViews::showsClip(kind, subkind);
    return facts;
}

} // namespace

// ---- The rules ---------------------------------------------------------------------------------------

TEST(PreviewBottomBarRulesTest, ButtonsByKindAndState)
{
    struct Case {
        const char* name;
        PreviewBarFacts facts;
        std::vector<std::string> expected;
    };
    PreviewBarFacts editing = factsOf(ClipKind::text);
    editing.isEditingPreviewContent = true;
    PreviewBarFacts snippet = factsOf(ClipKind::link);
    snippet.isSnippet = true;
    PreviewBarFacts missingFiles = factsOf(ClipKind::fileURL, ClipSubkind::imageFile);
    missingFiles.pinnableToDesktop = false;
    missingFiles.pinHotkeyName = QStringLiteral("Ctrl+Shift+P");
    PreviewBarFacts withHotkey = factsOf(ClipKind::image);
    withHotkey.pinHotkeyName = QStringLiteral("Ctrl+Shift+P");
    PreviewBarFacts imageWithoutPins = factsOf(ClipKind::image);
    imageWithoutPins.pinningAvailable = false;
    PreviewBarFacts imageWithoutEditor = factsOf(ClipKind::image);
    imageWithoutEditor.annotationAvailable = false;
    PreviewBarFacts textWithoutEither = factsOf(ClipKind::text);
    textWithoutEither.pinningAvailable = false;
    textWithoutEither.annotationAvailable = false;
    const std::vector<Case> cases{
        {"text",
         factsOf(ClipKind::text),
         {"pin pin panel.pinToDesktop 45deg", "edit pencil.tip.crop.circle [Ctrl+E] preview.edit",
          "snippet star [Ctrl+S] preview.addToSnippets"}},
        {"image",
         factsOf(ClipKind::image),
         {"pin pin panel.pinToDesktop 45deg", "annotate pencil.tip.crop.circle [Ctrl+E] preview.annotate",
          "snippet star [Ctrl+S] preview.addToSnippets"}},
        {"colour",
         factsOf(ClipKind::color),
         {"edit pencil.tip.crop.circle [Ctrl+E] preview.edit",
          "snippet star [Ctrl+S] preview.addToSnippets"}},
        {"other", factsOf(ClipKind::other), {"snippet star [Ctrl+S] preview.addToSnippets"}},
        {"image file",
         factsOf(ClipKind::fileURL, ClipSubkind::imageFile),
         {"pin pin panel.pinToDesktop 45deg", "annotate pencil.tip.crop.circle [Ctrl+E] preview.annotate",
          "snippet star [Ctrl+S] preview.addToSnippets"}},
        {"image file whose file is gone: no hotkey shown while the pin is off",
         missingFiles,
         {"pin pin preview.pin.unavailable off 45deg",
          "annotate pencil.tip.crop.circle [Ctrl+E] preview.annotate",
          "snippet star [Ctrl+S] preview.addToSnippets"}},
        {"other file: pinned as its card",
         factsOf(ClipKind::fileURL),
         {"pin pin panel.pinToDesktop 45deg", "snippet star [Ctrl+S] preview.addToSnippets"}},
        {"pinnable with a pin hotkey",
         withHotkey,
         {"pin pin [Ctrl+Shift+P] panel.pinToDesktop 45deg",
          "annotate pencil.tip.crop.circle [Ctrl+E] preview.annotate",
          "snippet star [Ctrl+S] preview.addToSnippets"}},
        {"editor open",
         editing,
         {"pin pin panel.pinToDesktop 45deg", "edit pencil.tip.crop.circle [Ctrl+E] preview.edit off",
          "snippet star [Ctrl+S] preview.addToSnippets"}},
        {"snippet link",
         snippet,
         {"pin pin panel.pinToDesktop 45deg", "edit pencil.tip.crop.circle [Ctrl+E] preview.edit",
          "snippet star.fill [Ctrl+S] preview.removeFromSnippets selected"}},
        {"image, no pinning in this build",
         imageWithoutPins,
         {"annotate pencil.tip.crop.circle [Ctrl+E] preview.annotate",
          "snippet star [Ctrl+S] preview.addToSnippets"}},
        {"image, no annotation editor in this build",
         imageWithoutEditor,
         {"pin pin panel.pinToDesktop 45deg", "snippet star [Ctrl+S] preview.addToSnippets"}},
        {"text without either: editing its content stays",
         textWithoutEither,
         {"edit pencil.tip.crop.circle [Ctrl+E] preview.edit",
          "snippet star [Ctrl+S] preview.addToSnippets"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(PreviewBottomBarRules::buttons(c.facts)), c.expected) << c.name;
}

TEST(PreviewBottomBarRulesTest, SyncMarks)
{
    using Situation = ClipSyncSituation;
    using Rules = std::optional<PreviewSyncMark>;
    const auto mark = [](Form form, std::optional<Situation> situation, Action action, const char* key) {
        PreviewSyncMark m;
        m.form = form;
        m.situation = situation;
        m.action = action;
        m.tooltipKey = QString::fromLatin1(key);
        return Rules(m);
    };
    struct Case {
        std::optional<double> inFlight;
        std::optional<Situation> situation;
        Rules expected;
    };
    PreviewSyncMark ring;
    ring.form = Form::ring;
    ring.progress = 0.4;
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt, std::nullopt},
        {std::nullopt, Situation::originalUploaded, std::nullopt},
        {std::nullopt, Situation::excluded,
         mark(Form::image, Situation::excluded, Action::none, "sync.details.state.excluded")},
        {std::nullopt, Situation::recordPending,
         mark(Form::image, Situation::recordPending, Action::none, "sync.details.state.pending")},
        {std::nullopt, Situation::syncedNoAsset,
         mark(Form::image, Situation::syncedNoAsset, Action::none, "sync.details.state.synced")},
        {std::nullopt, Situation::onlyRemote,
         mark(Form::image, Situation::onlyRemote, Action::none, "sync.details.state.onlyRemote")},
        {std::nullopt, Situation::originalUploading,
         mark(Form::button, Situation::originalUploading, Action::upload, "sync.details.upload.help")},
        {std::nullopt, Situation::downloadable,
         mark(Form::button, Situation::downloadable, Action::download, "sync.details.download.help")},
        // A transfer in flight shows its ring whatever the situation.
        {0.4, Situation::downloadable, ring},
        {0.4, std::nullopt, ring},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreviewBottomBarRules::syncMark(c.inFlight, c.situation), c.expected)
            << (c.situation ? static_cast<int>(*c.situation) : -1);

    // Only image and file clips show their situation, and only while sync status is on.
    EXPECT_EQ(PreviewBottomBarRules::previewSituation(true, ClipKind::image, Situation::downloadable),
              Situation::downloadable);
    EXPECT_EQ(PreviewBottomBarRules::previewSituation(true, ClipKind::fileURL, Situation::excluded),
              Situation::excluded);
    EXPECT_EQ(PreviewBottomBarRules::previewSituation(true, ClipKind::text, Situation::excluded),
              std::nullopt);
    EXPECT_EQ(PreviewBottomBarRules::previewSituation(false, ClipKind::image, Situation::excluded),
              std::nullopt);
}

TEST(PreviewBottomBarRulesTest, TheMetaLine)
{
    KeyLocalizer texts;
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    ClipItem clip;
    clip.kind = ClipKind::text;
    clip.byteSize = 2048;
    clip.lastUsedAt = 1'700'000'000;
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    const QString when = locale.toString(moment.date(), QLocale::ShortFormat) + u' ' +
                         locale.toString(moment.time(), QLocale::ShortFormat);
    const QString dot = QStringLiteral(" \u00B7 ");

    EXPECT_EQ(PreviewBottomBarRules::metaLine(clip, 2048, &texts, locale),
              u"kind.text"_qs + dot + u"panel.unknownApp"_qs + dot + when + dot + formattedByteCount(2048));

    clip.source = SourceApp{QStringLiteral("org.example.editor"), QStringLiteral("Editor")};
    EXPECT_EQ(PreviewBottomBarRules::metaLine(clip, std::nullopt, &texts, locale),
              u"kind.text"_qs + dot + u"Editor"_qs + dot + when);
    clip.source = SourceApp{QStringLiteral("org.example.nameless"), QString()};
    EXPECT_TRUE(PreviewBottomBarRules::metaLine(clip, std::nullopt, &texts, locale)
                    .startsWith(u"kind.text"_qs + dot + u"panel.unknownApp"_qs));

    ClipItem color;
    color.kind = ClipKind::color;
    color.preview = QStringLiteral("#FF8800");
    color.lastUsedAt = clip.lastUsedAt;
    ASSERT_TRUE(color.showsColorTile());
    EXPECT_TRUE(PreviewBottomBarRules::metaLine(color, 7, &texts, locale)
                    .startsWith(u"kind.color"_qs + dot + u"meta.formats|4"_qs + dot))
        << PreviewBottomBarRules::metaLine(color, 7, &texts, locale).toStdString();

    // A file clip shows the size of its files, and none until that is known; others their own.
    ClipItem file;
    file.kind = ClipKind::fileURL;
    file.byteSize = 99;
    EXPECT_EQ(PreviewBottomBarRules::displayByteSize(file, std::nullopt), std::nullopt);
    EXPECT_EQ(PreviewBottomBarRules::displayByteSize(file, 5000), 5000);
    EXPECT_EQ(PreviewBottomBarRules::displayByteSize(clip, 5000), 2048);
}

// ---- The strip over the view model ----------------------------------------------------------------

class PreviewBottomBarTest : public PanelFeatureFixture {
protected:
    void SetUp() override
    {
        testing::widgetApplication();
        makeModel();
    }

    ClipItem addClip(ClipID id, ClipKind kind, std::vector<Representation> representations = {},
                     ClipSubkind subkind = ClipSubkind::none)
    {
        ClipItem made = clip(id, kind);
        made.subkind = subkind;
        made.preview = QStringLiteral("Clip %1 with a title long enough to need a cut at the end").arg(id);
        made.byteSize = 1200 * id;
        made.source = SourceApp{QStringLiteral("org.example.notes"), QStringLiteral("Notes")};
        store->add(made);
        if (!representations.empty()) store->setRepresentations(id, std::move(representations));
        settle();
        return made;
    }
    void select(ClipID id)
    {
        for (const ClipItem& listed : state().list.items)
            if (listed.id == id) model->navigation().selectFromPointer(listed);
    }
    std::unique_ptr<PreviewBottomBar> makeBar()
    {
        auto bar = std::make_unique<PreviewBottomBar>(*model, mainQueue);
        bar->resize(520, bar->sizeHint().height());
        return bar;
    }
    std::vector<Role> roles(const PreviewBottomBar& bar) const
    {
        std::vector<Role> shown;
        for (const PreviewBarButton& button : bar.buttonModels())
            shown.push_back(button.role);
        return shown;
    }
};

TEST_F(PreviewBottomBarTest, FollowsTheSelectionAndAsksWhetherTheClipCanBePinned)
{
    QTemporaryDir files;
    const QString present = files.filePath(QStringLiteral("a.png"));
    {
        QFile file(present);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(300, 'x'));
    }
    addClip(1, ClipKind::image, {{UTI::png, content_testing::encodedImage(2, 2)}});
    addClip(2, ClipKind::fileURL, content_testing::fileURLs({present}), ClipSubkind::imageFile);
    addClip(3, ClipKind::fileURL, content_testing::fileURLs({files.filePath(QStringLiteral("gone.png"))}),
            ClipSubkind::imageFile);
    addClip(4, ClipKind::text);
    const auto bar = makeBar();

    select(1);
    EXPECT_EQ(roles(*bar), (std::vector<Role>{Role::pin, Role::annotate, Role::snippet}));
    settle();
    EXPECT_TRUE(bar->pinnableToDesktop());
    EXPECT_TRUE(bar->button(Role::pin)->isActionEnabled());

    select(2);
    EXPECT_FALSE(bar->pinnableToDesktop()) << "off until the answer for the new clip is in";
    EXPECT_EQ(bar->button(Role::pin)->isActionEnabled(), false);
    settle();
    EXPECT_TRUE(bar->pinnableToDesktop());
    EXPECT_EQ(bar->fileByteSize(), 300);
    // The size in the interface language's words (here the texts show their keys).
    EXPECT_TRUE(bar->metaText().endsWith(u"byteCount.bytes|300"_qs)) << bar->metaText().toStdString();
    EXPECT_EQ(roles(*bar), (std::vector<Role>{Role::pin, Role::annotate, Role::snippet}));

    select(3);
    settle();
    EXPECT_FALSE(bar->pinnableToDesktop());
    EXPECT_EQ(bar->button(Role::pin)->tooltipBubble() == nullptr ||
                  !bar->button(Role::pin)->tooltipBubble()->isShown(),
              true);
    EXPECT_EQ(bar->fileByteSize(), std::nullopt);
    EXPECT_FALSE(bar->metaText().contains(u"byteCount.bytes|300"_qs));

    // A text pins as a text.
    select(4);
    settle();
    EXPECT_TRUE(bar->pinnableToDesktop());
    EXPECT_EQ(roles(*bar), (std::vector<Role>{Role::pin, Role::edit, Role::snippet}));
}

TEST_F(PreviewBottomBarTest, AnswersForAClipNoLongerShownAreDropped)
{
    QTemporaryDir files;
    const QString present = files.filePath(QStringLiteral("big.bin"));
    {
        QFile file(present);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    addClip(1, ClipKind::fileURL, content_testing::fileURLs({present}));
    addClip(2, ClipKind::color, {{UTI::color, "#fff"}});
    executor->setRunsAtOnce(false);
    const auto bar = makeBar();
    select(1);
    // The file clip's question is still out when the colour is selected.
    select(2);
    settle();
    EXPECT_FALSE(bar->pinnableToDesktop()) << "the file clip's late 'yes' must not reach the colour clip";
    EXPECT_EQ(bar->fileByteSize(), std::nullopt);
    EXPECT_EQ(roles(*bar), (std::vector<Role>{Role::edit, Role::snippet}));
}

TEST_F(PreviewBottomBarTest, TheSyncSituationIsRefreshedAQuarterSecondAfterAClipChange)
{
    addClip(1, ClipKind::image, {{UTI::png, content_testing::encodedImage(2, 2)}});
    addClip(2, ClipKind::image, {{UTI::png, content_testing::encodedImage(2, 2)}});
    model->setSyncStatusEnabled(true);
    const auto bar = makeBar();
    select(1);
    settle();
    const std::size_t before = sync->loads.size();
    select(2);
    settle();
    clock->advance(0.2);
    EXPECT_EQ(sync->loads.size(), before) << "asked before the quarter second passed";
    // Moving on within the quarter second cancels the first clip's refresh.
    select(1);
    settle();
    clock->advance(0.1);
    EXPECT_EQ(sync->loads.size(), before);
    clock->advance(0.2);
    ASSERT_EQ(sync->loads.size(), before + 1);
    EXPECT_EQ(sync->loads.back().ids, std::vector<ClipID>{1});

    sync->loads.back().done({{1, ClipSyncSituation::downloadable}});
    settle();
    ASSERT_TRUE(bar->syncMark());
    EXPECT_EQ(bar->syncMark()->action, Action::download);
    EXPECT_EQ(bar->syncMarkView()->symbol(), u"icloud.and.arrow.down"_qs);
    EXPECT_EQ(bar->syncMarkView()->tooltipText(), u"sync.details.download.help"_qs);
    EXPECT_TRUE(bar->syncMarkView()->isVisibleTo(bar.get()));

    // Its click starts the download; the ring shows the transfer until it ends.
    ASSERT_TRUE(bar->syncMarkView()->onAction);
    bar->syncMarkView()->onAction(bar->syncMark()->action);
    ASSERT_EQ(sync->downloads.size(), 1u);
    EXPECT_EQ(bar->syncMark()->form, Form::ring);
    sync->downloads[0].progress(0.5);
    settle();
    EXPECT_DOUBLE_EQ(bar->syncMark()->progress, 0.5);
    EXPECT_EQ(bar->syncMarkView()->tooltipText(), u"sync.progress.downloading|50"_qs);
}

TEST_F(PreviewBottomBarTest, ButtonsActThroughTheModel)
{
    int contentEditRequests = 0;
    QObject::connect(model.get(), &ClipboardPanelViewModel::contentEditRequested,
                     [&] { ++contentEditRequests; });
    addClip(1, ClipKind::text);
    const auto bar = makeBar();
    select(1);
    settle();

    bar->button(Role::edit)->click();
    EXPECT_EQ(contentEditRequests, 1);
    model->setEditingPreviewContent(true);
    EXPECT_FALSE(bar->button(Role::edit)->isActionEnabled());
    bar->button(Role::edit)->click();
    EXPECT_EQ(contentEditRequests, 1) << "a disabled edit button asks nothing";
    model->setEditingPreviewContent(false);

    bar->button(Role::snippet)->click();
    settle();
    ASSERT_TRUE(model->selected());
    EXPECT_TRUE(model->selected()->isSnippet);
    EXPECT_EQ(bar->button(Role::snippet)->systemName(), u"star.fill"_qs);
    EXPECT_TRUE(bar->button(Role::snippet)->isSelected());
}

// Pin and annotate show only in a build with the feature, and then ask the application.
TEST_F(PreviewBottomBarTest, PinAndAnnotateFollowTheBuildsFeatures)
{
    struct Case {
        const char* name;
        Feature feature;
        Role role;
        std::function<std::size_t(const FakePanelRequests&)> asked;
    };
    const std::vector<Case> cases{
        {"pin", Feature::pinning, Role::pin,
         [](const FakePanelRequests& r) { return r.pinnedImages.size(); }},
        {"annotate", Feature::annotation, Role::annotate,
         [](const FakePanelRequests& r) { return r.annotatedImages.size(); }},
    };
    addClip(1, ClipKind::image, {{UTI::png, content_testing::encodedImage(4, 3)}});
    for (const Case& c : cases) {
        for (const bool present : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (present ? "" : ", without the feature"));
            features = FakePanelRequests::allFeatures();
            if (!present) features.remove(c.feature);
            makeModel();
            const auto bar = makeBar();
            select(1);
            settle();
            const std::vector<Role> shownRoles = roles(*bar);
            const bool shown = std::ranges::find(shownRoles, c.role) != shownRoles.end();
            EXPECT_EQ(shown, present);
            EXPECT_EQ(bar->button(c.role) != nullptr, present);
            if (!present) continue;
            const std::size_t before = c.asked(requests);
            bar->button(c.role)->click();
            settle();
            EXPECT_EQ(c.asked(requests), before + 1);
        }
    }
}

TEST_F(PreviewBottomBarTest, RendersInLightAndDark)
{
    addClip(1, ClipKind::image, {{UTI::png, content_testing::encodedImage(2, 2)}});
    model->setSyncStatusEnabled(true);
    const auto bar = makeBar();
    select(1);
    settle();
    clock->advance(0.3);
    ASSERT_FALSE(sync->loads.empty());
    sync->loads.back().done({{1, ClipSyncSituation::downloadable}});
    settle();
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/panel-renders");
    QDir().mkpath(folder);
    for (const bool dark : {false, true}) {
        const PanelTheme theme(dark);
        bar->setTheme(theme);
        bar->setAutoFillBackground(true);
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Window, theme.background());
        bar->setPalette(palette);
        const QImage image = bar->grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(folder + (dark ? u"/preview-bar-dark.png"_qs : u"/preview-bar-light.png"_qs)));
        // The title is drawn in the secondary text colour somewhere left of the buttons.
        bool titleInk = false;
        for (int x = 40; x < 200 && !titleInk; ++x)
            for (int y = 0; y < image.height() / 2 && !titleInk; ++y)
                titleInk = image.pixelColor(x, y) != theme.background();
        EXPECT_TRUE(titleInk);
    }
}

} // namespace tulvo::panel_testing
