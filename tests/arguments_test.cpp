// The command line as parsed in-process: what each accepted command line
// asks for, the message of each usage error, and the help text made from
// the option table.
#include "arguments.h"
#include "baud_report.h"
#include "command_line.h"
#include "options.h"
#include "sentences.h"

#include <cstdint>
#include <cwchar>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vantorel {
namespace {

using Words = std::vector<std::string>;

// Brackets each word so that a failing case can be read off its trace: an empty word shows as
// "[]", an empty command line as "", and {"-o", "a b"} as "[-o][a b]", which keeps spaces inside a
// word apart from word boundaries.
std::string Describe(const Words& words) {
    std::string text;
    for (const std::string& word : words) {
        text += "[" + word + "]";
    }
    return text;
}

// One command line with the complete result it must give. The whole Arguments object is compared,
// so a field that a case does not set must come out of the parser with its default value.
struct Accepted {
    Words words;
    Arguments expected;
};

// Sets just the text and its conversion and leaves the action and all options at their defaults,
// which is what a command line with nothing but CRYSTAL must give. An empty crystal stands for a
// text that does not convert, such as "12ab"; the text itself is still kept.
Arguments Listing(std::string text, std::optional<std::int32_t> crystal) {
    Arguments args;
    args.crystal_text = std::move(text);
    args.crystal = crystal;
    return args;
}

// Takes the base by value and returns the changed copy, so a shared base such as the const crystal
// below can serve many cases without one leaking into the next.
template <typename Change> Arguments With(Arguments args, Change change) {
    change(args);
    return args;
}

// Each row pairs words with a full expected result built from a few bases: crystal for the
// listing, baud for the report and finder for the crystal search. A row then spells out no more
// than its difference from a base.
TEST(ParseArguments, AcceptedCommandLines) {
    const Arguments crystal = Listing("11059200", 11059200);
    // The inner lambda holds speeds by reference, which is sound because With runs it before this
    // call returns. The copy into a.speeds is what outlives the call.
    const auto baud = [](std::vector<std::int32_t> speeds) {
        return With(Listing("11059200", 11059200), [&](Arguments& a) {
            a.action = Action::kBaudReport;
            a.speeds = speeds;
        });
    };
    // Starts from default Arguments rather than from Listing: a crystal search takes no CRYSTAL,
    // so the crystal text and its value must both stay unset.
    const auto finder = [](std::vector<std::int32_t> speeds) {
        Arguments a;
        a.action = Action::kFindCrystals;
        a.speeds = std::move(speeds);
        return a;
    };
    const auto output = [&](std::string file) {
        return With(crystal, [&](Arguments& a) { a.output = file; });
    };
    // Some rows fix a choice between readings. "$A8C000" is 10 * 1048576 + 8 * 65536 + 12 * 4096 =
    // 11059200, so it equals the decimal text in value but keeps its own spelling. A lone "-x" is
    // taken as a crystal text, not as an option. An output of "-" gives the same result as no
    // output at all. Flags such as --crlf may be repeated without an error.
    const std::vector<Accepted> cases = {
        {{"11059200"}, crystal},
        // the crystal is converted once, here; a text that does not convert
        // is no usage error
        {{"$A8C000"}, Listing("$A8C000", 11059200)},
        {{"-800"}, Listing("-800", -800)},
        {{"--", "-800"}, Listing("-800", -800)},
        {{"12ab"}, Listing("12ab", std::nullopt)},
        {{""}, Listing("", std::nullopt)},
        {{"--", "-x"}, Listing("-x", std::nullopt)},
        {{"-x"}, Listing("-x", std::nullopt)},
        // every spelling of the output
        {{"-o", "s.asm", "11059200"}, output("s.asm")},
        {{"-os.asm", "11059200"}, output("s.asm")},
        {{"--output", "s.asm", "11059200"}, output("s.asm")},
        {{"--output=s.asm", "11059200"}, output("s.asm")},
        {{"11059200", "-o", "s.asm"}, output("s.asm")},
        {{"--output=-o", "11059200"}, output("-o")},
        {{"-o", "-", "11059200"}, crystal},
        {{"-o-", "11059200"}, crystal},
        {{"--crlf", "--strict", "11059200"},
         With(crystal, [](Arguments& a) { a.crlf = a.strict = true; })},
        {{"--crlf", "--crlf", "11059200"}, With(crystal, [](Arguments& a) { a.crlf = true; })},
        // a list only follows "="
        {{"--baud", "11059200"}, baud(DefaultSpeeds())},
        {{"--baud=9600,19200", "11059200"}, baud({9600, 19200})},
        {{"--baud=1,65535,921600", "11059200"}, baud({1, 65535, 921600})},
        // a partner, its tolerance and the crystal's
        {{"--baud=9600", "--partner=8051:12000000", "--partner-ppm=50", "--crystal-ppm=resonator",
          "11059200"},
         With(baud({9600}),
              [](Arguments& a) {
                  // Three words meet in one Partner: the kind and the crystal come from
                  // "8051:12000000", the tolerance from --partner-ppm. The crystal's own tolerance
                  // is a separate field, where the word "resonator" reads as 5000.
                  a.partner = vantorel::Partner{vantorel::PartnerKind::k8051, 12000000, 50};
                  a.crystal_ppm = 5000;
              })},
        {{"--speeds=9600", "--partner=ft232r", "11059200"},
         With(crystal,
              [](Arguments& a) {
                  // --speeds fills the same field as --baud=LIST but leaves the action alone, so
                  // the result is still a listing.
                  a.speeds = {9600};
                  // The expected partner comes from ParsePartner itself, so this row checks that
                  // the option passes the name on and adds no tolerance of its own; it does not
                  // pin the figures behind the name.
                  a.partner = vantorel::ParsePartner("ft232r");
              })},
        // the board's speeds, for the listing
        {{"--speeds=9600,115200", "--strict", "--crlf", "11059200"},
         With(crystal,
              [](Arguments& a) {
                  a.speeds = {9600, 115200};
                  a.strict = a.crlf = true;
              })},
        {{"11059200", "--baud=300", "--json"},
         With(baud({300}), [](Arguments& a) { a.json = true; })},
        {{"--crystals-for=9600,19200"}, finder({9600, 19200})},
        {{"--crystals-for=9600", "--json", "--strict", "-o", "f.json"},
         With(finder({9600}),
              [](Arguments& a) {
                  // Options after --crystals-for apply to the search as well, and -o accepts its
                  // file as the last word.
                  a.json = a.strict = true;
                  a.output = "f.json";
              })},
        // help and version end the reading where they stand
        {{"-h"}, With(Arguments{}, [](Arguments& a) { a.action = Action::kHelp; })},
        {{"-x", "1", "--help", "--bogus"},
         With(Arguments{}, [](Arguments& a) { a.action = Action::kHelp; })},
        {{"--crlf", "-V", "--bogus"},
         With(Arguments{},
              [](Arguments& a) {
                  // What was read before -V stays set, here crlf, while "--bogus" after it goes
                  // unreported. The order matters: with "--bogus" first, the unknown option is the
                  // result, as the usage errors below check. In the row above, "-x" and "1" come
                  // before --help and leave no trace in the result.
                  a.action = Action::kVersion;
                  a.crlf = true;
              })},
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(Describe(c.words));
        const auto parsed = ParseArguments(c.words);
        // ASSERT rather than EXPECT, because std::get below would throw on the other alternative.
        // The streamed std::get<UsageError> is evaluated just when the assertion fails, which is
        // when the variant does hold a UsageError.
        ASSERT_TRUE(std::holds_alternative<Arguments>(parsed))
            << std::get<UsageError>(parsed).message;
        EXPECT_EQ(std::get<Arguments>(parsed), c.expected);
    }
}

// The common tail of the messages about a bad speed. The word and the option name go before it:
// "--baud=0" gives "invalid speed '0' in --baud: " and then this text.
constexpr std::string_view kSpeedList =
    "speeds are whole numbers from 1 to 921600, separated by commas";

TEST(ParseArguments, UsageErrors) {
    // A std::string copy, since the rows append it to string literals with +, which a
    // std::string_view does not offer for a literal.
    const std::string speed_rule(kSpeedList);
    // The rows also fix which error wins. {"-x", "11059200"} reports the unknown option, not two
    // crystals, whereas "-800" among several words counts as a crystal. A separate word after -o
    // is refused as a file name when it starts with "-", except "-" itself; "--output=-o" is the
    // way to name such a file. An empty item in a speed list is an error too, so "9600," fails on
    // ''.
    const std::vector<std::pair<Words, std::string>> cases = {
        {{}, "CRYSTAL is missing: give the crystal frequency in Hz"},
        {{"--strict"}, "CRYSTAL is missing: give the crystal frequency in Hz"},
        {{"1", "2"}, "one CRYSTAL expected, but got '1' and '2'"},
        {{"1", "2", "-800"}, "one CRYSTAL expected, but got '1', '2' and '-800'"},
        // Only a word of two characters or more that starts with "-", and
        // comes before "--", may be an option someone mistyped.
        {{"-", "5"}, "one CRYSTAL expected, but got '-' and '5'"},
        {{"ab", "cd"}, "one CRYSTAL expected, but got 'ab' and 'cd'"},
        {{"--", "-x", "5"}, "one CRYSTAL expected, but got '-x' and '5'"},
        {{"--bogus", "1"}, "unknown option '--bogus'"},
        {{"--bogus", "-V"}, "unknown option '--bogus'"},
        {{"--out=x.asm", "1"}, "unknown option '--out=x.asm'"},
        {{"--=x", "1"}, "unknown option '--=x'"},
        {{"-x", "11059200"}, "unknown option '-x'"},
        {{"11059200", "-x10"}, "unknown option '-x10'"},
        {{"11059200", "-hx"}, "unknown option '-hx'"},
        {{"--baud=0", "1"}, "invalid speed '0' in --baud: " + speed_rule},
        {{"--baud=921601", "1"}, "invalid speed '921601' in --baud: " + speed_rule},
        {{"--speeds=9600,0", "1"}, "invalid speed '0' in --speeds: " + speed_rule},
        {{"--speeds", "9600", "1"}, "--speeds needs a list of speeds after '='"},
        {{"--speeds=9600", "--speeds=300", "1"}, "--speeds may be given only once"},
        {{"--speeds=9600", "--baud", "1"}, "--speeds and --baud cannot be combined"},
        {{"--crystals-for=9600", "--speeds=9600"},
         "--crystals-for and --speeds cannot be combined"},
        {{"--speeds=9600", "--json", "1"}, "--json needs --baud or --crystals-for"},
        {{"--partner=ft232r", "1"}, "--partner needs --baud or --speeds"},
        {{"--crystals-for=9600", "--partner=ft232r"}, "--partner needs --baud or --speeds"},
        {{"--baud", "--partner-ppm=10", "1"}, "--partner-ppm needs --partner"},
        {{"--baud", "--partner", "1"}, "--partner needs a value after '='"},
        {{"--baud", "--partner=ft232", "1"},
         "invalid partner 'ft232' in --partner: one of ft232r, ft232h, cp2102, cp2104, ch340, "
         "pl2303, 16550, exact, or 8051:CRYSTAL with CRYSTAL in Hz"},
        {{"--baud", "--partner=exact", "--partner=exact", "1"}, "--partner may be given only once"},
        {{"--baud", "--partner=exact", "--partner-ppm=100001", "1"},
         "invalid tolerance '100001' in --partner-ppm: parts per million, a whole number from 0 "
         "to 100000"},
        {{"--baud", "--partner=exact", "--crystal-ppm=-1", "1"},
         "invalid tolerance '-1' in --crystal-ppm: parts per million, a whole number from 0 to "
         "100000, or resonator"},
        {{"--baud=9600,", "1"}, "invalid speed '' in --baud: " + speed_rule},
        {{"--baud=,9600", "1"}, "invalid speed '' in --baud: " + speed_rule},
        {{"--baud=96x", "1"}, "invalid speed '96x' in --baud: " + speed_rule},
        {{"--baud=+9600", "1"}, "invalid speed '+9600' in --baud: " + speed_rule},
        {{"--baud=", "11059200"}, "--baud= needs a list of speeds"},
        {{"--baud", "--baud=9600", "1"}, "--baud may be given only once"},
        {{"--json", "1"}, "--json needs --baud or --crystals-for"},
        {{"--crlf", "--baud", "1"}, "--crlf cannot be combined with --baud"},
        {{"--crlf", "--crystals-for=9600"}, "--crlf cannot be combined with --crystals-for"},
        {{"--crlf=yes", "1"}, "--crlf takes no value"},
        {{"--strict=1", "1"}, "--strict takes no value"},
        {{"--help=1"}, "--help takes no value"},
        {{"--version="}, "--version takes no value"},
        {{"-o"}, "-o needs a file name"},
        {{"11059200", "-o"}, "-o needs a file name"},
        {{"-o", "--", "11059200"}, "-o needs a file name"},
        {{"-o", "", "11059200"}, "-o needs a file name"},
        {{"-o", "-800"}, "-o needs a file name"},
        {{"11059200", "--output"}, "--output needs a file name"},
        {{"--output=", "11059200"}, "--output needs a file name"},
        {{"--output", "--crlf", "11059200"}, "--output needs a file name"},
        {{"-o", "a.asm", "--output=b.asm", "1"},
         "only one output may be given, but got 'a.asm' and 'b.asm'"},
        {{"-o", "-", "-oa.asm", "1"}, "only one output may be given, but got '-' and 'a.asm'"},
        {{"--crystals-for"}, "--crystals-for needs a list of speeds after '='"},
        {{"--crystals-for", "9600"}, "--crystals-for needs a list of speeds after '='"},
        {{"--crystals-for="}, "--crystals-for= needs a list of speeds"},
        {{"--crystals-for=0"}, "invalid speed '0' in --crystals-for: " + speed_rule},
        {{"--crystals-for=9600", "11059200"},
         "--crystals-for takes no CRYSTAL, but got '11059200'"},
        {{"--crystals-for=9600", "-q"}, "unknown option '-q'"},
        {{"--crystals-for=9600", "-800"}, "--crystals-for takes no CRYSTAL, but got '-800'"},
        {{"--crystals-for=9600", "--", "-q"}, "--crystals-for takes no CRYSTAL, but got '-q'"},
        // every quoted word is escaped, wherever the message quotes it
        {{"--b\x1b[2Jaud", "1"}, "unknown option '--b\\e[2Jaud'"},
        {{"1", "-\x7f"}, "unknown option '-\\x7f'"},
        {{"--baud=96\t00", "1"}, "invalid speed '96\\t00' in --baud: " + speed_rule},
        {{"1", "a\\b"}, "one CRYSTAL expected, but got '1' and 'a\\\\b'"},
        {{"-o", "a\n.asm", "-ob.asm", "1"},
         "only one output may be given, but got 'a\\n.asm' and 'b.asm'"},
        {{"--crystals-for=9600", "\xc2\x9b"}, "--crystals-for takes no CRYSTAL, but got '\\u009b'"},
        {{"--baud", "--crystals-for=9600", "1"}, "--baud and --crystals-for cannot be combined"},
        {{"--crystals-for=9600", "--crystals-for=300"}, "--crystals-for may be given only once"},
    };
    // Messages are compared in full, so a change of wording in the parser has to be repeated in
    // the rows above.
    for (const auto& [words, message] : cases) {
        SCOPED_TRACE(Describe(words));
        const auto parsed = ParseArguments(words);
        // Stops the test if the command line was accepted, because std::get<UsageError> on the
        // next line would then throw instead of giving a readable failure.
        ASSERT_TRUE(std::holds_alternative<UsageError>(parsed));
        EXPECT_EQ(std::get<UsageError>(parsed).message, message);
    }
}

// The Windows command line's words, on lines that show each rule, as
// CommandLineToArgvW splits them; tests/windows compares every short line
// with that function's own split.
TEST(CommandLineArguments, SplitAsWindowsSplitsThem) {
    using Wide = std::vector<std::wstring>;
    // The program name is dropped from the expected words; it ends at its closing quote even with
    // no blank after it. Elsewhere, backslashes count in pairs before a quote: three and a quote
    // give one backslash and a literal quote, while four and a quote give two backslashes and open
    // a quoted part, so "b c" stays in one word. Inside a quoted part, two quotes give one literal
    // quote and end the part, which is how a"b"" becomes ab".
    const struct {
        const wchar_t* line;
        Wide words;
    } cases[] = {
        {L"p \"abc\" d e", {L"abc", L"d", L"e"}},
        {L"p a\\\\\\b d\"e f\"g h", {L"a\\\\\\b", L"de fg", L"h"}},
        {L"p a\\\\\\\"b c d", {L"a\\\"b", L"c", L"d"}},
        {L"p a\\\\\\\\\"b c\" d e", {L"a\\\\b c", L"d", L"e"}},
        {L"p a\"b\"\" c d", {L"ab\"", L"c", L"d"}},
        {L"p \"\" \t x\t", {L"", L"x"}},
        {L"\"C:\\Program Files\\v.exe\"11059200", {L"11059200"}},
        {L"\"C:\\Program Files\\v.exe", {}},
        {L"v.exe\t-o \"a b.asm\"", {L"-o", L"a b.asm"}},
        {L"p \"\"\"\" x", {L"\" x"}},
        {L"", {}},
        {L" x y", {L"x", L"y"}},
        {L"\"\" a", {L"a"}},
        {L"\"p q\" a b", {L"a", L"b"}},
        {L"p a\\\"b", {L"a\"b"}},
        {L"p a\\\\\"b c\"", {L"a\\b c"}},
    };
    for (const auto& c : cases) {
        // The failure text narrows the line one wchar_t at a time, which works because every line
        // in the table is plain ASCII.
        EXPECT_EQ(CommandLineArguments(c.line), c.words)
            << "the line " << std::string(c.line, c.line + std::wcslen(c.line));
    }
}

TEST(EscapedForMessage, ControlsAndBrokenUtf8AreEscapedAndTextStays) {
    using namespace std::string_literals;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"11059200 -x ~", "11059200 -x ~"},
        // C0 by letter where there is one, else in hex; DEL in hex
        {"\x1b[31m", "\\e[31m"},
        {"\a\b\t\n\v\f\r", "\\a\\b\\t\\n\\v\\f\\r"},
        {"\0"s, "\\x00"},
        {"\x01\x0e\x1f", "\\x01\\x0e\\x1f"},
        {"\x7f", "\\x7f"},
        // two hex digits always, so that a digit after an escape is text
        {"\x1f"
         "f",
         "\\x1ff"},
        {"\\", "\\\\"},
        {"C:\\x\\e", "C:\\\\x\\\\e"},
        // well-formed UTF-8 stays, from each length's first to its last
        {"\xc2\xa0\xc3\xa9\xdf\xbf", "\xc2\xa0\xc3\xa9\xdf\xbf"},
        {"\xe0\xa0\x80\xe0\xb8\x81\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf",
         "\xe0\xa0\x80\xe0\xb8\x81\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf"},
        {"\xf0\x90\x80\x80\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf",
         "\xf0\x90\x80\x80\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf"},
        {"\xe1\x80\x80\xec\xbf\xbf\xf1\x80\x80\x80\xf3\xbf\xbf\xbf",
         "\xe1\x80\x80\xec\xbf\xbf\xf1\x80\x80\x80\xf3\xbf\xbf\xbf"},
        // C1, as the code point it is
        {"\xc2\x80\xc2\x9b\xc2\x9f", "\\u0080\\u009b\\u009f"},
        // each byte that starts no well-formed character, alone
        {"\xff\xfe\x80\xbf", "\\xff\\xfe\\x80\\xbf"},
        {"\xc0\xaf\xc1\xbf", "\\xc0\\xaf\\xc1\\xbf"}, // overlong
        {"\xe0\x9f\xbf", "\\xe0\\x9f\\xbf"},          // overlong
        {"\xf0\x8f\xbf\xbf", "\\xf0\\x8f\\xbf\\xbf"}, // overlong
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},          // a surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"}, // above U+10FFFF
        {"\xf5\x80\x80\x80", "\\xf5\\x80\\x80\\x80"},
        {"\xc2", "\\xc2"}, // cut short
        {"\xe2\x82", "\\xe2\\x82"},
        {"\xc2"
         "A\xdf\xc0",
         "\\xc2A\\xdf\\xc0"},
        // a second byte outside 80 to BF, whatever the lead
        {"\xdf\x7f\xe1\x7f\x80\xf1\x7f\x80\x80", "\\xdf\\x7f\\xe1\\x7f\\x80\\xf1\\x7f\\x80\\x80"},
        {"\xe1\xc0\x80\xf1\xc0\x80\x80", "\\xe1\\xc0\\x80\\xf1\\xc0\\x80\\x80"},
        {"\xe2\x82(\xe2\x82\xc0\xe2\x82\x7f", "\\xe2\\x82(\\xe2\\x82\\xc0\\xe2\\x82\\x7f"},
        {"\xf0\x9f\x98"
         "A",
         "\\xf0\\x9f\\x98A"},
        {"a\x1b\xc3\xa9\\\xff", "a\\e\xc3\xa9\\\\\\xff"},
    };
    for (const auto& [text, escaped] : cases) {
        EXPECT_EQ(EscapedForMessage(text), escaped) << escaped;
        // Quoted must add the quotes around the escaped text, not escape its own quotes or skip
        // the escaping.
        EXPECT_EQ(Quoted(text), "'" + escaped + "'");
    }
}

