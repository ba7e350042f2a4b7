#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

enum class Action { kListing, kBaudReport, kFindCrystals, kHelp, kVersion };

// A command line as the program runs it.
struct Arguments {
    Action action = Action::kListing;
    std::string crystal_text;          // the CRYSTAL word (listing and baud report)
    std::optional<std::string> output; // the -o file; empty for standard output
    std::vector<std::int32_t> speeds;  // baud report and crystal finder
    bool crlf = false;
    bool json = false;
    bool strict = false;
};

// A command line that cannot be run. The message quotes only words the user
// wrote, and has no program name and no final full stop.
struct UsageError {
    std::string message;
};

// Reads the words that follow the program name. -h/--help and -V/--version
// end the reading where they stand. An option's value is never taken from
// "--" or from a word that starts with "-" (other than "-" itself); --baud
// and --crystals-for take their lists only after "=". A single word that
// starts with "-" is the CRYSTAL ("-800"), unless there is more than one
// CRYSTAL word and it is not a crystal text, when it is an unknown option.
// Throws UsageError; leaves CRYSTAL's conversion to the caller.
Arguments ParseArguments(const std::vector<std::string>& words);

// The --help text, at most 80 columns wide, each line ended by "\n".
const std::string& HelpText();

} // namespace vantorel
