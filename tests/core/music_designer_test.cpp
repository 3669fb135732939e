/*
 * Checks the arithmetic that turns a note, octave, tempo and length into a BEEP statement, and the
 * helpers that feed its text fields. composeBeep takes tempo and length as typed text and answers
 * with a status plus either the statement or "-", so the tests compare both. Tone and duration
 * have limits of their own: the tone decides which notes can be played, the duration how short a
 * length number may get. A length is the divisor of a whole note, so a larger number means a
 * shorter sound.
 */
#include "tools/music_designer.h"

#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace kx {
namespace {

using Status = BeepResult::Status;

// Looks up the index that composeBeep and beepTone expect. An unknown name is reported and the
// test goes on with index 0, because ASSERT_TRUE cannot be used in a function that returns int.
int note(std::string_view name) {
    const std::optional<int> index = noteIndex(name);
    EXPECT_TRUE(index.has_value()) << name;
    return index.value_or(0);
}

struct StatementCase {
    std::string_view note;
    int octave;
    std::string_view tempo;
    std::string_view length;
    std::string_view statement;
};

TEST(MusicDesigner, NotesBecomeBeepStatements) {
    // For A in octave 2 the tone is 1600/11 - 22.5 = 122.95, written as 123. A whole note at 110
    // beats lasts 961.54 units; a sixteenth gives 60.10, and with 0.5 added and the sum rounded
    // that is 61. One octave higher the same length needs twice the units, so the quarter goes
    // from 241 to 481. The fields also accept outer blanks, a plus sign, a decimal comma and an
    // exponent.
    const std::array<StatementCase, 12> cases = {{
        {"A", 2, "110", "16", "BEEP 1,123,61"},
        {"A", 2, "110", "4", "BEEP 1,123,241"},
        {"A", 3, "110", "4", "BEEP 1,50,481"},
        {"C", 3, "120", "4", "BEEP 1,100,263"},
        {"A", 2, "110", "10.67", "BEEP 1,123,91"},
        // The lowest and highest notes that can be played.
        {"Ais", 1, "110", "16", "BEEP 1,252,32"},
        {"F", 5, "110", "16", "BEEP 1,0,382"},
        // The field's text as the user may type it.
        {"A", 2, " 110 ", " 16 ", "BEEP 1,123,61"},
        {"A", 2, "+110", "+16", "BEEP 1,123,61"},
        {"A", 2, "110", "10,67", "BEEP 1,123,91"},
        {"A", 2, "110", "1.6e1", "BEEP 1,123,61"},
        {"a", 2, "110", "16.", "BEEP 1,123,61"},
    }};
    for (const StatementCase& c : cases) {
        SCOPED_TRACE(std::string(c.note) + " " + std::to_string(c.octave) + " " +
                     std::string(c.tempo) + " " + std::string(c.length));
        const BeepResult result = composeBeep(note(c.note), c.octave, c.tempo, c.length);
        EXPECT_EQ(result.status, Status::Statement);
        EXPECT_EQ(result.text, c.statement);
    }
}

TEST(MusicDesigner, ToneOfTheReferenceNote) {
    // The constant 22.5 is subtracted after the pitch term, so it has to be added back before two
    // octaves can be compared. Halving the tone itself would give 61.5 where about 50.2 is right.
    EXPECT_NEAR(beepTone(note("A"), 2), 1600.0 / 11.0 - 22.5, 1e-9);
    // One octave up halves the pitch term.
    EXPECT_NEAR(beepTone(note("A"), 3) + 22.5, (beepTone(note("A"), 2) + 22.5) / 2, 1e-9);
}

struct RangeCase {
    std::string_view note;
    int octave;
    bool playable;
};

TEST(MusicDesigner, PlayableRangeEdges) {
    // The tone must round to a value from 0 to 255. A in octave 1 gives 290.91 - 22.5 = 268.4,
    // which is too much, while Ais gives 252.1. At the top, F in octave 5 comes to 0.41 and is
    // written as 0; Fis would be about -0.88.
    const std::array<RangeCase, 10> cases = {{
        {"A", 1, false},
        {"Ais", 1, true},
        {"H", 1, true},
        {"C", 1, false},
        {"C", 5, true},
        {"E", 5, true},
        {"F", 5, true},
        {"Fis", 5, false},
        {"G", 5, false},
        {"H", 5, false},
    }};
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(std::string(c.note) + " " + std::to_string(c.octave));
        const BeepResult result = composeBeep(note(c.note), c.octave, "110", "16");
        EXPECT_EQ(result.status, c.playable ? Status::Statement : Status::OutOfRange);
        if (!c.playable) {
            EXPECT_EQ(result.text, "-");
        }
    }
}

