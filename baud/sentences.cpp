#include "sentences.h"

#include "baud_report.h"
#include "crystal_finder.h"
#include "rounding.h"
#include "serinit_listing.h"

#include <algorithm>
#include <cstdio>

namespace vantorel {

std::string OkLimitText() {
    return FormatErrorPercent({kOkLimitPercent, 100}).substr(1); // without the "+"
}

namespace {

// "none of the 36 standard crystals gives every speed within 2.00%, with
// serinit(speed) or a remedy": what the finder searched, when it found
// nothing.
std::string NoneOfTheStandardCrystals() {
    return "none of the " + std::to_string(StandardCrystals().size()) +
           " standard crystals gives every speed within " + OkLimitText() +
           ", with serinit(speed) or a remedy";
}

} // namespace

std::string NoStandardCrystalWarning() {
    return NoneOfTheStandardCrystals();
}

std::string ConstantSentence(std::int32_t crystal) {
    return "Crystal " + std::to_string(crystal) + " Hz: constant " +
           std::to_string(CrystalConstant(crystal)) + " (" + ConstantFormula() +
           ") in lines 10 and 11.";
}

std::string ListingLinesText() {
    return "the " + std::to_string(SerinitListing::kLineCount) + " lines";
}

std::string DefaultSpeedRangeText() {
    const std::vector<std::int32_t>& speeds = DefaultSpeeds();
    return std::to_string(speeds.front()) + " to " + std::to_string(speeds.back());
}

std::string ReportCaption(std::int32_t crystal) {
    return "Crystal " + std::to_string(crystal) + " Hz, constant " +
           std::to_string(CrystalConstant(crystal)) + ": the common speeds";
}

std::string ReportCaption(std::int32_t crystal, const std::vector<std::int32_t>& extra) {
    std::string caption = ReportCaption(crystal);
    for (std::size_t i = 0; i < extra.size(); ++i) {
        caption.append(i == 0 ? " and " : ", ").append(std::to_string(extra[i]));
    }
    return caption;
}

std::string StatusExplanation(SpeedStatus status) {
    std::string text(StatusWord(status));
    switch (status) {
    case SpeedStatus::kOk:
        text.append(": the timer's rate is within ")
            .append(OkLimitText())
            .append(" of the speed, close enough for a serial receiver.");
        break;
    case SpeedStatus::kOff:
        text.append(": the rate is further than ")
            .append(OkLimitText())
            .append(" from the speed. The routine truncates constant / speed, so a speed "
                    "that does not divide the constant evenly runs faster: with 11.0592 MHz, "
                    "28800 / 19200 truncates to 1, which gives 28800 baud.");
        break;
    case SpeedStatus::kUnreachable:
        text.append(": constant / speed is 0 or above 256, which TH1's 8 bits cannot hold: "
                    "0 reloads all 256 counts and a larger divisor wraps to its low byte, so "
                    "the rate shown is not one to use. A speed above ")
            .append(std::to_string(kMaxArgument))
            .append(" has no plain call at all: serinit's argument is 16 bits.");
        break;
    case SpeedStatus::kUnreliable:
        text.append(": the crystal is 0 Hz or below, so the timer has no rate.");
        break;
    }
    return text;
}

std::string RemedyCall(const SpeedFigures& remedy) {
    std::string call = "serinit(" + std::to_string(remedy.argument) + ");";
    return remedy.smod ? call.append(" PCON |= 0x80;") : call;
}

std::string RemedySentence(const SpeedFigures& remedy) {
    std::string sentence = RemedyCall(remedy);
    if (remedy.smod) {
        sentence.append(" (ORL PCON,#80h)");
    } else {
        sentence.pop_back(); // "serinit(1183) gives", not "serinit(1183); gives"
    }
    sentence.append(" gives ")
        .append(FormatActualRate(remedy))
        .append(" baud, ")
        .append(FormatSpeedError(remedy));
    if (remedy.divisor == 0) {
        sentence.append(", its divisor 0 leaving TH1 00h, a full 256-count reload");
    } else if (remedy.wrapped) {
        sentence.append(", its divisor ")
            .append(std::to_string(remedy.divisor))
            .append(" wrapping to TH1 ")
            .append(FormatTh1(remedy).substr(0, 2))
            .append("h");
    }
    return sentence;
}

std::string SmodStaysSetSentence() {
    return "SMOD stays set for every later serinit until your program clears it: "
           "PCON &= 0x7F; (ANL PCON,#7Fh)";
}

std::string NoRemedySentence() {
    return "no call of serinit comes within " + OkLimitText() + ": every argument from 1 to " +
           std::to_string(kMaxArgument) + ", SMOD set or clear";
}

std::string RemedyShortCall(const SpeedFigures& remedy) {
    std::string call = "serinit(" + std::to_string(remedy.argument) + ")";
    return remedy.smod ? call.append(", SMOD set") : call;
}

std::string RemedyExplanation() {
    return "remedy: the call of the same routine that gives the speed within " + OkLimitText() +
           " where serinit(speed) does not, with another argument or with SMOD set by your "
           "program after serinit returns. SMOD, bit 7 of PCON, doubles the serial rate in mode "
           "1; serinit leaves PCON alone, and PCON is not bit-addressable, so set it in C with "
           "PCON |= 0x80; (ORL PCON,#80h). It stays set for every later serinit until "
           "your program clears it (PCON &= 0x7F;, ANL PCON,#7Fh), and the other rows are for "
           "SMOD clear.";
}

std::string LinkHeading(const Partner& partner, std::int32_t crystal_ppm) {
    const std::string name = PartnerName(partner);
    const bool board = partner.kind == PartnerKind::k8051;
    return "link with " + (board ? name : std::string(ModelOf(partner.kind).article) + " " + name) +
           " set to each speed, bytes back to back; crystal " + ToleranceText(crystal_ppm) + ", " +
           (board ? std::string("its crystal") : name) + " " + ToleranceText(partner.ppm);
}

std::string FormatMargin(double percent) {
    if (percent < -100) {
        return "<-100%"; // a sample a bit or more from its own
    }
    const std::int64_t units = RoundHalfAwayFromZero(percent * 10);
    return FormatDecimal({units == 0 ? 0 : units, 10}, 1) + "%";
}

std::string PartnerSettingSentence(const Partner& partner, const LinkFigures& link) {
    const std::string rate =
        link.partner_rate ? FormatDecimal(*link.partner_rate, 2) : std::string("-");
    if (partner.kind == PartnerKind::k8051) {
        return "call serinit(" + std::to_string(link.partner_setting) +
               ") on the other board: it runs at " + rate;
    }
    return "set the terminal to " + std::to_string(link.partner_setting) + " baud: the " +
           PartnerName(partner) + " makes " + rate;
}

std::string LinkRemedySentence(const Partner& partner, const LinkRemedy& remedy) {
    const std::string verdict = "link " + std::string(LinkVerdictWord(remedy.link.verdict)) +
                                ", margin " + FormatMargin(remedy.link.margin_percent) +
                                " of a bit";
    if (remedy.kind == LinkRemedy::Kind::kPartnerSetting) {
        return PartnerSettingSentence(partner, remedy.link) + ", " + verdict;
    }
    std::string call = RemedyCall(remedy.call);
    if (remedy.call.smod) {
        call.append(" (ORL PCON,#80h)");
    } else {
        call.pop_back();
    }
    const bool board = partner.kind == PartnerKind::k8051;
    return call + " with " +
           (board ? std::string("the other board at serinit(") +
                        std::to_string(remedy.link.partner_setting) + ")"
                  : "the " + PartnerName(partner) + " at " +
                        std::to_string(remedy.link.partner_setting)) +
           ": " + verdict;
}

std::string NoLinkRemedySentence(const Partner& partner) {
    if (partner.kind == PartnerKind::k8051) {
        return "none: no call of serinit on the other board within 5% of this one's rate, and "
               "no call on this board with the other at serinit(speed)";
    }
    const std::string name = PartnerName(partner);
    return "none: no setting of the " + name +
           " within 5% of the 8051's rate, and no call of "
           "serinit with the " +
           name + " at the speed";
}

std::string LinkFrameSentence(std::string_view sender, std::string_view receiver,
                              const WorstFrame& worst) {
    const double ratio = worst.ratio;
    const FrameSamples& frame = worst.frame;
    char times[32];
    std::snprintf(times, sizeof times, "%.4f", ratio);
    std::string sentence(sender);
    sentence.append(" sends at ")
        .append(times)
        .append(" times ")
        .append(receiver)
        .append("'s rate, the worst its tolerances allow, its start edge seen ")
        .append(ratio < 1 ? "at once" : "a sixteenth of a bit late")
        .append(": ")
        .append(receiver)
        .append("'s deciding samples, the middle of three in each bit, fall in ");
    int wrong = 0;
    bool stop_wrong = false;
    for (std::size_t i = 0; i < frame.sampled_bits.size(); ++i) {
        const int bit = frame.sampled_bits[i];
        const bool is_stop = i + 1 == frame.sampled_bits.size();
        if (bit != static_cast<int>(i) && is_stop && !worst.stop_checked) {
            stop_wrong = true;
        } else if (bit != static_cast<int>(i)) {
            ++wrong;
        }
        sentence.append(i == 0 ? "" : ", ").append(FrameBitName(bit));
    }
    sentence.append(". ");
    if (wrong == 0) {
        sentence.append("Every sample that decides reads its own bit.");
    } else {
        sentence.append(std::to_string(wrong))
            .append(wrong == 1 ? " sample reads" : " samples read")
            .append(" the wrong bit.");
    }
    if (stop_wrong) {
        sentence.append(" The stop bit's sample reads another bit, which ")
            .append(receiver)
            .append(" does not check.");
    }
    if (worst.next_start_missed) {
        sentence.append(" Back to back, the next start bit begins before ")
            .append(receiver)
            .append(" looks for its edge: that byte is lost.");
    }
    return sentence;
}

std::string FrameBitName(int bit) {
    if (bit == 0) {
        return "start";
    }
    if (bit <= 8) {
        std::string name = "D";
        return name.append(std::to_string(bit - 1));
    }
    return bit == 9 ? "stop" : "after the frame";
}

std::string FrameSentence(std::int32_t speed, std::string_view actual_rate,
                          const FrameSamples& frame) {
    std::string sentence = "Sent at ";
    sentence.append(actual_rate)
        .append(" baud and read at ")
        .append(std::to_string(speed))
        .append(": the receiver's 10 samples, one in the middle of each of its bits, fall in ");
    int wrong = 0;
    for (std::size_t i = 0; i < frame.sampled_bits.size(); ++i) {
        const int bit = frame.sampled_bits[i];
        wrong += bit != static_cast<int>(i) ? 1 : 0;
        sentence.append(i == 0 ? "" : ", ").append(FrameBitName(bit));
    }
    sentence.append(". ");
    if (wrong == 0) {
        return sentence.append("Every sample reads its own bit.");
    }
    return sentence.append(std::to_string(wrong))
        .append(wrong == 1 ? " sample reads" : " samples read")
        .append(" the wrong bit.");
}

std::string FinderCaption(const std::vector<std::int32_t>& speeds) {
    if (speeds.empty()) {
        return "Standard crystals for the speeds you choose";
    }
    std::string caption = "Standard crystals for ";
    for (std::size_t i = 0; i < speeds.size(); ++i) {
        caption.append(i == 0 ? "" : ", ").append(std::to_string(speeds[i]));
    }
    return caption.append(" baud, best first");
}

std::string FinderCountSentence(std::size_t count, std::size_t with_remedies) {
    if (count == 0) {
        return "none: " + NoneOfTheStandardCrystals() + ".";
    }
    std::string sentence = std::to_string(count);
    sentence.append(count == 1 ? " crystal gives" : " crystals give")
        .append(" every speed within ")
        .append(OkLimitText());
    if (with_remedies > 0) {
        sentence.append(count == 1
                            ? ", with a remedy"
                            : ", " + std::to_string(with_remedies) + " of them with a remedy");
    }
    return sentence.append(".");
}

std::vector<std::string_view> SpeedWords(std::string_view text, const SpeedListSyntax& syntax) {
    std::vector<std::string_view> words;
    while (true) {
        if (!syntax.every_separator) {
            const std::size_t start = text.find_first_not_of(syntax.separators);
            if (start == std::string_view::npos) {
                return words;
            }
            text.remove_prefix(start);
        }
        const std::size_t end = text.find_first_of(syntax.separators);
        words.push_back(text.substr(0, end));
        if (end == std::string_view::npos) {
            return words;
        }
        text.remove_prefix(syntax.every_separator ? end + 1 : end);
    }
}

SpeedListReading ReadSpeedList(std::string_view text, const SpeedListSyntax& syntax) {
    SpeedListReading reading;
    for (const std::string_view word : SpeedWords(text, syntax)) {
        const std::optional<std::int32_t> speed = ParseSpeed(word);
        if (!speed) {
            reading.refused = std::string(word);
            return reading;
        }
        reading.speeds.push_back(*speed);
    }
    return reading;
}

// Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on
// "'" + std::string here.
std::string SpeedRefusedSentence(std::string_view word) {
    std::string sentence = "'";
    sentence.append(word).append("' is no speed: ").append(SpeedRule()).append(".");
    return sentence;
}

std::vector<std::int32_t> AscendingSpeeds(std::vector<std::int32_t> speeds) {
    std::sort(speeds.begin(), speeds.end());
    speeds.erase(std::unique(speeds.begin(), speeds.end()), speeds.end());
    return speeds;
}

const std::vector<std::int32_t>& DefaultFinderSpeeds() {
    static const std::vector<std::int32_t> speeds = {9600};
    return speeds;
}

} // namespace vantorel
