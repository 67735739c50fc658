#include "localization/QtStandardTexts.h"

#include "localization/Localization.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tulvo {

namespace qt_standard_texts_detail {

// Qt's catalog, but for the names of keys: shortcuts show the Linux key names (Ctrl, Shift, Alt,
// Backspace) in every language, as the program's own texts write them, rather than each catalog's
// own (German "Strg", and a Japanese catalog that misspells Backspace).
class KeyNameKeepingTranslator final : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        if (qstrcmp(context, "QShortcut") == 0) return QString::fromUtf8(sourceText);
        return QTranslator::translate(context, sourceText, disambiguation, n);
    }
};

} // namespace qt_standard_texts_detail

QString QtStandardTexts::defaultFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

QtStandardTexts::QtStandardTexts(LocalizationManager& manager, QString folder, QObject* parent)
    : QObject(parent), m_folder(std::move(folder))
{
    connect(&manager, &LocalizationManager::languageChanged, this,
            [this, &manager] { follow(manager.resolvedLanguage()); });
    follow(manager.resolvedLanguage());
}

QtStandardTexts::~QtStandardTexts()
{
    if (m_translator) QCoreApplication::removeTranslator(m_translator.get());
}

std::optional<QString> QtStandardTexts::catalogName(AppLanguage::Resolved language)
{
    using R = AppLanguage::Resolved;
    switch (language) {
    case R::en: return std::nullopt;
    case R::zh: return QStringLiteral("qtbase_zh_CN");
    case R::zhHant: return QStringLiteral("qtbase_zh_TW");
    case R::de:
    case R::fr:
    case R::es:
    case R::ja:
    case R::ko: return QStringLiteral("qtbase_") + AppLanguage::code(language);
    }
    return std::nullopt;
}

void QtStandardTexts::follow(AppLanguage::Resolved language)
{
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    const std::optional<QString> catalog = catalogName(language);
    if (!catalog) return;
    std::unique_ptr<QTranslator> translator = std::make_unique<qt_standard_texts_detail::KeyNameKeepingTranslator>();
    if (!translator->load(*catalog, m_folder)) return;
    QCoreApplication::installTranslator(translator.get());
    m_translator = std::move(translator);
}

} // namespace tulvo
