// "&Alle ersetzen" over a document with 99,999 matches, one on every line:
// the engine alone, and the whole click in the real editor and dialog with
// the repaint that follows it. The click should stay well under half a
// second; "grow" replaces by a longer text, "line" by one holding a line
// break (the replacement then adds a line per match).

#include "app/message_texts.h"
#include "app/prompter.h"
#include "assembler/opcode_table.h"
#include "builtin_mnemonics.h"
#include "editor/color_memo.h"
#include "editor/search_dialogs.h"
#include "editor/search_replace.h"

#include <QApplication>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <string>

namespace {

constexpr int kMatches = 99'999;

// One "mov" on each line, in every case the search folds together.
std::string generateSource(int lines) {
    static const char* const forms[] = {"mov", "MOV", "Mov"};
    std::string text;
    for (int i = 0; i < lines; ++i) {
        if (i > 0) {
            text += "\r\n";
        }
        const std::string n = std::to_string(i);
        text += "L" + n + ":\t" + forms[i % 3] + " A,&" + n + "\t; step " + n;
    }
    return text;
}

QString toEditorText(const std::string& crlf) {
    QString text = QString::fromLatin1(crlf.data(), static_cast<qsizetype>(crlf.size()));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

const char* replacementFor(int kind) {
    switch (kind) {
    case 0:
        return "ld"; // shorter
    case 1:
        return "ldi"; // same length
    case 2:
        return "load"; // longer
    default:
        return "ld^p"; // a line break per match
    }
}

void BM_ReplaceAllEngine(benchmark::State& state) {
    const std::string text = generateSource(kMatches);
    const char* replacement = replacementFor(static_cast<int>(state.range(0)));
    int count = 0;
    for (auto _ : state) {
        const kx::ReplaceAllResult result =
            kx::replaceAll(text, 0, 0, "mov", replacement, kx::SearchOptions{});
        count = result.count;
        benchmark::DoNotOptimize(result.matches.data());
    }
    state.counters["matches"] = count;
}
BENCHMARK(BM_ReplaceAllEngine)
    ->ArgName("replacement")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond);

// Answers every message with OK and counts them.
class SilentPrompter : public kx::Prompter {
public:
    Answer message(const QString&, const QString&, Icon, Buttons) override {
        ++messages;
        return Answer::Ok;
    }
    std::optional<QString> openFile(const FileRequest&) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileRequest&) override { return std::nullopt; }
    std::optional<QString> inputText(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    int messages = 0;
};

void BM_ReplaceAllClick(benchmark::State& state) {
    const QString text = toEditorText(generateSource(kMatches));
    const auto mnemonics = kx::bench::builtInMnemonics();
    kx::TColorMemo memo;
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(15);
    memo.setFont(font);
    memo.setLineWrapMode(QPlainTextEdit::NoWrap);
    memo.setColorRules(kx::MainEditorRules(mnemonics, {}, kx::EditingMode::Assembler));
    memo.resize(900, 1100);
    memo.show();
    SilentPrompter prompter;
    const kx::MessageTexts texts = kx::MessageTexts::defaults();
    kx::TErsetzen dialog(memo, prompter, texts);
    dialog.ed_st->setText(QStringLiteral("mov"));
    dialog.ed_et->setText(QString::fromLatin1(replacementFor(static_cast<int>(state.range(0)))));

    for (auto _ : state) {
        state.PauseTiming();
        memo.setPlainText(text);
        QApplication::processEvents();
        state.ResumeTiming();
        dialog.replaceAll();
        QApplication::processEvents();
    }
    state.counters["messages"] = prompter.messages;
}
BENCHMARK(BM_ReplaceAllClick)
    ->ArgName("replacement")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
