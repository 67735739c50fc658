#include "syncsettings/SyncServerGroup.h"

#include "core/BackgroundExecutor.h"
#include "core/MainQueue.h"
#include "core/SecretStore.h"
#include "localization/Localizer.h"
#include "settings/SettingsService.h"
#include "sync/SyncSettings.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace tulvo {

namespace {

constexpr int kServerFieldWidth = 240;
constexpr int kServerPortFieldWidth = 80;
// The colour of a problem line.
const QColor kServerProblemColor(0xD7, 0x3A, 0x49);

// A field at least `width` wide, wider where its placeholder needs it (a language's longer words).
QLineEdit* serverField(const QString& accessibleName, const QString& objectName, int width,
                       const QString& placeholder = {})
{
    auto* edit = new QLineEdit;
    edit->setObjectName(objectName);
    edit->setAccessibleName(accessibleName);
    edit->setPlaceholderText(placeholder);
    if (!placeholder.isEmpty()) {
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
        // The text's width plus the line edit's own text margins (two pixels each side).
        const QSize text(edit->fontMetrics().horizontalAdvance(placeholder) + 2 * 2,
                         edit->sizeHint().height());
        width = std::max(width,
                         edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, edit).width());
    }
    edit->setFixedWidth(width);
    return edit;
}

} // namespace

QString SyncServerGroup::problemKey(SyncServerSettings::Problem problem)
{
    using P = SyncServerSettings::Problem;
    switch (problem) {
    case P::hostMissing: return QStringLiteral("sync.server.problem.hostMissing");
    case P::hostInvalid: return QStringLiteral("sync.server.problem.hostInvalid");
    case P::portOutOfRange: return QStringLiteral("sync.server.problem.port");
    case P::databaseMissing: return QStringLiteral("sync.server.problem.databaseMissing");
    case P::userMissing: return QStringLiteral("sync.server.problem.userMissing");
    }
    return QStringLiteral("sync.server.problem.hostMissing");
}

QString SyncServerGroup::probeText(const SyncServerProbe& probe, const SyncServerSettings& server,
                                   const Localizer& texts)
{
    using O = SyncServerProbe::Outcome;
    switch (probe.outcome) {
    case O::reachable: return texts.text(QStringLiteral("sync.server.probe.reachable"), server.host);
    case O::authenticationFailed:
        return texts.text(QStringLiteral("sync.server.probe.authenticationFailed"), probe.message);
    case O::tlsRefused:
        return texts.text(QStringLiteral("sync.server.probe.tlsRefused"), server.host, probe.message);
    case O::unreachable: return texts.text(QStringLiteral("sync.server.probe.unreachable"), probe.message);
    }
    return {};
}

SyncServerGroup::SyncServerGroup(SyncServerGroupDeps deps, QWidget* parent)
    : SettingsGroupView(deps.texts.string(QStringLiteral("sync.server.title")),
                        deps.texts.string(QStringLiteral("sync.server.desc")), std::nullopt, &deps.navigator,
                        parent),
      m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("syncServerGroup"));
    const Localizer& texts = m_deps.texts;
    auto L = [&texts](const char* key) { return texts.string(QString::fromLatin1(key)); };

    // A database and an account must exist on the server before any of this works.
    m_setupNote = settingskit::captionLabel(L("sync.server.setup"));
    m_setupNote->setObjectName(QStringLiteral("syncServerSetup"));
    m_setupNote->setWordWrap(true);
    m_setupNote->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    addRow(SettingsRow::content(m_setupNote), false);

    m_host = serverField(L("sync.server.host"), QStringLiteral("syncServerHost"), kServerFieldWidth,
                         L("sync.server.host.placeholder"));
    addRow(SettingsRow::make(L("sync.server.host"), m_host));
    m_port = serverField(L("sync.server.port"), QStringLiteral("syncServerPort"), kServerPortFieldWidth);
    m_port->setValidator(new QIntValidator(1, 65535, m_port));
    addRow(SettingsRow::make(L("sync.server.port"), m_port));
    m_database = serverField(L("sync.server.database"), QStringLiteral("syncServerDatabase"),
                             kServerFieldWidth, L("sync.server.database.placeholder"));
    addRow(SettingsRow::make(L("sync.server.database"), m_database));
    m_user = serverField(L("sync.server.user"), QStringLiteral("syncServerUser"), kServerFieldWidth);
    addRow(SettingsRow::make(L("sync.server.user"), m_user));
    m_password = serverField(L("sync.server.password"), QStringLiteral("syncServerPassword"),
                             kServerFieldWidth, L("sync.server.password.placeholder"));
    m_password->setEchoMode(QLineEdit::Password);
    addRow(SettingsRow::make(L("sync.server.password"), m_password,
                             {L("sync.server.password.desc"), false, {}, {}}));
    for (QLineEdit* edit : {m_host, m_port, m_database, m_user})
        connect(edit, &QLineEdit::editingFinished, this, &SyncServerGroup::writeFields);
    connect(m_password, &QLineEdit::editingFinished, this, &SyncServerGroup::savePassword);

    auto* line = new QWidget;
    auto* lineLayout = new QHBoxLayout(line);
    lineLayout->setContentsMargins(0, 0, 0, 0);
    lineLayout->setSpacing(10);
    m_status = settingskit::captionLabel({}, line);
    m_status->setObjectName(QStringLiteral("syncServerStatus"));
    m_status->setWordWrap(true);
    lineLayout->addWidget(m_status, 1);
    if (m_deps.probing) {
        m_test = new QPushButton(L("sync.server.test"), line);
        m_test->setObjectName(QStringLiteral("syncServerTest"));
        connect(m_test, &QPushButton::clicked, this, &SyncServerGroup::testConnection);
        lineLayout->addWidget(m_test);
    }
    m_statusRow = SettingsRow::content(line);
    addRow(m_statusRow, false);
    m_statusRow->setVisible(m_test != nullptr);

    m_subscription = m_deps.settings.subscribe<SyncSettings>(
        [this](const SyncSettings&, const SyncSettings&) { refresh(); });
    refresh();
}

