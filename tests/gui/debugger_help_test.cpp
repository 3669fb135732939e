// The help pages' simulator section against the program: the menu's
// short-cuts, the modelled ROM routines of every model and the opcodes that
// stop a run are the ones the program has, and every link of the pages leads
// somewhere.

#include "app/text_bridge.h"
#include "shell_fixture.h"
#include "sim/decode.h"
#include "sim/machine_map.h"

#include <QAction>
#include <QRegularExpression>
#include <set>

namespace kxtest {
namespace {

// Describes one help page by its file name and the heading ids that differ between the languages.
// The ROM routine section has the id sim-rom on both pages, so it needs no field here.
struct Page {
    const char* file;
    bool german;
    const char* menu;         // id of the section on the menu
    const char* instructions; // id of the section on what is simulated
};
constexpr Page kPages[] = {{"HilfeDeutsch.html", true, "sim-menue", "sim-befehle"},
                           {"HilfeEnglish.html", false, "sim-menu", "sim-instructions"}};

QString page(const Page& p) {
    return QString::fromUtf8(
        readBytes(QStringLiteral(KX_DATA_DIR "/") + QString::fromLatin1(p.file)));
}

// The text of the page from the heading with `id` up to the next heading of
// the same or a higher level.
QString section(const QString& html, const QString& id) {
    // The heading must carry the id as its sole attribute. The id goes into the pattern unescaped,
    // so it has to be free of regular expression metacharacters; the hyphens in the ids used here
    // are literal.
    const QRegularExpression start(QStringLiteral("<h([23]) id=\"%1\">").arg(id));
    const QRegularExpressionMatch match = start.match(html);
    if (!match.hasMatch()) {
        // The failure is recorded without ending the test. The empty result then yields no table
        // rows, so the caller's own comparison runs against nothing found.
        ADD_FAILURE() << "no section " << id.toStdString();
        return {};
    }
    const int level = match.captured(1).toInt();
    // For a level 2 heading the class becomes [2-2], so its h3 subsections stay in the result; for
    // level 3 it becomes [2-3] and either level ends the section.
    const QRegularExpression next(QStringLiteral("<h[2-%1][ >]").arg(level));
    // The search begins behind the opening tag, as the heading would otherwise find itself. When
    // no heading follows, end is -1 and mid() takes the rest of the page.
    const qsizetype end = html.indexOf(next, match.capturedEnd());
    return html.mid(match.capturedStart(), end < 0 ? -1 : end - match.capturedStart());
}

// The cells of each table row, as plain text.
QList<QStringList> rows(const QString& html) {
    QList<QStringList> result;
    // The lazy match keeps neighbouring rows apart, and the dot option lets a row span several
    // lines of the file. A row tag with attributes does not match, while cell tags may have them.
    const QRegularExpression row(QStringLiteral("<tr>(.*?)</tr>"),
                                 QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression cell(QStringLiteral("<t[dh][^>]*>(.*?)</t[dh]>"),
                                  QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    for (const QRegularExpressionMatch& r : row.globalMatch(html)) {
        QStringList cells;
        for (const QRegularExpressionMatch& c : cell.globalMatch(r.captured(1))) {
            QString text = c.captured(1);
            // Tags go first, so that markup inside a cell leaves just its words. Of the entities
            // only the ampersand is decoded, which the &-prefixed addresses need; simplified()
            // then folds line breaks and runs of blanks.
            text.remove(tag);
            text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            cells << text.simplified();
        }
        result << cells;
    }
    return result;
}

TEST(DebuggerHelpTest, EveryLinkOfThePagesLeadsToAPlaceOnThem) {
    for (const Page& p : kPages) {
        SCOPED_TRACE(p.file);
        const QString html = page(p);
        // All ids are gathered before the first link is looked at, because a link may point to a
        // heading further down. The blank before id in the pattern keeps out attributes whose
        // names merely end in those letters.
        std::set<QString> ids;
        for (const QRegularExpressionMatch& m :
             QRegularExpression(QStringLiteral(" id=\"([^\"]+)\"")).globalMatch(html)) {
            ids.insert(m.captured(1));
        }
        for (const QRegularExpressionMatch& m :
             QRegularExpression(QStringLiteral("href=\"#([^\"]+)\"")).globalMatch(html)) {
            EXPECT_EQ(ids.count(m.captured(1)), 1U) << m.captured(1).toStdString();
        }
        EXPECT_TRUE(html.contains(QStringLiteral("<li><a href=\"#simulator\">")));
    }
}

TEST(DebuggerHelpTest, ModelledRomRoutinesAreTheOnesTheSimulatorHas) {
    std::set<std::pair<QString, QString>> modelled;
    // Keyed by address alone: where two models have a routine at the same address, the model
    // visited last supplies the text that is compared for both.
    std::map<QString, QString> sources;
    for (std::string_view id : kx::simulatedModelIds()) {
        const kx::MachineMap& map = *kx::findMachineMap(id);
        for (const kx::RomEntry& entry : map.romEntries) {
            if (entry.behaviour != kx::RomBehaviour::NotModelled) {
                const QString address =
                    QStringLiteral("&%1").arg(entry.address, 4, 16, QLatin1Char('0')).toUpper();
                const QString model =
                    QStringLiteral("PC-") + QString::fromLatin1(id.data(), id.size());
                modelled.insert({model, address});
                sources[address] = kx::fromCp1252(entry.source);
            }
        }
    }
    // With nothing modelled, a page without any rows would compare equal and the test would prove
    // nothing.
    ASSERT_FALSE(modelled.empty());
    for (const Page& p : kPages) {
        SCOPED_TRACE(p.file);
        std::set<std::pair<QString, QString>> listed;
        for (const QStringList& cells : rows(section(page(p), QStringLiteral("sim-rom")))) {
            // Cell count and prefix skip the header row. The cells used are the model, the address
            // and, in the fourth column, the source; the third is not compared.
            if (cells.size() == 4 && cells[0].startsWith(QStringLiteral("PC-"))) {
                listed.insert({cells[0], cells[1]});
                // The English page names each source as the program does.
                if (!p.german) {
                    EXPECT_EQ(cells[3], sources[cells[1]]) << cells[1].toStdString();
                }
            }
        }
        // Comparing whole sets finds a routine the page lacks as well as a row for one the
        // simulator does not model.
        EXPECT_EQ(listed, modelled);
    }
}

TEST(DebuggerHelpTest, OpcodesThatStopARunAreListedAsTheSimulatorHasThem) {
    QStringList codes;
    for (int op = 0; op < 256; ++op) {
        if (kx::isUnsureOpcode(static_cast<std::uint8_t>(op))) {
            codes << QStringLiteral("%1").arg(op, 2, 16, QLatin1Char('0')).toUpper();
        }
    }
    ASSERT_FALSE(codes.isEmpty());
    for (const Page& p : kPages) {
        SCOPED_TRACE(p.file);
        const QString text = section(page(p), QString::fromLatin1(p.instructions)).simplified();
        // The page must hold the codes in ascending order, one blank apart, after a colon and
        // closed by a full stop, with no markup between them. A missing or additional code breaks
        // this one string.
        EXPECT_TRUE(text.contains(QStringLiteral(": ") + codes.join(u' ') + QLatin1Char('.')))
            << codes.join(u' ').toStdString();
    }
}

// A suite name of its own is needed, since GoogleTest does not allow TEST and TEST_F to share one.
class DebuggerHelpShortcutTest : public ShellTest {};

TEST_F(DebuggerHelpShortcutTest, MenuTableGivesEachCommandItsShortcut) {
    startGerman();
    const char* const names[] = {"Debuggerfenster1", "Ausfuehren1",      "Anhalten1",
                                 "Einzelschritt1",   "Prozedurschritt1", "BiszurSchreibmarke1",
                                 "Haltepunkt1",      "Zuruecksetzen1"};
    std::map<QString, QString> german; // caption -> key, as the German menu shows them
    std::set<QString> english;         // the keys as Qt names them in English
    for (const char* name : names) {
        QAction* action = form().action(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        // The caption loses its mnemonic ampersands, as the help table shows it without them. The
        // key comes from the property holding the displayed text, not from the QKeySequence.
        german[kx::withoutAmpersands(action->text())] = action->property("shortcutText").toString();
        english.insert(action->shortcut().toString(QKeySequence::PortableText));
    }
    for (const Page& p : kPages) {
        SCOPED_TRACE(p.file);
        std::map<QString, QString> table;
        std::set<QString> keys;
        for (const QStringList& cells : rows(section(page(p), QString::fromLatin1(p.menu)))) {
            // Drops the header row of either language and commands listed without a key.
            if (cells.size() == 3 && !cells[1].isEmpty() && cells[0] != QLatin1String("Befehl") &&
                cells[0] != QLatin1String("Command")) {
                table[cells[0]] = cells[1];
                keys.insert(cells[1]);
            }
        }
        // The program was started in German, so captions can be matched only with the German page.
        // For the English one the set of keys is compared, without checking which command each
        // belongs to.
        if (p.german) {
            EXPECT_EQ(table, german);
        } else {
            EXPECT_EQ(keys, english);
        }
    }
}

} // namespace
} // namespace kxtest
