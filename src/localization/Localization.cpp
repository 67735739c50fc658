#include "localization/Localization.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

namespace tulvo {

namespace localization_detail {

constexpr auto missingSource = "missing";
constexpr auto installedSubfolder = "tulvo/Localization";

QString tableFileName(AppLanguage::Resolved language)
{
    return AppLanguage::code(language) + QStringLiteral(".json");
}

// The folder of the running executable, also before the application object exists.
QString executableFolder()
{
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    const QString target = self.symLinkTarget();
    return target.isEmpty() ? QString() : QFileInfo(target).absolutePath();
}

QString withAppName(QString text, const QString& appName)
{
    if (text.contains(QStringView(LocalizationManager::appNamePlaceholder))) {
        text.replace(QString::fromUtf16(LocalizationManager::appNamePlaceholder), appName);
    }
    return text;
}

} // namespace localization_detail

LocalizationManager::LocalizationManager(QStringList tableFolders, QString appName,
                                         std::function<QStringList()> preferredLanguages, QObject* parent)
    : QObject(parent), m_tableFolders(std::move(tableFolders)), m_appName(std::move(appName)),
      m_preferredLanguages(preferredLanguages
                               ? std::move(preferredLanguages)
                               : std::function<QStringList()>(&AppLanguage::systemPreferredLanguages))
{
    const std::optional<QString> englishPath = tableFilePath(AppLanguage::Resolved::en);
    Table english = englishPath ? loadTable(*englishPath) : Table{};
    auto englishForms = std::make_shared<const PluralForms>(AppLanguage::code(AppLanguage::Resolved::en));
    const std::scoped_lock lock(m_mutex);
    m_fallback = english;
    m_table = std::move(english);
    m_fallbackForms = englishForms;
    m_tableForms = std::move(englishForms);
    m_tableSource = englishPath.value_or(QString::fromLatin1(localization_detail::missingSource));
}

LocalizationManager::~LocalizationManager() = default;

QStringList LocalizationManager::defaultTableFolders()
{
    using namespace localization_detail;
    QStringList folders;
    if (const QString exe = executableFolder(); !exe.isEmpty()) {
        folders << QDir::cleanPath(exe + QStringLiteral("/../share/") + QLatin1String(installedSubfolder));
    }
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        folders << QDir::cleanPath(data + u'/' + QLatin1String(installedSubfolder));
    }
    if (const QString built = buildTreeTableFolder(); !built.isEmpty()) folders << built;
    folders.removeDuplicates();
    return folders;
}

QString LocalizationManager::buildTreeTableFolder()
{
#ifdef TULVO_LOCALIZATION_BUILD_DIR
    return QStringLiteral(TULVO_LOCALIZATION_BUILD_DIR);
#else
    return {};
#endif
}

AppLanguage LocalizationManager::language() const
{
    const std::scoped_lock lock(m_mutex);
    return m_language;
}

AppLanguage::Resolved LocalizationManager::resolvedLanguage() const
{
    return resolve(language());
}

AppLanguage::Resolved LocalizationManager::resolve(AppLanguage language) const
{
    // The preferred languages are read only for "system".
    if (language != AppLanguage::system) return language.resolvedWith({});
    return AppLanguage::resolved(m_preferredLanguages());
}

void LocalizationManager::apply(AppLanguage language)
{
    const AppLanguage::Resolved resolved = resolve(language);
    const std::optional<QString> path = tableFilePath(resolved);
    std::optional<Table> table;
    std::shared_ptr<const PluralForms> forms;
    if (resolved != AppLanguage::Resolved::en) {
        table = path ? loadTable(*path) : Table{};
        forms = std::make_shared<const PluralForms>(AppLanguage::code(resolved));
    }
    {
        const std::scoped_lock lock(m_mutex);
        m_table = table ? std::move(*table) : m_fallback;
        m_tableForms = forms ? std::move(forms) : m_fallbackForms;
        m_tableSource = path.value_or(QString::fromLatin1(localization_detail::missingSource));
        m_language = language;
    }
    Q_EMIT languageChanged(language);
}

QString LocalizationManager::lookUp(const QString& key,
                                    const std::optional<LocalizationArgument>& count) const
{
    // The key of `key`'s form for the count under `forms`.
    const auto formKey = [&](const PluralForms& forms) {
        const QString category = std::holds_alternative<std::int64_t>(count->value())
                                     ? forms.category(std::get<std::int64_t>(count->value()))
                                     : forms.category(std::get<std::uint64_t>(count->value()));
        return key + PluralForms::separator + category;
    };
    QString text;
    {
        const std::scoped_lock lock(m_mutex);
        const auto find = [&](const Table& table, const PluralForms& forms) -> std::optional<QString> {
            if (count) {
                if (const auto form = table.constFind(formKey(forms)); form != table.constEnd()) return *form;
            }
            if (const auto found = table.constFind(key); found != table.constEnd()) return *found;
            return std::nullopt;
        };
        std::optional<QString> found = find(m_table, *m_tableForms);
        if (!found) found = find(m_fallback, *m_fallbackForms);
        text = found ? std::move(*found) : key;
    }
    return localization_detail::withAppName(std::move(text), m_appName);
}

QString LocalizationManager::string(const QString& key) const
{
    return lookUp(key, std::nullopt);
}

QString LocalizationManager::string(const QString& key, std::span<const LocalizationArgument> arguments) const
{
    std::optional<LocalizationArgument> count;
    for (const LocalizationArgument& argument : arguments)
        if (argument.isInteger()) count = argument;
    QString text = lookUp(key, count);
    if (arguments.empty()) return text;
    std::optional<QString> formatted = formatLocalized(text, arguments);
    return formatted ? std::move(*formatted) : text;
}

QString LocalizationManager::tableSource() const
{
    const std::scoped_lock lock(m_mutex);
    return m_tableSource;
}

qsizetype LocalizationManager::tableKeyCount() const
{
    const std::scoped_lock lock(m_mutex);
    return m_table.size();
}

qsizetype LocalizationManager::fallbackKeyCount() const
{
    const std::scoped_lock lock(m_mutex);
    return m_fallback.size();
}

QString LocalizationManager::diagnosticDescription() const
{
    AppLanguage setting;
    qsizetype keys = 0;
    qsizetype fallbackKeys = 0;
    QString source;
    {
        const std::scoped_lock lock(m_mutex);
        setting = m_language;
        keys = m_table.size();
        fallbackKeys = m_fallback.size();
        source = m_tableSource;
    }
    return QStringLiteral("language=%1 resolved=%2 keys=%3 fallbackKeys=%4 source=%5")
        .arg(rawName(setting), AppLanguage::code(resolve(setting)), QString::number(keys),
             QString::number(fallbackKeys), source);
}

std::optional<QString> LocalizationManager::tableFilePath(AppLanguage::Resolved language) const
{
    const QString name = localization_detail::tableFileName(language);
    for (const QString& folder : m_tableFolders) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo(path).isFile()) return path;
    }
    return std::nullopt;
}

LocalizationManager::Table LocalizationManager::loadTable(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return {};

    const auto json =
        nlohmann::json::parse(bytes.cbegin(), bytes.cend(), nullptr, /*allow_exceptions=*/false);
    if (!json.is_object()) return {};
    Table table;
    table.reserve(static_cast<qsizetype>(json.size()));
    for (const auto& [key, value] : json.items()) {
        // One member that is not text makes the whole file unreadable, not just that member.
        if (!value.is_string()) return {};
        const auto& text = value.get_ref<const std::string&>();
        table.insert(QString::fromStdString(key), QString::fromStdString(text));
    }
    return table;
}

} // namespace tulvo
