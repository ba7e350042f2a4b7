// The page's window onto the generator and the baud arithmetic. Each
// exported function reads its text from the input buffer and answers with
// one JSON value of texts and numbers that the C++ libraries made, so the
// page formats nothing and computes nothing itself.
//
// The module is built without Emscripten's JavaScript runtime: the page
// loads it with a loader of a few lines (web/loader.js), which is most of
// what made the page slower to start than a static one.
#include "baud_report.h"
#include "crystal_finder.h"
#include "sentences.h"
#include "serinit_listing.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <emscripten/emscripten.h>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Builds one JSON value. Strings are UTF-8 as the page wrote them, so only
// quotes, backslashes and control characters need escapes.
class Json {
public:
    Json& Open(char bracket) {
        Separate();
        out_ += bracket;
        first_ = true;
        return *this;
    }
    Json& Close(char bracket) {
        out_ += bracket;
        first_ = false;
        return *this;
    }
    Json& Key(std::string_view key) {
        Separate();
        Quote(key);
        out_ += ':';
        first_ = true;
        return *this;
    }
    Json& Text(std::string_view text) {
        Separate();
        Quote(text);
        return *this;
    }
    Json& Number(std::int64_t number) {
        Separate();
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        out_.append(digits, end);
        return *this;
    }
    Json& Null() {
        Separate(); // every null is its object's last value, or the whole answer
        out_ += "null";
        return *this;
    }
    Json& Bool(bool value) {
        Separate();
        out_ += value ? "true" : "false";
        return *this;
    }
    template <typename Items> Json& Texts(const Items& items) {
        Open('[');
        for (const auto& item : items) {
            Text(item);
        }
        return Close(']');
    }
    // A drawing's coordinate, to four places.
    Json& Real(double number) {
        Separate();
        char digits[32];
        const int length = std::snprintf(digits, sizeof digits, "%.4f", number);
        out_.append(digits, static_cast<std::size_t>(std::max(length, 0)));
        return *this;
    }
    template <typename Items> Json& Numbers(const Items& items) {
        Open('[');
        for (const auto item : items) {
            Number(item);
        }
        return Close(']');
    }
    std::string& Result() { return out_; }

private:
    void Separate() {
        if (!first_) {
            out_ += ',';
        }
        first_ = false;
    }
    void Quote(std::string_view text) {
        out_ += '"';
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out_ += '\\';
                out_ += c;
            } else if (byte < 0x20) {
                constexpr char kHex[] = "0123456789abcdef";
                out_ += "\\u00";
                out_ += kHex[byte >> 4];
                out_ += kHex[byte & 0xF];
            } else {
                out_ += c;
            }
        }
        out_ += '"';
    }

    std::string out_;
    bool first_ = true;
};

std::string input;  // what the page wrote for the next call
std::string output; // the last call's answer
// The speeds the report shows besides the common ones: the finder's other
// speeds, as --baud=LIST would show them.
std::vector<std::int32_t> report_extra;

const char* Answer(Json& json) {
    output = std::move(json.Result());
    return output.c_str();
}

// The chart's mark for a status, beside its error.
std::string_view StatusMark(vantorel::SpeedStatus status) {
    switch (status) {
    case vantorel::SpeedStatus::kOk:
        return "\u2713";
    case vantorel::SpeedStatus::kOff:
        return "\u2717";
    case vantorel::SpeedStatus::kUnreachable:
        return "\u2205";
    case vantorel::SpeedStatus::kUnreliable:
        break;
    }
    return "!";
}