TEST(OptionTable, NamesAreUniqueAndValuesNamed) {
    // The loop variable has to be a reference: the lookups are compared by address, and the
    // address of a copy would match no table entry. The address check also proves uniqueness,
    // since a name used twice can lead to just one of its two entries.
    for (const OptionSpec& option : Options()) {
        EXPECT_EQ(FindLongOption(option.long_name), &option);
        // '\0' marks an option without a short name. Looking it up must find nothing, as checked
        // after the loop, or such options could be reached through a NUL character.
        if (option.short_name != '\0') {
            EXPECT_EQ(FindShortOption(option.short_name), &option);
        }
        // The two sides must agree in both directions: an option that takes a value needs a name
        // for it in the help, and one that takes none must not have one.
        EXPECT_EQ(option.value_name.empty(), option.form == ValueForm::kNone) << option.long_name;
        // One sentence goes without a full stop; several end with one.
        EXPECT_EQ(option.help.ends_with('.'), option.help.find(". ") != std::string_view::npos)
            << option.long_name;
    }
    // An empty name must not match, which is also why "--=x" is reported as an unknown option.
    EXPECT_EQ(FindLongOption(""), nullptr);
    EXPECT_EQ(FindShortOption('\0'), nullptr);
    EXPECT_EQ(FindShortOption('x'), nullptr);
}

