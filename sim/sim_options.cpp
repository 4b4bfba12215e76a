// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/sim_options.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace kvor::sim {

namespace {

// Turns settings texts into a simulator configuration and writes the help for them. A
// comma-separated string is cut into items and then goes the same way as a list of settings: one
// Parser applies them in order to a single configuration, so a later setting of the same field
// replaces an earlier one. The first failure ends the run and its message is kept. finish() has to
// come last, because it derives the family from the model code once all settings are known. The
// help tables are plain text beside the parser, so a new key has to be entered in both.
std::optional<std::uint32_t> toUnsigned(std::string_view text, std::uint32_t min,
                                        std::uint32_t max) {
    std::uint32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars stops at the first character it cannot use, so the end has to be compared too:
    // "12x" gives v = 12 with the end at 'x' and is refused. A number beyond 32 bits sets ec.
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return {};
    // Both limits are included: with 0 to 4, the value 4 passes and 5 gives no result.
    if (v < min || v > max) return {};
    return v;
}

std::optional<bool> toBool(std::string_view text) {
    // An empty value means on, which is what a bare flag such as "realtime" arrives with. The
    // words are case-sensitive, so "ON" gives no result.
    if (text.empty() || text == "1" || text == "on" || text == "yes") return true;
    if (text == "0" || text == "off" || text == "no") return false;
    return {};
}

// Splits "name:value" or "name=value"; a bare name gives an empty value.
std::pair<std::string_view, std::string_view> splitNameValue(std::string_view text) {
    // Only the first separator counts; later ones stay in the value, so "foreign:a=b" gives
    // "foreign" and "a=b".
    const auto at = text.find_first_of(":=");
    if (at == std::string_view::npos) return {text, {}};
    return {text.substr(0, at), text.substr(at + 1)};
}

// Serves only to choose the message in missingValue(). apply() compares the keys by itself, so a
// new key has to be added in both places.
constexpr std::string_view kKeys[] = {"family",     "model",    "pixels", "span",
                                      "firmware",   "video",    "text",   "baud",
                                      "line-speed", "delay-ms", "seed",   "trigger-hz",
                                      "baud-check", "realtime", "fault",  "live-settings"};

// Collects one run of settings. The methods that return bool give false on failure and leave the
// message in error_; the caller then stops and calls finish(). Fields set before the failure keep
// their new values.
class Parser {
  public:
    bool apply(std::string_view key, std::string_view value);
    bool applyFault(std::string_view text);
    // Fails in either case and only chooses the message. It is meant for a key without '=' that is
    // not a flag.
    bool missingValue(std::string_view key) {
        const bool known = std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
        return fail(known ? "'" + std::string(key) + "' needs a value"
                          : "unknown setting '" + std::string(key) + "'");
    }
    SimOptionsResult finish();

  private:
    // Keeps the first message only, and returns false so that callers can fail and return in one
    // expression.
    bool fail(std::string message) {
        if (error_.empty()) error_ = std::move(message);
        return false;
    }
    // `out` is written only on success, so a refused value leaves the configuration field as it
    // was.
    bool number(std::string_view key, std::string_view value, std::uint32_t min, std::uint32_t max,
                std::uint32_t& out);
    // Reads into 32 bits first, as the fields are 16 bits wide. The limit of 65535 is checked
    // before the cast, so no digits are lost.
    bool word(std::string_view key, std::string_view value, std::uint16_t& out) {
        std::uint32_t v = 0;
        if (!number(key, value, 0, 65535, v)) return false;
        out = static_cast<std::uint16_t>(v);
        return true;
    }

