// The history export sheet: the form's rules (type buckets, the types menu, the password rule, the
// filter) as tables, and the sheet over a fake owner check, save dialog and export run that the test
// answers by hand.

#include "interfacesettings/LookSettings.h"
#include "panelsettings/RenderedLook.h"
#include "settingswindow/SettingsWindowFixture.h"

#include "archivesettings/HistoryExportSheet.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tulvo {

namespace export_sheet_test {

using P = CategoryPredicate;

std::vector<FilterCategory> unhiddenBuiltins()
{
    std::vector<FilterCategory> categories = FilterCategory::builtinDefaults();
    for (FilterCategory& category : categories)
        category.isHidden = false;
    return categories;
}

FilterCategory& named(std::vector<FilterCategory>& categories, QStringView id)
{
    for (FilterCategory& category : categories)
        if (category.id == id) return category;
    ADD_FAILURE() << "no category " << id.toString().toStdString();
    return categories.front();
}

std::vector<QString> ids(const std::vector<ExportTypeBucket>& buckets)
{
    std::vector<QString> out;
    for (const ExportTypeBucket& bucket : buckets)
        out.push_back(bucket.id);
    return out;
}

// The owner check, the save dialog and the export run, each answered by the test.
struct FakeExport final : ExportOwnerAuthentication {
    struct Run {
        HistoryExportFilter filter;
        QString destination;
        QString password;
        HistoryExportSheetDeps::Progress progress;
        HistoryExportSheetDeps::ExportDone done;
    };

    HistoryExportSheetDeps deps(const Localizer& texts, const SettingsService& settings)
    {
        return HistoryExportSheetDeps{
            .texts = texts,
            .settings = settings,
            .owner = *this,
            .chooseDestination =
                [this](HistoryExportSheetDeps::PathChosen done) {
                    ++dialogs;
                    pendingDialog = std::move(done);
                },
            .runExport =
                [this](const HistoryExportFilter& filter, const QString& destination, const QString& password,
                       HistoryExportSheetDeps::Progress progress, HistoryExportSheetDeps::ExportDone done) {
                    runs.push_back({filter, destination, password, std::move(progress), std::move(done)});
                },
            .cancelExport = [this] { ++cancels; },
        };
    }
    void authenticateOwner(const QString& reason, std::function<void(OwnerCheck)> done) override
    {
        reasons.push_back(reason);
        pendingAuthentication = std::move(done);
    }
    void authenticate(bool confirmed) { answer(confirmed ? OwnerCheck::confirmed : OwnerCheck::refused); }
    void answer(OwnerCheck outcome) { std::exchange(pendingAuthentication, {})(outcome); }
    void choose(std::optional<QString> path) { std::exchange(pendingDialog, {})(std::move(path)); }

    std::vector<QString> reasons;
    std::function<void(OwnerCheck)> pendingAuthentication;
    int dialogs = 0;
    HistoryExportSheetDeps::PathChosen pendingDialog;
    std::vector<Run> runs;
    int cancels = 0;
};

} // namespace export_sheet_test

using export_sheet_test::FakeExport;
using export_sheet_test::ids;
using export_sheet_test::named;
using export_sheet_test::P;
using export_sheet_test::unhiddenBuiltins;

class HistoryExportFormTest : public SettingsWindowFixture {};