SyncServerGroup::~SyncServerGroup()
{
    m_lifetime.end();
}

void SyncServerGroup::refresh()
{
    const SyncSettings& current = m_deps.settings.current<SyncSettings>();
    // The field being edited keeps what is typed.
    auto show = [](QLineEdit* edit, const QString& text) {
        if (!edit->hasFocus() && edit->text() != text) edit->setText(text);
    };
    show(m_host, current.serverHost);
    show(m_port, QString::number(current.serverPort));
    show(m_database, current.serverDatabase);
    show(m_user, current.serverUser);
}

void SyncServerGroup::writeFields()
{
    bool portOK = false;
    const std::int64_t port = m_port->text().trimmed().toLongLong(&portOK);
    const SyncServerSettings typed{m_host->text().trimmed(), portOK ? port : 0, m_database->text().trimmed(),
                                   m_user->text().trimmed()};
    if (!typed.isEmpty()) {
        if (const auto checked = typed.check(); !checked) {
            // Only a refused host stays out of the settings; a form still being filled in is kept.
            if (checked.error() == SyncServerSettings::Problem::hostInvalid ||
                checked.error() == SyncServerSettings::Problem::portOutOfRange) {
                showStatus(m_deps.texts.string(problemKey(checked.error())), true);
                return;
            }
        }
    }
    const SyncSettings& current = m_deps.settings.current<SyncSettings>();
    if (current.serverHost == typed.host && current.serverPort == typed.port &&
        current.serverDatabase == typed.database && current.serverUser == typed.user)
        return;
    m_deps.settings.update<SyncSettings>([&typed](SyncSettings& settings) {
        settings.serverHost = typed.host;
        settings.serverPort = typed.port;
        settings.serverDatabase = typed.database;
        settings.serverUser = typed.user;
    });
    showStatus({}, false);
    // A password typed for the server goes with it.
    if (!m_password->text().isEmpty()) savePassword();
}

void SyncServerGroup::savePassword()
{
    const QString password = m_password->text();
    if (password.isEmpty()) return;
    const SyncServerSettings server = SyncServerSettings::of(m_deps.settings.current<SyncSettings>());
    if (const auto checked = server.check(); !checked) {
        showStatus(m_deps.texts.string(problemKey(checked.error())), true);
        return;
    }
    const QString account = server.passwordAccount();
    auto done = m_lifetime.bind([this](std::expected<void, QString> written) {
        if (written) {
            showStatus(m_deps.texts.string(QStringLiteral("sync.server.passwordSaved")), false);
            if (m_deps.passwordStored) m_deps.passwordStored();
        } else {
            showStatus(m_deps.texts.text(QStringLiteral("sync.server.passwordFailed"), written.error()),
                       true);
        }
    });
    m_deps.executor->post([secrets = m_deps.secrets, queue = m_deps.mainQueue, account, password,
                           done = std::move(done)]() mutable {
        auto written = secrets->write(account, password);
        queue->async([done = std::move(done), written = std::move(written)]() mutable { done(written); });
    });
}

void SyncServerGroup::testConnection()
{
    if (m_testing || !m_deps.probing) return;
    const SyncServerSettings server = SyncServerSettings::of(m_deps.settings.current<SyncSettings>());
    if (const auto checked = server.check(); !checked) {
        showStatus(m_deps.texts.string(problemKey(checked.error())), true);
        return;
    }
    m_testing = true;
    m_test->setEnabled(false);
    showStatus(m_deps.texts.string(QStringLiteral("sync.server.testing")), false);
    auto done = m_lifetime.bind([this, server](SyncServerProbe probe) {
        m_testing = false;
        m_test->setEnabled(true);
        showStatus(probeText(probe, server, m_deps.texts),
                   probe.outcome != SyncServerProbe::Outcome::reachable);
    });
    // The password typed now, else the one stored for the server.
    m_deps.executor->post([secrets = m_deps.secrets, probing = m_deps.probing, queue = m_deps.mainQueue,
                           server, typed = m_password->text(), done = std::move(done)]() mutable {
        QString password = typed;
        if (password.isEmpty()) {
            if (auto stored = secrets->read(server.passwordAccount()); stored && *stored) password = **stored;
        }
        SyncServerProbe probe = probing->probe(server, password);
        queue->async([done = std::move(done), probe = std::move(probe)]() mutable { done(probe); });
    });
}

void SyncServerGroup::showStatus(const QString& text, bool problem)
{
    QPalette palette = m_status->palette();
    palette.setColor(QPalette::WindowText, problem ? kServerProblemColor : settingskit::secondary(*this));
    m_status->setPalette(palette);
    m_status->setForegroundRole(QPalette::WindowText);
    m_status->setText(text);
    m_statusRow->setVisible(m_test != nullptr || !text.isEmpty());
    Q_EMIT statusShown(text);
}

} // namespace tulvo
