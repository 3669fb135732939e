/*
 * Lays a program out as the ordered tones, pauses and bytes of a tape, and cuts BASIC line records
 * out of an image. encodeTapeFile is the way in for writing: it checks the file, then the options,
 * fits the name to the machine, and hands over to one of two encoders, which append to a
 * StreamBuilder. The encoders do no range checks of their own, so they must run after those steps.
 * Both BASIC paths, checking bytes for tape and cutting them from an image, walk the records with
 * basicRecordEnd.
 */
#include "tape/tape_format.h"

#include "basic/sbx_image.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace kx::tape {

namespace {

// Closes a BASIC line record, and also stands after the name field in the E500 header.
constexpr std::uint8_t kRecordEnd = 0x0D;
constexpr std::size_t kE500HeaderSize = 48;
constexpr std::size_t kE500NameField = 16;
// Written as the entry address when the file has none. It is also the highest entry checkFile
// accepts, so a file that names this very address gets the same header as one without an entry.
constexpr std::uint32_t kE500NoEntry = 0xFFFFFF;

constexpr double kBitsPerSecond = 500;    // 4 kHz families
constexpr double kE500ZeroBitRate = 3000; // one 3 kHz cycle per "0" bit
// In seconds. It also bounds the tone lengths: 60 s of E500 sync is 180000 bits.
constexpr double kLongestPause = 60;

// ASCII to the old family's character code: the pairs of its table.
constexpr std::array<std::pair<char, std::uint8_t>, 23> kOldSigns{{
    {' ', 0x11}, {'"', 0x12}, {'?', 0x13}, {'!', 0x14}, {'#', 0x15}, {'%', 0x16},
    {'$', 0x18}, {',', 0x1B}, {';', 0x1C}, {':', 0x1D}, {'@', 0x1E}, {'&', 0x1F},
    {'(', 0x30}, {')', 0x31}, {'>', 0x32}, {'<', 0x33}, {'=', 0x34}, {'+', 0x35},
    {'-', 0x36}, {'*', 0x37}, {'/', 0x38}, {'^', 0x39}, {'.', 0x4A},
}};

// ASCII only and independent of the locale; bytes from 0x80 up come back unchanged.
char toUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// True when the records join without a gap and the last one ends exactly at the end of the bytes.
// A closing end mark makes it false, because basicRecordEnd refuses one. Empty input passes, so
// checkFile deals with size 0 first.
bool areRecords(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto end = basicRecordEnd(bytes, at);
        if (!end) {
            return false;
        }
        at = *end;
    }
    return true;
}

// Collects segments; bytes in a row go into one Bytes segment.
class StreamBuilder {
public:
    explicit StreamBuilder(Family family) { stream_.family = family; }

    // A count of zero adds no segment, so bytes written before and after it stay in one Bytes
    // segment.
    void tone(bool bit, std::size_t count) {
        if (count == 0) {
            return;
        }
        Segment segment;
        segment.kind = Segment::Kind::Tone;
        segment.bit = bit;
        segment.bitCount = count;
        stream_.segments.push_back(std::move(segment));
    }
    void silence(double seconds) {
        if (seconds <= 0) {
            return;
        }
        Segment segment;
        segment.kind = Segment::Kind::Silence;
        segment.seconds = seconds;
        stream_.segments.push_back(std::move(segment));
    }
    // Relies on a default Segment being of kind Bytes; otherwise each byte would open a segment of
    // its own.
    void byte(std::uint8_t value, StopBits stop = {}) {
        if (stream_.segments.empty() || stream_.segments.back().kind != Segment::Kind::Bytes) {
            stream_.segments.push_back(Segment{});
        }
        stream_.segments.back().bytes.push_back(TapeByte{value, stop.first, stop.second, 0});
    }
    // Moves the stream out, so this is the last call on a builder.
    TapeStream take() { return std::move(stream_); }

private:
    TapeStream stream_;
};

// Rounds to the nearest whole bit: 0.5 s at 3000 bits per second gives 1500. A negative time would
// wrap to a huge count, which is why checkOptions comes first.
std::size_t bitsFor(double seconds, double rate) {
    return static_cast<std::size_t>(std::llround(seconds * rate));
}

