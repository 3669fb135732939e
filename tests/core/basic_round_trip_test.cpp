// Decoding an image and encoding the text again must give the same image,
// for every model: a program opened from an image and saved again must
// reach the pocket computer unchanged. Checked on random programs in the
// styles people write (keywords in any case and position, glued to digits,
// REM comments, strings, DATA, jump lists) and on listings of real-world
// style beside the same program written as the machine lists it.

#include "basic/sbx_image.h"
#include "test_support.h"
#include "text/ascii.h"

#include <array>
#include <random>

namespace kx {
namespace {

const CommandTables& tablesOf(const ModelProfile& m) {
    return test::shippedTablesOf(m);
}

// A view, not a copy: the string must outlive the span.
std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The text an image decodes to; the image must be whole.
std::string decoded(const ModelProfile& m, const std::string& image) {
    const std::optional<ImageHeader> header = readImageHeader(bytesOf(image));
    EXPECT_TRUE(header.has_value());
    // The decoder gets the header already parsed and only the bytes behind it, so the subspan must
    // start exactly at kImageHeaderSize.
    const DecodedImage text = decodeImageChecked(*header, true, m, tablesOf(m),
                                                 bytesOf(image).subspan(kImageHeaderSize));
    EXPECT_FALSE(text.endedEarly);
    return text.text;
}

std::string imageOf(const ModelProfile& m, const std::vector<std::string>& lines) {
    const BasicImage image = writeBasicImage(m, tablesOf(m), lines);
    EXPECT_FALSE(image.error.has_value());
    return image.bytes;
}

// Random BASIC in the forms real listings use.
class ProgramMaker {
public:
    // The pool is filled from the model's own tables, so a program uses only keywords that model
    // can encode as tokens. A seed repeats its program within one build; another standard library
    // may draw differently, because the standard does not fix the algorithm of
    // uniform_int_distribution.
    ProgramMaker(const ModelProfile& m, unsigned seed) : rng_(seed) {
        for (const std::string& entry : tablesOf(m).commands) {
            if (isCommand(entry)) {
                keywords_.push_back(entry);
            }
        }
        if (m.hasSecondTable()) {
            for (const std::string& entry : tablesOf(m).commands2) {
                if (isCommand(entry)) {
                    keywords_.push_back(entry);
                }
            }
        }
    }

    // Numbers rise by 1 to 31 per line, so they never repeat or fall and the encoder has nothing
    // to reorder. The 25 lines the test asks for end at 775 at most.
    std::vector<std::string> program(int lines) {
        std::vector<std::string> result;
        unsigned number = 0;
        for (int i = 0; i < lines; ++i) {
            number += 1 + pick(30);
            result.push_back(spaces(pick(2)) + std::to_string(number) + spaces(pick(3)) +
                             statements());
        }
        return result;
    }

private:
    // The upper bound is included: pick(3) gives 0 to 3, so pick(3) == 0 holds one time in four,
    // and an index into a container needs size() - 1.
    unsigned pick(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n)(rng_); }

    std::string spaces(unsigned n) { return std::string(n, ' '); }

    // One time in four all letters become lower case, one time in four only the first (GOTO gives
    // gOTO), and otherwise the word stays as it is.
    std::string cased(std::string word) {
        switch (pick(3)) {
        case 0:
            for (char& c : word) {
                c = asciiLower(c);
            }
            break;
        case 1:
            word[0] = asciiLower(word[0]);
            break;
        default:
            break;
        }
        return word;
    }

    // Needs a pool that is not empty, since size() - 1 would wrap around at zero.
    std::string keyword() { return cased(keywords_[pick(static_cast<unsigned>(keywords_.size() - 1))]); }

    std::string variable() {
        std::string name(1, static_cast<char>('A' + pick(25)));
        if (pick(3) == 0) {
            name += static_cast<char>('0' + pick(9));
        }
        if (pick(4) == 0) {
            name += '$';
        }
        return pick(2) == 0 ? cased(name) : name;
    }

    // Mostly short numbers, but one in four is drawn from the whole 16-bit range, so that both
    // bytes of a binary line number get exercised.
    std::string lineNumber() { return std::to_string(pick(3) == 0 ? pick(65535) : pick(999)); }

    // The character set has no double quote, so operand() can put the result between quotes
    // without the string ending early. Characters are drawn singly; the words in the set mainly
    // add letters, and the result may be empty.
    std::string text() {
        static constexpr std::string_view kChars =
            "ABCxyz 0123:;,.!?()=<>+-*/^&#$'GOTO PRINT rem then ";
        std::string s;
        for (unsigned n = pick(12); n > 0; --n) {
            s += kChars[pick(static_cast<unsigned>(kChars.size() - 1))];
        }
        return s;
    }

    std::string operand() {
        switch (pick(6)) {
        case 0:
            return std::to_string(pick(500));
        case 1:
            return "\"" + text() + "\"";
        case 2:
            // The keyword is followed by a bracketed variable or by a digit glued to it, as in
            // SQR7.
            return keyword() + (pick(1) ? "(" + variable() + ")" : std::to_string(pick(9)));
        case 3:
            return "&H" + std::string(1, static_cast<char>('A' + pick(5))) + std::to_string(pick(9));
        default:
            return variable();
        }
    }

