#pragma once

// Qt's own texts (the file dialog's labels and buttons, the standard buttons of message boxes, the
// context menu of text fields) in the interface language, from the translations Qt ships
// ("qtbase_de.qm" in Qt's translations folder; Debian's qt6-translations-l10n).
//
// Made once by the application, after its LocalizationManager; follows every `apply` of it. A
// language whose Qt translation is not installed leaves Qt's texts in English. Main thread only.

#include "localization/AppLanguage.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QTranslator;

namespace tulvo {

class LocalizationManager;

class QtStandardTexts : public QObject {
    Q_OBJECT

public:
    // Qt's own translations folder, as this Qt was built to find it.
    static QString defaultFolder();

    // Installs the translation of `manager`'s current language at once and follows its changes.
    // Needs the application object.
    explicit QtStandardTexts(LocalizationManager& manager, QString folder = defaultFolder(),
                             QObject* parent = nullptr);
    ~QtStandardTexts() override;

    // The name of Qt's translation file of a language, without ".qm": "qtbase_de", "qtbase_zh_CN",
    // "qtbase_zh_TW"; none for English, whose texts Qt has itself.
    static std::optional<QString> catalogName(AppLanguage::Resolved language);

    // Whether a translation of Qt's texts is installed now.
    bool installed() const { return m_translator != nullptr; }

private:
    void follow(AppLanguage::Resolved language);

    const QString m_folder;
    std::unique_ptr<QTranslator> m_translator;
};

} // namespace tulvo
