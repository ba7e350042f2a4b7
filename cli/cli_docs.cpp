// Writes the parts of vantorel-cli's manual page and bash completion that
// come from its option table, so that neither can drift from the parser:
//   vantorel-cli-docs man TEMPLATE OUTPUT         fills @PROJECT_VERSION@,
//                                                 @SYNOPSIS@, @OPTIONS@,
//                                                 @EXIT_STATUS@ and @EXAMPLES@
//   vantorel-cli-docs readme TEMPLATE OUTPUT      writes the README's exit
//                                                 status table and examples
//   vantorel-cli-docs completion TEMPLATE OUTPUT  fills @OPTION_WORDS@,
//                                                 @FILE_OPTIONS@, @LIST_OPTIONS@
#include "options.h"
#include "serinit_listing.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

namespace {

using vantorel::OptionSpec;
using vantorel::ValueForm;

std::string LongName(const OptionSpec& option) {
    return "--" + std::string(option.long_name);
}

// Declared ahead because NameSummary calls it before its definition.
std::string Roff(std::string_view text);

// The product's summary as a NAME line has it: lower case, in troff.
std::string NameSummary() {
    std::string summary = VANTOREL_SUMMARY;
    // The cast keeps a negative char away from tolower, whose behaviour would be undefined; the
    // summary must not be empty.
    summary.front() = static_cast<char>(std::tolower(static_cast<unsigned char>(summary.front())));
    return Roff(summary);
}

// Text for troff: backslashes and hyphens escaped, a line never starting
// with a control character.
std::string Roff(std::string_view text) {
    std::string out;
    // Works on single characters and knows nothing of line starts: RoffParagraph and RoffExample
    // put the guard before a leading dot or quote themselves.
    for (const char c : text) {
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
    }
    return out;
}

std::string Bold(std::string_view text) {
    // Escapes its argument itself, so callers pass raw text; text already run through Roff would
    // have its backslashes escaped twice.
    return "\\fB" + Roff(text) + "\\fR";
}

std::string Italic(std::string_view text) {
    return "\\fI" + Roff(text) + "\\fR";
}

// A help text as troff: one sentence per line, option names and the
// status words in bold, value names in italics.
std::string RoffParagraph(std::string_view text) {
    // The transparent comparator lets contains() take a string_view without building a string for
    // each word.
    std::set<std::string, std::less<>> bold = {"-", "ok", "off", "unreachable", "unreliable"};
    std::set<std::string, std::less<>> italic = {"CRYSTAL"};
    // Names come from the option table, so a new option or value name is highlighted in help texts
    // without a change here.
    for (const OptionSpec& option : vantorel::Options()) {
        bold.insert(LongName(option));
        if (option.short_name != '\0') {
            bold.insert(std::string{'-', option.short_name});
        }
        if (!option.value_name.empty()) {
            italic.insert(std::string(option.value_name));
        }
    }
    std::string out;
    bool line_start = true;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view word = text.substr(at, end - at);
        at = end + 1;
        // Punctuation is split off so that it neither hides a known word nor gets its font:
        // "(ok)," has first 1 and last 2, which gives the lead "(", the core "ok" and the tail
        // "),".
        const std::size_t first = word.find_first_not_of("(");
        const std::size_t last = word.find_last_not_of(".,;:)");
        std::string rendered;
        // Nothing is left to look up when the word is empty, as between two spaces, or is
        // punctuation only. For "(." first is 1 and last is 0, hence the last comparison.
        if (first == std::string_view::npos || last == std::string_view::npos || last < first) {
            rendered = Roff(word);
        } else {
            const std::string_view core = word.substr(first, last + 1 - first);
            const std::string lead = Roff(word.substr(0, first));
            const std::string tail = Roff(word.substr(last + 1));
            // Only an exact match is highlighted, so a name with "=" and a value attached stays
            // plain. Bold wins if a word is in both sets.
            rendered = lead +
                       (bold.contains(core)     ? Bold(core)
                        : italic.contains(core) ? Italic(core)
                                                : Roff(core)) +
                       tail;
        }
        if (!line_start) {
            out += ' ';
        }
        // troff takes a dot or an apostrophe at the start of a line for a request; the zero-width
        // \& in front makes it ordinary text.
        if (line_start && (rendered.starts_with('.') || rendered.starts_with('\''))) {
            out += "\\&";
        }
        out += rendered;
        // Any word ending in a full stop ends the line, abbreviations included, while "ok.)" does
        // not. The last word is left out because the newline after the loop ends its line.
        line_start = word.ends_with('.') && at < text.size();
        if (line_start) {
            out += '\n';
        }
    }
    out += '\n';
    return out;
}

