/*
 * Maps a language file's name to a locale, rewrites short-cut hints for it and loads Qt's own
 * texts in its language. The locale links the parts: localeOfLanguageFile() yields one,
 * shortcutHint() and QtTranslations::use() take one. State is kept in QtTranslations alone, as one
 * translator and whether it is installed.
 */
#include "shell/interface_language.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace kx {

QLocale localeOfLanguageFile(const QString& fileName) {
    const QString base = QFileInfo(fileName).completeBaseName();
    if (base.compare(QLatin1String("Deutsch"), Qt::CaseInsensitive) == 0 ||
        base.compare(QLatin1String("German"), Qt::CaseInsensitive) == 0) {
        return QLocale(QLocale::German, QLocale::Germany);
    }
    if (base.compare(QLatin1String("English"), Qt::CaseInsensitive) == 0 ||
        base.compare(QLatin1String("Englisch"), Qt::CaseInsensitive) == 0) {
        return QLocale(QLocale::English, QLocale::UnitedStates);
    }
    // Another language file may be named after its language, in English or
    // in its own words ("French.lng", "Français.lng").
    for (int language = QLocale::AnyLanguage + 1; language <= QLocale::LastLanguage; ++language) {
        const auto candidate = static_cast<QLocale::Language>(language);
        const QLocale locale(candidate);
        // For a language without data Qt gives the default locale instead; such a candidate is
        // passed over, or a file named after it would get that unrelated locale.
        if (locale.language() == candidate &&
            (QLocale::languageToString(candidate).compare(base, Qt::CaseInsensitive) == 0 ||
             locale.nativeLanguageName().compare(base, Qt::CaseInsensitive) == 0)) {
            return locale;
        }
    }
    return QLocale::system();
}

QString shortcutHint(const QString& germanText, const QLocale& locale) {
    if (isGerman(locale) || !germanText.startsWith(QLatin1String("Strg+"))) {
        return germanText;
    }
    // Drops the five characters of "Strg+", so "Strg+N" becomes "Ctrl+N"; a hint such as "F9" has
    // already been returned unchanged.
    return QStringLiteral("Ctrl+") + germanText.mid(5);
}

QtTranslations::QtTranslations() : translator_(std::make_unique<QTranslator>()) {}

QtTranslations::~QtTranslations() {
    if (installed_) {
        QCoreApplication::removeTranslator(translator_.get());
    }
}

bool QtTranslations::use(const QLocale& locale) {
    // The old translation goes first, so a failed load below leaves Qt's built-in English texts
    // rather than the previous language.
    if (installed_) {
        QCoreApplication::removeTranslator(translator_.get());
        installed_ = false;
    }
    if (locale.language() == QLocale::English || locale.language() == QLocale::C) {
        return true;
    }
    if (!translator_->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return false;
    }
    installed_ = QCoreApplication::installTranslator(translator_.get());
    return installed_;
}

} // namespace kx