TEST_F(HistoryExportFormTest, BucketsComeFromTheShownBuiltInTypeCategoriesAndTheirCurrentRules)
{
    // As first created, links, colours and other are hidden tabs: no bucket.
    EXPECT_EQ(ids(HistoryExportForm::typeBuckets(FilterCategory::builtinDefaults(), texts.get())),
              (std::vector<QString>{"text", "image", "file"}));

    const auto buckets = HistoryExportForm::typeBuckets(unhiddenBuiltins(), texts.get());
    using K = ClipKind;
    const std::vector<ExportTypeBucket> expected{
        {"text", "Text", "text.alignleft", {K::text, K::html, K::richText, K::link}},
        {"image", "Images", "photo", {K::image}},
        {"file", "Files", "folder", {K::fileURL}},
        {"link", "Links", "link", {K::link}},
        {"color", "Colors", "paintpalette", {K::color}},
        {"other", "Other", "circle.grid.2x2", {K::other}},
    };
    EXPECT_EQ(buckets, expected);

    struct Case {
        const char* name;
        std::function<void(std::vector<FilterCategory>&)> change;
        std::vector<QString> bucketIDs;
        std::vector<ClipKind> textKinds; // the text bucket's kinds, when it stays
    };
    const std::vector<Case> cases{
        {"a hidden type category",
         [](auto& c) { named(c, u"image").isHidden = true; },
         {"text", "file", "link", "color", "other"},
         {K::text, K::html, K::richText, K::link}},
        {"a rule without a type condition",
         [](auto& c) {
             named(c, u"file").rule.predicates = {P::textContains("x"), P::kind({K::fileURL})};
         },
         {"text", "image", "link", "color", "other"},
         {K::text, K::html, K::richText, K::link}},
        {"a type condition with subkinds only",
         [](auto& c) { named(c, u"color").rule.predicates = {P::type({}, {ClipSubkind::color})}; },
         {"text", "image", "file", "link", "other"},
         {K::text, K::html, K::richText, K::link}},
        {"two type conditions: kinds once each, in order",
         [](auto& c) {
             named(c, u"text").rule.predicates = {P::type({K::html, K::text}, {}), P::isSnippet(),
                                                  P::type({K::text, K::color}, {})};
         },
         {"text", "image", "file", "link", "color", "other"},
         {K::html, K::text, K::color}},
        {"custom categories and the other built-ins never",
         [](auto& c) {
             c.push_back(FilterCategory::newCustom(
                 "Mine", "star", std::nullopt,
                 CategoryRule{CategoryRule::Combinator::all, {P::type({K::image}, {})}}));
             named(c, u"all").rule.predicates = {P::type({K::text}, {})};
         },
         {"text", "image", "file", "link", "color", "other"},
         {K::text, K::html, K::richText, K::link}},
        {"a renamed built-in keeps its name and still counts",
         [](auto& c) { named(c, u"text").name = "Words"; },
         {"text", "image", "file", "link", "color", "other"},
         {K::text, K::html, K::richText, K::link}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FilterCategory> categories = unhiddenBuiltins();
        c.change(categories);
        const auto changed = HistoryExportForm::typeBuckets(categories, texts.get());
        EXPECT_EQ(ids(changed), c.bucketIDs);
        if (!changed.empty() && changed.front().id == "text") {
            EXPECT_EQ(changed.front().kinds, c.textKinds);
        }
    }
    std::vector<FilterCategory> renamed = unhiddenBuiltins();
    named(renamed, u"text").name = "Words";
    EXPECT_EQ(HistoryExportForm::typeBuckets(renamed, texts.get()).front().name, "Words");
}

TEST_F(HistoryExportFormTest, TheTypesMenuKeepsAllTypesOrSomeBucketsTicked)
{
    const auto buckets = HistoryExportForm::typeBuckets(unhiddenBuiltins(), texts.get());
    HistoryExportForm form;
    EXPECT_EQ(form.typeSummary(buckets, *texts), "All types");

    form.setSelected("image", true);
    EXPECT_FALSE(form.allTypes);
    EXPECT_EQ(form.typeSummary(buckets, *texts), "Images");
    form.setSelected("link", true);
    EXPECT_EQ(form.typeSummary(buckets, *texts), "2 types");
    form.setSelected("image", false);
    EXPECT_EQ(form.typeSummary(buckets, *texts), "Links");
    form.setSelected("link", false);
    EXPECT_TRUE(form.allTypes);
    EXPECT_TRUE(form.selectedTypeIDs.empty());

    // "All types" cannot be switched off by itself; switched on it clears the ticks.
    form.setAllTypes(false);
    EXPECT_TRUE(form.allTypes);
    form.setSelected("file", true);
    form.setSelected("color", true);
    form.setAllTypes(true);
    EXPECT_TRUE(form.allTypes);
    EXPECT_TRUE(form.selectedTypeIDs.empty());

    // An id whose category went away counts for nothing in the label.
    form.setSelected("image", true);
    form.setSelected("gone", true);
    EXPECT_EQ(form.typeSummary(buckets, *texts), "Images");
}

TEST_F(HistoryExportFormTest, ExportIsPossibleOnlyWithTwoEqualNonEmptyPasswords)
{
    struct Case {
        const char* password;
        const char* confirmation;
        bool match;
        bool canExport;
    };
    const Case cases[]{
        {"", "", true, false},
        {"secret", "", true, false},
        {"", "secret", false, false},
        {"secret", "secre", false, false},
        {"secret", "secreT", false, false},
        {"secret", "secret ", false, false},
        {"secret", "secret", true, true},
        {"пароль 🔑", "пароль 🔑", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.password) + " / " + c.confirmation);
        HistoryExportForm form;
        form.password = QString::fromUtf8(c.password);
        form.confirmPassword = QString::fromUtf8(c.confirmation);
        EXPECT_EQ(form.passwordsMatch(), c.match);
        EXPECT_EQ(form.canExport(), c.canExport);
        form.authenticating = true;
        EXPECT_FALSE(form.canExport()) << "while the owner is asked";
    }
}