    SimConfig config_;
    // Tells an explicit "family=1" from the default 1, which finish() may replace.
    bool familyGiven_ = false;
    std::string error_;
};

bool Parser::number(std::string_view key, std::string_view value, std::uint32_t min,
                    std::uint32_t max, std::uint32_t& out) {
    const auto v = toUnsigned(value, min, max);
    if (!v) {
        return fail("'" + std::string(key) + "' needs a whole number from " + std::to_string(min) +
                    " to " + std::to_string(max) + ", not '" + std::string(value) + "'");
    }
    out = *v;
    return true;
}

bool Parser::apply(std::string_view key, std::string_view value) {
    SimIdentity& id = config_.identity;
    if (key == "family") {
        familyGiven_ = true;
        return word(key, value, id.family);
    }
    if (key == "model") return word(key, value, id.modelCode);
    if (key == "pixels") return word(key, value, id.pixelCount);
    if (key == "span") return word(key, value, id.tableSpan);
    if (key == "firmware") return word(key, value, id.firmwareVersion);
    if (key == "video") return word(key, value, id.videoResolution);
    if (key == "text") {
        // The length counts bytes, so a character that takes two bytes in UTF-8 counts twice.
        if (value.empty() || value.size() > 72) return fail("'text' needs 1 to 72 characters");
        id.familyText = std::string(value);
        return true;
    }
    if (key == "baud") {
        std::uint32_t v = 0;
        if (!number(key, value, 0, 4, v)) return false;
        config_.baudIndex = static_cast<int>(v);
        return true;
    }
    if (key == "delay-ms") return number(key, value, 0, 60'000, config_.delayMs);
    if (key == "seed") {
        return number(key, value, 0, std::numeric_limits<std::uint32_t>::max(), config_.seed);
    }
    if (key == "trigger-hz") {
        double hz = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), hz);
        // The range test is written as a negation because from_chars also reads "nan", for which
        // every comparison is false; `hz < 0 || hz > 10'000` would let it through. "1e3" is
        // accepted as 1000.
        if (value.empty() || ec != std::errc{} || end != value.data() + value.size() ||
            !(hz >= 0 && hz <= 10'000)) {
            return fail("'trigger-hz' needs a rate from 0 to 10000, not '" + std::string(value) +
                        "'");
        }
        config_.triggerHz = hz;
        return true;
    }
    // The last branch of the choice below is realtime, so a flag added to isSimFlag() without a
    // branch of its own here would switch realtime instead.
    if (isSimFlag(key)) {
        const auto on = toBool(value);
        if (!on) {
            return fail("'" + std::string(key) + "' takes 1 or 0, not '" + std::string(value) +
                        "'");
        }
        (key == "line-speed"      ? config_.lineSpeed
         : key == "baud-check"    ? config_.baudCheck
         : key == "live-settings" ? config_.liveSettings
                                  : config_.realtime) = *on;
        return true;
    }
    // The value still holds the fault's own separator: "fault=late:200" arrives here as
    // "late:200".
    if (key == "fault") return applyFault(value);
    return fail("unknown setting '" + std::string(key) + "'");
}

bool Parser::applyFault(std::string_view text) {
    const auto split = splitNameValue(text);
    const auto name = split.first;
    const auto value = split.second;
    SimFaults& f = config_.faults;
    // A fallback of 0 means that the fault has no default. A bare "short" gives 20, while a bare
    // "late" goes on to number() with an empty text and fails. The minimum passed below is 1,
    // because 0 in the configuration means that the fault is off.
    auto count = [&](std::uint32_t fallback, std::uint32_t min, std::uint32_t& out) {
        if (value.empty() && fallback != 0) {
            out = fallback;
            return true;
        }
        return number(name, value, min, 1'000'000, out);
    };
    if (name == "silent") {
        f.silent = true;
        return value.empty() || fail("fault 'silent' takes no value");
    }
    if (name == "silent-after") return count(0, 1, f.silentAfter);
    if (name == "drop-every") return count(0, 1, f.dropEvery);
    if (name == "late") return count(0, 1, f.lateMs);
    if (name == "short") return count(20, 1, f.shortReply);
    if (name == "surplus") return count(4, 1, f.surplus);
    if (name == "garbage") return count(8, 1, f.garbage);
    if (name == "vanish-after") return count(0, 1, f.vanishAfter);
    if (name == "hw-code") {
        // The number is read as unsigned, so the -1 that stands for the normal reply code cannot
        // be given here.
        std::uint32_t code = 11;
        if (!value.empty() && !number(name, value, 0, 65535, code)) return false;
        f.hardwareReplyCode = static_cast<std::int32_t>(code);
        return true;
    }
    if (name == "old-firmware") {
        // Changes the identity and not the faults, so a later "firmware=316" undoes it.
        std::uint32_t version = 309;
        if (!value.empty() && !number(name, value, 0, 309, version)) return false;
        config_.identity.firmwareVersion = static_cast<std::uint16_t>(version);
        return true;
    }
    if (name == "foreign") {
        if (value.empty() || value == "PQ") {
            config_.identity.familyText = "K-VOR-PQ";
        } else if (value == "ZN") {
            config_.identity.familyText = "K-VOR-ZN";
        } else {
            // Any other value becomes the firmware text itself, under the length rule of the
            // "text" key. The match above is case-sensitive, so "pq" ends up here.
            return apply("text", value);
        }
        return true;
    }
    if (name == "video-missing" || name == "video-short" || name == "video-long") {
        // The three faults share one field, so the last one given wins: video-short followed by
        // video-long leaves Long.
        f.video = name == "video-missing" ? VideoFault::Missing
                  : name == "video-short" ? VideoFault::Short
                                          : VideoFault::Long;
        return value.empty() || fail("fault '" + std::string(name) + "' takes no value");
    }
    return fail("unknown fault '" + std::string(name) + "'");
}

SimOptionsResult Parser::finish() {
    SimOptionsResult result;
    result.ok = error_.empty();
    result.error = error_;
    // Done after all settings, so the order of model and family does not matter. "model=20020"
    // alone gives family 4; with "family=1" before or after it, the family stays 1. A model code
    // of exactly 20000 changes nothing.
    if (!familyGiven_ && config_.identity.modelCode > 20000) config_.identity.family = 4;
    // Filled in after an error as well, with whatever was applied up to then; callers have to look
    // at `ok` first.
    result.config = config_;
    return result;
}

} // namespace

