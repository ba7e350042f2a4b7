#include "sentences.h"

#include "baud_report.h"
#include "serinit_listing.h"

#include <algorithm>

namespace vantorel {

std::string OkLimitText() {
    return FormatErrorPercent({kOkLimitPercent, 100}).substr(1); // without the "+"
}

std::string NoStandardCrystalWarning() {
    return "no standard crystal gives every speed within " + std::to_string(kOkLimitPercent) + "%";
}

std::string ConstantSentence(std::int32_t crystal) {
    return "Crystal " + std::to_string(crystal) + " Hz: constant " +
           std::to_string(CrystalConstant(crystal)) + " (crystal / 384) in lines 10 and 11.";
}

std::string ReportCaption(std::int32_t crystal) {
    return "Crystal " + std::to_string(crystal) + " Hz, constant " +
           std::to_string(CrystalConstant(crystal)) + ": the common speeds";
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

std::string FinderCountSentence(std::size_t count) {
    std::string sentence;
    if (count == 0) {
        sentence = "none: no standard crystal gives every speed within ";
    } else {
        sentence.append(std::to_string(count))
            .append(count == 1 ? " crystal gives" : " crystals give")
            .append(" every speed within ");
    }
    return sentence.append(OkLimitText()).append(".");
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

// Appended piece by piece here and below: GCC 12 at -O3 warns falsely
// (-Wrestrict) on "literal" + std::string.
std::string SpeedRefusedSentence(std::string_view word) {
    std::string sentence = "'";
    sentence.append(word).append("' is no speed: ").append(kSpeedRule).append(".");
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