// The page's own sentences, by the name page.js places them under, and the
// ones the functions below fill in. "{lines}", "{limit}", "{speed}" and the
// like stand for figures: Fill puts them in, so that a number is never
// typed into a sentence twice.
constexpr std::pair<std::string_view, std::string_view> kPageTexts[] = {
    {"prompt", "Type your board's crystal frequency in hertz, for example 11059200."},
    {"unreadable", "Vantorel could not read this text."},
    {"warning", "Warning: "},
    {"yours", " (yours)"},
    {"listingLabel", "{Lines}"},
    {"copiedLf", "Copied {lines} (LF line ends)."},
    {"copiedCrlf", "Copied {lines} (CR LF line ends)."},
    {"notCopied", "Could not copy."},
    {"savedLf", "Saved serinit.asm (LF line ends)."},
    {"savedCrlf", "Saved serinit.asm (CR LF line ends)."},
    {"selectRow", "Choose a row, with a click or Enter, to see one frame at its speed."},
    {"finderHelp", "A crystal's button takes that crystal into the field above."},
    {"otherSpeedsHelp", "Separated by commas or blanks, each {range}."},
    {"linkCrystalChanged",
     "The link's crystal held characters the field does not take (line breaks, or more "
     "than it holds); the field shows what it took."},
    {"frameCaption", "One frame at {speed} baud{from}: above as the routine sends it, below as "
                     "a receiver at exactly {speed} baud reads it, sampling each bit in its "
                     "middle"},
    {"frameFrom", " from {call}"},
    {"remedyTitle", "{remedy}: show its frame"},
    {"noRemedy", "none within {limit}"},
    {"useCrystal", "Use {crystal} Hz as your crystal"},
    {"correctOtherSpeeds", "Correct the other speeds to see the crystals."},
    {"chooseSpeed", "Choose at least one speed."},
    {"leftOutOne", "1 speed of the link does not fit the field and was left out whole:"},
    {"leftOutMany", "{count} speeds of the link do not fit the field and were left out whole:"},
    {"andMore", " and {count} more"},
};

// The page's text called `name`, with each "{key}" of `figures` filled in
// and the figures every text may name ("{lines}", "{Lines}", "{limit}",
// "{range}").
std::string Fill(std::string_view name,
                 std::initializer_list<std::pair<std::string_view, std::string>> figures = {}) {
    std::string text;
    for (const auto& [key, value] : kPageTexts) {
        if (key == name) {
            text = value;
        }
    }
    std::string lines = vantorel::ListingLinesText();
    std::string capital = lines;
    capital.front() = static_cast<char>(capital.front() - 'a' + 'A');
    const std::pair<std::string_view, std::string> common[] = {
        {"lines", lines},
        {"Lines", capital},
        {"limit", vantorel::OkLimitText()},
        {"range", vantorel::SpeedRangeText()}};
    const auto put = [&text](std::string_view key, const std::string& value) {
        const std::string mark = "{" + std::string(key) + "}";
        for (std::size_t at = text.find(mark); at != std::string::npos;
             at = text.find(mark, at + value.size())) {
            text.replace(at, mark.size(), value);
        }
    };
    for (const auto& [key, value] : figures) {
        put(key, value);
    }
    for (const auto& [key, value] : common) {
        put(key, value);
    }
    return text;
}

// A report row's remedy: null where the plain call is ok or has no rate;
// else {call, error} with the call to choose, or {none} where no call
// comes within the limit.
void RemedyCell(Json& json, std::int32_t crystal, const vantorel::SpeedFigures& plain) {
    if (!vantorel::NeedsRemedy(plain.status)) {
        json.Null();
        return;
    }
    json.Open('{');
    if (const auto remedy = vantorel::FindRemedy(crystal, plain.speed)) {
        json.Key("call")
            .Text(vantorel::RemedyShortCall(*remedy))
            .Key("error")
            .Text(vantorel::FormatSpeedError(*remedy))
            .Key("title")
            .Text(Fill("remedyTitle", {{"remedy", vantorel::RemedySentence(*remedy)}}));
    } else {
        json.Key("none").Text(Fill("noRemedy"));
    }
    json.Close('}');
}

void ChartRow(Json& json, std::int32_t crystal) {
    const vantorel::BaudReport report =
        vantorel::ComputeBaudReport(crystal, vantorel::DefaultSpeeds());
    json.Open('{')
        .Key("crystal")
        .Number(crystal)
        .Key("mhz")
        .Text(vantorel::FormatMegahertz(crystal))
        .Key("constant")
        .Number(report.constant)
        .Key("standard")
        .Bool(vantorel::IsStandardCrystal(crystal))
        .Key("cells")
        .Open('[');
    for (const vantorel::SpeedFigures& f : report.speeds) {
        json.Open('{')
            .Key("speed")
            .Number(f.speed)
            .Key("status")
            .Text(vantorel::StatusWord(f.status))
            .Key("error")
            .Text(vantorel::FormatSpeedError(f))
            .Close('}');
    }
    json.Close(']').Close('}');
}

} // namespace

