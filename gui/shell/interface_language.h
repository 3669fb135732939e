#pragma once

#include <QLocale>
#include <QString>
#include <memory>

class QTranslator;

namespace kx {

// The language a language file stands for, named by its file name as the
// help pages are ("Deutsch.lng", "English.lng"). It decides Qt's own texts
// (dialog buttons, the file, font and print dialogs) and the few texts the
// program builds itself around the language file's lines.
QLocale localeOfLanguageFile(const QString& fileName);

// Whether the program's own built-in texts are the German ones.
inline bool isGerman(const QLocale& locale) {
    return locale.language() == QLocale::German;
}

// A short-cut as a hint shows it, e.g. "Strg+N" in German, "Ctrl+N" otherwise.
// `germanText` is the German form the command was declared with.
QString shortcutHint(const QString& germanText, const QLocale& locale);

// Qt's translations of its own texts, switched with the language.
class QtTranslations {
public:
    QtTranslations();
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // Installs the translation of Qt's texts for the locale (none for
    // English, Qt's own language); false when no translation is installed on
    // this system for it.
    bool use(const QLocale& locale);

private:
    std::unique_ptr<QTranslator> translator_;
    bool installed_ = false;
};

} // namespace kx
