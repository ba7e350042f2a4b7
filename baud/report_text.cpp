#include "report_text.h"

#include "rounding.h"
#include "sentences.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

namespace vantorel {
namespace {

// A margin as the JSON gives it: to a tenth of a percent.
double Tenths(double percent) {
    return static_cast<double>(RoundHalfAwayFromZero(percent * 10)) / 10;
}

// Whether a line may break at the blank text[at]: not inside parentheses
// (`depth` above 0), which hold assembler such as "(ORL PCON,#80h)", and
// not inside C such as "serinit(9600); PCON |= 0x80;", whose blanks follow
// a ";" or "=" or come before an operator.
bool MayBreakAt(std::string_view text, std::size_t at, int depth) {
    constexpr std::string_view kBefore = ";=";
    constexpr std::string_view kAfter = "|&=";
    return depth == 0 && kBefore.find(text[at - 1]) == std::string_view::npos &&
           (at + 1 == text.size() || kAfter.find(text[at + 1]) == std::string_view::npos);
}

// `text` after `first`, broken at the blanks where MayBreakAt allows it
// into lines that fit the terminal, each line after the first indented as
// far as `first` is long; every line ended by "\n". A piece longer than a
// line (a long list of speeds) is broken after a comma.
std::string Wrapped(std::string_view first, std::string_view text) {
    std::vector<std::string_view> pieces;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || (text[i] == ' ' && i > 0 && MayBreakAt(text, i, depth))) {
            pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        } else if (text[i] == '(') {
            ++depth;
        } else if (text[i] == ')' && depth > 0) {
            --depth;
        }
    }
    std::string out(first);
    const std::string indent(first.size(), ' ');
    std::size_t line_start = 0;
    bool line_empty = true;
    const auto new_line = [&] {
        out += '\n';
        line_start = out.size();
        out += indent;
    };
    for (std::string_view piece : pieces) {
        if (!line_empty && out.size() - line_start + 1 + piece.size() > kLineColumns) {
            new_line();
            line_empty = true;
        }
        out.append(line_empty ? "" : " ");
        while (out.size() - line_start + piece.size() > kLineColumns) {
            const std::size_t room = kLineColumns - (out.size() - line_start);
            const std::size_t comma = piece.substr(0, room).rfind(',');
            if (comma == std::string_view::npos) {
                break;
            }
            out.append(piece.substr(0, comma + 1));
            piece.remove_prefix(comma + 1);
            new_line();
        }
        out.append(piece);
        line_empty = false;
    }
    return out += '\n';
}

} // namespace

namespace {

// The link table: each speed, the partner's rate set to it, each
// direction's verdict and margin, and the link's verdict.
std::string LinkTable(const BaudReport& report, const LinkRequest& request) {
    std::string out =
        Wrapped("", LinkHeading(request.partner, request.crystal_ppm) + ", margins in % of a bit:");
    out += fmt::format("{:>7}  {:>12}  {:<16}  {:<16}  {}\n", "speed", "partner rate", "to 8051",
                       "to partner", "link");
    const auto direction = [](const std::optional<DirectionFigures>& d) {
        return d ? fmt::format("{:<8} {:>7}", LinkVerdictWord(d->verdict),
                               FormatMargin(d->margin_percent))
                 : std::string("-");
    };
    for (const SpeedFigures& f : report.speeds) {
        const LinkFigures link = JudgeLink(f, request.crystal_ppm, request.partner, f.speed);
        out += fmt::format("{:>7}  {:>12}  {:<16}  {:<16}  {}\n", f.speed,
                           link.partner_rate ? FormatDecimal(*link.partner_rate, 2) : "-",
                           direction(link.to_8051), direction(link.to_partner),
                           LinkVerdictWord(link.verdict));
    }
    return out;
}

// The link remedies of the speeds whose link is not ok.
std::string LinkRemedies(const BaudReport& report, const LinkRequest& request) {
    std::string lines;
    for (const SpeedFigures& f : report.speeds) {
        if (JudgeLink(f, request.crystal_ppm, request.partner, f.speed).verdict ==
            LinkVerdict::kOk) {
            continue;
        }
        const std::optional<LinkRemedy> remedy =
            FindLinkRemedy(report.crystal, request.crystal_ppm, request.partner, f.speed);
        lines += Wrapped(fmt::format("{:>7}: ", f.speed),
                         remedy ? LinkRemedySentence(request.partner, *remedy)
                                : NoLinkRemedySentence(request.partner));
    }
    if (lines.empty()) {
        return lines;
    }
    std::string out = "\nwhat makes the link ok, for the speeds whose link is not:\n";
    return out.append(lines);
}

} // namespace

