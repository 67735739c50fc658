#include "syncsettings/SyncKeySetup.h"

#include "core/BackgroundExecutor.h"
#include "core/MainQueue.h"
#include "core/SecretStore.h"
#include "localization/Localizer.h"
#include "settingswindow/SettingsKit.h"
#include "syncsettings/SyncSettingsRequests.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tulvo {

namespace {

constexpr int kKeySheetWidth = 460;
const QColor kKeyProblemColor(0xD7, 0x3A, 0x49);

QLabel* keyWrapped(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QLabel* keyProblemLabel(QWidget* parent, const QString& name)
{
    auto* label = keyWrapped({}, parent);
    label->setObjectName(name);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kKeyProblemColor);
    label->setPalette(palette);
    label->setForegroundRole(QPalette::WindowText);
    label->hide();
    return label;
}

} // namespace

QString SyncKeySetup::encodedKey(const SyncKey& key)
{
    return key.storedText();
}

std::optional<SyncKey> SyncKeySetup::decodedKey(const QString& stored)
{
    return SyncKey::fromStoredText(stored);
}

QString SyncKeySetup::refusalText(const SyncKeyError& error, const Localizer& texts)
{
    switch (error.kind) {
    case SyncKeyError::Kind::wrongLength: return texts.string(QStringLiteral("sync.key.error.wrongLength"));
    case SyncKeyError::Kind::invalidCharacter:
        return texts.string(QStringLiteral("sync.key.error.invalidCharacter"));
    case SyncKeyError::Kind::checksumMismatch: return texts.string(QStringLiteral("sync.key.error.checksum"));
    }
    return texts.string(QStringLiteral("sync.key.error.checksum"));
}

