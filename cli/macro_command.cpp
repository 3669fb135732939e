/*
 * Lists, expands or checks the macros of a library, with runMacro choosing the action from the
 * first argument. Each action takes its options first, then has chosenLibrary settle which file to
 * read: the one named by --library, or the one that belongs to the language in the desktop
 * program's settings. loadLibrary turns that file into a tree of entries, which list and check
 * walk recursively and expand searches for a single path. Names and code stay in Windows-1252
 * inside the tree and are converted only for display. Results are gathered in one string and
 * written to standard output last, so an error thrown earlier leaves that output empty, while
 * warnings and --verbose notes go through printMessage.
 */
#include "macro_command.h"

#include "app/ini_file.h"
#include "app/program_dir.h"
#include "app/settings.h"
#include "app/user_folders.h"
#include "cli_support.h"
#include "macros/library_place.h"
#include "macros/macro_check.h"
#include "macros/macro_insertion.h"
#include "macros/macro_library.h"
#include "macros/macro_record.h"
#include "number_option.h"
#include "text/cp1252.h"
#include "text/file_io.h"
#include "text/input_limits.h"
#include "text/lines.h"
#include "text/terminal_text.h"

#include <algorithm>
#include <limits>

namespace kx::cli {

const char* const kMacroListUsage = "kestrelix-cli macro list [--library FILE] [--verbose]";
const char* const kMacroExpandUsage =
    "kestrelix-cli macro expand [--library FILE] [--rom 0|1] [--string] [--read-x] [--read-y]\n"
    "    [--restore] [--from-memory] [--registers DIR] [--into FILE [--line N]] [--verbose] PATH";
const char* const kMacroCheckUsage = "kestrelix-cli macro check [--library FILE] [--verbose]";

namespace {

namespace fs = std::filesystem;

// The language the desktop program starts with when the settings name none.
constexpr std::string_view kDefaultLanguage = "Deutsch.lng";
// Beyond any real file: a number past its last line puts the block at the end.
constexpr std::int64_t kMostLines = std::int64_t{1} << 40;

// A library text (Windows-1252) for the terminal, whole: a name or a report
// line is never cut, only its control characters are escaped.
std::string shownWhole(std::string_view cp1252) {
    return terminalText(cp1252ToUtf8(cp1252), std::numeric_limits<std::size_t>::max());
}

std::string shownPath(const fs::path& path) {
    return shown(path.string());
}

void warn(const std::string& text) {
    printMessage("kestrelix-cli: warning: " + text);
}

// The folder of the running program, where the desktop program keeps its
// settings when it may write there.
// The settings file in `folder`, found as the desktop program finds it:
// its name in any letter case.
std::optional<fs::path> settingsFileIn(const fs::path& folder) {
    // Folds only A to Z, byte by byte, so the comparison does not depend on the locale and leaves
    // bytes above 127 as they are.
    auto lower = [](std::string text) {
        for (char& c : text) {
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        return text;
    };
    const std::string wanted = lower(std::string(kSettingsFileName));
    std::error_code ec;
    // With the error_code overloads a folder that is absent or cannot be opened ends the loop at
    // once instead of throwing, and the caller gets nullopt. A subfolder that happens to bear the
    // name is passed over, because only a regular file counts.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (lower(it->path().filename().string()) == wanted && it->is_regular_file(ec)) {
            return it->path();
        }
    }
    return std::nullopt;
}

// The settings as the desktop program reads them; a file it would not read
// (too large, unreadable) counts as none, as there.
IniFile readSettings(const std::optional<fs::path>& file) {
    // No settings file and an unusable one both end as an empty IniFile, so defaultLibrary goes on
    // with the default language. Only the unusable file earns a warning, since having none is an
    // ordinary state.
    if (!file) {
        return {};
    }
    std::string bytes;
    const FileResult read = readFileBytes(*file, bytes, kMaxDataFileBytes);
    if (!read.ok) {
        warn("the settings file " + shownPath(*file) +
             (read.tooLarge ? " is too large" : " cannot be read: " + read.error) +
             "; the default language is used");
        return {};
    }
    return IniFile::parse(bytes);
}

// list and check need only `file`; expand also hands `place` to readRegisterFiles, so both members
// must describe the same choice of library.
struct LibrarySource {
    fs::path file;           // the library read
    MacroLibraryPlace place; // where the register files are looked for
};

// The library the desktop program opens for its current language: the
// language from the settings file (beside the program when that folder is
// writable, else in the user's configuration folder), the library of that
// language in the user's place when it is there, else the shipped one.
LibrarySource defaultLibrary(bool verbose) {
    const ProgramPlace place = programPlace();
    // This one answer picks the settings folder and is also passed to macroLibraryPlace below, so
    // the settings and the user's own library are looked for under the same rule.
    const bool besideProgram = keepsUserFilesBeside(place);
    const fs::path settingsFolder = besideProgram ? place.dataDir : userConfigFolder();
    const std::optional<fs::path> settingsFile = settingsFileIn(settingsFolder);
    const fs::path& programDir = place.dataDir;
    const IniFile ini = readSettings(settingsFile);
    // loadini asks this callback whether a language file exists. The name arrives in Windows-1252
    // and is converted before it becomes a path, and a relative one is resolved against the
    // program folder, not the current directory: "Deutsch.lng" is tested as
    // programDir/Deutsch.lng. A file whose state cannot be read counts as absent.
    const LoadedSettings loaded = loadini(ini, [&](const std::string& name) {
        fs::path language = fs::path(cp1252ToUtf8(name));
        if (language.is_relative()) {
            language = programDir / language;
        }
        std::error_code ec;
        return fs::is_regular_file(language, ec);
    });
    std::string language = loaded.settings.language;
    if (loaded.languageMissing) {
        warn("the language file " + shownWhole(ini.read(kSettingsSection, "Sprache").value_or("")) +
             " named in " + shownPath(*settingsFile) + " does not exist; the library of " +
             std::string(kDefaultLanguage) + " is used, as the desktop program does");
    }
    // Must come before the place is worked out, because the library's location is derived from the
    // language name.
    if (language.empty()) {
        language = kDefaultLanguage;
    }
    const std::string languageName = cp1252ToUtf8(language);
    LibrarySource source;
    source.place = macroLibraryPlace(programDir, besideProgram, userDataFolder(), languageName);
    std::error_code ec;
    // symlink_status looks at the link itself, so a link in the user's place whose target is gone
    // still counts as the user's library. It is then chosen and left to loadLibrary to judge,
    // instead of the shipped library silently taking its place.
    const bool own = fs::exists(fs::symlink_status(source.place.file, ec));
    if (!own && !fs::exists(source.place.shipped, ec)) {
        // Both candidates can be the same path; the message then names it once instead of saying
        // "neither X nor X".
        const std::string where = source.place.file == source.place.shipped
                                      ? shownPath(source.place.file) + " does not exist"
                                      : "neither " + shownPath(source.place.file) + " nor " +
                                            shownPath(source.place.shipped) + " exists";
        throw FileError{"there is no macro library for the language " + shown(languageName) + ": " +
                        where +
                        " (the desktop program makes one when its macro window opens; "
                        "--library FILE names another)"};
    }
    source.file = own ? source.place.file : source.place.shipped;
    if (verbose) {
        printMessage("kestrelix-cli: macro library " + shownPath(source.file) + " (language " +
                     shown(languageName) + ", " +
                     (settingsFile ? "from " + shownPath(*settingsFile)
                                   : "no settings file in " + shownPath(settingsFolder)) +
                     ")");
    }
    return source;
}

// A library named by --library is used as it stands: no settings are read and there is no fallback
// to another file if it is absent. Without the option the whole choice is left to defaultLibrary.
LibrarySource chosenLibrary(const std::optional<std::string>& option, bool verbose) {
    if (!option) {
        return defaultLibrary(verbose);
    }
    // An option given with an empty value is a mistake in the call, not the same as leaving the
    // option out, so it does not fall back to the default library.
    if (option->empty()) {
        throw UsageError{"--library needs a file name"};
    }
    LibrarySource source;
    source.file = *option;
    // Register files beside the named library come first, then the program's.
    source.place.file = source.file;
    source.place.shippedFolder = programPlace().dataDir / kMacroFolderName;
    // The same file name inside the program's macro folder: for --library /tmp/Own.lib this is
    // Own.lib under dataDir / kMacroFolderName. `source.file` stays the named file whatever exists
    // there.
    source.place.shipped = source.place.shippedFolder / source.file.filename();
    if (verbose) {
        printMessage("kestrelix-cli: macro library " + shownPath(source.file));
    }
    return source;
}

// Each text is the end of a sentence that loadLibrary begins with the file and line number, so it
// starts with a verb and has no full stop.
std::string noteText(const LibraryLineNote& note) {
    switch (note.kind) {
    case LibraryLineNote::Kind::DepthJump:
        return "is more than one level deeper than the line before; its entry is put under the "
               "entry of the line before";
    case LibraryLineNote::Kind::TooDeep:
        return "is deeper than " + std::to_string(kMacroDepthLimit) +
               " levels; its entry is kept at the last level";
    case LibraryLineNote::Kind::Blank:
        return "holds no name; it is left out";
    }
    return {};
}

// Reads and parses the library or throws FileError; a returned library may still have had odd
// lines, which are reported as warnings. The checks run from the outside in: the file itself, its
// size, the reading, then the content.
MacroLibrary loadLibrary(const fs::path& file) {
    const std::string problem = dataFileProblem(file);
    if (!problem.empty()) {
        throw FileError{"cannot read the macro library " + shownPath(file) + ": it " + problem};
    }
    std::string bytes;
    const FileResult read = readFileBytes(file, bytes, kMaxTextBytes);
    // Tested before the general failure below, which would otherwise report an oversized file as
    // merely unreadable and lose the limit from the message.
    if (read.tooLarge) {
        throw FileError{shownPath(file) + " is larger than " + std::to_string(kMaxTextBytes) +
                        " bytes, more than a macro library holds; it is not read"};
    }
    if (!read.ok) {
        throw FileError{"cannot read the macro library " + shownPath(file) + ": " + read.error};
    }
    LibraryReadResult result = readMacroLibrary(bytes);
    if (result.notText) {
        throw FileError{"the macro library " + shownPath(file) +
                        " is not text (it holds NUL bytes); nothing is read from it"};
    }
    // Notes concern single lines whose entries were moved or left out. They do not stop the
    // command and do not change its exit code.
    for (const LibraryLineNote& note : result.notes) {
        warn(shownPath(file) + " line " + std::to_string(note.line) + " " + noteText(note));
    }
    // A member of a local object is not moved by a plain return, so without std::move the whole
    // tree would be copied.
    return std::move(result.library);
}

// --library and --verbose, taken by every action.
struct Common {
    // Empty optional means the library of the current language; an empty string is refused by
    // chosenLibrary.
    std::optional<std::string> library;
    bool verbose = false;
};

Common commonOptions(Arguments& arguments) {
    Common common;
    common.library = arguments.option("--library");
    common.verbose = arguments.flag("--verbose");
    return common;
}

// Call it after the options have been taken from `arguments`, as list and check do; what it looks
// at is the operands.
void noOperands(Arguments& arguments, std::string_view action) {
    if (!arguments.operands().empty()) {
        throw UsageError{"macro " + std::string(action) + " takes no operand"};
    }
}

// ---- list -------------------------------------------------------------------

void listEntries(const std::vector<MacroEntry>& entries, std::size_t depth, std::string& out) {
    // Prints each entry before its children, two spaces further in per level, so an entry at depth
    // 2 starts after four spaces. A trailing "/" marks an entry that is no macro. Joining the
    // names from the top level down with "/" gives the path expand accepts.
    for (const MacroEntry& entry : entries) {
        out.append(2 * depth, ' ');
        out += shownWhole(entry.name);
        out += entry.isMacro() ? "\n" : "/\n";
        listEntries(entry.children, depth + 1, out);
    }
}

int list(std::vector<std::string> args) {
    Arguments arguments(std::move(args));
    const Common common = commonOptions(arguments);
    noOperands(arguments, "list");
    const MacroLibrary library = loadLibrary(chosenLibrary(common.library, common.verbose).file);
    std::string out;
    listEntries(library.entries, 0, out);
    writeStandardOutput(out);
    return kExitOk;
}

// ---- expand -----------------------------------------------------------------

struct ExpandRequest {
    // What the command line of expand asks for, checked as far as possible before any library is
    // opened. `registers` without a value leaves the search to the library's place, `into` without
    // a value means the block is printed alone, and `line` is 1 when not given, which puts the
    // block at the start of the text.
    Common common;
    InsertionOptions options;
    std::optional<std::string> registers;
    std::optional<std::string> into;
    std::int64_t line = 1;
    std::string path;
};

ExpandRequest readExpandRequest(std::vector<std::string> args) {
    Arguments arguments(std::move(args));
    ExpandRequest request;
    request.common = commonOptions(arguments);
    const std::optional<std::string> rom = arguments.option("--rom");
    request.registers = arguments.option("--registers");
    request.into = arguments.option("--into");
    const std::optional<std::string> line = arguments.option("--line");
    request.options.stringVariant = arguments.flag("--string");
    request.options.readX = arguments.flag("--read-x");
    request.options.readY = arguments.flag("--read-y");
    request.options.restore = arguments.flag("--restore");
    request.options.dataFromMemory = arguments.flag("--from-memory");
    // Taken only after every option above has been claimed; what is left must be exactly the macro
    // path.
    const std::vector<std::string> operands = arguments.operands();
    if (operands.size() != 1) {
        throw UsageError{operands.empty()
                             ? "no macro given: name it by its path, as macro list shows it"
                             : "more than one macro given"};
    }
    request.path = operands[0];
    // Without --rom the version stays at the default that InsertionOptions brings along.
    if (rom) {
        if (*rom != "0" && *rom != "1") {
            throw UsageError{"--rom takes the ROM version 0 or 1, not '" + shown(*rom) + "'"};
        }
        request.options.romVersion = *rom == "0" ? 0 : 1;
    }
    // Alone, --line would have no text to count in, so it is refused instead of being ignored.
    if (line && !request.into) {
        throw UsageError{"--line goes with --into FILE, the text the block is inserted into"};
    }
    if (line) {
        request.line = readNumberOption("--line", *line, 1, kMostLines);
    }
    // Checked as soon as the option is given, even if neither --read-x nor --read-y will ask for a
    // register file, so a mistyped folder is reported in each case.
    if (request.registers) {
        std::error_code ec;
        if (!fs::is_directory(*request.registers, ec)) {
            throw FileError{
                "--registers " + shown(*request.registers) + ": it " +
                (fs::exists(*request.registers, ec) ? "is not a folder" : "does not exist")};
        }
    }
    return request;
}

// The library entry PATH leads to. A path typed at a terminal comes as
// UTF-8 while the library holds Windows-1252: both spellings are tried.
const MacroEntry* entryAt(const MacroLibrary& library, const std::string& path) {
    // The bytes as typed go first, which already settles plain ASCII paths. The pointer returned
    // leads into `library`, so the library must outlive it, and expand relies on this when it
    // compares addresses.
    if (const MacroEntry* entry = findMacroEntry(library, path)) {
        return entry;
    }
    const Cp1252Encoding encoded = utf8ToCp1252(path);
    // An "Ü" typed as the UTF-8 bytes C3 9C is looked up again as DC. A path with characters
    // Windows-1252 lacks is not tried, since its replacement characters could match a different
    // entry, and an unchanged path needs no second search.
    if (encoded.lossless() && encoded.bytes != path) {
        return findMacroEntry(library, encoded.bytes);
    }
    return nullptr;
}

// A register code file as lines; none when it does not exist, as the
// macro window leaves the wrapping out without a word.
std::optional<std::vector<std::string>> registerFile(const fs::path& file) {
    std::error_code ec;
    // As the link itself is examined, a link without a target counts as present and goes on to
    // readDataFile. Only real absence gives nullopt; a file that is there but unusable is an
    // error.
    if (!fs::exists(fs::symlink_status(file, ec))) {
        return std::nullopt;
    }
    const std::string bytes = readDataFile(file, "the register code file");
    if (bytes.find('\0') != std::string::npos) {
        throw FileError{"the register code file " + shownPath(file) +
                        " is not text (it holds NUL bytes)"};
    }
    return splitLines(bytes);
}

RegisterFiles readRegisterFiles(const ExpandRequest& request, const MacroLibraryPlace& place) {
    RegisterFiles files;
    const InsertionOptions& options = request.options;
    // Without --read-x or --read-y no register file is touched and all members stay empty.
    if (!options.readX && !options.readY) {
        return files;
    }
    // --registers replaces the usual search altogether: a file missing from that folder is not
    // looked for beside the library or the program.
    auto locate = [&](std::string_view name) {
        return request.registers ? fs::path(*request.registers) / name
                                 : registerFilePath(place, name);
    };
    // Only the files this insertion uses: a damaged file it does not need
    // is no reason to refuse it.
    auto& read = options.readX && options.readY ? files.readXY
                 : options.readX                ? files.readX
                                                : files.readY;
    // `read` refers to one member of `files`, chosen by the same two flags that choose the file
    // name, so the two must stay in step. With both flags the combined file fills readXY, and
    // readX and readY stay empty.
    read = registerFile(locate(registerReadFileName(options.readX, options.readY)));
    // With --from-memory the start file is neither opened nor judged, so its state cannot make the
    // command fail.
    if (!options.dataFromMemory) {
        files.start = registerFile(locate(kRegisterStartFileName));
    }
    return files;
}

// The text as the editor holds it: every line break CR LF.
std::string editorText(std::string_view bytes) {
    // CR, LF and CR LF each count as one break: "a\rb\nc\r\n" becomes "a\r\nb\r\nc\r\n". An LF
    // followed by a CR counts as two. lineStart depends on this form, because it searches for CR
    // LF only.
    std::string text;
    // Leaves room for one added byte in every sixteen; a text with shorter lines simply grows
    // further.
    text.reserve(bytes.size() + bytes.size() / 16);
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        if (bytes[k] == '\r' || bytes[k] == '\n') {
            text += "\r\n";
            // Skips the LF of a pair, which would otherwise be turned into a second, empty line.
            if (bytes[k] == '\r' && k + 1 < bytes.size() && bytes[k + 1] == '\n') {
                ++k;
            }
        } else {
            text += bytes[k];
        }
    }
    return text;
}