std::string Synopsis() {
    std::string out;
    bool first = true;
    for (const std::span<const vantorel::UsageElement> form : vantorel::UsageForms()) {
        if (!first) {
            out += ".br\n";
        }
        first = false;
        out += Bold("vantorel-cli") + "\n";
        for (const vantorel::UsageElement& element : form) {
            // An element without an option stands for the crystal operand. Spelling gets Bold and
            // Italic as callbacks, so the option's punctuation is laid out there and only the
            // fonts are chosen here.
            const std::string word = element.option
                                         ? vantorel::Spelling(*element.option, false, Bold, Italic)
                                         : Italic("CRYSTAL");
            out += element.optional ? "[" + word + "]\n" : word + "\n";
        }
    }
    return out;
}

std::string OptionsSection() {
    std::string out;
    for (const OptionSpec& option : vantorel::Options()) {
        // The help text is a fragment that must not be empty. It gets its capital and full stop
        // before the details are added, so that RoffParagraph sees a sentence end and starts the
        // details on a new line.
        std::string text = vantorel::ExpandText(option.help);
        text.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
        if (!text.ends_with('.')) {
            text += '.';
        }
        if (!option.details.empty()) {
            text += ' ';
            text += vantorel::ExpandText(option.details);
        }
        // .TP takes the next line as the tag and what follows as the indented body, so the
        // spelling has to stay on one line.
        out +=
            ".TP\n" + vantorel::Spelling(option, true, Bold, Italic) + "\n" + RoffParagraph(text);
    }
    return out;
}

// An example's lines as the manual page shows them: exactly, tabs kept.
std::string RoffExample(std::string_view text) {
    std::string out = ".RS\n.EX\n";
    // The bound includes text.size(), so an empty text still gives one line, and a text ending in
    // a newline gives a final empty one: for "a\n" the second pass starts at 2, which equals the
    // size.
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = Roff(text.substr(at, end - at));
        out += (line.starts_with('.') || line.starts_with('\'') ? "\\&" : "") + line + "\n";
        at = end + 1;
    }
    return out + ".EE\n.RE\n";
}

std::string ExitStatusSection() {
    std::string out;
    for (const vantorel::ExitStatusSpec& status : vantorel::ExitStatuses()) {
        // The details are used as they stand, without ExpandText, just as ReadmeFragments uses
        // them.
        out += ".TP\n" + Bold(std::to_string(static_cast<int>(status.status))) + "\n" +
               RoffParagraph(status.details);
        if (!status.example.empty()) {
            out += RoffExample(status.example);
        }
    }
    return out;
}

std::string ExamplesSection() {
    std::string out;
    for (const vantorel::ExampleSpec& example : vantorel::Examples()) {
        // The first .PP only separates examples, so the first example goes without it; the second
        // sets the command apart from its sentence.
        out += (out.empty() ? "" : ".PP\n") +
               RoffParagraph(vantorel::ExpandText(example.sentence)) + ".PP\n" +
               RoffExample(example.command);
    }
    return out;
}

// The README's table of exit statuses and its block of examples, which the
// README must hold word for word.
std::string ReadmeFragments() {
    std::string out = "| Exit status | Meaning |\n|---|---|\n";
    for (const vantorel::ExitStatusSpec& status : vantorel::ExitStatuses()) {
        out += "| " + std::to_string(static_cast<int>(status.status)) + " | " +
               std::string(status.details);
        if (!status.example.empty()) {
            out += " `" + std::string(status.example) + "`";
        }
        out += " |\n";
    }
    out += "\n```sh\n";
    for (const vantorel::ExampleSpec& example : vantorel::Examples()) {
        // A command of several lines is left out of this block unless it has a comment; the manual
        // page shows it regardless.
        if (example.comment.empty() && example.command.find('\n') != std::string_view::npos) {
            continue;
        }
        std::string line(example.command);
        if (!example.comment.empty()) {
            // Pads to the comment column, or by three blanks if the command comes too close to it.
            // Were the column 40, a command of 10 characters would be padded to 40 and one of 45
            // to 48.
            line.resize(std::max(line.size() + 3, vantorel::kExampleCommentColumn), ' ');
            line.append("# ").append(vantorel::ExpandText(example.comment));
        }
        out += line + "\n";
    }
    return out + "```\n";
}