// The name as it goes on tape: cut to the family's length, characters the
// tape cannot carry replaced by a space, capitals where the machine wants them.
std::string tapeName(const TapeFile& file, const FormatOptions& options,
                     std::vector<std::string>& warnings) {
    const bool e500 = file.family == Family::E500;
    const std::size_t limit = e500 ? kE500NameLength : kNameLength;
    std::string name = file.name;
    // Length is counted in bytes, and so is the replacement below: a character stored as several
    // bytes becomes several spaces.
    const bool tooLong = name.size() > limit;
    if (tooLong) {
        name.resize(limit);
    }
    // The old family's table has capitals only, so the option does not matter there; for the E500
    // the option is ignored.
    const bool upper = file.family == Family::Old || (options.upperCaseName && !e500);
    bool replaced = false;
    for (char& c : name) {
        const auto code = static_cast<std::uint8_t>(c);
        if (code < 0x20 || code >= 0x80) {
            c = ' ';
            replaced = true;
        } else if (upper) {
            c = toUpper(c);
        }
        // A second sieve for printable signs outside the old table, such as an underscore. The
        // space itself has a code, so each character of an old-family name has one afterwards;
        // encodeNibbleFamily dereferences the code without asking.
        if (file.family == Family::Old && !oldCharacterCode(c)) {
            c = ' ';
            replaced = true;
        }
    }
    // Said of the name as the tape gets it, after any replacement: the text
    // of the warning holds only characters the tape carries.
    if (tooLong) {
        warnings.push_back("The name is longer than " + std::to_string(limit) +
                           " characters; the tape gets \"" + name + "\".");
    }
    if (replaced) {
        warnings.push_back("Characters of the name that the tape cannot carry became spaces.");
    }
    return name;
}

// Returns the reason for refusal, or an empty string when the file can be encoded.
std::string checkFile(const TapeFile& file) {
    const std::size_t size = file.bytes.size();
    // Must stay ahead of encoding: the machine-code header stores size minus one, which would wrap
    // for an empty file.
    if (size == 0) {
        return "The program is empty: there is nothing to write.";
    }
    if (file.kind == TapeFile::Kind::Basic) {
        if (file.family == Family::Old || file.family == Family::E500) {
            return "BASIC programs cannot be written to tape for this model yet; only its "
                   "machine-code files can.";
        }
        if (size > 0x10000) {
            return "The BASIC program is longer than 65536 bytes.";
        }
        if (!areRecords(file.bytes)) {
            return "The BASIC bytes are not a sequence of line records.";
        }
        return {};
    }
    // The limits match the address fields on tape: three bytes for the E500, two for the others.
    const std::uint64_t memoryEnd = file.family == Family::E500 ? 0x1000000 : 0x10000;
    if (file.startAddress >= memoryEnd) {
        return "The start address lies beyond the memory of this model.";
    }
    // The size is compared alone first, so the sum cannot wrap. The end is exclusive: 256 bytes at
    // 0xFF00 end at 0x10000 and fit a 16-bit model, 257 do not.
    if (size > memoryEnd || file.startAddress + std::uint64_t{size} > memoryEnd) {
        return "The program runs past the end of the memory of this model.";
    }
    if (file.family == Family::E500 && file.entryAddress && *file.entryAddress > kE500NoEntry) {
        return "The entry address lies beyond the memory of this model.";
    }
    return {};
}

// Checks the options of all families, whichever one the file belongs to.
std::string checkOptions(const FormatOptions& o) {
    for (const double seconds :
         {o.leadInSeconds, o.endSilenceSeconds, o.e500SilenceBeforeHeader, o.e500HeaderSyncSeconds,
          o.e500SilenceBeforeData, o.e500DataSyncSeconds, o.e500EndSilence}) {
        // The test for finite values is needed for NaN, which would pass both comparisons.
        if (!std::isfinite(seconds) || seconds < 0 || seconds > kLongestPause) {
            return "A lead-in or pause must last from 0 to 60 seconds.";
        }
    }
    // Without a stop bit the reader could not tell where the next nibble's start bit begins;
    // Decoder4k reports that as an error.
    for (const StopBits stop : {o.headerStopBits, o.dataStopBits, o.oldStopBits}) {
        if (stop.first == 0 || stop.second == 0) {
            return "Every nibble needs at least one stop bit.";
        }
    }
    return {};
}

