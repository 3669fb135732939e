/*
 * Colours a BASIC or assembler source by the editor's rules and writes the outcome to standard
 * output, as tab-separated runs or as an HTML page. runHighlight reads the file, splits it into
 * line views, loads the keywords of the chosen mode, builds the rules and passes the whole
 * document through ColorPass. The views point into the bytes read, so those bytes have to stay
 * alive until the output is built. For HTML the text is joined again with CR LF and htmlPage cuts
 * it at the run positions.
 */
#include "highlight_command.h"

#include "basic_data.h"
#include "cli_support.h"
#include "editor/basic_keyword_finder.h"
#include "editor/color_pass.h"
#include "editor/color_rules.h"
#include "text/cp1252.h"
#include "text/lines.h"

#include <cstdio>

namespace kx::cli {

const char* const kHighlightUsage =
    "kestrelix-cli highlight [--basic] [--model M] [--data DIR] [--html] FILE";

namespace {

// The mask keeps the value to six digits, so '#', the digits and the terminating zero fill the
// eight bytes exactly. 0xFF gives #0000FF.
std::string hexColor(std::uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFF);
    return text;
}

// Works byte by byte, which suits UTF-8: the bytes of a multi-byte character are all 0x80 or above
// and cannot match the four ASCII characters replaced here.
std::string htmlEscaped(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The source with CR LF line breaks, so run positions index it directly.
std::string crlfText(const std::vector<std::string_view>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            text += "\r\n";
        }
        text += lines[i];
    }
    return text;
}

// Walks the runs once, with "at" as the first byte of the text not yet written. For the text "AB
// CD" and a run from 3 to 4, plain(3) writes "AB ", the span opens, plain(5) writes "CD" and the
// span closes.
std::string htmlPage(const std::string& text, const std::vector<ColorRun>& runs,
                     const std::string& title) {
    std::string body;
    std::size_t at = 0;
    // Writes the text from "at" up to but not including "end", and nothing when the two meet, as
    // between adjacent runs. The piece is cut before the conversion because positions count CP1252
    // bytes, and one such byte may become several in UTF-8. CR is dropped so that LF alone breaks
    // the lines inside the pre element.
    const auto plain = [&](std::size_t end) {
        if (end > at) {
            std::string piece = text.substr(at, end - at);
            std::erase(piece, '\r');
            body += htmlEscaped(cp1252ToUtf8(piece));
            at = end;
        }
    };
    for (const ColorRun& run : runs) {
        const auto start = static_cast<std::size_t>(run.start);
        // A run's end is its last byte, so one is added to get the position after it; the minimum
        // keeps a run from reaching past the text.
        const auto end = std::min(text.size(), static_cast<std::size_t>(run.end) + 1);
        // A run starting before "at" would write text a second time, so it is skipped whole; its
        // uncovered part comes out plain with the next piece.
        if (!run.drawn() || start < at || start >= text.size()) {
            continue;
        }
        plain(start);
        body += "<span style=\"color:" + hexColor(run.rgb) + (run.bold ? ";font-weight:bold" : "") +
                "\">";
        plain(end);
        body += "</span>";
    }
    plain(text.size());
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + htmlEscaped(title) +
           "</title>\n<style>body{background:#fff;color:#000}pre{font-family:'Courier New',"
           "monospace;font-size:15px;tab-size:8}</style></head>\n<body><pre>" +
           body + "</pre></body></html>\n";
}

} // namespace

int runHighlight(std::vector<std::string> args) {
    Arguments arguments(std::move(args));
    const bool basic = arguments.flag("--basic");
    const bool html = arguments.flag("--html");
    const ModelProfile& model =
        modelNamed(arguments.option("--model").value_or(std::string(kDefaultModel)));
    const std::optional<std::string> dataOption = arguments.option("--data");
    const std::vector<std::string> operands = arguments.operands();
    if (operands.size() != 1) {
        throw UsageError{operands.empty() ? "no file given" : "more than one file given"};
    }
    const std::string bytes = readText(operands[0], "sbx decode makes text of an image");
    const std::vector<std::string_view> lines = splitLineViews(bytes);
    const DocumentLines document(lines);

    // The editor's six rules in the chosen mode, with the keywords the
    // program loads from the data folder: the mnemonic list in assembler
    // mode, the model's BASIC commands read as its tokenizer reads them in
    // BASIC mode.
    std::vector<std::string> mnemonics;
    std::vector<std::string> commands;
    std::optional<CommandTables> tables;
    // With an error code passed, exists answers false for a failed lookup instead of throwing, so
    // that case also ends in the message and plain BASIC commands.
    std::error_code missing;
    if (!basic) {
        if (std::optional<MnemonicList> list = findMnemonicList(dataOption, model)) {
            mnemonics = std::move(list->keywords);
        } else {
            printMessage("kestrelix-cli: no mnemonic list " +
                         shown(dataFile(dataOption, model.mnemonicFile).string()) +
                         "; mnemonics stay uncoloured");
        }
    } else if (const std::filesystem::path table = dataFile(dataOption, commandFileName(model.id));
               !std::filesystem::exists(table, missing)) {
        printMessage("kestrelix-cli: no BASIC command table " + shown(table.string()) +
                     "; BASIC commands stay uncoloured");
    } else {
        // The same rule the editor's BASIC mode has for the model.
        tables = loadCommandTables(dataOption, model);
        // The keywords are taken before the tables are moved into the rules below.
        commands = basicKeywords(*tables);
    }
    TDrawRules rules =
        MainEditorRules(mnemonics, commands, basic ? EditingMode::Basic : EditingMode::Assembler);
    if (tables) {
        setBasicKeywordReader(rules, model, std::move(*tables));
    }
    ColorPassInput input;
    input.text = document.all();
    input.firstLine = 0;
    input.lineCount = document.lineCount();
    const std::vector<ColorRun> runs = ColorPass(rules, input);

    std::string out;
    if (html) {
        out = htmlPage(crlfText(lines), runs, operands[0] == "-" ? "standard input" : operands[0]);
    } else {
        // One line for each drawn run: first position, last position (inclusive), colour and 1 for
        // bold, such as 0, 4, #0000FF, 1 with tabs between. Without drawn runs the output is
        // empty.
        for (const ColorRun& run : runs) {
            if (run.drawn()) {
                out += std::to_string(run.start) + "\t" + std::to_string(run.end) + "\t" +
                       hexColor(run.rgb) + "\t" + (run.bold ? "1" : "0") + "\n";
            }
        }
    }
    writeStandardOutput(out);
    return kExitOk;
}

} // namespace kx::cli