TEST_F(HistoryExportFormTest, TheFilterTakesTheRangeAndTheTickedBucketsKinds)
{
    const auto buckets = HistoryExportForm::typeBuckets(unhiddenBuiltins(), texts.get());
    using K = ClipKind;
    struct Case {
        ExportRange range;
        std::vector<QString> ticked;
        HistoryExportFilter expected;
    };
    const std::vector<Case> cases{
        {ExportRange::all, {}, HistoryExportFilter{HistoryExportFilter::All{}, std::nullopt}},
        {ExportRange::days7, {}, HistoryExportFilter{HistoryExportFilter::LastDays{7}, std::nullopt}},
        {ExportRange::days30,
         {"image"},
         HistoryExportFilter{HistoryExportFilter::LastDays{30}, std::set{K::image}}},
        {ExportRange::days90,
         {"text", "link", "file"},
         HistoryExportFilter{HistoryExportFilter::LastDays{90},
                             std::set{K::text, K::html, K::richText, K::link, K::fileURL}}},
        {ExportRange::all,
         {"color", "gone"},
         HistoryExportFilter{HistoryExportFilter::All{}, std::set{K::color}}},
    };
    for (const Case& c : cases) {
        HistoryExportForm form;
        form.range = c.range;
        for (const QString& id : c.ticked)
            form.setSelected(id, true);
        EXPECT_EQ(form.makeFilter(buckets), c.expected) << HistoryExportForm::rangeKey(c.range).toStdString();
    }
}

class HistoryExportSheetTest : public SettingsWindowFixture {
protected:
    std::unique_ptr<HistoryExportSheet> makeSheet()
    {
        auto sheet = std::make_unique<HistoryExportSheet>(fake.deps(*texts, settings));
        sheet->show();
        return sheet;
    }
    static void typePasswords(HistoryExportSheet& sheet, const QString& password, const QString& confirmation)
    {
        sheet.passwordField()->setText(password);
        sheet.confirmField()->setText(confirmation);
    }
    // Fills the form, presses Export, passes the owner check and picks a file.
    void startExport(HistoryExportSheet& sheet)
    {
        typePasswords(sheet, "secret", "secret");
        sheet.exportButton()->click();
        fake.authenticate(true);
        const std::size_t before = fake.runs.size();
        fake.choose(QStringLiteral("/tmp/out.tulvo"));
        ASSERT_EQ(fake.runs.size(), before + 1);
    }
    using Kind = HistoryExportSheet::Phase::Kind;

    FakeExport fake;
};