// Order on tape: lead-in, type byte, name with its checksum, for machine code an address block
// with its own checksum, then the program, its end and a closing tone. Bytes sent through put
// count towards the running checksum; those sent through out.byte directly, such as the type byte
// and the sums themselves, do not.
void encodeNibbleFamily(StreamBuilder& out, const TapeFile& file, const std::string& name,
                        const FormatOptions& options) {
    const bool old = file.family == Family::Old;
    const StopBits head = old ? options.oldStopBits : options.headerStopBits;
    const StopBits data = old ? options.oldStopBits : options.dataStopBits;
    const bool basic = file.kind == TapeFile::Kind::Basic;

    out.tone(true, bitsFor(options.leadInSeconds, kBitsPerSecond));
    out.byte(old                               ? kTypeOldCode
             : !basic                          ? kTypeCode
             : file.family == Family::Extended ? kTypeExtendedBasic
                                               : kTypeNewBasic,
             head);

    // Name: last character first, the unused slots (zeros) before it.
    std::uint8_t sum = 0;
    const auto put = [&](std::uint8_t value, StopBits stop) {
        out.byte(value, stop);
        sum = addToChecksum(sum, value);
    };
    // For the name "AB" the last two slots carry B, then A. A name longer than kNameLength would
    // make the padding wrap around; tapeName has cut it before.
    for (std::size_t slot = 0; slot < kNameLength; ++slot) {
        const std::size_t pad = kNameLength - name.size();
        std::uint8_t code = 0;
        if (slot >= pad) {
            const char c = name[name.size() - 1 - (slot - pad)];
            code = old ? *oldCharacterCode(c) : static_cast<std::uint8_t>(c);
        }
        // Name codes travel with their nibbles swapped, "A" (0x41) as 0x14, and the checksum takes
        // the swapped value. The address bytes below are swapped too, the program bytes are not.
        put(swapNibbles(code), head);
    }
    put(kNameEnd, head);
    out.byte(sum, head);

    if (!basic) {
        sum = 0;
        // The field holds the length minus one, so that a full 65536 bytes still fit as 0xFFFF.
        // Address and length go high byte first.
        const auto last = static_cast<std::uint32_t>(file.bytes.size() - 1);
        for (const std::uint32_t value : {0u, 0u, 0u, 0u, file.startAddress >> 8,
                                          file.startAddress & 0xFF, last >> 8, last & 0xFF}) {
            put(swapNibbles(static_cast<std::uint8_t>(value)), head);
        }
        out.byte(sum, head);
    }

    sum = 0;
    std::size_t inBlock = 0;
    for (std::size_t i = 0; i < file.bytes.size(); ++i) {
        // A block's checksum is written only when a further byte follows. A program that fills its
        // last block exactly therefore leaves the loop with that sum still open, and the ending
        // below settles it.
        if (!old && inBlock == kBlockSize) {
            out.byte(sum, data);
            sum = 0;
            inBlock = 0;
        }
        put(static_cast<std::uint8_t>(file.bytes[i]), data);
        ++inBlock;
        // The old family puts a sum after each full group and lets it run on over several groups
        // until the reset point. A shorter last group goes out without a sum.
        if (old && (i + 1) % kOldGroup == 0) {
            out.byte(sum, data);
            if ((i + 1) % kOldSumReset == 0) {
                sum = 0;
            }
        }
    }
    if (old) {
        out.byte(kOldEndMark, data);
    } else {
        // With the option set, a full last block gets its own checksum and the end mark starts a
        // new one. Otherwise the final sum covers the last block and the end mark together.
        if (inBlock == kBlockSize && options.checksumBeforeEndOnBoundary) {
            out.byte(sum, data);
            sum = 0;
        }
        // Of the two end marks only the first enters the checksum that follows them.
        put(kEndMark, data);
        out.byte(kEndMark, data);
        out.byte(sum, data);
    }
    out.tone(true, options.endBits +
                       (file.family == Family::Extended ? options.extendedExtraEndBits : 0));
    out.silence(options.endSilenceSeconds);
}

// The E500 checksum counts "1" bits rather than adding values: 0x0D adds 3. It wraps at 16 bits,
// so 8192 bytes of 0xFF bring it back to 0.
std::uint16_t bitCount(std::uint16_t sum, std::uint8_t value) {
    return static_cast<std::uint16_t>(sum + std::popcount(value));
}

// Writes the bytes and then their sum, high byte first; the two sum bytes are not counted
// themselves.
void e500Block(StreamBuilder& out, const std::vector<std::uint8_t>& bytes) {
    std::uint16_t sum = 0;
    for (const std::uint8_t b : bytes) {
        out.byte(b);
        sum = bitCount(sum, b);
    }
    out.byte(static_cast<std::uint8_t>(sum >> 8));
    out.byte(static_cast<std::uint8_t>(sum & 0xFF));
}

// The pattern length tells the reader which block follows: DecoderE500 takes 30 or more "1" bits
// as a header and fewer as data, hence the 40 and 20 passed by encodeE500. The single "1" at the
// end separates the pattern's zeros from the first byte, and the reader insists on it.
void e500Intro(StreamBuilder& out, double silence, double sync, std::size_t pattern) {
    out.silence(silence);
    out.tone(false, bitsFor(sync, kE500ZeroBitRate));
    out.tone(true, pattern);
    out.tone(false, pattern);
    out.tone(true, 1);
}