bool isSimFlag(std::string_view key) {
    return key == "line-speed" || key == "baud-check" || key == "realtime" ||
           key == "live-settings";
}

SimOptionsResult parseSimSettings(std::span<const std::string> settings) {
    Parser parser;
    for (const std::string& setting : settings) {
        // Cuts at the first '=' only, so "fault=silent-after=10" keeps "silent-after=10" as its
        // value.
        const auto eq = setting.find('=');
        const std::string_view key = std::string_view(setting).substr(0, eq);
        // Without '=' the position is npos, and npos + 1 wraps round to 0: substr would then
        // return the whole setting as its own value.
        const std::string_view value =
            eq == std::string::npos ? std::string_view{} : std::string_view(setting).substr(eq + 1);
        // A bare "seed" is refused here, while a bare "realtime" goes to apply() with an empty
        // value and is switched on.
        const bool ok = eq == std::string::npos && !isSimFlag(key) ? parser.missingValue(key)
                                                                   : parser.apply(key, value);
        if (!ok) break;
    }
    return parser.finish();
}

SimOptionsResult parseSimOptions(std::string_view text) {
    std::vector<std::string> settings;
    while (!text.empty()) {
        const auto comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        // Empty items are skipped, so doubled or trailing commas do no harm. A value given in this
        // form cannot contain a comma itself.
        if (!item.empty()) settings.emplace_back(item);
        // Has to leave before remove_prefix: npos + 1 is 0, which would remove nothing and repeat
        // the last item for ever.
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return parseSimSettings(settings);
}

namespace {

struct HelpEntry {
    std::string_view name; // key with its value, e.g. "model N"
    std::string_view text; // may run over several lines
};

// The defaults named in these texts are written by hand and have to follow SimIdentity when it
// changes.
constexpr HelpEntry kIdentityHelp[] = {
    {"family N", "hardware family word: 1 standard, 4 CL/HS (default 1;\n"
                 "4 when the model code is above 20000)"},
    {"model N", "model code (default 80): standard 37..1000, RA 10037..10450,\n"
                "CL 20020..30095, HS (family 4) 37..275 and 10037..10275;\n"
                "model 400 takes the short linearisation table"},
    {"pixels N", "pixel count (default 4096)"},
    {"span N", "linearisation table span (default 2048)"},
    {"firmware N", "firmware version, 316 = V3.16 (default 316)"},
    {"video N", "video resolution word, 1024 or 256 (default 1024)"},
    {"text TEXT", "leading text of the firmware text (default K-VOR-MX)"},
};

constexpr HelpEntry kLineHelp[] = {
    {"baud N", "baud index the sensor starts at: 0..4 = 9600, 19200, 38400,\n"
               "57600, 115200 (default 1)"},
    {"line-speed", "pace every byte at 10 bit times of the current rate"},
    {"delay-ms N", "answer delay before every reply (default 0)"},
    {"baud-check", "ignore requests while the client's port speed is not the\n"
                   "sensor's rate"},
    {"realtime", "serve at real-time priority when permitted (steadier pacing)"},
    {"live-settings", "take over the PARA0 sent with every measurement and recorder\n"
                      "request into RAM (a sensor that applies live settings)"},
    {"trigger-hz X", "external trigger rate in RS-232-Mode 1 (default 10)"},
    {"seed N", "noise seed (default 1)"},
};

constexpr HelpEntry kFaultHelp[] = {
    {"silent", "never answer"},
    {"silent-after=N", "answer the first N frames, then nothing"},
    {"drop-every=N", "leave out every Nth reply"},
    {"late=MS", "hold every reply back MS milliseconds"},
    {"short[=N]", "cut every reply to N bytes (default 20)"},
    {"surplus[=N]", "send N extra bytes after every reply (default 4)"},
    {"garbage[=N]", "send N random bytes before every reply (default 8)"},
    {"foreign[=PQ|ZN|TEXT]", "firmware text of another family (default K-VOR-PQ)"},
    {"old-firmware[=N]", "firmware version below 310 (default 309)"},
    {"hw-code[=N]", "hardware reply with reply code N instead of 10 (default 11)"},
    {"video-missing", "no answer to video block requests"},
    {"video-short", "video blocks of 127 bytes"},
    {"video-long", "video blocks of 129 bytes"},
    {"vanish-after=N", "the port disappears after the Nth frame"},
};

constexpr std::size_t kHelpColumn = 26;

void appendEntries(std::string& out, std::span<const HelpEntry> entries, std::string_view prefix) {
    for (const HelpEntry& e : entries) {
        std::string head = "  " + std::string(prefix) + std::string(e.name);
        // Pads the name to the column if at least two blanks remain. "  --family N" has 12
        // characters and gets 14 blanks; a head of more than 24 characters puts its description on
        // the next line. The test also keeps the subtraction from going below zero.
        head += head.size() + 2 <= kHelpColumn ? std::string(kHelpColumn - head.size(), ' ')
                                               : "\n" + std::string(kHelpColumn, ' ');
        out += head;
        for (char c : e.text) {
            out += c;
            // Continuation lines start in the same column as the first one.
            if (c == '\n') out += std::string(kHelpColumn, ' ');
        }
        out += '\n';
    }
}

} // namespace

std::string simOptionsHelp(std::string_view keyPrefix) {
    std::string out = "Sensor identity:\n";
    appendEntries(out, kIdentityHelp, keyPrefix);
    out += "Line:\n";
    appendEntries(out, kLineHelp, keyPrefix);
    out += "Faults (" + std::string(keyPrefix) +
           "fault FAULT, repeatable; FAULT is NAME, NAME=N or NAME:N):\n";
    // No prefix here: these names are values of the fault key and not keys themselves.
    appendEntries(out, kFaultHelp, "");
    return out;
}

} // namespace kvor::sim
