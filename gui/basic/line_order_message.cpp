/*
 * Turns a list of line-order notes into the single question, in German or English, that is put to
 * the user before lines are filed by number. A helper makes one sentence of a note, and the list
 * is cut to a fixed height. The result is plain text with line breaks; showing it and acting on
 * the answer is left to the caller, and nothing is kept between calls.
 */
#include "basic/line_order_message.h"

#include <QStringList>

namespace kx {
namespace {

// A message box taller than the screen hides its buttons; past this many
// lines the rest is only counted.
constexpr std::size_t kShownNotes = 15;

QString noteText(const LineOrderNote& note, bool german) {
    const auto line = note.lineIndex + 1;
    const auto earlier = note.earlierIndex + 1;
    const auto number = static_cast<qulonglong>(note.number);
    const auto earlierNumber = static_cast<qulonglong>(note.earlierNumber);
    if (note.kind == LineOrderNote::Kind::Repeated) {
        return (german ? QStringLiteral("Zeile %1 (Nummer %2) ersetzt Zeile %3 mit derselben "
                                        "Nummer.")
                       : QStringLiteral("Line %1 (number %2) replaces line %3, which has the "
                                        "same number."))
            .arg(line)
            .arg(number)
            .arg(earlier);
    }
    // Any kind other than Repeated lands here, so a new kind would need its own branch above.
    return (german ? QStringLiteral("Zeile %1 (Nummer %2) steht nach Zeile %3 (Nummer %4) und "
                                    "wird davor gespeichert.")
                   : QStringLiteral("Line %1 (number %2) comes after line %3 (number %4) and "
                                    "is stored before it."))
        .arg(line)
        .arg(number)
        .arg(earlier)
        .arg(earlierNumber);
}

} // namespace

QString lineOrderQuestion(std::span<const LineOrderNote> notes, bool german, LineOrderStep step) {
    QStringList lines;
    lines << (german ? QStringLiteral("Einige Zeilennummern kommen doppelt oder nicht in "
                                      "aufsteigender Reihenfolge vor:")
                     : QStringLiteral("Some line numbers are repeated or out of order:"));
    // A cut list ends in its count, which takes the place of one note.
    const std::size_t shown = notes.size() <= kShownNotes ? notes.size() : kShownNotes - 1;
    // 15 notes are all shown; of 16, 14 are shown and 2 counted, so the count is never 1.
    for (std::size_t i = 0; i < shown; ++i) {
        lines << noteText(notes[i], german);
    }
    if (shown < notes.size()) {
        const auto more = static_cast<qulonglong>(notes.size() - shown);
        lines << (german ? QStringLiteral("\u2026 und %1 weitere.")
                         : QStringLiteral("\u2026 and %1 more."))
                     .arg(more);
    }
    // The empty entry becomes a blank line in the join, setting the question apart from the list.
    lines << QString();
    const bool save = step == LineOrderStep::Save;
    lines << (german ? QStringLiteral("Die Zeilen werden wie auf dem Pocket Computer nach ihren "
                                      "Nummern geordnet gespeichert. ") +
                           (save ? QStringLiteral("Trotzdem speichern?")
                                 : QStringLiteral("Trotzdem fortfahren?"))
                     : QStringLiteral("The lines are stored in the order of their numbers, as "
                                      "on the pocket computer. ") +
                           (save ? QStringLiteral("Save anyway?")
                                 : QStringLiteral("Continue anyway?")));
    return lines.join(QLatin1Char('\n'));
}

} // namespace kx