void encodeE500(StreamBuilder& out, const TapeFile& file, const std::string& name,
                const FormatOptions& options) {
    const auto length = static_cast<std::uint32_t>(file.bytes.size());
    const std::uint32_t start = file.startAddress;
    const std::uint32_t entry = file.entryAddress.value_or(kE500NoEntry);
    std::vector<std::uint8_t> header(kE500HeaderSize, 0);
    header[0] = kE500TypeBinary;
    // Unlike in the other families, the name runs forwards and is padded with spaces at its end.
    // The copy has no bound of its own and relies on the cut in tapeName.
    std::fill_n(header.begin() + 1, kE500NameField, ' ');
    std::copy(name.begin(), name.end(), header.begin() + 1);
    header[17] = kRecordEnd;
    // Splits a 24-bit value: the low two bytes lie together, low byte first, and the third sits
    // apart. A start of 0x0BE000 puts 0x00 in byte 20, 0xE0 in byte 21 and 0x0B in byte 30.
    const auto field = [&](std::size_t low, std::size_t top, std::uint32_t value) {
        header[low] = static_cast<std::uint8_t>(value & 0xFF);
        header[low + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
        header[top] = static_cast<std::uint8_t>((value >> 16) & 0xFF);
    };
    field(18, 29, length);
    field(20, 30, start);
    field(22, 31, entry);

    e500Intro(out, options.e500SilenceBeforeHeader, options.e500HeaderSyncSeconds, 40);
    e500Block(out, header);
    // Each byte opens with a "1" start bit on reading, so a "0" here tells the reader that the
    // block is over.
    out.tone(false, options.e500BlockEndZeroBits);
    e500Intro(out, options.e500SilenceBeforeData, options.e500DataSyncSeconds, 20);
    e500Block(out, std::vector<std::uint8_t>(file.bytes.begin(), file.bytes.end()));
    out.tone(false, options.e500BlockEndZeroBits);
    out.silence(options.e500EndSilence);
}

} // namespace

// Matches the whole text, case included: "e500" is known, "pc-e500" is not.
std::optional<Family> familyOfModel(std::string_view model) {
    static constexpr std::array<std::pair<std::string_view, Family>, 15> kModels{{
        {"1245", Family::Old},
        {"1251", Family::Old},
        {"1260", Family::New},
        {"1261", Family::New},
        {"1350", Family::New},
        {"1401", Family::New},
        {"1402", Family::New},
        {"1403", Family::New},
        {"1421", Family::New},
        {"1450", Family::New},
        {"1360", Family::Extended},
        {"1475", Family::Extended},
        {"E500", Family::E500},
        {"e500", Family::E500},
        {"PC-E500", Family::E500},
    }};
    for (const auto& [id, family] : kModels) {
        if (id == model) {
            return family;
        }
    }
    return std::nullopt;
}

FormatOptions formatOptionsFor(std::string_view model) {
    FormatOptions options;
    // An unknown model has no family, which compares unequal to Old, so it keeps its name's case.
    options.upperCaseName = model == "1401" || model == "1402" || model == "1421" ||
                            familyOfModel(model) == Family::Old;
    return options;
}

// Its own inverse. The cast drops what the shift pushes above eight bits: 0x41 becomes 0x414, then
// 0x14.
std::uint8_t swapNibbles(std::uint8_t value) {
    return static_cast<std::uint8_t>((value << 4) | (value >> 4));
}

// Adds the high nibble first, with the carry brought back in, then the low nibble, whose carry is
// lost. From 0xF8, the value 0x9A gives 0x101, then 0x02, then 0x0C. Swapping the two steps would
// change the result.
std::uint8_t addToChecksum(std::uint8_t sum, std::uint8_t value) {
    unsigned total = sum + (value >> 4u);
    if (total > 0xFF) {
        total = (total + 1) & 0xFF; // the carry goes round once
    }
    return static_cast<std::uint8_t>((total + (value & 0x0Fu)) & 0xFF);
}

// Accepts small letters as their capitals: both "c" and "C" give 0x53. Characters without a code
// give nothing, which tapeName uses to find those it must replace.
std::optional<std::uint8_t> oldCharacterCode(char c) {
    c = toUpper(c);
    if (c >= '0' && c <= '9') {
        return static_cast<std::uint8_t>(0x40 + (c - '0'));
    }
    if (c >= 'A' && c <= 'Z') {
        return static_cast<std::uint8_t>(0x51 + (c - 'A'));
    }
    for (const auto& [sign, code] : kOldSigns) {
        if (sign == c) {
            return code;
        }
    }
    return std::nullopt;
}

