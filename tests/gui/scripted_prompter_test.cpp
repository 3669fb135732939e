// The scripted prompter must catch a flow that asks something else than the
// script says; otherwise every GUI test built on it could pass by accident.

#include "qt_printers.h"
#include "scripted_prompter.h"

#include <QUrl>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace kxtest {
namespace {

// Every field is filled in, so message() has a text, caption, icon and buttons to compare. The
// answer No differs both from the default Ok and from the Cancel given to an unexpected call, so
// seeing No proves that the script supplied it.
const ExpectMessage kQuestion{QStringLiteral("Save now?"), false,
                              QStringLiteral("Warning"),   Icon::Warning,
                              Buttons::YesNoCancel,        Answer::No};

TEST(ScriptedPrompter, MatchingStepsGetTheirAnswersInOrder) {
    ScriptedPrompter prompter;
    prompter.expectMessage(kQuestion);
    // Filter, folder and file name stay unset, so this step checks just the title and the suffix.
    // The call below matches it with "Binary" as the first and "bin" as the fifth value of its
    // request.
    prompter.expectSaveFile({.title = QStringLiteral("Binary"),
                             .defaultSuffix = QStringLiteral("bin"),
                             .answer = QStringLiteral("/tmp/x.bin")});
    prompter.expectOpenFile({.answer = std::nullopt});

    EXPECT_EQ(prompter.message(QStringLiteral("Save now?"), QStringLiteral("Warning"),
                               Icon::Warning, Buttons::YesNoCancel),
              Answer::No);
    EXPECT_EQ(prompter.saveFile({QStringLiteral("Binary"), QString(), QString(), QString(),
                                 QStringLiteral("bin")}),
              std::optional<QString>(QStringLiteral("/tmp/x.bin")));
    // A scripted cancel and an unexpected call both return no file. The difference is that this
    // one records no test failure.
    EXPECT_EQ(prompter.openFile({}), std::nullopt);
    EXPECT_EQ(prompter.pendingSteps(), 0);
    prompter.verifyAllConsumed();
}

TEST(ScriptedPrompter, DifferentTextCaptionIconOrButtonsFail) {
    struct Case {
        const char* what;
        QString text;
        QString caption;
        Icon icon;
        Buttons buttons;
    };
    const Case cases[] = {
        {"text", QStringLiteral("Save later?"), QStringLiteral("Warning"), Icon::Warning,
         Buttons::YesNoCancel},
        {"caption", QStringLiteral("Save now?"), QStringLiteral("Error"), Icon::Warning,
         Buttons::YesNoCancel},
        {"icon", QStringLiteral("Save now?"), QStringLiteral("Warning"), Icon::Error,
         Buttons::YesNoCancel},
        {"buttons", QStringLiteral("Save now?"), QStringLiteral("Warning"), Icon::Warning,
         Buttons::YesNo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPrompter prompter;
        prompter.expectMessage(kQuestion);
        // Each case changes one field of kQuestion. The macro wants exactly one non-fatal failure
        // that contains c.what, so the prompter must report the wrong field and no other.
        EXPECT_NONFATAL_FAILURE(prompter.message(c.text, c.caption, c.icon, c.buttons), c.what);
    }
}

TEST(ScriptedPrompter, PartOfATextMatchesOnlyWhenAllowed) {
    ScriptedPrompter prompter;
    // The second value is textIsPart. Caption, icon and buttons stay unset, so the empty caption
    // and the error icon of the call pass unchecked.
    prompter.expectMessage({QStringLiteral("prog.asm"), true});
    prompter.message(QStringLiteral("/tmp/prog.asm\nPermission denied"), QString(), Icon::Error,
                     Buttons::Ok);
    prompter.expectMessage({QStringLiteral("prog.asm"), false});
    EXPECT_NONFATAL_FAILURE(prompter.message(QStringLiteral("/tmp/prog.asm\nPermission denied"),
                                             QString(), Icon::Error, Buttons::Ok),
                            "message text differs");
}

TEST(ScriptedPrompter, UnexpectedCallFailsAndIsCancelled) {
    ScriptedPrompter prompter;
    Answer answer = Answer::Ok;
    EXPECT_NONFATAL_FAILURE(
        answer = prompter.message(QStringLiteral("Surprise"), QString(), Icon::None, Buttons::Ok),
        "unexpected");
    EXPECT_EQ(answer, Answer::Cancel);

    // A message step is at the front while a file dialog is asked for. The wrong kind of call must
    // not use the step up, or verifyAllConsumed() below would have nothing to report.
    prompter.expectMessage(kQuestion);
    std::optional<QString> file = QStringLiteral("not cancelled");
    EXPECT_NONFATAL_FAILURE(file = prompter.openFile({}), "unexpected openFile");
    EXPECT_EQ(file, std::nullopt);
    // The message step is still waiting for its call.
    EXPECT_NONFATAL_FAILURE(prompter.verifyAllConsumed(),
                            "never reached the scripted step message");
}

TEST(ScriptedPrompter, DialogDetailsAreChecked) {
    ScriptedPrompter prompter;
    prompter.expectSaveFile(
        {.title = QStringLiteral("Binary"), .defaultSuffix = QStringLiteral("bin")});
    EXPECT_NONFATAL_FAILURE(prompter.saveFile({QStringLiteral("Binary"), QString(), QString(),
                                               QString(), QStringLiteral("asm")}),
                            "default suffix");
}

TEST(ScriptedPrompter, FontDialogAndDesktopHandOverAreScriptedToo) {
    ScriptedPrompter prompter;
    // Starting with a font, and further down with opened set to true, makes sure the cancelled
    // results come from the calls and not from the initial values.
    std::optional<QFont> font = QFont();
    EXPECT_NONFATAL_FAILURE(font = prompter.chooseFont(QFont()), "unexpected font dialog");
    EXPECT_EQ(font, std::nullopt);
    bool opened = true;
    EXPECT_NONFATAL_FAILURE(opened = prompter.openUrl(QUrl::fromLocalFile("/tmp/Hilfe.html")),
                            "unexpected hand-over");
    EXPECT_FALSE(opened);

    prompter.expectOpenUrl(QStringLiteral("/Hilfe.html"), true);
    EXPECT_NONFATAL_FAILURE(prompter.openUrl(QUrl::fromLocalFile("/tmp/Other.html")),
                            "does not end in");
    // The mismatched call above must have used up its step. If that step were still at the front,
    // this call would match it and return true instead of false.
    prompter.expectOpenUrl(QStringLiteral("/Hilfe.html"), false);
    EXPECT_FALSE(prompter.openUrl(QUrl::fromLocalFile("/tmp/Hilfe.html")));

    const QFont chosen(QStringLiteral("Serif"), 17);
    prompter.expectFont(chosen);
    EXPECT_EQ(prompter.chooseFont(QFont(QStringLiteral("Mono"), 9)), chosen);
    // Two, because the unexpected call at the top of the test is noted as well as the scripted
    // one.
    ASSERT_EQ(prompter.offeredFonts().size(), 2);
    EXPECT_EQ(prompter.offeredFonts().back(), QFont(QStringLiteral("Mono"), 9));

    prompter.expectFont(std::nullopt);
    EXPECT_NONFATAL_FAILURE(prompter.verifyAllConsumed(), "never opened the scripted font");
    // The check above must also forget the font step it reported. Otherwise the next one would
    // give two failures where the macro accepts one.
    prompter.expectOpenUrl(QStringLiteral("x"), true);
    EXPECT_NONFATAL_FAILURE(prompter.verifyAllConsumed(), "never handed x");
}

TEST(ScriptedPrompter, StepsNeverReachedFail) {
    ScriptedPrompter prompter;
    prompter.expectMessage(kQuestion);
    EXPECT_NONFATAL_FAILURE(prompter.verifyAllConsumed(), "never reached");
    EXPECT_EQ(prompter.pendingSteps(), 0);
}

} // namespace
} // namespace kxtest