TEST_F(HistoryExportSheetTest, AFreshSheetOffersAllTimeAllTypesAndNoExportWithoutPasswords)
{
    auto sheet = makeSheet();
    EXPECT_EQ(sheet->phase().kind, Kind::configuring);
    EXPECT_EQ(sheet->rangePicker()->currentText(), "All time");
    EXPECT_EQ(sheet->rangePicker()->count(), 4);
    EXPECT_EQ(sheet->typesButton()->text(), "All types");
    EXPECT_TRUE(sheet->allTypesAction()->isChecked());
    EXPECT_TRUE(sheet->passwordField()->text().isEmpty());
    EXPECT_EQ(sheet->passwordField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(sheet->confirmField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(sheet->passwordNote()->text(), texts->string("historyExport.password.hint"));
    EXPECT_FALSE(sheet->exportButton()->isEnabled());
    EXPECT_TRUE(sheet->exportButton()->isDefault());
    EXPECT_TRUE(sheet->cancelButton()->isVisible());
    EXPECT_FALSE(sheet->doneButton()->isVisible());

    typePasswords(*sheet, "secret", "");
    EXPECT_EQ(sheet->passwordNote()->text(), texts->string("historyExport.password.hint"));
    EXPECT_FALSE(sheet->exportButton()->isEnabled());
    typePasswords(*sheet, "secret", "secreT");
    EXPECT_EQ(sheet->passwordNote()->text(), texts->string("historyExport.password.mismatch"));
    EXPECT_FALSE(sheet->exportButton()->isEnabled());
    typePasswords(*sheet, "secret", "secret");
    EXPECT_EQ(sheet->passwordNote()->text(), texts->string("historyExport.password.hint"));
    EXPECT_TRUE(sheet->exportButton()->isEnabled());

    // The menu's entries drive the same rules.
    sheet->bucketAction("image")->trigger();
    EXPECT_EQ(sheet->typesButton()->text(), "Images");
    EXPECT_FALSE(sheet->allTypesAction()->isChecked());
    EXPECT_TRUE(sheet->bucketAction("image")->isChecked());
    sheet->bucketAction("text")->trigger();
    EXPECT_EQ(sheet->typesButton()->text(), "2 types");
    sheet->allTypesAction()->trigger();
    EXPECT_EQ(sheet->typesButton()->text(), "All types");
    EXPECT_FALSE(sheet->bucketAction("image")->isChecked());
    EXPECT_EQ(sheet->bucketAction("link"), nullptr) << "hidden categories give no entry";
}

// When the owner cannot be asked, nothing is exported and the form says why, until the next try.
TEST_F(HistoryExportSheetTest, AnOwnerCheckThatCannotBeAskedSaysWhyAndExportsNothing)
{
    auto sheet = makeSheet();
    sheet->show();
    typePasswords(*sheet, "secret", "secret");
    EXPECT_TRUE(sheet->ownerNote()->isHidden());
    const std::pair<OwnerCheck, const char*> cases[] = {
        {OwnerCheck::noChecker, "historyExport.auth.noChecker"},
        {OwnerCheck::noAuthority, "historyExport.auth.noAuthority"},
        {OwnerCheck::unknownAction, "historyExport.auth.unknownAction"},
        {OwnerCheck::noAgent, "historyExport.auth.noAgent"},
    };
    for (const auto& [outcome, key] : cases) {
        SCOPED_TRACE(key);
        sheet->exportButton()->click();
        ASSERT_TRUE(fake.pendingAuthentication);
        EXPECT_TRUE(sheet->ownerNote()->isHidden()) << "a new try starts without the old note";
        fake.answer(outcome);
        EXPECT_EQ(fake.dialogs, 0);
        EXPECT_TRUE(fake.runs.empty());
        EXPECT_EQ(sheet->phase().kind, Kind::configuring);
        EXPECT_TRUE(sheet->ownerNote()->isVisible());
        EXPECT_EQ(sheet->ownerNote()->text(), texts->string(key));
        EXPECT_NE(sheet->ownerNote()->text(), QString::fromLatin1(key)) << "the table has the text";
        EXPECT_EQ(sheet->passwordField()->text(), "secret");
    }

    // Set right, the next try goes ahead and the note goes.
    sheet->exportButton()->click();
    fake.authenticate(true);
    EXPECT_TRUE(sheet->ownerNote()->isHidden());
    EXPECT_EQ(fake.dialogs, 1);
}

TEST_F(HistoryExportSheetTest, ExportAsksTheOwnerThenTheFileAndRunsWithTheFormsChoices)
{
    auto sheet = makeSheet();
    sheet->rangePicker()->setCurrentIndex(2);
    sheet->bucketAction("image")->trigger();
    typePasswords(*sheet, "secret", "secret");
    sheet->exportButton()->click();
    ASSERT_EQ(fake.reasons.size(), 1u);
    EXPECT_EQ(fake.reasons[0], texts->string("historyExport.auth.reason"));
    EXPECT_FALSE(sheet->exportButton()->isEnabled()) << "while the owner is asked";
    EXPECT_EQ(fake.dialogs, 0);

    // Refused: nothing is exported and the form stays as it was, ready for another try.
    fake.authenticate(false);
    EXPECT_EQ(fake.dialogs, 0);
    EXPECT_EQ(sheet->phase().kind, Kind::configuring);
    EXPECT_TRUE(sheet->exportButton()->isEnabled());

    EXPECT_TRUE(sheet->ownerNote()->isHidden()) << "a refusal the user gave needs no note";

    // Confirmed, then the dialog is cancelled: still the form, values intact.
    sheet->exportButton()->click();
    fake.authenticate(true);
    ASSERT_EQ(fake.dialogs, 1);
    EXPECT_FALSE(sheet->exportButton()->isEnabled()) << "while the save dialog is up";
    sheet->exportButton()->click();
    EXPECT_EQ(fake.reasons.size(), 2u);
    fake.choose(std::nullopt);
    EXPECT_TRUE(fake.runs.empty());
    EXPECT_EQ(sheet->phase().kind, Kind::configuring);
    EXPECT_EQ(sheet->passwordField()->text(), "secret");
    EXPECT_EQ(sheet->typesButton()->text(), "Images");
    EXPECT_EQ(sheet->rangePicker()->currentText(), "Last 30 days");

    sheet->exportButton()->click();
    fake.authenticate(true);
    fake.choose(QStringLiteral("/tmp/History.tulvo"));
    ASSERT_EQ(fake.runs.size(), 1u);
    EXPECT_EQ(fake.runs[0].destination, "/tmp/History.tulvo");
    EXPECT_EQ(fake.runs[0].password, "secret");
    EXPECT_EQ(fake.runs[0].filter,
              (HistoryExportFilter{HistoryExportFilter::LastDays{30}, std::set{ClipKind::image}}));
    EXPECT_EQ(sheet->phase(), (HistoryExportSheet::Phase{Kind::exporting, 0, 0}));
    EXPECT_EQ(sheet->progressBar()->maximum(), 0) << "a spinner until the clips are counted";
    EXPECT_EQ(sheet->progressLabel()->text(), "Preparing…");
    EXPECT_FALSE(sheet->exportButton()->isVisible());
}

TEST_F(HistoryExportSheetTest, ProgressShowsUntilTheOutcomeAndALateReportNeverReplacesIt)
{
    struct Case {
        std::optional<std::int64_t> outcome;
        HistoryExportSheet::Phase ended;
        QString text;
    };
    const Case cases[]{
        {5, {Kind::done, 0, 0, 5}, "Exported 5 clips."},
        {std::nullopt, {Kind::failed}, "The history could not be exported."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        fake = {};
        auto sheet = makeSheet();
        startExport(*sheet);
        FakeExport::Run& run = fake.runs[0];
        run.progress(0, 0);
        EXPECT_EQ(sheet->progressLabel()->text(), "Preparing…");
        run.progress(2, 5);
        EXPECT_EQ(sheet->phase(), (HistoryExportSheet::Phase{Kind::exporting, 2, 5}));
        EXPECT_EQ(sheet->progressBar()->maximum(), 5);
        EXPECT_EQ(sheet->progressBar()->value(), 2);
        EXPECT_EQ(sheet->progressLabel()->text(), "2 of 5 clips");

        run.done(c.outcome);
        EXPECT_EQ(sheet->phase(), c.ended);
        run.progress(5, 5);
        EXPECT_EQ(sheet->phase(), c.ended) << "a late report brought the progress back";
        EXPECT_EQ(sheet->outcomeLabel()->text(), c.text);
        EXPECT_TRUE(sheet->doneButton()->isVisible());
        EXPECT_TRUE(sheet->doneButton()->isDefault());
        EXPECT_FALSE(sheet->cancelButton()->isVisible());
        sheet->doneButton()->click();
        EXPECT_FALSE(sheet->isVisible());
    }
}

TEST_F(HistoryExportSheetTest, StoppingTheExportReturnsToTheFormUnlessItFinishedFirst)
{
    for (const bool finishedFirst : {false, true}) {
        SCOPED_TRACE(finishedFirst ? "finished first" : "stopped");
        fake = {};
        auto sheet = makeSheet();
        startExport(*sheet);
        fake.runs[0].progress(1, 10);
        // Escape stops the run; the sheet stays until the run answers.
        sheet->reject();
        EXPECT_EQ(fake.cancels, 1);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_TRUE(sheet->isStopping());
        EXPECT_FALSE(sheet->cancelButton()->isEnabled());
        EXPECT_EQ(sheet->progressLabel()->text(), "Stopping…");
        sheet->cancelButton()->click();
        EXPECT_EQ(fake.cancels, 1);

        fake.runs[0].done(finishedFirst ? std::optional<std::int64_t>(10) : std::nullopt);
        if (finishedFirst) {
            EXPECT_EQ(sheet->phase(), (HistoryExportSheet::Phase{Kind::done, 0, 0, 10}));
        } else {
            EXPECT_EQ(sheet->phase().kind, Kind::configuring);
            EXPECT_EQ(sheet->passwordField()->text(), "secret");
            EXPECT_TRUE(sheet->exportButton()->isEnabled());
            EXPECT_TRUE(sheet->cancelButton()->isEnabled());
            // A new export is not touched by late answers of the stopped one.
            startExport(*sheet);
            fake.runs[0].progress(9, 10);
            fake.runs[0].done(10);
            EXPECT_EQ(sheet->phase(), HistoryExportSheet::Phase::exportingAt(0, 0));
            fake.runs[1].done(std::nullopt);
            EXPECT_EQ(sheet->phase().kind, Kind::failed) << "a run that was not stopped failed";
            // Once ended, Escape closes the sheet.
            sheet->reject();
            EXPECT_FALSE(sheet->isVisible());
        }
    }
}

TEST_F(HistoryExportSheetTest, AnswersAfterTheSheetIsGoneAreDropped)
{
    auto sheet = makeSheet();
    startExport(*sheet);
    FakeExport::Run run = fake.runs[0];
    sheet.reset();
    run.progress(1, 2);
    run.done(2);
    // Reaching here without a fault (the sanitizer watches) is the point; the run was not stopped.
    EXPECT_EQ(fake.cancels, 0);
}

// Every screen of the sheet drawn light and dark over the settings window: the corner shows the
// look's background. With TULVO_RENDER_DIR set the pictures are kept there as PNGs for a look by eye.
TEST_F(HistoryExportSheetTest, EveryScreenIsDrawnInTheChosenAppearance)
{
    SettingsWindowController controller(deps());
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        settings.update<LookSettings>([mode](LookSettings& s) { s.appearanceMode = mode; });
        controller.show();
        const bool dark = mode == AppearanceMode::dark;
        const auto check = [&](QWidget& sheet, const QString& name) {
            grabInLook(sheet, dark, QStringLiteral("historyExport-") + name);
        };
        fake = {};
        HistoryExportSheet sheet(fake.deps(*texts, settings), controller.window());
        sheet.show();
        sheet.bucketAction("image")->trigger();
        typePasswords(sheet, "secret", "secreX");
        check(sheet, "form-mismatch");
        typePasswords(sheet, "secret", "secret");
        check(sheet, "form");
        sheet.exportButton()->click();
        fake.answer(OwnerCheck::unknownAction);
        check(sheet, "form-owner-not-asked");
        startExport(sheet);
        check(sheet, "preparing");
        fake.runs[0].progress(120, 400);
        check(sheet, "progress");
        fake.runs[0].done(400);
        check(sheet, "done");

        HistoryExportSheet failing(fake.deps(*texts, settings), controller.window());
        failing.show();
        startExport(failing);
        fake.runs[1].done(std::nullopt);
        check(failing, "failed");
    }
}

} // namespace tulvo