// The inverse of oldCharacterCode, except that letters come back as capitals only.
std::optional<char> charOfOldCode(std::uint8_t code) {
    if (code >= 0x40 && code <= 0x49) {
        return static_cast<char>('0' + (code - 0x40));
    }
    if (code >= 0x51 && code <= 0x6A) {
        return static_cast<char>('A' + (code - 0x51));
    }
    for (const auto& [sign, value] : kOldSigns) {
        if (value == code) {
            return sign;
        }
    }
    return std::nullopt;
}

StopBits defaultDataStopBits(Family family, const FormatOptions& options) {
    return family == Family::Old ? options.oldStopBits : options.dataStopBits;
}

// Reports one problem at a time, the file's before the options'. With a problem set, the stream
// and the warnings stay empty.
EncodedTape encodeTapeFile(const TapeFile& file, const FormatOptions& options) {
    EncodedTape result;
    result.problem = checkFile(file);
    if (result.problem.empty()) {
        result.problem = checkOptions(options);
    }
    if (!result.problem.empty()) {
        return result;
    }
    const std::string name = tapeName(file, options, result.warnings);
    StreamBuilder out(file.family);
    if (file.family == Family::E500) {
        encodeE500(out, file, name, options);
    } else {
        encodeNibbleFamily(out, file, name, options);
    }
    result.stream = out.take();
    return result;
}

// Returns the line records alone, without the end mark or trailing empty lines. An image with no
// lines gives an empty string, not nullopt; checkFile then refuses it as an empty program.
std::optional<std::string> basicBytesFromImage(std::string_view image) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(image.data());
    const auto header = readImageHeader(std::span<const std::uint8_t>(data, image.size()));
    constexpr std::size_t kBody = kImageHeaderSize + 1; // the header's closing 0xFF
    if (!header || header->machineCode() || image.size() < kBody + 1 ||
        static_cast<std::uint8_t>(image[kImageHeaderSize]) != kEndMark) {
        return std::nullopt;
    }
    // After the records: the 0x0D of trailing empty lines, then the end byte.
    // A record may begin with 0x0D too (lines 3328 to 3583).
    std::size_t at = kBody;
    // The end of the run of 0x0D bytes `at` is in, found once per run so that
    // records of 0x0D bytes one after another are not scanned again and again.
    std::size_t runEnd = 0;
    while (at < image.size()) {
        const auto first = static_cast<std::uint8_t>(image[at]);
        if (first == kEndMark) {
            break;
        }
        if (first == kRecordEnd) {
            if (runEnd <= at) {
                // A run that reaches the end of the image finds nothing, and the minimum turns
                // that into the image size. No end mark follows it then, so the bytes are tried as
                // a record.
                runEnd = std::min(image.find_first_not_of(static_cast<char>(kRecordEnd), at),
                                  image.size());
            }
            if (runEnd < image.size() && static_cast<std::uint8_t>(image[runEnd]) == kEndMark) {
                break;
            }
        }
        const auto end = basicRecordEnd(image, at);
        if (!end) {
            return std::nullopt;
        }
        at = *end;
    }
    // The records ran up to the end of the image without an end mark, so the image is refused as
    // incomplete.
    if (at >= image.size()) {
        return std::nullopt;
    }
    const std::size_t records = at;
    return std::string(image.substr(kBody, records - kBody));
}

// A record is a two-byte line number, a length byte, and that many bytes, the last of them 0x0D.
// With length 3 at position 0 the record ends at 6 and byte 5 must be 0x0D. The result is the
// position after the record, at least four further on, so loops over records always advance.
std::optional<std::size_t> basicRecordEnd(std::string_view bytes, std::size_t at) {
    // The position is compared first so that the subtraction cannot wrap. An end mark in the first
    // place is never taken as a line number.
    if (at > bytes.size() || bytes.size() - at < 4 ||
        static_cast<std::uint8_t>(bytes[at]) == kEndMark) {
        return std::nullopt;
    }
    const std::size_t length = static_cast<std::uint8_t>(bytes[at + 2]);
    const std::size_t end = at + 3 + length;
    if (length == 0 || end > bytes.size() ||
        static_cast<std::uint8_t>(bytes[end - 1]) != kRecordEnd) {
        return std::nullopt;
    }
    return end;
}

// Puts back the end mark that basicBytesFromImage leaves off, but neither the image header nor any
// trailing empty lines.
std::string basicImageBody(std::string_view basicBytes) {
    std::string body(basicBytes);
    body += static_cast<char>(kEndMark);
    return body;
}

} // namespace kx::tape