// The offset of the start of line `line` (from 1). Past the last line the
// block goes at the end, on a line of its own.
std::size_t lineStart(std::string& text, std::int64_t line) {
    std::size_t at = 0;
    // Stops at the first missing break, so even the largest number --line allows costs no more
    // steps than the text has lines.
    for (std::int64_t k = 1; k < line; ++k) {
        const std::size_t brk = text.find("\r\n", at);
        if (brk == std::string::npos) {
            if (!text.empty() && !text.ends_with("\r\n")) {
                text += "\r\n";
            }
            return text.size();
        }
        at = brk + 2;
    }
    return at;
}

// Words for the warning about empty code. A record of kind "0" is named by its ROM version even
// under --string, matching the warning in expand that the option is ignored there.
std::string variantName(const MacroRecord& record, const InsertionOptions& options) {
    const std::string version = std::to_string(options.romVersion);
    if (record.kind != "0" && options.stringVariant) {
        return "the string variant for ROM version " + version;
    }
    return (record.comparison() ? "the number variant for ROM version " : "ROM version ") + version;
}

// Goes from request to library to entry to register files and only then to the output. A path that
// leads nowhere or to a folder is an InputError; an ignored --string or empty code is only a
// warning, and the command still ends with kExitOk.
int expand(std::vector<std::string> args) {
    const ExpandRequest request = readExpandRequest(std::move(args));
    const LibrarySource source = chosenLibrary(request.common.library, request.common.verbose);
    const MacroLibrary library = loadLibrary(source.file);
    const MacroEntry* entry = entryAt(library, request.path);
    if (!entry) {
        throw InputError{"'" + shown(request.path) + "' names no entry of the macro library " +
                         shownPath(source.file) +
                         " (a path joins the names from the top level with \"/\"; macro list "
                         "shows them)"};
    }
    if (!entry->isMacro()) {
        throw InputError{"'" + shown(request.path) + "' is " +
                         (std::any_of(library.entries.begin(), library.entries.end(),
                                      [&](const MacroEntry& top) { return &top == entry; })
                              ? "a group"
                              : "a folder") +
                         ", not a macro: there is no code to insert"};
    }
    const MacroRecord record = decodeMacroRecord(entry->record);
    if (request.options.stringVariant && record.kind == "0") {
        warn("'" + shown(request.path) +
             "' has no comparison variants; --string is ignored, as in the macro window");
    }
    const std::string& code = chosenMacroCode(record, request.options);
    if (code.empty()) {
        warn("'" + shown(request.path) + "' holds no code for " +
             variantName(record, request.options) + "; only the line break is inserted");
    }
    const RegisterFiles files = readRegisterFiles(request, source.place);
    // Without --into the text stays empty and the offset 0, so the output is the inserted block
    // alone; with it, the whole text comes out with the block in place. The file itself is only
    // read.
    std::string text;
    std::size_t offset = 0;
    if (request.into) {
        text = editorText(readText(
            *request.into, "--into names the source text the macro is inserted into", true));
        // May add a closing break to `text`, so it has to be finished before the text is passed to
        // insertMacroText.
        offset = lineStart(text, request.line);
    }
    writeStandardOutput(
        insertMacroText(text, offset, macroInsertion(record, request.options, files)));
    return kExitOk;
}

