#include "arguments.h"

#include "baud_report.h"
#include "serinit_listing.h"

#include <algorithm>
#include <string_view>

namespace vantorel {
namespace {

[[noreturn]] void Fail(std::string message) {
    throw UsageError{std::move(message)};
}

std::string Quoted(std::string_view word) {
    std::string quoted = "'";
    quoted += word;
    quoted += "'";
    return quoted;
}

// "'a'", "'a' and 'b'", "'a', 'b' and 'c'".
std::string QuotedList(const std::vector<std::string>& words) {
    std::string list;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) {
            list += i + 1 == words.size() ? " and " : ", ";
        }
        list += Quoted(words[i]);
    }
    return list;
}

std::vector<std::int32_t> ParseSpeedList(std::string_view list, std::string_view option) {
    std::vector<std::int32_t> speeds;
    while (true) {
        const std::size_t comma = list.find(',');
        const std::string_view item = list.substr(0, comma);
        const std::optional<std::int32_t> value = ParseSpeed(item);
        if (!value) {
            Fail("invalid speed " + Quoted(item) + " in " + std::string(option) + ": " +
                 std::string(kSpeedRule) + ", separated by commas");
        }
        speeds.push_back(*value);
        if (comma == std::string_view::npos) {
            return speeds;
        }
        list.remove_prefix(comma + 1);
    }
}