SyncKeySetup::SyncKeySetup(SyncKeySetupDeps deps, QWidget* parent)
    : SettingsSheet(deps.texts.string(QStringLiteral("sync.key.title")), parent), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("syncKeySetup"));
    setFixedWidth(kKeySheetWidth);
    const Localizer& texts = m_deps.texts;
    auto L = [&texts](const char* key) { return texts.string(QString::fromLatin1(key)); };

    m_screens = new QStackedWidget(this);
    contentLayout()->addWidget(m_screens);

    // Which device this is.
    auto* choice = new QWidget(m_screens);
    auto* choiceLayout = new QVBoxLayout(choice);
    choiceLayout->setContentsMargins(0, 0, 0, 0);
    choiceLayout->setSpacing(12);
    choiceLayout->addWidget(keyWrapped(L("sync.key.choose.message"), choice));
    m_firstDevice = new QPushButton(L("sync.key.firstDevice"), choice);
    m_firstDevice->setObjectName(QStringLiteral("syncKeyFirstDevice"));
    m_otherDevice = new QPushButton(L("sync.key.otherDevice"), choice);
    m_otherDevice->setObjectName(QStringLiteral("syncKeyOtherDevice"));
    connect(m_firstDevice, &QPushButton::clicked, this, &SyncKeySetup::makeNewKey);
    connect(m_otherDevice, &QPushButton::clicked, this, [this] { showScreen(Screen::enterCode); });
    auto* choiceButtons = new QHBoxLayout;
    choiceButtons->addWidget(m_firstDevice);
    choiceButtons->addWidget(m_otherDevice);
    choiceButtons->addStretch(1);
    choiceLayout->addLayout(choiceButtons);
    m_screens->addWidget(choice);

    // The new key's recovery code, shown this once.
    auto* newKey = new QWidget(m_screens);
    auto* newKeyLayout = new QVBoxLayout(newKey);
    newKeyLayout->setContentsMargins(0, 0, 0, 0);
    newKeyLayout->setSpacing(12);
    newKeyLayout->addWidget(keyWrapped(L("sync.key.newKey.message"), newKey));
    m_codeLabel = new QLabel(newKey);
    m_codeLabel->setObjectName(QStringLiteral("syncRecoveryCode"));
    m_codeLabel->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_codeLabel->setWordWrap(true);
    m_codeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    newKeyLayout->addWidget(m_codeLabel);
    if (m_deps.requests.offers(SyncSettingsPart::copyRecoveryCode)) {
        m_copy = new QPushButton(L("sync.key.copy"), newKey);
        m_copy->setObjectName(QStringLiteral("syncRecoveryCodeCopy"));
        connect(m_copy, &QPushButton::clicked, this, [this] {
            if (m_newKey) m_deps.requests.copyRecoveryCode(m_newKey->recoveryCode());
        });
        newKeyLayout->addWidget(m_copy, 0, Qt::AlignLeft);
    }
    m_saved = new QCheckBox(L("sync.key.saved"), newKey);
    m_saved->setObjectName(QStringLiteral("syncRecoveryCodeSaved"));
    newKeyLayout->addWidget(m_saved);
    m_newKeyProblem = keyProblemLabel(newKey, QStringLiteral("syncKeyProblem"));
    newKeyLayout->addWidget(m_newKeyProblem);
    m_finish = new QPushButton(L("sync.key.finish"), newKey);
    m_finish->setObjectName(QStringLiteral("syncKeyFinish"));
    m_finish->setEnabled(false);
    connect(m_saved, &QCheckBox::toggled, this, [this](bool on) { m_finish->setEnabled(on && !m_storing); });
    connect(m_finish, &QPushButton::clicked, this, [this] {
        if (m_newKey && m_saved->isChecked()) store(*m_newKey);
    });
    newKeyLayout->addWidget(m_finish, 0, Qt::AlignRight);
    m_screens->addWidget(newKey);

    // A code from the first device.
    auto* enter = new QWidget(m_screens);
    auto* enterLayout = new QVBoxLayout(enter);
    enterLayout->setContentsMargins(0, 0, 0, 0);
    enterLayout->setSpacing(12);
    enterLayout->addWidget(keyWrapped(L("sync.key.enterCode.message"), enter));
    m_code = new QLineEdit(enter);
    m_code->setObjectName(QStringLiteral("syncRecoveryCodeField"));
    m_code->setAccessibleName(L("sync.key.enterCode.field"));
    m_code->setPlaceholderText(QStringLiteral("XXXX-XXXX-XXXX-…"));
    m_code->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    enterLayout->addWidget(m_code);
    m_codeProblem = keyProblemLabel(enter, QStringLiteral("syncKeyProblem"));
    enterLayout->addWidget(m_codeProblem);
    m_useCode = new QPushButton(L("sync.key.useCode"), enter);
    m_useCode->setObjectName(QStringLiteral("syncKeyUseCode"));
    connect(m_useCode, &QPushButton::clicked, this, &SyncKeySetup::useTypedCode);
    connect(m_code, &QLineEdit::returnPressed, this, &SyncKeySetup::useTypedCode);
    enterLayout->addWidget(m_useCode, 0, Qt::AlignRight);
    m_screens->addWidget(enter);

    QPushButton* cancel = addFooterButton(L("common.cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    showScreen(Screen::choice);
}

SyncKeySetup::~SyncKeySetup()
{
    m_lifetime.end();
}

QString SyncKeySetup::shownCode() const
{
    return m_codeLabel->text();
}

QLabel* SyncKeySetup::problemLine() const
{
    return m_screen == Screen::enterCode ? m_codeProblem : m_newKeyProblem;
}

void SyncKeySetup::showScreen(Screen screen)
{
    m_screen = screen;
    m_screens->setCurrentIndex(int(screen));
    if (screen == Screen::enterCode) m_code->setFocus();
    adjustSize();
}

void SyncKeySetup::makeNewKey()
{
    m_newKey = SyncKey::generate();
    m_codeLabel->setText(m_newKey->recoveryCode());
    showScreen(Screen::newKey);
}

void SyncKeySetup::useTypedCode()
{
    if (m_storing) return;
    const auto key = SyncKey::fromRecoveryCode(m_code->text());
    if (!key) {
        m_codeProblem->setText(refusalText(key.error(), m_deps.texts));
        m_codeProblem->show();
        return;
    }
    m_codeProblem->hide();
    store(*key);
}

void SyncKeySetup::store(const SyncKey& key)
{
    if (m_storing) return;
    m_storing = true;
    m_finish->setEnabled(false);
    m_useCode->setEnabled(false);
    auto done = m_lifetime.bind([this](std::expected<void, QString> written) {
        m_storing = false;
        m_useCode->setEnabled(true);
        m_finish->setEnabled(m_saved->isChecked());
        if (!written) {
            QLabel* line = problemLine();
            line->setText(m_deps.texts.text(QStringLiteral("sync.key.storeFailed"), written.error()));
            line->show();
            return;
        }
        m_newKey.reset();
        Q_EMIT keyStored();
        accept();
    });
    m_deps.executor->post([secrets = m_deps.secrets, queue = m_deps.mainQueue, account = m_deps.keyAccount,
                           encoded = encodedKey(key), done = std::move(done)]() mutable {
        auto written = secrets->write(account, encoded);
        queue->async([done = std::move(done), written = std::move(written)]() mutable { done(written); });
    });
}

} // namespace tulvo