TEST(HelpText, FitsTheTerminalAndListsEveryOptionFromTheTable) {
    const std::string& help = HelpText();
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        // One column stays free at the right edge, so a line may be at most kTerminalColumns - 1
        // bytes long.
        EXPECT_LE(line.size(), vantorel::kTerminalColumns - 1) << line;
        EXPECT_FALSE(line.ends_with(' ')) << "[" << line << "]";
    }
    for (const OptionSpec& option : Options()) {
        // The line break and indent before the spelling and the two blanks after it tie the match
        // to the option's own entry; a mention in the usage lines, or a longer spelling that
        // begins the same way, does not count.
        EXPECT_NE(help.find("\n  " + Spelling(option, true) + "  "), std::string::npos)
            << option.long_name;
    }
    // The limits come from the arithmetic, not from a copy.
    EXPECT_NE(help.find("within " + vantorel::OkLimitText() + ", by serinit(speed)"),
              std::string::npos);
    // Built from kMaxSpeed so that the help and the parser's limit cannot drift apart unnoticed.
    EXPECT_NE(help.find("(1 to " + std::to_string(kMaxSpeed) + " each)"), std::string::npos);
    EXPECT_NE(help.find("the common speeds from " + vantorel::DefaultSpeedRangeText()),
              std::string::npos);
    // The same across the wrapped lines.
    std::string flat;
    // Turns each run of blanks and line breaks into one space, so "does\n      not" becomes "does
    // not" and a phrase can be found wherever the wrapping happened to break it.
    for (const char c : help) {
        if (c != ' ' && c != '\n') {
            flat += c;
        } else if (!flat.ends_with(' ')) {
            flat += ' ';
        }
    }
    // Searched in the flattened copy because this sentence may run over a line end in the help
    // itself, where a plain find would miss it.
    EXPECT_NE(flat.find("the constant " + vantorel::ConstantFormula() + " does not fit"),
              std::string::npos);
    // The help may hold no "{" at all, so a literal brace in an option's text would fail here just
    // like an unfilled placeholder.
    EXPECT_EQ(help.find('{'), std::string::npos) << "a placeholder left in the help";
    // A usage line too long for the terminal goes on under its first
    // element, and no element is broken.
    EXPECT_TRUE(help.starts_with(
        "Usage: vantorel-cli [-o FILE] [--crlf] [--speeds=LIST] [--partner=NAME]\n"
        "                    [--strict] CRYSTAL\n"
        "       vantorel-cli --baud[=LIST] [--partner=NAME] [--partner-ppm=N]\n"
        "                    [--crystal-ppm=N] [--json] [-o FILE] [--strict] CRYSTAL\n"
        "       vantorel-cli --crystals-for=LIST [--json] [-o FILE] [--strict]\n"));
}

} // namespace
} // namespace vantorel
