// vantorel-cli: the serinit listing, or the baud-rate report, for build
// scripts. Exit status: 0 success, 1 crystal text not a whole number,
// 2 usage error, 3 output file not written.
#include "atomic_file.h"
#include "baud_report.h"
#include "serinit_listing.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#ifndef VANTOREL_VERSION
#error "VANTOREL_VERSION must come from the build"
#endif

namespace {

constexpr int kExitConversion = 1;
constexpr int kExitUsage = 2;
constexpr int kExitOutput = 3;
constexpr const char* kProgram = "vantorel-cli";

struct UsageError {
    std::string message;
};

std::string DefaultSpeedList() {
    std::string list;
    for (const std::int32_t speed : vantorel::DefaultSpeeds()) {
        list += (list.empty() ? "" : ",") + std::to_string(speed);
    }
    return list;
}

// A crystal text such as "-800" or "-$10" starts with a dash, as options
// do. Single-dash words other than our short options are crystal texts, so
// they are moved behind "--" before the parser sees them; "--" words stay
// options, so a mistyped long option is still reported as one.
std::vector<std::string> SeparateCrystalTexts(int argc, char** argv) {
    std::vector<std::string> options;
    std::vector<std::string> positional;
    bool after_separator = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (after_separator) {
            positional.push_back(arg);
        } else if (arg == "--") {
            after_separator = true;
        } else if (arg == "-o" || arg == "--output") {
            options.push_back(arg);
            if (i + 1 < argc) {
                options.emplace_back(argv[++i]); // the file name, whatever it looks like
            }
        } else if (arg == "--baud") {
            // The list may only be attached with "=": in "--baud 11059200" the
            // number is the crystal, so a bare --baud asks for the default speeds.
            options.emplace_back("--baud=" + DefaultSpeedList());
        } else if (arg.starts_with("--") || arg == "-h" || arg == "-V" ||
                   (arg.starts_with("-o") && arg.size() > 2)) {
            options.push_back(arg);
        } else {
            positional.push_back(arg);
        }
    }
    std::vector<std::string> args = {kProgram};
    args.insert(args.end(), options.begin(), options.end());
    if (!positional.empty()) {
        args.emplace_back("--");
        args.insert(args.end(), positional.begin(), positional.end());
    }
    return args;
}

std::vector<std::int32_t> ParseSpeeds(const std::string& list) {
    std::vector<std::int32_t> speeds;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = list.find(',', start);
        const std::string item = list.substr(start, comma - start);
        std::int32_t value = 0;
        const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
        if (item.empty() || ec != std::errc() || end != item.data() + item.size() || value < 1 ||
            value > 65535) {
            throw UsageError{"invalid speed '" + item +
                             "' in --baud: speeds are whole numbers from 1 to 65535, "
                             "separated by commas"};
        }
        speeds.push_back(value);
        if (comma == std::string::npos) {
            return speeds;
        }
        start = comma + 1;
    }
}

int WriteOutput(const std::optional<std::string>& path, const std::string& text) {
    if (!path) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        if (std::fflush(stdout) != 0) {
            std::cerr << kProgram << ": cannot write to standard output\n";
            return kExitOutput;
        }
        return 0;
    }
    try {
        vantorel::WriteFileAtomically(*path, text);
    } catch (const std::system_error& e) {
        std::cerr << kProgram << ": cannot write '" << *path << "': " << e.code().message() << "\n";
        return kExitOutput;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Writes the serinit routine of the Micro-C51 library for a board's crystal, "
                 "or reports the serial speeds that routine gives.",
                 kProgram};
    app.set_version_flag("-V,--version", std::string(kProgram) + " " + VANTOREL_VERSION);

    std::string crystal_text;
    std::optional<std::string> output;
    std::string baud_list;
    bool crlf = false;
    bool json = false;

    app.add_option("CRYSTAL", crystal_text,
                   "crystal frequency in Hz: decimal (11059200, -800) or hexadecimal "
                   "($A8C000, 0xA8C000, xA8C000)")
        ->required();
    app.add_option("-o,--output", output,
                   "write to FILE instead of standard output, replacing it atomically")
        ->type_name("FILE");
    auto* crlf_flag =
        app.add_flag("--crlf", crlf, "end the listing's lines with CR LF instead of LF");
    auto* baud_flag =
        app.add_option("--baud", baud_list,
                       "instead of the listing, report the serial speeds serinit gives with "
                       "this crystal: the common speeds from 300 to 57600, or the "
                       "comma-separated LIST (each 1 to 65535)")
            ->type_name("[=LIST]");
    auto* json_flag = app.add_flag("--json", json, "with --baud: print the report as JSON");
    json_flag->needs(baud_flag);
    crlf_flag->excludes(baud_flag);
    app.footer("Exit status: 0 success, 1 the crystal text is not a whole number, "
               "2 usage error, 3 the output could not be written.");

    try {
        std::vector<std::string> args = SeparateCrystalTexts(argc, argv);
        std::vector<char*> args_c;
        for (std::string& a : args) {
            args_c.push_back(a.data());
        }
        app.parse(static_cast<int>(args_c.size()), args_c.data());
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ExtrasError&) {
        std::cerr << kProgram << ": expected one CRYSTAL and known options only; unexpected:";
        for (const std::string& extra : app.remaining()) {
            if (extra != "--") {
                std::cerr << " '" << extra << "'";
            }
        }
        std::cerr << "\nRun with --help for more information.\n";
        return kExitUsage;
    } catch (const CLI::ParseError& e) {
        std::cerr << kProgram << ": " << e.what() << "\nRun with --help for more information.\n";
        return kExitUsage;
    }

    try {
        const bool report_speeds = baud_flag->count() > 0;
        const std::vector<std::int32_t> speeds =
            report_speeds ? ParseSpeeds(baud_list) : std::vector<std::int32_t>{};

        std::int32_t crystal = 0;
        std::string text;
        try {
            if (report_speeds) {
                crystal = vantorel::ParseCrystalText(crystal_text);
            } else {
                text = vantorel::BuildSerinitListing(crystal_text).Join(crlf ? "\r\n" : "\n");
            }
        } catch (const vantorel::EConvertError& e) {
            std::cerr << kProgram << ": " << e.message() << ".\n";
            return kExitConversion;
        }

        if (report_speeds) {
            const vantorel::BaudReport report = vantorel::ComputeBaudReport(crystal, speeds);
            if (!report.constant_fits_16_bits) {
                std::cerr << kProgram << ": warning: the constant " << report.constant
                          << " (crystal / 384) does not fit 16 bits (0 to 65535); serinit's "
                             "16-bit arithmetic cannot use it, so every speed is unreliable\n";
            }
            text =
                json ? vantorel::FormatBaudReportJson(report) : vantorel::FormatBaudReport(report);
        }
        return WriteOutput(output, text);
    } catch (const UsageError& e) {
        std::cerr << kProgram << ": " << e.message << "\nRun with --help for more information.\n";
        return kExitUsage;
    }
}
