// vantorel-cli: the serinit listing, the baud-rate report or the crystal
// finder, for build scripts. Its exit statuses are those of ExitStatuses().
#include "arguments.h"
#include "atomic_file.h"
#include "baud_report.h"
#include "command_line.h"
#include "crystal_finder.h"
#include "link.h"
#include "options.h"
#include "report_text.h"
#include "sentences.h"
#include "serinit_listing.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#ifndef VANTOREL_VERSION
#error "VANTOREL_VERSION must come from the build"
#endif

namespace {

constexpr int kExitConversion = static_cast<int>(vantorel::ExitStatus::kConversion);
constexpr int kExitUsage = static_cast<int>(vantorel::ExitStatus::kUsage);
constexpr int kExitOutput = static_cast<int>(vantorel::ExitStatus::kOutput);
constexpr int kExitStrict = static_cast<int>(vantorel::ExitStatus::kStrict);
constexpr std::string_view kProgram = "vantorel-cli";

void PrintError(std::string_view message) {
    std::string line(kProgram);
    line += ": ";
    line += message;
    line += "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// Writes `text` to standard output; says so and returns false when not all
// of it got there.
bool WriteStandardOutput(std::string_view text) {
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    if (std::fflush(stdout) == 0 && written) {
        return true;
    }
    const int error = errno;
    PrintError(error != 0
                   ? "cannot write to standard output: " + std::generic_category().message(error)
                   : std::string("cannot write to standard output"));
    return false;
}

// The words after the program name, in UTF-8. On Windows argv holds only
// what the ANSI code page can; the UTF-16 command line holds every name.
std::vector<std::string> CommandLineWords([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#ifdef _WIN32
    std::vector<std::string> words;
    for (const std::wstring& word : vantorel::CommandLineArguments(::GetCommandLineW())) {
        const int length = static_cast<int>(word.size());
        const int size =
            ::WideCharToMultiByte(CP_UTF8, 0, word.data(), length, nullptr, 0, nullptr, nullptr);
        std::string utf8(static_cast<std::size_t>(size), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, word.data(), length, utf8.data(), size, nullptr, nullptr);
        words.push_back(std::move(utf8));
    }
    return words;
#else
    return {argv + std::min(argc, 1), argv + argc};
#endif
}

struct Outcome {
    std::string text;
    std::vector<std::string> warnings;
    std::vector<std::string> notes; // what the user must know, but no fault
    std::string not_ok;             // speeds of the report that are not "ok", for --strict
};

// For the board's speeds (--speeds) with the listing: a note with the call
// for each that only a remedy serves, and a warning for each that no call
// serves. A crystal of 0 Hz or below has no rate, so nothing to remedy,
// which its own warning says.
void JudgeBoardSpeeds(std::int32_t crystal, const std::vector<std::int32_t>& speeds,
                      Outcome& outcome) {
    bool smod = false;
    for (const vantorel::SpeedFigures& f : vantorel::ComputeBaudReport(crystal, speeds).speeds) {
        if (!vantorel::NeedsRemedy(f.status)) {
            continue;
        }
        if (const auto remedy = vantorel::FindRemedy(crystal, f.speed)) {
            outcome.notes.push_back(std::to_string(f.speed) +
                                    " baud needs a remedy: " + vantorel::RemedySentence(*remedy));
            smod = smod || remedy->smod;
        } else {
            outcome.warnings.push_back(std::to_string(f.speed) +
                                       " baud: " + vantorel::NoRemedySentence());
        }
    }
    if (smod) {
        outcome.notes.push_back(vantorel::SmodStaysSetSentence());
    }
}

// The same with a partner: a speed is served when its link with the
// partner set to it is ok, or a link remedy makes it ok, which a note
// gives. Without a rate (a crystal of 0 Hz or below) the crystal's own
// warning is the one to give.
void JudgeBoardLinks(const vantorel::Arguments& args, Outcome& outcome) {
    const std::int32_t crystal = *args.crystal;
    if (crystal <= 0) {
        return;
    }
    const vantorel::Partner& partner = *args.partner;
    for (const vantorel::SpeedFigures& f :
         vantorel::ComputeBaudReport(crystal, args.speeds).speeds) {
        if (vantorel::JudgeLink(f, args.crystal_ppm, partner, f.speed).verdict ==
            vantorel::LinkVerdict::kOk) {
            continue;
        }
        const std::string speed = std::to_string(f.speed) + " baud";
        if (const auto remedy =
                vantorel::FindLinkRemedy(crystal, args.crystal_ppm, partner, f.speed)) {
            outcome.notes.push_back(speed + ": the link needs a remedy: " +
                                    vantorel::LinkRemedySentence(partner, *remedy));
        } else {
            outcome.warnings.push_back(speed + ": the link is not ok, and " +
                                       vantorel::NoLinkRemedySentence(partner));
        }
    }
}

// What `args` asks for; a listing or baud report needs args.crystal.
Outcome Produce(const vantorel::Arguments& args) {
    Outcome outcome;
    switch (args.action) {
    case vantorel::Action::kListing: {
        const std::int32_t crystal = *args.crystal;
        outcome.text = vantorel::SerinitListingFor(crystal).Join(args.crlf ? "\r\n" : "\n");
        outcome.warnings = vantorel::CrystalWarnings(crystal);
        if (args.partner) {
            JudgeBoardLinks(args, outcome);
        } else {
            JudgeBoardSpeeds(crystal, args.speeds, outcome);
        }
        break;
    }
    case vantorel::Action::kBaudReport: {
        const std::int32_t crystal = *args.crystal;
        const vantorel::BaudReport report = vantorel::ComputeBaudReport(crystal, args.speeds);
        std::optional<vantorel::LinkRequest> link;
        if (args.partner) {
            link = vantorel::LinkRequest{*args.partner, args.crystal_ppm};
        }
        const vantorel::LinkRequest* request = link ? &*link : nullptr;
        outcome.text = args.json ? vantorel::FormatBaudReportJson(report, request)
                                 : vantorel::FormatBaudReport(report, request);
        outcome.warnings = vantorel::CrystalWarnings(crystal);
        // With a partner, --strict judges the links, which is what the
        // board needs; without, the plain calls.
        for (const vantorel::SpeedFigures& f : report.speeds) {
            std::string why;
            if (link) {
                const vantorel::LinkVerdict verdict =
                    vantorel::JudgeLink(f, link->crystal_ppm, link->partner, f.speed).verdict;
                if (verdict != vantorel::LinkVerdict::kOk) {
                    why = "link " + std::string(vantorel::LinkVerdictWord(verdict));
                }
            } else if (f.status != vantorel::SpeedStatus::kOk) {
                why = vantorel::StatusWord(f.status);
            }
            if (!why.empty()) {
                outcome.not_ok += (outcome.not_ok.empty() ? "" : ", ") + std::to_string(f.speed) +
                                  " (" + why + ")";
            }
        }
        break;
    }
    case vantorel::Action::kFindCrystals: {
        const std::vector<vantorel::CrystalMatch> matches = vantorel::FindCrystals(args.speeds);
        outcome.text = args.json ? vantorel::FormatCrystalMatchesJson(args.speeds, matches)
                                 : vantorel::FormatCrystalMatches(args.speeds, matches);
        if (matches.empty()) {
            outcome.warnings.push_back(vantorel::NoStandardCrystalWarning());
        }
        break;
    }
    case vantorel::Action::kHelp:
    case vantorel::Action::kVersion:
        break;
    }
    return outcome;
}

} // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // The listing's bytes are exact: "\n" must not become "\r\n".
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#else
    // Past the file-size limit a write fails with EFBIG, reported and
    // cleaned up like any other failure, instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
#endif

    const std::vector<std::string> words = CommandLineWords(argc, argv);
    auto parsed = vantorel::ParseArguments(words);
    if (const auto* error = std::get_if<vantorel::UsageError>(&parsed)) {
        PrintError(error->message);
        std::fputs("Run with --help for more information.\n", stderr);
        return kExitUsage;
    }
    const vantorel::Arguments& args = std::get<vantorel::Arguments>(parsed);
    if (args.action == vantorel::Action::kHelp) {
        return WriteStandardOutput(vantorel::HelpText()) ? 0 : kExitOutput;
    }
    if (args.action == vantorel::Action::kVersion) {
        const std::string version = std::string(kProgram) + " " + VANTOREL_VERSION + "\n";
        return WriteStandardOutput(version) ? 0 : kExitOutput;
    }

    const bool needs_crystal = args.action != vantorel::Action::kFindCrystals;
    if (needs_crystal && !args.crystal) {
        PrintError(
            vantorel::ConversionFailureSentence(vantorel::EscapedForMessage(args.crystal_text)));
        return kExitConversion;
    }
    const Outcome outcome = Produce(args);
    for (const std::string& warning : outcome.warnings) {
        PrintError("warning: " + warning);
    }
    for (const std::string& note : outcome.notes) {
        PrintError("note: " + note);
    }
    const bool refused = args.strict && (!outcome.warnings.empty() || !outcome.not_ok.empty());
    if (args.strict && !outcome.not_ok.empty()) {
        PrintError("--strict: not ok: " + outcome.not_ok);
    }
    // A refused listing is written nowhere, so that a build that redirects
    // standard output into serinit.asm is not left with one that looks
    // made.
    if (refused && args.action == vantorel::Action::kListing && !args.output) {
        PrintError("--strict: the listing is not written");
        return kExitStrict;
    }

    if (!args.output) {
        if (!WriteStandardOutput(outcome.text)) {
            return kExitOutput;
        }
        return refused ? kExitStrict : 0;
    }
    // Decided before writing, so that a refused build keeps its old file.
    if (refused) {
        PrintError("--strict: " + vantorel::Quoted(*args.output) + " not written");
        return kExitStrict;
    }
    try {
        vantorel::WriteOutputFile(*args.output, outcome.text);
    } catch (const vantorel::FolderError& e) {
        PrintError("cannot write " + vantorel::Quoted(*args.output) + ": folder " +
                   vantorel::Quoted(e.folder()) + " may not be written to: " + e.code().message());
        return kExitOutput;
    } catch (const std::system_error& e) {
        PrintError("cannot write " + vantorel::Quoted(*args.output) + ": " + e.code().message());
        return kExitOutput;
    }
    return 0;
}