    // Joins one to four operands without regard to grammar; a closing bracket may come with no
    // opening one. Only the encoding is tested, so the line need not run.
    std::string expression() {
        std::string e = operand();
        for (unsigned n = pick(3); n > 0; --n) {
            static constexpr std::string_view kOps[] = {"+", "-", "*", "/", "=", "<>", " AND ",
                                                        " or ", ",", ";", ")"};
            // The bound 10 is the last index of the eleven operators and must change with the
            // list.
            e += kOps[pick(10)];
            e += spaces(pick(1)) + operand();
        }
        return e;
    }

    std::string jumps() {
        const std::string word = cased(pick(1) ? "GOTO" : "GOSUB");
        std::string s = word + spaces(pick(2)) + lineNumber();
        if (pick(2) == 0) {
            // Replaces the plain jump built above. The loop adds one to four numbers to the first,
            // giving ON two to five targets.
            s = cased("ON") + " " + variable() + " " + word + " " + lineNumber();
            for (unsigned n = 1 + pick(3); n > 0; --n) {
                s += "," + spaces(pick(1)) + lineNumber();
            }
        }
        return s;
    }

    // Cases 0 to 5 come up one time in ten each, and the default takes the other four tenths. An
    // IF calls this method again in half of its cases, so about one statement in twenty nests and
    // the recursion soon ends.
    std::string statement() {
        switch (pick(9)) {
        case 0:
            return jumps();
        case 1:
            return cased("IF") + " " + expression() + spaces(pick(1)) + cased("THEN") +
                   spaces(pick(1)) + (pick(1) ? lineNumber() : statement());
        case 2:
            return cased("DATA") + " " + expression();
        case 3:
            return cased("RESTORE") + " " + lineNumber();
        case 4:
            return variable() + "=" + expression();
        case 5:
            // Glued, as listings print them.
            return keyword() + std::to_string(pick(200));
        default:
            return keyword() + spaces(pick(2)) + expression();
        }
    }

    std::string statements() {
        std::string s = statement();
        for (unsigned n = pick(3); n > 0; --n) {
            s += spaces(pick(1)) + ":" + spaces(pick(1)) + statement();
        }
        // The comment can only come last, because everything after REM belongs to it.
        if (pick(4) == 0) {
            s += ":" + cased("REM") + spaces(pick(2)) + text();
        }
        return s;
    }

    std::mt19937 rng_;
    std::vector<std::string> keywords_;
};

TEST(BasicRoundTrip, DecodedImagesEncodeToTheSameImage) {
    for (const ModelProfile& m : modelProfiles()) {
        for (unsigned seed = 1; seed <= 40; ++seed) {
            ProgramMaker maker(m, seed);
            const std::vector<std::string> program = maker.program(25);
            BasicImage first = writeBasicImage(m, tablesOf(m), program);
            // Only an overlong line is accepted as a reason to skip a seed; any other error stops
            // the test.
            if (first.error) {
                // A random line may grow past what a record holds.
                ASSERT_EQ(first.error->error, LineStoreError::BodyTooLong) << program[first.error->lineIndex];
                continue;
            }
            // The random text itself is not compared, since decoding writes it in the machine's
            // form. The fixed point is the image: image to text to image must change nothing.
            const std::string text = decoded(m, first.bytes);
            const std::string second = imageOf(m, splitLines(text));
            if (second != first.bytes) {
                // Name the first line that changed.
                const std::vector<std::string> lines = splitLines(text);
                // Each decoded line is encoded alone to find the culprit. The line break is added
                // back because splitLines took it off. If every line passes alone, the FAIL below
                // still reports that the images differ.
                for (std::size_t i = 0; i < lines.size(); ++i) {
                    const std::string again =
                        decoded(m, imageOf(m, {lines[i]}));
                    ASSERT_EQ(again, lines[i] + "\r\n")
                        << m.caption() << " seed " << seed << ": " << lines[i];
                }
                FAIL() << m.caption() << " seed " << seed;
            }
            EXPECT_EQ(decoded(m, second), text);
        }
    }
}

// The same program as people write it and as the machine lists it.
TEST(BasicRoundTrip, ListingsInPeoplesStyleGiveTheImageOfTheTidyListing) {
    struct Listing {
        std::string_view name;
        std::string_view model;
    };
    const std::array listings = {
        Listing{"lander", "E500"},
        Listing{"keys", "1360"},
        Listing{"primes", "1401"},
        Listing{"primes", "1350"},
        Listing{"mastermind", "1403"},
    };
    for (const Listing& listing : listings) {
        SCOPED_TRACE(std::string(listing.name) + " for the PC-" + std::string(listing.model));
        const ModelProfile& m = *findModel(listing.model);
        const auto dir = test::fixturePath("listings");
        const std::vector<std::string> messy =
            splitLines(test::readFixture(dir / (std::string(listing.name) + ".bas")));
        const std::vector<std::string> tidy =
            splitLines(test::readFixture(dir / (std::string(listing.name) + ".tidy.bas")));
        // Must stop here on a mismatch, as the loop reads both lists with one index.
        ASSERT_EQ(messy.size(), tidy.size());
        // Line by line, so that a failure names the line.
        for (std::size_t i = 0; i < messy.size(); ++i) {
            // PrintToString makes control bytes and tokens readable in the failure message.
            EXPECT_EQ(testing::PrintToString(gensbx(m, tablesOf(m), messy[i]).bytes),
                      testing::PrintToString(gensbx(m, tablesOf(m), tidy[i]).bytes))
                << messy[i];
        }
        const std::string image = imageOf(m, messy);
        EXPECT_EQ(imageOf(m, splitLines(decoded(m, image))), image);
    }
}

} // namespace
} // namespace kx