// ---- check ------------------------------------------------------------------

std::string outcomeText(MacroCheckFinding::Outcome outcome) {
    using Outcome = MacroCheckFinding::Outcome;
    // Each phrase follows the path and a colon in findingLine, and any detail is added after it.
    switch (outcome) {
    case Outcome::Passed:
        return "passed";
    case Outcome::PassedUpToRom:
        return "passed up to a ROM call its description names (the routine itself is not run)";
    case Outcome::BadCheckLine:
        return "cannot be checked";
    case Outcome::NotAssembled:
        return "does not assemble";
    case Outcome::NotLoaded:
        return "does not fit in RAM";
    case Outcome::NotReturned:
        return "does not return";
    case Outcome::UnmodelledRom:
        return "calls ROM the simulator does not model";
    case Outcome::WroteOutside:
        return "writes memory its description does not name";
    }
    return {};
}

// Every macro with at least one finding adds one to `macros` and one to exactly one of `passed`,
// `upToRom` and `failed`, so those three add up to `macros`. Macros without code count in `empty`
// alone. `out` collects the report lines in tree order.
struct CheckTally {
    std::size_t macros = 0;
    std::size_t passed = 0;
    std::size_t upToRom = 0;
    std::size_t failed = 0;
    std::size_t empty = 0;
    std::string out;
};