std::string FormatBaudReport(const BaudReport& report, const LinkRequest* link) {
    std::string out = fmt::format("crystal {} Hz, constant {} ({})", report.crystal,
                                  report.constant, ConstantFormula());
    if (!report.constant_fits_16_bits) {
        out += fmt::format("\nthe routine divides its low 16 bits, {}", report.dividend);
    }
    out += fmt::format("\n{}\n", kTimerSetUp);
    out += fmt::format("{:>7}  {:>7}  {:<11}  {:>12}  {:>8}  {}\n", "speed", "divisor", "TH1",
                       "actual", "error", "status");
    for (const SpeedFigures& f : report.speeds) {
        out += fmt::format("{:>7}  {:>7}  {:<11}  {:>12}  {:>8}  {}\n", f.speed, FormatDivisor(f),
                           FormatTh1(f), FormatActualRate(f), FormatSpeedError(f), FormatStatus(f));
    }
    if (link) {
        // Appended piece by piece: GCC 12 at -O3 warns falsely
        // (-Wrestrict) on "\n" + std::string.
        out.append("\n").append(LinkTable(report, *link));
    }
    // Below the table, so that a reader of its rows stops at the blank
    // line. Without a rate (a crystal of 0 Hz or below) there is nothing
    // to remedy.
    std::string remedies;
    std::vector<std::int32_t> unserved;
    bool smod = false;
    for (const SpeedFigures& f : report.speeds) {
        if (NeedsRemedy(f.status)) {
            const std::optional<SpeedFigures> remedy = FindRemedy(report.crystal, f.speed);
            remedies += Wrapped(fmt::format("{:>7}: ", f.speed),
                                remedy ? RemedySentence(*remedy) : NoRemedySentence());
            if (!remedy) {
                unserved.push_back(f.speed);
            }
            smod = smod || (remedy && remedy->smod);
        }
    }
    if (!remedies.empty()) {
        out += "\ncalls of serinit that serve the speeds that are not ok:\n" + remedies;
    }
    if (smod) {
        out += Wrapped("", SmodStaysSetSentence());
    }
    if (!unserved.empty()) {
        const std::string list = fmt::format("{}", fmt::join(unserved, ","));
        out += Wrapped("", fmt::format("for {}: vantorel-cli --crystals-for={} lists the standard "
                                       "crystals that serve {}",
                                       fmt::format("{}", fmt::join(unserved, ", ")), list,
                                       unserved.size() == 1 ? "it" : "them"));
    }
    if (link) {
        out += LinkRemedies(report, *link);
    }
    return out;
}