TEST(MusicDesigner, EveryNoteFromAisInOctaveOneToFInOctaveFiveIsPlayable) {
    for (int octave = kLowestOctave; octave <= kHighestOctave; ++octave) {
        for (int n = 0; n < static_cast<int>(kNoteNames.size()); ++n) {
            SCOPED_TRACE(std::string(kNoteNames[static_cast<std::size_t>(n)]) + " " +
                         std::to_string(octave));
            // Distance in semitones from A in octave 2: that note has index 9, and 9 + 24 - 33 is
            // 0. Ais in octave 1 is then -11 and F in octave 5 is 32, the two ends of the playable
            // span.
            const int semitones = n + 12 * octave - 33;
            const bool playable = semitones >= -11 && semitones <= 32;
            const BeepResult result = composeBeep(n, octave, "110", "16");
            EXPECT_EQ(result.status == Status::Statement, playable);
            EXPECT_EQ(result.text.starts_with("BEEP 1,"), playable) << result.text;
        }
    }
}

struct DashCase {
    std::string_view tempo;
    std::string_view length;
    Status status;
};

TEST(MusicDesigner, UnusableTempoOrLengthGivesADash) {
    // Each case has a single fault, so the status names the field to blame. Tempo must be a
    // positive whole number, and a blank inside it is refused although blanks around it are not.
    // With 1e-12 the duration is far beyond an int, and with 1e-320 the division gives infinity;
    // both must be caught before the value is converted to an integer.
    const std::array<DashCase, 21> cases = {{
        {"0", "16", Status::BadTempo},
        {"", "16", Status::BadTempo},
        {"   ", "16", Status::BadTempo},
        {"abc", "16", Status::BadTempo},
        {"110.5", "16", Status::BadTempo},
        {"-110", "16", Status::BadTempo},
        {"1 10", "16", Status::BadTempo},
        {"99999999999", "16", Status::BadTempo},
        {"110", "0", Status::BadLength},
        {"110", "0.0", Status::BadLength},
        {"110", "", Status::BadLength},
        {"110", "x", Status::BadLength},
        {"110", "-4", Status::BadLength},
        {"110", "inf", Status::BadLength},
        {"110", "nan", Status::BadLength},
        {"110", "1.2.3", Status::BadLength},
        {"110", "4e", Status::BadLength},
        // Too short to sound.
        {"110", "1e9", Status::OutOfRange},
        // Longer than BEEP's duration can be, up to an overflowing double.
        {"110", "0.0001", Status::TooLong},
        {"50", "1e-12", Status::TooLong},
        {"110", "1e-320", Status::TooLong},
    }};
    for (const DashCase& c : cases) {
        SCOPED_TRACE("tempo '" + std::string(c.tempo) + "' length '" + std::string(c.length) + "'");
        const BeepResult result = composeBeep(note("A"), 2, c.tempo, c.length);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.text, "-");
    }
}

struct LongNoteCase {
    std::string_view note;
    int octave;
    std::string_view tempo;
    std::string_view length;
    std::string_view text; // "-" when refused as too long
};

TEST(MusicDesigner, DurationStopsAtTheLargestTwoByteValue) {
    // At 50 beats a whole A of octave 2 has the duration 2115.38 + 0.5.
    const std::array<LongNoteCase, 6> cases = {{
        {"A", 2, "50", "0.0323", "BEEP 1,123,65492"},
        {"A", 2, "50", "0.0322", "-"},
        // 2115.38.. / 65535 is 0.032279: the last length that fits, and the first that does not.
        {"A", 2, "50", "0.03228", "BEEP 1,123,65533"},
        {"A", 2, "50", "0.03227", "-"},
        {"C", 3, "110", "0.0175", "BEEP 1,100,65342"},
        {"C", 3, "110", "0.0174", "-"},
    }};
    for (const LongNoteCase& c : cases) {
        SCOPED_TRACE(std::string(c.note) + " " + std::string(c.length));
        const BeepResult result = composeBeep(note(c.note), c.octave, c.tempo, c.length);
        EXPECT_EQ(result.text, c.text);
        EXPECT_EQ(result.status, c.text == "-" ? Status::TooLong : Status::Statement);
    }
}

TEST(MusicDesigner, ShortestLengthIsTheFirstThatFits) {
    struct Case {
        std::string_view note;
        int octave;
        int tempo;
        double shortest;
    };
    // The exact limit is rounded up to hundredths, since rounding to the nearest could suggest a
    // length that is refused. For A at 50 beats 0.03228 becomes 0.04, not 0.03; for F in octave 5
    // at 1 beat about 10.248 becomes 10.25.
    const std::array<Case, 4> cases = {{
        {"A", 2, 50, 0.04},
        {"C", 3, 110, 0.02},
        {"Ais", 1, 50, 0.02},
        {"F", 5, 1, 10.25},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.note) + " at " + std::to_string(c.tempo));
        const double shortest = shortestLength(note(c.note), c.octave, c.tempo);
        EXPECT_NEAR(shortest, c.shortest, 1e-9);
        char fits[32];
        char shorter[32];
        // Both lengths go through composeBeep as two-decimal text, the form in which a user would
        // enter them. The suggested one must be accepted and the one a hundredth below refused,
        // which ties shortestLength to the limit composeBeep applies.
        std::snprintf(fits, sizeof fits, "%.2f", shortest);
        std::snprintf(shorter, sizeof shorter, "%.2f", shortest - 0.01);
        const std::string tempo = std::to_string(c.tempo);
        EXPECT_EQ(composeBeep(note(c.note), c.octave, tempo, fits).status, Status::Statement);
        EXPECT_EQ(composeBeep(note(c.note), c.octave, tempo, shorter).status, Status::TooLong);
    }
}