std::string findingLine(const std::string& path, const MacroCheckFinding& finding) {
    using Outcome = MacroCheckFinding::Outcome;
    // The tags are padded to five characters so that the paths line up. A failure is asked for
    // first and decides the tag whatever the outcome is.
    const char* tag = finding.failed()                            ? "FAIL "
                      : finding.outcome == Outcome::PassedUpToRom ? "ROM  "
                                                                  : "OK   ";
    std::string line = path;
    if (!finding.field.empty()) {
        line += " [" + finding.field + "]";
    }
    line += ": " + outcomeText(finding.outcome);
    if (!finding.detail.empty()) {
        line += ": " + finding.detail;
    }
    // The path, field and detail are escaped together; the line break is added afterwards, or it
    // would be escaped as well.
    return tag + shownWhole(line) + "\n";
}

// Walks the tree depth first and adds to the one tally shared by all levels. An empty prefix marks
// the top level, where the entry's own name becomes the group; deeper levels pass it on unchanged.
// For "A/B/C" checkMacro therefore receives "A". The view points into the library's names, which
// outlast the recursion.
void checkEntries(const std::vector<MacroEntry>& entries, const std::string& prefix,
                  std::string_view group, bool verbose, CheckTally& tally) {
    for (const MacroEntry& entry : entries) {
        const std::string path = prefix.empty() ? entry.name : prefix + "/" + entry.name;
        const std::string_view top = prefix.empty() ? std::string_view(entry.name) : group;
        if (entry.isMacro()) {
            const std::vector<MacroCheckFinding> findings =
                checkMacro(decodeMacroRecord(entry.record), top);
            if (findings.empty()) {
                ++tally.empty;
                tally.out += "NONE " + shownWhole(path) + ": holds no code; nothing to check\n";
            }
            bool failed = false;
            bool upToRom = false;
            for (const MacroCheckFinding& finding : findings) {
                failed = failed || finding.failed();
                upToRom = upToRom || finding.outcome == MacroCheckFinding::Outcome::PassedUpToRom;
                // Plain passes are shown only with --verbose; failures and passes up to a ROM call
                // appear in either case.
                if (verbose || finding.outcome != MacroCheckFinding::Outcome::Passed) {
                    tally.out += findingLine(path, finding);
                }
            }
            if (!findings.empty()) {
                ++tally.macros;
                // One macro may have several findings but is counted once, by its worst: a pass, a
                // pass up to ROM and a failure together count as one failure.
                ++(failed ? tally.failed : upToRom ? tally.upToRom : tally.passed);
            }
        }
        checkEntries(entry.children, path, top, verbose, tally);
    }
}