extern "C" {

// Room for `size` bytes of input; the page writes the next call's text there.
EMSCRIPTEN_KEEPALIVE char* vantorel_input(std::size_t size) {
    input.assign(size, '\0');
    return input.data();
}

// The length in bytes of the last answer.
EMSCRIPTEN_KEEPALIVE std::size_t vantorel_output_size() {
    return output.size();
}

// The input as a crystal text, and all that the page shows for it:
// {ok: true, crystal, constant, status, listing, warnings, reportCaption,
// report: [{speed, divisor, th1, actual, error, status}], chartRow} or
// {ok: false, message} with the error box's text. The listing ends its
// lines with CR LF when `crlf` is not 0. chartRow is the crystal's own row
// of the chart when it is no standard crystal and the routine serves it,
// else null.
EMSCRIPTEN_KEEPALIVE const char* vantorel_calculate(int crlf) {
    Json json;
    json.Open('{');
    const std::optional<std::int32_t> crystal = vantorel::TryParseCrystalText(input);
    if (!crystal) {
        // The message, and its three parts, so that the page can show the
        // typed text apart from the sentence's direction.
        json.Key("ok")
            .Bool(false)
            .Key("message")
            .Text(vantorel::ConversionFailureSentence(input))
            .Key("before")
            .Text(vantorel::kConversionMessageBefore)
            .Key("typed")
            .Text(input)
            .Key("after")
            .Text(vantorel::MessageWithFullStop(std::string(vantorel::kConversionMessageAfter)));
        return Answer(json.Close('}'));
    }
    const std::vector<std::string> warnings = vantorel::CrystalWarnings(*crystal);
    json.Key("ok")
        .Bool(true)
        .Key("crystal")
        .Number(*crystal)
        .Key("constant")
        .Number(vantorel::CrystalConstant(*crystal))
        .Key("status")
        .Text(vantorel::ConstantSentence(*crystal))
        .Key("listing")
        .Text(vantorel::SerinitListingFor(*crystal).Join(crlf != 0 ? "\r\n" : "\n"))
        .Key("warnings")
        .Texts(warnings)
        .Key("reportCaption")
        .Text(vantorel::ReportCaption(*crystal, report_extra))
        .Key("report")
        .Open('[');
    std::vector<std::int32_t> speeds = vantorel::DefaultSpeeds();
    speeds.insert(speeds.end(), report_extra.begin(), report_extra.end());
    const vantorel::BaudReport report =
        vantorel::ComputeBaudReport(*crystal, vantorel::AscendingSpeeds(std::move(speeds)));
    for (const vantorel::SpeedFigures& f : report.speeds) {
        json.Open('{')
            .Key("speed")
            .Number(f.speed)
            .Key("divisor")
            .Number(f.divisor)
            .Key("th1")
            .Text(vantorel::FormatTh1(f))
            .Key("actual")
            .Text(vantorel::FormatActualRate(f))
            .Key("error")
            .Text(vantorel::FormatSpeedError(f))
            .Key("status")
            .Text(vantorel::StatusWord(f.status))
            .Key("usable")
            .Bool(vantorel::RateIsUsable(f.status))
            .Key("remedy");
        RemedyCell(json, *crystal, f);
        json.Close('}');
    }
    json.Close(']').Key("chartRow");
    if (warnings.empty() && !vantorel::IsStandardCrystal(*crystal)) {
        ChartRow(json, *crystal);
    } else {
        json.Null();
    }
    return Answer(json.Close('}'));
}

// The chart's rows for every standard crystal, ascending.
EMSCRIPTEN_KEEPALIVE const char* vantorel_chart() {
    Json json;
    json.Open('[');
    for (const std::int32_t crystal : vantorel::StandardCrystals()) {
        ChartRow(json, crystal);
    }
    return Answer(json.Close(']'));
}

// One frame at `speed` for the input as a crystal text, as the routine
// sends it and a receiver at the exact speed samples it: {speed, remedy,
// caption, actual, edges: the sender's 11 bit edges in receiver bit times,
// sampled: the sender's bit under each of the receiver's 10 samples, names:
// the bits' names, text: the same in words}, or null when the crystal has
// no rate. With `remedy` not 0, the frame of the speed's remedy instead of
// the plain call's, or null when it has none.
EMSCRIPTEN_KEEPALIVE const char* vantorel_frame(std::int32_t speed, int remedy) {
    Json json;
    const std::optional<std::int32_t> crystal = vantorel::TryParseCrystalText(input);
    if (!crystal || speed < 1 || speed > vantorel::kMaxSpeed) {
        return Answer(json.Null());
    }
    const std::optional<vantorel::SpeedFigures> call =
        remedy != 0 ? vantorel::FindRemedy(*crystal, speed)
                    : vantorel::ComputeBaudReport(*crystal, {speed}).speeds.front();
    const std::optional<vantorel::FrameSamples> frame =
        call ? vantorel::SampleFrame(*call) : std::nullopt;
    if (!frame) {
        return Answer(json.Null());
    }
    const vantorel::SpeedFigures& f = *call;
    const std::string caption =
        Fill("frameCaption",
             {{"speed", std::to_string(speed)},
              {"from", remedy != 0 ? Fill("frameFrom", {{"call", vantorel::RemedyCall(f)}})
                                   : std::string()}});
    json.Open('{')
        .Key("speed")
        .Number(speed)
        .Key("remedy")
        .Bool(remedy != 0)
        .Key("caption")
        .Text(caption)
        .Key("actual")
        .Text(vantorel::FormatActualRate(f))
        .Key("edges")
        .Open('[');
    for (const double edge : frame->sender_edges) {
        json.Real(edge);
    }
    json.Close(']').Key("sampled").Numbers(frame->sampled_bits).Key("right").Open('[');
    for (std::size_t bit = 0; bit < frame->sampled_bits.size(); ++bit) {
        json.Bool(frame->sampled_bits[bit] == static_cast<int>(bit));
    }
    json.Close(']')
        .Key("lanes")
        .Texts(std::array<std::string_view, 2>{"sent", "read"})
        .Key("names")
        .Open('[');
    for (int bit = 0; bit < 10; ++bit) {
        json.Text(vantorel::FrameBitName(bit));
    }
    json.Close(']').Key("text").Text(
        vantorel::FrameSentence(speed, vantorel::FormatActualRate(f), *frame));
    return Answer(json.Close('}'));
}

// The input, the other speeds' field, as the speeds the report shows
// besides the common ones: none while a word of it is no speed.
EMSCRIPTEN_KEEPALIVE void vantorel_set_report_speeds() {
    const vantorel::SpeedListReading reading = vantorel::ReadSpeedList(input, vantorel::kTypedList);
    report_extra.clear();
    if (reading.refused) {
        return;
    }
    const std::vector<std::int32_t>& common = vantorel::DefaultSpeeds();
    for (const std::int32_t speed : vantorel::AscendingSpeeds(reading.speeds)) {
        if (std::find(common.begin(), common.end(), speed) == common.end()) {
            report_extra.push_back(speed);
        }
    }
}

// The words of a speed list as typed (commas or blanks), for the page's
// address: [word, ...].
EMSCRIPTEN_KEEPALIVE const char* vantorel_speed_words() {
    Json json;
    json.Texts(vantorel::SpeedWords(input, vantorel::kTypedList));
    return Answer(json);
}

// The input's words, one a line, put into a field of at most `max_length`
// bytes as "a, b, c": {text, note}. Words that do not fit are left out
// whole, never cut, and the note says which; it is empty when all fit.
EMSCRIPTEN_KEEPALIVE const char* vantorel_fit_words(std::size_t max_length) {
    std::string text;
    std::vector<std::string_view> dropped;
    for (const std::string_view word : vantorel::SpeedWords(input, {"\n", false})) {
        const std::size_t needed = text.size() + (text.empty() ? 0 : 2) + word.size();
        if (needed > max_length) {
            dropped.push_back(word);
            continue;
        }
        text.append(text.empty() ? "" : ", ").append(word);
    }
    std::string note;
    if (!dropped.empty()) {
        note = dropped.size() == 1
                   ? Fill("leftOutOne")
                   : Fill("leftOutMany", {{"count", std::to_string(dropped.size())}});
        // The first ten by name; a note as long as the link helps nobody.
        constexpr std::size_t kNamed = 10;
        for (std::size_t i = 0; i < std::min(dropped.size(), kNamed); ++i) {
            note.append(i == 0 ? " " : ", ").append(dropped[i]);
        }
        if (dropped.size() > kNamed) {
            note.append(Fill("andMore", {{"count", std::to_string(dropped.size() - kNamed)}}));
        }
        note.append(".");
    }
    Json json;
    json.Open('{').Key("text").Text(text).Key("note").Text(note);
    return Answer(json.Close('}'));
}

// The finder for the input "CHOSEN\nOTHER": the chosen speeds (commas) and
// the text of the other speeds' field (commas or blanks). {ok, message,
// caption, count, rows: [{crystal, mhz, constant, worstSpeed, worstError,
// useTitle}]}: ok is false, with the message for the field, when a word of
// the other speeds is no speed; rows are the standard crystals that serve
// every speed, best first.
EMSCRIPTEN_KEEPALIVE const char* vantorel_finder() {
    const std::string_view text = input;
    const std::size_t line_end = std::min(text.find('\n'), text.size());
    std::vector<std::int32_t> speeds =
        vantorel::ReadSpeedList(text.substr(0, line_end), vantorel::kTypedList).speeds;
    const vantorel::SpeedListReading other = vantorel::ReadSpeedList(
        text.substr(std::min(line_end + 1, text.size())), vantorel::kTypedList);
    Json json;
    json.Open('{').Key("ok").Bool(!other.refused).Key("message");
    if (other.refused) {
        // Not the crystals for some of the speeds, as if the rest were fine.
        json.Text(vantorel::SpeedRefusedSentence(*other.refused))
            .Key("caption")
            .Text(vantorel::FinderCaption({}))
            .Key("count")
            .Text(Fill("correctOtherSpeeds"))
            .Key("rows")
            .Open('[')
            .Close(']');
        return Answer(json.Close('}'));
    }
    speeds.insert(speeds.end(), other.speeds.begin(), other.speeds.end());
    speeds = vantorel::AscendingSpeeds(std::move(speeds));
    json.Text("").Key("caption").Text(vantorel::FinderCaption(speeds)).Key("count");
    if (speeds.empty()) {
        json.Text(Fill("chooseSpeed")).Key("rows").Open('[').Close(']');
        return Answer(json.Close('}'));
    }
    const std::vector<vantorel::CrystalMatch> matches = vantorel::FindCrystals(speeds);
    json.Text(vantorel::FinderCountSentence(matches.size())).Key("rows").Open('[');
    for (const vantorel::CrystalMatch& m : matches) {
        json.Open('{')
            .Key("crystal")
            .Number(m.crystal)
            .Key("mhz")
            .Text(vantorel::FormatMegahertz(m.crystal))
            .Key("constant")
            .Number(m.constant)
            .Key("worstSpeed")
            .Number(m.worst_speed)
            .Key("worstError")
            .Text(vantorel::FormatErrorPercent(m.worst_error))
            .Key("useTitle")
            .Text(Fill("useCrystal", {{"crystal", std::to_string(m.crystal)}}))
            .Close('}');
    }
    return Answer(json.Close(']').Close('}'));
}

// What the page shows whatever is typed: {speeds: the common speeds,
// finderSpeeds: the finder's speeds when the address names none, okLimit:
// the limit of "ok" as text, marks: {status: mark}, texts: {name: text}}.
EMSCRIPTEN_KEEPALIVE const char* vantorel_constants() {
    Json json;
    json.Open('{')
        .Key("speeds")
        .Numbers(vantorel::DefaultSpeeds())
        .Key("finderSpeeds")
        .Numbers(vantorel::DefaultFinderSpeeds())
        .Key("timerSetUp")
        .Text(vantorel::kTimerSetUp)
        .Key("okLimit")
        .Text(vantorel::OkLimitText())
        .Key("marks")
        .Open('{');
    for (const auto status :
         {vantorel::SpeedStatus::kOk, vantorel::SpeedStatus::kOff,
          vantorel::SpeedStatus::kUnreachable, vantorel::SpeedStatus::kUnreliable}) {
        json.Key(vantorel::StatusWord(status)).Text(StatusMark(status));
    }
    json.Close('}').Key("explanations").Open('[');
    // "word: meaning" as {status: word, mark, meaning}.
    const auto explanation = [&json](std::string_view text, std::string_view mark) {
        const std::size_t colon = text.find(':');
        json.Open('{')
            .Key("status")
            .Text(text.substr(0, colon))
            .Key("mark")
            .Text(mark)
            .Key("meaning")
            .Text(text.substr(colon + 2))
            .Close('}');
    };
    for (const auto status :
         {vantorel::SpeedStatus::kOk, vantorel::SpeedStatus::kOff,
          vantorel::SpeedStatus::kUnreachable, vantorel::SpeedStatus::kUnreliable}) {
        explanation(vantorel::StatusExplanation(status), StatusMark(status));
    }
    // What the report's remedies are, beside the statuses they remedy.
    explanation(vantorel::RemedyExplanation(), "");
    json.Close(']').Key("texts").Open('{');
    for (const auto& [name, text] : kPageTexts) {
        json.Key(name).Text(Fill(name));
    }
    return Answer(json.Close('}').Close('}'));
}

} // extern "C"