TEST(MusicDesigner, NoteNames) {
    for (std::size_t i = 0; i < kNoteNames.size(); ++i) {
        EXPECT_EQ(noteIndex(kNoteNames[i]), static_cast<int>(i));
    }
    // Case does not matter, but the whole name must match. The note above Ais is called H, as in
    // German usage, so B is unknown.
    EXPECT_EQ(noteIndex("CIS"), 1);
    EXPECT_EQ(noteIndex("h"), 11);
    EXPECT_FALSE(noteIndex("B").has_value());
    EXPECT_FALSE(noteIndex("Ci").has_value());
    EXPECT_FALSE(noteIndex("").has_value());
}

struct PresetCase {
    NoteLength length;
    std::string_view plain;
    std::string_view dotted;
};

TEST(MusicDesigner, LengthPresets) {
    // A dotted note sounds one and a half times as long, so its divisor is the plain one divided
    // by 1.5: 16 becomes 10.67 and 1 becomes 0.67.
    const std::array<PresetCase, 5> cases = {{
        {NoteLength::Whole, "1", "0.67"},
        {NoteLength::Half, "2", "1.33"},
        {NoteLength::Quarter, "4", "2.67"},
        {NoteLength::Eighth, "8", "5.33"},
        {NoteLength::Sixteenth, "16", "10.67"},
    }};
    for (const PresetCase& c : cases) {
        SCOPED_TRACE(std::string(c.plain));
        EXPECT_EQ(presetLength(c.length, false), c.plain);
        EXPECT_EQ(presetLength(c.length, true), c.dotted);
    }
}

struct DottingCase {
    std::string_view length;
    bool dotted;
    std::optional<std::string_view> result;
};

TEST(MusicDesigner, DottingConvertsTheLength) {
    // Dotting divides by 1.5 and clearing multiplies by it, with the result written to one
    // decimal: 16 gives 10.7, and 10.67 gives 16.005, shown as 16.0. The presets keep two
    // decimals, so 1 becomes 0.7 here but 0.67 there. Zero and negative numbers are converted too,
    // although composeBeep refuses them; text that is no finite number gives no result.
    const std::array<DottingCase, 12> cases = {{
        {"16", true, "10.7"},
        {"4", true, "2.7"},
        {"1", true, "0.7"},
        {"8", false, "12.0"},
        {"10.67", false, "16.0"},
        {"2.67", false, "4.0"},
        {"1,5", true, "1.0"},
        {"-3", true, "-2.0"},
        {"0", true, "0.0"},
        {"", true, std::nullopt},
        {"abc", false, std::nullopt},
        {"inf", true, std::nullopt},
    }};
    for (const DottingCase& c : cases) {
        SCOPED_TRACE(std::string(c.length) + (c.dotted ? " dotted" : " cleared"));
        const std::optional<std::string> result = dottedLength(c.length, c.dotted);
        // Stops the test on a mismatch, so that the comparison below never dereferences an empty
        // expected value.
        ASSERT_EQ(result.has_value(), c.result.has_value());
        if (result) {
            EXPECT_EQ(*result, *c.result);
        }
    }
}

struct TempoStepCase {
    std::string_view field;
    int lastPosition;
    int steps;
    int tempo;
};

TEST(MusicDesigner, TempoArrowsStepByFiveWithinTheirRange) {
    // A number in the field is first brought into 50 to 250 and then stepped: 300 becomes 250 and
    // one step down gives 245, while 10 becomes 50 and one step up gives 55. The result is limited
    // again, so 245 with three steps stops at 250. A value off the grid keeps its offset, 112
    // going to 117. lastPosition counts when the field holds no whole number; "0" is one, so it
    // leads to 55 and not 115.
    const std::array<TempoStepCase, 11> cases = {{
        {"110", 110, 1, 115},
        {"110", 110, -1, 105},
        {"112", 110, 1, 117},
        {"250", 250, 1, 250},
        {"245", 245, 3, 250},
        {"50", 50, -1, 50},
        {"300", 110, -1, 245},
        {"10", 110, 1, 55},
        // No whole number in the field: the arrows go on from where they were.
        {"abc", 120, 1, 125},
        {"", 110, -1, 105},
        {"0", 110, 1, 55},
    }};
    for (const TempoStepCase& c : cases) {
        SCOPED_TRACE("'" + std::string(c.field) + "' " + std::to_string(c.steps));
        EXPECT_EQ(steppedTempo(c.field, c.lastPosition, c.steps), c.tempo);
    }
}

} // namespace
} // namespace kx