int check(std::vector<std::string> args) {
    Arguments arguments(std::move(args));
    const Common common = commonOptions(arguments);
    noOperands(arguments, "check");
    const MacroLibrary library = loadLibrary(chosenLibrary(common.library, common.verbose).file);
    CheckTally tally;
    checkEntries(library.entries, "", "", common.verbose, tally);
    // The summary closes the report even when nothing was checked, in which case it begins with "0
    // macros checked".
    tally.out += std::to_string(tally.macros) + (tally.macros == 1 ? " macro" : " macros") +
                 " checked: " + std::to_string(tally.passed) + " passed, " +
                 std::to_string(tally.upToRom) + " passed up to a ROM call, " +
                 std::to_string(tally.failed) + " failed";
    if (tally.empty != 0) {
        tally.out += "; " + std::to_string(tally.empty) + " without code";
    }
    tally.out += "\n";
    writeStandardOutput(tally.out);
    // Only failures change the exit code; macros without code and those that passed up to a ROM
    // call still give kExitOk.
    return tally.failed == 0 ? kExitOk : kExitFailed;
}

} // namespace

int runMacro(std::vector<std::string> args) {
    if (args.empty()) {
        throw UsageError{"say list, expand or check"};
    }
    const std::string action = args.front();
    // The action word must go before the rest is parsed, or it would be counted as an operand.
    args.erase(args.begin());
    if (action == "list") {
        return list(std::move(args));
    }
    if (action == "expand") {
        return expand(std::move(args));
    }
    if (action == "check") {
        return check(std::move(args));
    }
    // helpName in main.cpp lists the same three actions, so a new one has to be entered in both
    // places to get its own usage text.
    throw UsageError{"unknown macro action '" + shown(action) + "' (list, expand or check)"};
}

} // namespace kx::cli