namespace {

nlohmann::ordered_json RateJson(const std::optional<Fraction>& rate) {
    return rate ? nlohmann::ordered_json(static_cast<double>(rate->numerator) /
                                         static_cast<double>(rate->denominator))
                : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json DirectionJson(const std::optional<DirectionFigures>& d) {
    if (!d) {
        return nullptr;
    }
    const auto value = [](Fraction f) {
        return static_cast<double>(f.numerator) / static_cast<double>(f.denominator);
    };
    return {{"verdict", LinkVerdictWord(d->verdict)},
            {"margin_percent", Tenths(d->margin_percent)},
            {"lowest_ratio", ToDouble(d->lowest)},
            {"highest_ratio", ToDouble(d->highest)},
            {"window", {value(d->window.minimum), value(d->window.maximum)}}};
}

nlohmann::ordered_json LinkJson(const LinkFigures& link) {
    return {
        {"partner_setting", link.partner_setting},  {"partner_rate", RateJson(link.partner_rate)},
        {"verdict", LinkVerdictWord(link.verdict)}, {"margin_percent", Tenths(link.margin_percent)},
        {"to_8051", DirectionJson(link.to_8051)},   {"to_partner", DirectionJson(link.to_partner)}};
}

} // namespace

std::string FormatBaudReportJson(const BaudReport& report, const LinkRequest* link) {
    const auto number_or_null = [](const std::optional<double>& value) {
        return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
    };
    const auto actual = [](const SpeedFigures& f) -> std::optional<double> {
        if (!f.actual) {
            return std::nullopt;
        }
        return static_cast<double>(f.actual->numerator) /
               static_cast<double>(f.actual->denominator);
    };
    const auto error_percent = [](const SpeedFigures& f) -> std::optional<double> {
        return f.error ? std::optional(ErrorPercentValue(*f.error)) : std::nullopt;
    };
    nlohmann::ordered_json speeds = nlohmann::ordered_json::array();
    for (const SpeedFigures& f : report.speeds) {
        nlohmann::ordered_json remedy = nullptr;
        if (const std::optional<SpeedFigures> r = FindRemedy(report.crystal, f.speed)) {
            remedy = {{"argument", r->argument},
                      {"smod", r->smod},
                      {"divisor", r->divisor},
                      {"wrapped", r->wrapped},
                      {"th1", r->th1},
                      {"actual", number_or_null(actual(*r))},
                      {"error_percent", number_or_null(error_percent(*r))},
                      {"code", RemedyCall(*r)}};
        }
        const auto call_figure = [&f](auto value) {
            return f.has_call ? nlohmann::ordered_json(value) : nlohmann::ordered_json(nullptr);
        };
        nlohmann::ordered_json row = {{"speed", f.speed},
                                      {"divisor", call_figure(f.divisor)},
                                      {"th1", call_figure(f.th1)},
                                      {"actual", number_or_null(actual(f))},
                                      {"error_percent", number_or_null(error_percent(f))},
                                      {"status", StatusWord(f.status)},
                                      {"remedy", std::move(remedy)},
                                      {"argument_fits_16_bits", f.has_call}};
        if (link) {
            const LinkFigures plain = JudgeLink(f, link->crystal_ppm, link->partner, f.speed);
            row["link"] = LinkJson(plain);
            nlohmann::ordered_json fix = nullptr;
            if (plain.verdict != LinkVerdict::kOk) {
                if (const auto r =
                        FindLinkRemedy(report.crystal, link->crystal_ppm, link->partner, f.speed)) {
                    const bool setting = r->kind == LinkRemedy::Kind::kPartnerSetting;
                    fix = {{"kind", setting ? "partner_setting" : "serinit_call"},
                           {"partner_setting", r->link.partner_setting},
                           {"partner_rate", RateJson(r->link.partner_rate)},
                           {"verdict", LinkVerdictWord(r->link.verdict)},
                           {"margin_percent", Tenths(r->link.margin_percent)},
                           {"argument", r->call.argument},
                           {"smod", r->call.smod},
                           {"code", RemedyCall(r->call)}};
                }
            }
            row["link_remedy"] = std::move(fix);
        }
        speeds.push_back(std::move(row));
    }
    nlohmann::ordered_json object = {{"crystal", report.crystal},
                                     {"constant", report.constant},
                                     {"constant_fits_16_bits", report.constant_fits_16_bits},
                                     {"dividend", report.dividend}};
    if (link) {
        object["partner"] = {{"name", PartnerName(link->partner)},
                             {"ppm", link->partner.ppm},
                             {"crystal_ppm", link->crystal_ppm}};
    }
    object["speeds"] = std::move(speeds);
    return object.dump(2) + "\n";
}

namespace {

// "standard crystals for 9600, 19200 baud", the list wrapped at the
// speeds so that no line is wider than kLineColumns.
std::string FinderTitle(const std::vector<std::int32_t>& speeds) {
    std::string out;
    std::string line = "standard crystals for";
    for (std::size_t i = 0; i < speeds.size(); ++i) {
        std::string word = std::to_string(speeds[i]);
        word.append(i + 1 < speeds.size() ? "," : " baud");
        if (line.size() + 1 + word.size() > kLineColumns) {
            out.append(line).append("\n");
            line.assign(1, ' '); // not = " ": GCC 12 at -O3 warns falsely (-Wrestrict)
        }
        line.append(" ").append(word);
    }
    return out.append(line).append("\n");
}

} // namespace

std::string FormatCrystalMatches(const std::vector<std::int32_t>& speeds,
                                 const std::vector<CrystalMatch>& matches) {
    std::string out = FinderTitle(speeds) +
                      fmt::format("within {}, by serinit(speed) or a remedy; fewer remedies "
                                  "first, then best\n",
                                  OkLimitText());
    if (matches.empty()) {
        out += "none\n";
        return out;
    }
    out += fmt::format("{:>10}  {:>9}  {:>8}  {:>11}  {:<8}  {}\n", "crystal", "MHz", "constant",
                       "worst error", "at speed", "remedies");
    bool smod = false;
    for (const CrystalMatch& m : matches) {
        out += fmt::format("{:>10}  {:>9}  {:>8}  {:>11}  {:<8}  {}\n", m.crystal,
                           FormatMegahertz(m.crystal), m.constant,
                           FormatErrorPercent(m.worst_error), m.worst_speed, m.remedies);
        // Under its crystal, each speed the plain call does not serve, with
        // the call that does.
        for (const auto& [call, remedy] : m.calls) {
            if (remedy) {
                out += Wrapped(fmt::format("{:>18}: ", "for " + std::to_string(call.speed)),
                               RemedySentence(call));
                smod = smod || call.smod;
            }
        }
    }
    if (smod) {
        out += Wrapped("", SmodStaysSetSentence());
    }
    return out;
}

std::string FormatCrystalMatchesJson(const std::vector<std::int32_t>& speeds,
                                     const std::vector<CrystalMatch>& matches) {
    nlohmann::ordered_json crystals = nlohmann::ordered_json::array();
    for (const CrystalMatch& m : matches) {
        nlohmann::ordered_json calls = nlohmann::ordered_json::array();
        for (const auto& [call, remedy] : m.calls) {
            calls.push_back({{"speed", call.speed},
                             {"remedy", remedy},
                             {"argument", call.argument},
                             {"smod", call.smod},
                             {"divisor", call.divisor},
                             {"wrapped", call.wrapped},
                             {"th1", call.th1},
                             {"error_percent", ErrorPercentValue(*call.error)},
                             {"code", RemedyCall(call)}});
        }
        crystals.push_back({{"crystal", m.crystal},
                            {"constant", m.constant},
                            {"worst_speed", m.worst_speed},
                            {"worst_error_percent", ErrorPercentValue(m.worst_error)},
                            {"remedies", m.remedies},
                            {"calls", std::move(calls)}});
    }
    const nlohmann::ordered_json object = {{"speeds", speeds},
                                           {"limit_percent", static_cast<double>(kOkLimitPercent)},
                                           {"crystals", std::move(crystals)}};
    return object.dump(2) + "\n";
}

} // namespace vantorel
