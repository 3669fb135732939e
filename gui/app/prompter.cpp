#include "app/prompter.h"

#include "app/window_placement.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QUrl>
#include <algorithm>

namespace kx {

QString toQtFilter(const QString& pipeFilter) {
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList list = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : list) {
            if (pattern.trimmed() == QLatin1String("*.*")) {
                pattern = QStringLiteral("*");
            }
        }
        const QString patterns = list.join(QLatin1Char(' '));
        QString description = parts[i];
        // Qt reads the patterns from the last parentheses of the description.
        if (!description.contains(QLatin1Char('('))) {
            description += QStringLiteral(" (") + patterns + QLatin1Char(')');
        } else {
            description = description.left(description.lastIndexOf(QLatin1Char('('))).trimmed() +
                          QStringLiteral(" (") + patterns + QLatin1Char(')');
        }
        filters << description;
    }
    return filters.join(QStringLiteral(";;"));
}

int Prompter::execDialog(QDialog& dialog) {
    return dialog.exec();
}

bool Prompter::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

void prepareMessageBox(QMessageBox& box, const QString& text, const QString& caption,
                       Prompter::Icon icon, Prompter::Buttons buttons) {
    using Icon = Prompter::Icon;
    using Buttons = Prompter::Buttons;
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setWindowTitle(caption);
    switch (icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // A short text ("123 bytes") makes a box too narrow for its caption; a
    // strut across the top row of the box's grid keeps the whole title
    // readable without making the box higher.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const QMargins margins = grid->contentsMargins();
        const int width = titleBarWidth(caption) - margins.left() - margins.right();
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), 0, 0,
                      1, std::max(1, grid->columnCount()));
    }
}

Prompter::Answer QtPrompter::message(const QString& text, const QString& caption, Icon icon,
                                     Buttons buttons) {
    QMessageBox box(parent_);
    prepareMessageBox(box, text, caption, icon, buttons);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::Ok:
        return Answer::Ok;
    default:
        // The close box: a box with only OK has said nothing else.
        return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
}

namespace {

// Whether a name matches one of the patterns of a Qt filter ("Desc (*.a *.b)").
bool filterMatches(const QString& filter, const QString& fileName) {
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open) {
        return false;
    }
    const QStringList patterns =
        filter.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& pattern : patterns) {
        if (QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive)
                .match(fileName)
                .hasMatch()) {
            return true;
        }
    }
    return false;
}

// The suffix a filter's first pattern names ("Basic Dateien (*.bas)" ->
// "bas"); empty for a filter of every file.
QString filterSuffix(const QString& filter) {
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open) {
        return {};
    }
    const QString first = filter.mid(open + 1, close - open - 1)
                              .section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    const QString suffix = first.startsWith(QStringLiteral("*.")) ? first.mid(2) : QString();
    if (suffix.contains(QLatin1Char('*')) || suffix.contains(QLatin1Char('?'))) {
        return {};
    }
    return suffix;
}

} // namespace

void prepareFileDialog(QFileDialog& dialog, const Prompter::FileRequest& request,
                       Prompter::FileMode mode) {
    const bool saving = mode == Prompter::FileMode::Save;
    // Without a title of its own the dialog keeps Qt's "Open" or "Save As"
    // in the interface's language; an empty one would leave only the
    // program's name in the title bar.
    if (!request.title.isEmpty()) {
        dialog.setWindowTitle(request.title);
    }
    dialog.setNameFilter(toQtFilter(request.filter));
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The overwrite question is the program's own, asked after the dialog.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(saving ? request.defaultSuffix : QString());
    if (saving) {
        // A name typed without a suffix gets the one of the kind chosen in
        // the dialog: "kass" under "Basic Dateien" is saved as kass.bas.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog](const QString& filter) {
                             dialog.setDefaultSuffix(filterSuffix(filter));
                         });
    }
    if (!request.folder.isEmpty()) {
        dialog.setDirectory(request.folder);
    }
    if (saving && request.fileName.isEmpty() && !request.defaultSuffix.isEmpty()) {
        // A new document starts on the filter of the kind it will be saved as.
        const QString probe = QStringLiteral("x.") + request.defaultSuffix;
        for (const QString& filter : dialog.nameFilters()) {
            if (filterMatches(filter, probe)) {
                dialog.selectNameFilter(filter);
                break;
            }
        }
    }
    if (!request.fileName.isEmpty()) {
        // The first filter that lists the proposed file, so that the dialog
        // shows its neighbours of the same kind ("Alle Dateien" for "README").
        const QString name = QFileInfo(request.fileName).fileName();
        for (const QString& filter : dialog.nameFilters()) {
            if (filterMatches(filter, name)) {
                dialog.selectNameFilter(filter);
                break;
            }
        }
        // A bare name stands in the dialog's folder, not in the program's
        // working folder.
        dialog.selectFile(request.folder.isEmpty() || QDir::isAbsolutePath(request.fileName)
                              ? request.fileName
                              : QDir(request.folder).filePath(request.fileName));
    }
}

namespace {

std::optional<QString> runFileDialog(QWidget* parent, const Prompter::FileRequest& request,
                                     Prompter::FileMode mode) {
    QFileDialog dialog(parent);
    prepareFileDialog(dialog, request, mode);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

} // namespace

std::optional<QString> QtPrompter::openFile(const FileRequest& request) {
    return runFileDialog(parent_, request, FileMode::Open);
}

std::optional<QString> QtPrompter::saveFile(const FileRequest& request) {
    return runFileDialog(parent_, request, FileMode::Save);
}

std::optional<QString> QtPrompter::inputText(const QString& caption, const QString& prompt,
                                             const QString& initial) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent_, caption, prompt, QLineEdit::Normal, initial, &ok);
    return ok ? std::optional<QString>(text) : std::nullopt;
}

std::optional<QFont> QtPrompter::chooseFont(const QFont& current) {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, current, parent_);
    return ok ? std::optional<QFont>(font) : std::nullopt;
}

} // namespace kx