bool IsCrystalText(const std::string& word) {
    try {
        ParseCrystalText(word);
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

struct Positional {
    std::string word;
    bool may_be_option = false; // starts with "-" and came before "--"
};

class Reader {
public:
    explicit Reader(const std::vector<std::string>& words) : words_(words) {}

    Arguments Read() {
        for (; next_ < words_.size(); ++next_) {
            const std::string& word = words_[next_];
            if (after_separator_) {
                positionals_.push_back({word, false});
            } else if (word == "--") {
                after_separator_ = true;
            } else if (word == "-h" || word == "--help") {
                args_.action = Action::kHelp;
                return args_;
            } else if (word == "-V" || word == "--version") {
                args_.action = Action::kVersion;
                return args_;
            } else if (word.starts_with("--")) {
                ReadLongOption(word);
            } else if (word == "-o") {
                SetOutput(word, SeparateValue());
            } else if (word.starts_with("-o")) {
                SetOutput("-o", word.substr(2));
            } else {
                positionals_.push_back({word, word.size() > 1 && word.front() == '-'});
            }
        }
        CheckCombination();
        TakeCrystal();
        return args_;
    }

private:
    void ReadLongOption(const std::string& word) {
        const std::size_t equals = word.find('=');
        const std::string name = word.substr(0, equals);
        const std::optional<std::string> value =
            equals == std::string::npos ? std::nullopt : std::optional(word.substr(equals + 1));
        if (name == "--output") {
            SetOutput(name, value ? value : SeparateValue());
        } else if (name == "--baud" || name == "--crystals-for") {
            if (!list_option_.empty()) {
                Fail(list_option_ == name ? name + " may be given only once"
                                          : list_option_ + " and " + name + " cannot be combined");
            }
            list_option_ = name;
            if (value && value->empty()) {
                Fail(name + "= needs a list of speeds");
            }
            if (name == "--baud") {
                // The list only ever follows "=": in "--baud 11059200" the number is the crystal.
                args_.action = Action::kBaudReport;
                args_.speeds = value ? ParseSpeedList(*value, name) : DefaultSpeeds();
            } else {
                if (!value) {
                    Fail(name + " needs a list of speeds after '='");
                }
                args_.action = Action::kFindCrystals;
                args_.speeds = ParseSpeedList(*value, name);
            }
        } else if (name == "--crlf" || name == "--json" || name == "--strict" || name == "--help" ||
                   name == "--version") {
            if (value) {
                Fail(name + " takes no value");
            }
            (name == "--crlf" ? args_.crlf : name == "--json" ? args_.json : args_.strict) = true;
        } else {
            Fail("unknown option " + Quoted(word));
        }
    }

    // The word after an option as its value, unless the user evidently left
    // the value out: nothing follows, or the next word is "--" or looks
    // like an option (a file named so is given as ./-name).
    std::optional<std::string> SeparateValue() {
        if (next_ + 1 >= words_.size()) {
            return std::nullopt;
        }
        const std::string& word = words_[next_ + 1];
        if (word.size() > 1 && word.front() == '-') {
            return std::nullopt;
        }
        ++next_;
        return word;
    }

    void SetOutput(const std::string& spelling, const std::optional<std::string>& value) {
        if (!value || value->empty()) {
            Fail(spelling + " needs a file name");
        }
        if (output_given_) {
            Fail("only one output may be given, but got " +
                 QuotedList({args_.output.value_or("-"), *value}));
        }
        output_given_ = true;
        if (*value != "-") {
            args_.output = *value;
        }
    }

    void CheckCombination() const {
        if (args_.crlf && !list_option_.empty()) {
            Fail("--crlf cannot be combined with " + list_option_);
        }
        if (args_.json && list_option_.empty()) {
            Fail("--json needs --baud or --crystals-for");
        }
    }

    void TakeCrystal() {
        const auto unknown = std::ranges::find_if(positionals_, [](const Positional& p) {
            return p.may_be_option && !IsCrystalText(p.word);
        });
        std::vector<std::string> words;
        for (const Positional& p : positionals_) {
            words.push_back(p.word);
        }
        if (args_.action == Action::kFindCrystals) {
            if (unknown != positionals_.end()) {
                Fail("unknown option " + Quoted(unknown->word));
            }
            if (!words.empty()) {
                Fail("--crystals-for takes no CRYSTAL, but got " + QuotedList(words));
            }
            return;
        }
        if (words.empty()) {
            Fail("CRYSTAL is missing: give the crystal frequency in Hz");
        }
        if (words.size() > 1) {
            if (unknown != positionals_.end()) {
                Fail("unknown option " + Quoted(unknown->word));
            }
            Fail("one CRYSTAL expected, but got " + QuotedList(words));
        }
        args_.crystal_text = words.front();
    }

    const std::vector<std::string>& words_;
    std::size_t next_ = 0;
    bool after_separator_ = false;
    bool output_given_ = false;
    std::string list_option_; // "--baud" or "--crystals-for" once given
    std::vector<Positional> positionals_;
    Arguments args_;
};

} // namespace

Arguments ParseArguments(const std::vector<std::string>& words) {
    return Reader(words).Read();
}

const std::string& HelpText() {
    static const std::string text = R"(Usage: vantorel-cli [-o FILE] [--crlf] [--strict] CRYSTAL
       vantorel-cli --baud[=LIST] [--json] [-o FILE] [--strict] CRYSTAL
       vantorel-cli --crystals-for=LIST [--json] [-o FILE] [--strict]

Writes the serinit routine of the Micro-C51 library for a board's crystal,
reports the serial speeds that routine gives with it, or finds the standard
crystals that give the speeds a board needs.

CRYSTAL is the crystal frequency in Hz: decimal (11059200, -800) or
hexadecimal ($A8C000, 0xA8C000, xA8C000).

Options:
  -o, --output FILE    write to FILE instead of standard output (- is standard
                       output). A file is replaced atomically and keeps its
                       mode and owner; other hard links to it keep the old
                       text. A symbolic link is followed and stays a link; a
                       device or FIFO is written into, not replaced.
  --crlf               end the listing's lines with CR LF instead of LF
  --baud[=LIST]        instead of the listing, report the serial speeds
                       serinit gives with CRYSTAL: the common speeds from 300
                       to 57600, or the comma-separated LIST (1 to 65535 each)
  --crystals-for=LIST  list the standard crystals with which serinit gives
                       every speed in LIST within 2%, best first
  --json               print the report or the crystal list as JSON
  --strict             exit with 4 on any warning, and with --baud on any
                       speed that is not ok; with -o, FILE is then not written
  -h, --help           print this help and exit
  -V, --version        print the version and exit

Warnings (standard error): the crystal is 0 or negative, or its constant
(crystal / 384) does not fit the routine's 16 bits; no standard crystal
gives all the speeds.

Exit status: 0 success, 1 CRYSTAL is not a whole number, 2 usage error,
3 the output could not be written, 4 --strict and a warning or a speed not ok.

Examples:
  vantorel-cli 11059200                  the 19 lines on standard output
  vantorel-cli -o serinit.asm 11059200   replace serinit.asm atomically
  vantorel-cli -800                      a leading minus works as is
  vantorel-cli --baud 11059200           the speeds from 300 to 57600
  vantorel-cli --baud=9600,19200 --json 12000000
  vantorel-cli --crystals-for=9600,19200,38400
)";
    return text;
}

} // namespace vantorel
