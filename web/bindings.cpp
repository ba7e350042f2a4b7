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
#include "serinit_listing.h"
#include "window_rules.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <emscripten/emscripten.h>
#include <optional>
#include <string>
#include <string_view>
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
        Separate();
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

const char* Answer(Json& json) {
    output = std::move(json.Result());
    return output.c_str();
}

void ChartRow(Json& json, std::int32_t crystal) {
    const vantorel::BaudReport report =
        vantorel::ComputeBaudReport(crystal, vantorel::DefaultSpeeds());
    const auto standard = vantorel::StandardCrystals();
    json.Open('{')
        .Key("crystal")
        .Number(crystal)
        .Key("mhz")
        .Text(vantorel::FormatMegahertz(crystal))
        .Key("constant")
        .Number(report.constant)
        .Key("standard")
        .Bool(std::binary_search(standard.begin(), standard.end(), crystal))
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

// Speeds separated by commas or blanks: the speeds, or the first word that
// is none.
struct SpeedList {
    std::vector<std::int32_t> speeds;
    std::optional<std::string_view> refused;
};

SpeedList ReadSpeeds(std::string_view text) {
    SpeedList list;
    while (true) {
        const std::size_t start = text.find_first_not_of(", \t");
        if (start == std::string_view::npos) {
            return list;
        }
        text.remove_prefix(start);
        const std::string_view word = text.substr(0, text.find_first_of(", \t"));
        text.remove_prefix(word.size());
        const std::optional<std::int32_t> speed = vantorel::ParseSpeed(word);
        if (!speed) {
            list.refused = word;
            return list;
        }
        list.speeds.push_back(*speed);
    }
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
// {ok: true, crystal, constant, listing, warnings, report: [{speed,
// divisor, th1, actual, error, status}], chartRow} or {ok: false, message}
// with the error box's text. The listing ends its lines with CR LF when
// `crlf` is not 0. chartRow is the crystal's own row of the chart when it
// is no standard crystal and the routine serves it, else null.
EMSCRIPTEN_KEEPALIVE const char* vantorel_calculate(int crlf) {
    Json json;
    json.Open('{');
    const std::optional<std::int32_t> crystal = vantorel::TryParseCrystalText(input);
    if (!crystal) {
        json.Key("ok").Bool(false).Key("message").Text(
            vantorel::window_rules::MessageWithFullStop(vantorel::ConversionFailureMessage(input)));
        return Answer(json.Close('}'));
    }
    const std::vector<std::string> warnings = vantorel::CrystalWarnings(*crystal);
    json.Key("ok")
        .Bool(true)
        .Key("crystal")
        .Number(*crystal)
        .Key("constant")
        .Number(vantorel::CrystalConstant(*crystal))
        .Key("listing")
        .Text(vantorel::SerinitListingFor(*crystal).Join(crlf != 0 ? "\r\n" : "\n"))
        .Key("warnings")
        .Texts(warnings)
        .Key("report")
        .Open('[');
    const vantorel::BaudReport report =
        vantorel::ComputeBaudReport(*crystal, vantorel::DefaultSpeeds());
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
            .Close('}');
    }
    json.Close(']').Key("chartRow");
    const auto standard = vantorel::StandardCrystals();
    if (warnings.empty() && !std::binary_search(standard.begin(), standard.end(), *crystal)) {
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

// The input as a list of speeds: {ok: true, speeds} or {ok: false, message}
// naming the first word that is no speed.
EMSCRIPTEN_KEEPALIVE const char* vantorel_parse_speeds() {
    const SpeedList list = ReadSpeeds(input);
    Json json;
    json.Open('{');
    if (list.refused) {
        json.Key("ok").Bool(false).Key("message").Text(
            "'" + std::string(*list.refused) +
            "' is no speed: " + std::string(vantorel::kSpeedRule) + ".");
    } else {
        json.Key("ok").Bool(true).Key("speeds").Numbers(list.speeds);
    }
    return Answer(json.Close('}'));
}

// The standard crystals that serve every speed of the input list, best
// first: [{crystal, mhz, constant, worstSpeed, worstError}].
EMSCRIPTEN_KEEPALIVE const char* vantorel_find_crystals() {
    const SpeedList list = ReadSpeeds(input);
    Json json;
    json.Open('[');
    if (!list.refused && !list.speeds.empty()) {
        for (const vantorel::CrystalMatch& m : vantorel::FindCrystals(list.speeds)) {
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
                .Close('}');
        }
    }
    return Answer(json.Close(']'));
}

// {speeds: the common speeds, okLimit: the limit of "ok" as text}.
EMSCRIPTEN_KEEPALIVE const char* vantorel_constants() {
    Json json;
    json.Open('{')
        .Key("speeds")
        .Numbers(vantorel::DefaultSpeeds())
        .Key("okLimit")
        .Text(vantorel::FormatErrorPercent({vantorel::kOkLimitPercent, 100}).substr(1))
        .Close('}');
    return Answer(json);
}

} // extern "C"
