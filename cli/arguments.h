#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace vantorel {

enum class Action { kListing, kBaudReport, kFindCrystals, kHelp, kVersion };

// A command line as the program runs it.
struct Arguments {
    Action action = Action::kListing;
    std::string crystal_text;            // the CRYSTAL word (listing and baud report)
    std::optional<std::int32_t> crystal; // its value; empty when it is not a whole number
    std::optional<std::string> output;   // the -o file; empty for standard output
    std::vector<std::int32_t> speeds;    // baud report and crystal finder
    bool crlf = false;
    bool json = false;
    bool strict = false;

    friend bool operator==(const Arguments&, const Arguments&) = default;
};

// A command line that cannot be run. The message quotes only words the user
// wrote, and has no program name and no final full stop.
struct UsageError {
    std::string message;

    friend bool operator==(const UsageError&, const UsageError&) = default;
};

// Reads the words that follow the program name, by the option table.
// -h/--help and -V/--version end the reading where they stand. An option's
// value is never taken from "--" or from a word that starts with "-" (other
// than "-" itself); --baud and --crystals-for take their lists only after
// "=". A single word that starts with "-" is the CRYSTAL ("-800"), unless
// there is more than one CRYSTAL word and it is not a crystal text, when it
// is an unknown option. A CRYSTAL that is not a whole number is no usage
// error: it comes back with an empty `crystal`. Never throws but
// std::bad_alloc.
std::variant<Arguments, UsageError> ParseArguments(std::span<const std::string> words);

} // namespace vantorel