// The words completion offers for "-", and the case patterns of the options
// whose value is a file or a list of speeds.
std::string OptionWords() {
    std::string out;
    auto add = [&out](const std::string& word) {
        out += out.empty() ? "" : " ";
        out += word;
    };
    for (const OptionSpec& option : vantorel::Options()) {
        if (option.short_name != '\0') {
            add(std::string{'-', option.short_name});
        }
        // An option that requires "=" is offered only as "--name=", one with an optional value in
        // both forms, and the rest only as "--name".
        if (option.form != ValueForm::kRequiredEquals) {
            add(LongName(option));
        }
        if (option.form == ValueForm::kOptionalEquals ||
            option.form == ValueForm::kRequiredEquals) {
            add(LongName(option) + "=");
        }
    }
    return out;
}

std::string CasePattern(bool files) {
    std::string out;
    for (const OptionSpec& option : vantorel::Options()) {
        const bool takes_file = option.form == ValueForm::kWordOrEquals;
        const bool takes_list =
            option.form == ValueForm::kOptionalEquals || option.form == ValueForm::kRequiredEquals;
        // `files` picks the group: true keeps options whose value may be a separate word, false
        // those that take it after "=". Options in neither group appear in neither pattern. The
        // names are joined as alternatives of a bash case, such as "-x | --name".
        if (files ? !takes_file : !takes_list) {
            continue;
        }
        if (option.short_name != '\0') {
            out += (out.empty() ? "" : " | ") + std::string{'-', option.short_name};
        }
        out += (out.empty() ? "" : " | ") + LongName(option);
    }
    return out;
}

// Replaces every `marker` in `text`; false when there is none, which means
// the template and this program disagree.
bool Fill(std::string& text, std::string_view marker, const std::string& with) {
    bool found = false;
    // The search resumes after the inserted text, so a replacement that contains its own marker is
    // not expanded again and cannot loop forever. Later calls with other markers do scan that
    // text.
    for (std::size_t at = text.find(marker); at != std::string::npos;
         at = text.find(marker, at + with.size())) {
        text.replace(at, marker.size(), with);
        found = true;
    }
    return found;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: vantorel-cli-docs man|completion|readme TEMPLATE OUTPUT\n";
        return 2;
    }
    const std::string kind = argv[1];
    // Binary mode here and for the output keeps the template's line endings unchanged on Windows.
    std::ifstream in(argv[2], std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    // This catches a template that could not be opened. An empty one passes, and the man and
    // completion kinds then reject it for its missing markers.
    if (!in) {
        std::cerr << "vantorel-cli-docs: cannot read " << argv[2] << "\n";
        return 1;
    }
    std::string text = buffer.str();
    bool filled = false;
    if (kind == "man") {
        // The chain stops at the first missing marker, and the output is opened only after the
        // check below, so an existing output file survives a mismatch. Section markers include
        // their newline because the sections end with their own; otherwise a blank line would
        // remain.
        filled = Fill(text, "@PROJECT_VERSION@", VANTOREL_VERSION) &&
                 Fill(text, "@SUMMARY@", NameSummary()) &&
                 Fill(text, "@LINES@", std::to_string(vantorel::SerinitListing::kLineCount)) &&
                 Fill(text, "@DIVISOR@", std::to_string(vantorel::kCrystalDivisor)) &&
                 Fill(text, "@SYNOPSIS@\n", Synopsis()) &&
                 Fill(text, "@OPTIONS@\n", OptionsSection()) &&
                 Fill(text, "@EXIT_STATUS@\n", ExitStatusSection()) &&
                 Fill(text, "@EXAMPLES@\n", ExamplesSection());
    } else if (kind == "readme") {
        // The fragments replace the template text altogether, so the template only has to be
        // readable.
        text = ReadmeFragments();
        filled = true;
    } else if (kind == "completion") {
        filled = Fill(text, "@OPTION_WORDS@", OptionWords()) &&
                 Fill(text, "@FILE_OPTIONS@", CasePattern(true)) &&
                 Fill(text, "@LIST_OPTIONS@", CasePattern(false));
    } else {
        std::cerr << "vantorel-cli-docs: unknown kind " << kind << "\n";
        return 2;
    }
    if (!filled) {
        std::cerr << "vantorel-cli-docs: " << argv[2] << " lacks a marker for " << kind << "\n";
        return 1;
    }
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so that a write that fails only then, as on a full disk, still
    // shows in the test below. By that time the old output has been truncated.
    out.close();
    if (!out) {
        std::cerr << "vantorel-cli-docs: cannot write " << argv[3] << "\n";
        return 1;
    }
    return 0;
}
