// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/headless.h"

#include "cli/invocation.h"
#include "cli/signal_events.h"
#include "cli/stats_command.h"
#include "core/catalogue.h"
#include "core/ini.h"
#include "core/linearisation_file.h"
#include "core/parameter_file.h"
#include "core/regular_file.h"
#include "core/series_stats.h"
#include "link/network_url.h"
#include "link/port_diagnosis.h"
#include "link/qt_event_loop.h"
#include "link/serial_link.h"
#include "protocol/acquisition.h"
#include "protocol/connection.h"
#include "protocol/identification.h"
#include "protocol/recording.h"
#include "protocol/session.h"
#include "protocol/table_write.h"
#include "protocol/teach.h"
#include "protocol/traffic_log.h"
#include "protocol/transfer.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace kvor::cli {

namespace {

using namespace core;
using protocol::Session;

const char* const kProgram = "kvor-mx-reruz";

// A command's end: the exit status, and the one line that says why.
struct Failure {
    // kDone with an empty text is success. Each step returns a Failure, and the caller passes on
    // the first one that is not kDone.
    int status;
    std::string text;
};

// Where the sequences report: status texts on standard error with -v,
// progress bars on standard error when it is a terminal.
class HeadlessScreen : public protocol::Screen {
  public:
    explicit HeadlessScreen(int verbosity) : verbosity_(verbosity), terminal_(::isatty(2) == 1) {}

    void showStatus(const std::string& text) override {
        // Level 2 shows the status texts; progress bars and the notes of Command::say() need level
        // 1.
        if (verbosity_ >= 2) std::fprintf(stderr, "%s: %s\n", kProgram, text.c_str());
    }
    void message(const std::string& /*title*/, const std::string& text) override {
        // Kept rather than printed, and only the latest one. Line breaks become blanks because it
        // may end up inside the one line that report() prints.
        lastMessage = text;
        for (char& c : lastMessage)
            if (c == '\n') c = ' ';
    }
    // The count is 8 above the index; progress() caps it at tableWords, so overshooting the end
    // still shows 100 %.
    void showTableProgress(int index) override { progress(index + 8, tableWords); }
    void recorderCounter(int samples) override {
        // Stored even when no bar is drawn, since the interrupt text needs the count on any
        // output.
        recorded = samples;
        progress(samples, recordSamples);
    }
    // Ends a progress line that was drawn.
    void endProgress() {
        // Clearing the flag makes a second call do nothing, and lets the next bar start fresh.
        if (drawn_) std::fputc('\n', stderr);
        drawn_ = false;
    }

    std::string lastMessage;
    // Totals for the bars, set by flash() and record() before they start their sequence. While
    // they are 0 no bar is drawn.
    int tableWords = 0, recordSamples = 0;
    int recorded = 0; // samples of the series so far

  private:
    void progress(int done, int total) {
        // A total of 0 has to leave here, as it is the divisor below.
        if (!terminal_ || verbosity_ < 1 || total <= 0) return;
        // The product is formed in 64 bits, so large counts do not overflow. 50 of 200 samples
        // give 25 %, which is 10 of the 40 characters.
        const int percent = int(100LL * std::min(done, total) / total);
        // Redraws only when the percentage changes, however often the sequence reports.
        if (drawn_ && percent == shown_) return;
        const int bars = percent * 40 / 100;
        std::fprintf(stderr, "\r[%s%s] %3d %%", std::string(size_t(bars), '#').c_str(),
                     std::string(size_t(40 - bars), '.').c_str(), percent);
        std::fflush(stderr);
        drawn_ = true;
        shown_ = percent;
    }
    int verbosity_;
    bool terminal_;
    bool drawn_ = false;
    int shown_ = -1;
};

// An item's value as a parameter file writes it: signed for a signed 32-bit
// item, unsigned otherwise.
long long ItemNumber(const ItemDef& item, uint32_t value) {
    // The bits 0xFFFFFFFF are -1 for an S32 item and 4294967295 for any other type. Changes()
    // compares these numbers with the ones in the file, so both sides need the same reading.
    return item.type == ItemType::S32 ? (long long)int32_t(value) : (long long)value;
}

const char* SignalName(int signal) {
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
    }
}

// One object on one line. The two texts go through JsonQuoted(), the other fields are written as
// bare numbers.
std::string IdentityJson(const SensorIdentity& id) {
    std::ostringstream out;
    out << "{\"firmware\":" << core::JsonQuoted(protocol::FirmwareTextForDisplay(id))
        << ",\"hardwareFamily\":" << id.hardwareFamily
        << ",\"evaluationFamily\":" << id.evaluationFamily << ",\"modelCode\":" << id.modelCode
        << ",\"sensor\":" << core::JsonQuoted(protocol::SensorName(id))
        << ",\"pixelCount\":" << id.pixelCount << ",\"firmwareVersion\":" << id.firmwareVersion
        << ",\"videoResolution\":" << id.videoFullScale << "}\n";
    return out.str();
}

// Writes through a temporary file beside it: a reader never sees a part.
bool WriteResult(const std::string& path, const std::string& text) {
    // An empty path and "-" both mean standard output. It is flushed on every call, so a program
    // reading from a pipe gets each measurement when it is made and not in blocks.
    if (path.empty() || path == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return std::fflush(stdout) == 0;
    }
    return ReplaceFile(path, text) == 0;
}

// A bare name is a device in /dev ("ttyUSB0"); a network device
// (tcp://, rfc2217://) is taken as it is; any other path is taken from the
// working folder.
std::string DevicePath(const std::string& device) {
    // Has to come first: such a name contains slashes and would otherwise be turned into a path
    // below the working folder.
    if (link::IsNetworkDevice(device)) return device;
    if (device.find('/') == std::string::npos) return "/dev/" + device;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(device, ec);
    // If the working folder cannot be determined, the name is used as given and opening it
    // decides.
    return ec ? device : absolute.string();
}

// Runs one command from start to end. run() opens the trace file and the port in prepare(), then
// dispatch() identifies the sensor and calls the method for the command, and report() prints the
// reason and gives the exit status. The methods talk to the sensor through session_, which holds
// the parameters, the identity and the status text that sensorFailure() quotes. Signals arrive
// through interrupt() and replace the result at the end. The Invocation is held by reference and
// must outlive the object.
class Command {
  public:
    explicit Command(const Invocation& inv) : inv_(inv), screen_(inv.verbosity) {
        session_.setScreen(&screen_);
        session_.channel.replyTimeout = inv.timeout;
    }
    // Runs before the members are destroyed, so the link, the loop and the session all still exist
    // when the port closes.
    ~Command() { link_.CloseCom(); }

    int run() {
        // Set before prepare(), so that a signal while the port is being opened is noticed as
        // well.
        cli::CatchSignals({SIGINT, SIGTERM, SIGHUP}, [this](int signal) { interrupt(signal); });
        try {
            Failure f = prepare();
            if (f.status == kDone) f = dispatch();
            // A stopped sequence usually looks like a sensor failure, such as a measurement
            // without a reply. The signal is the real reason, so it replaces whatever was
            // returned, even success.
            if (signal_) f = interrupted();
            // Closed before failed() is asked, so that an error in the last writes or in the close
            // counts too.
            trace_.close();
            // Output the command was asked for that did not reach its file is
            // a failure, whatever else went well.
            if (trace_.failed() && f.status != kUsage)
                f = {kFile,
                     "cannot write the trace file " + inv_.traceFile + ": " + trace_.failure()};
            return report(f);
        } catch (const std::bad_alloc&) {
            return report({kSensor, "out of memory"});
        }
    }

  private:
    // A signal ends the command at its next wait: the exchange in flight is
    // abandoned (no further frame goes out), the loops stop.
    void interrupt(int signal) {
        // The first signal decides the exit status and the text; further ones only ask for the
        // stop again.
        if (!signal_) signal_ = signal;
        session_.requestStop();
        // The usual shell convention: SIGINT, number 2, gives 130.
        loop_.quit(128 + signal);
    }

    // The command's end after a signal: what was interrupted, what is left.
    Failure interrupted() const {
        std::string text = std::string("interrupted by ") + SignalName(signal_);
        // table_ is filled when the table write returns. If the signal came before that, while
        // connecting or reading the file, frames is 0 and the plain text stands.
        if (inv_.command == "flash" && table_.frames > 0)
            text += ": the sensor's linearisation table is incomplete (" +
                    std::to_string(table_.acknowledged) + " of " + std::to_string(table_.frames) +
                    " frames written); write it again";
        else if (inv_.command == "record")
            text += " after " + std::to_string(screen_.recorded) + " samples; " + inv_.output +
                    " not written";
        else if (inv_.command == "measure" || inv_.command == "video")
            text += " after " + std::to_string(done_) +
                    (inv_.command == "video" ? " profiles" : " measurements");
        else if (inv_.command == "send")
            text += ": the sensor may hold one block of the file and one of before; send it again";
        else if (inv_.command == "baud")
            text += ": the sensor's rate may have changed; try identify at both rates";
        return {128 + signal_, text};
    }

    int report(const Failure& f) {
        // Ends a bar that was drawn, so that the message starts on a line of its own.
        screen_.endProgress();
        if (f.status != kDone && !f.text.empty())
            std::fprintf(stderr, "%s %s: %s\n", kProgram, inv_.command.c_str(), f.text.c_str());
        return f.status;
    }

    // Opens the trace file first and the port second, so the trace is in place before the first
    // exchange. Nothing is sent to the sensor here.
    Failure prepare() {
        if (!inv_.traceFile.empty()) {
            if (!trace_.open(inv_.traceFile, session_.channel, loop_))
                return {kFile, "cannot write the trace file " + inv_.traceFile};
        }
        // The link addresses ports by number. A device given by name is mapped to that number, or
        // to 1 when no number was given.
        const int port = inv_.comPort > 0 ? inv_.comPort : 1;
        if (!inv_.device.empty()) link_.mapComPort(port, DevicePath(inv_.device));
        link_.settings = {port, inv_.baudIndex};
        const int opened = link_.open(port, inv_.baudIndex);
        // A negative result is an error code for PortErrorText().
        if (opened < 0) {
            const std::string device = link_.deviceOfComPort(port);
            link::OpenFailure why = link::DiagnoseOpenFailure(device);
            // What the link itself says about the failure goes before the general diagnosis, and
            // then no hint is added.
            if (!link_.failureText().empty()) why = {link_.failureText(), "", false};
            std::string text = "cannot open " + device + ": " + link::PortErrorText(opened) + " (" +
                               why.cause + ")";
            if (!why.hint.empty()) text += "; " + why.hint;
            return {kPort, text};
        }
        return {kDone, ""};
    }

    Failure sensorFailure(const std::string& step) {
        // The sequences leave their reason in statusText; the fallback keeps the line from ending
        // after the colon.
        const std::string text = session_.statusText.empty() ? "no answer" : session_.statusText;
        return {kSensor, step + ": " + text};
    }

    // The connect sequence; every command starts with it.
    Failure identify() {
        using protocol::Connected;
        switch (protocol::ConnectSequence(session_)) {
        case Connected::Identified: return {kDone, ""};
        case Connected::BlocksNotRead: return sensorFailure("reading the parameter blocks");
        case Connected::NoEcho: return sensorFailure("echo check");
        case Connected::NoFirmwareText: return sensorFailure("firmware information");
        case Connected::ForeignFamily:
            return {kSensor, "firmware information: not a K-VOR-MX sensor: \"" +
                                 protocol::FirmwareTextForDisplay(session_.identity) + "\"" +
                                 (screen_.lastMessage.empty() ? "" : " - " + screen_.lastMessage)};
        case Connected::NoHardwareInfo: return sensorFailure("hardware information");
        case Connected::FirmwareTooOld: return sensorFailure("firmware version");
        }
        // Reached only for a value that no case above names.
        return {kSensor, "identification"};
    }

    // Commands that work on the parameter blocks need a known layout.
    Failure needLayout() {
        const uint16_t family = session_.identity.evaluationFamily;
        if (family >= 1 && family <= 3) return {kDone, ""};
        return {kSensor, "the sensor's model (code " + std::to_string(session_.identity.modelCode) +
                             ") has no parameter layout known to this program"};
    }

    Failure dispatch() {
        // Every command after this line can rely on a filled identity. A failed identification
        // ends the command before anything specific to it is sent.
        if (const Failure f = identify(); f.status != kDone) return f;
        const std::string& c = inv_.command;
        if (c == "identify") return print(IdentityJson(session_.identity));
        if (c == "get") return get();
        if (c == "send") return send();
        if (c == "measure") return measure();
        if (c == "video") return video();
        if (c == "teach") return teach();
        if (c == "reset") {
            return protocol::ResetMaxMin(session_) ? Failure{kDone, ""}
                                                   : sensorFailure("max/min reset");
        }
        if (c == "flash") return flash();
        if (c == "record") return record();
        if (c == "baud") return baud();
        return {kUsage, "unknown command"};
    }

    // Goes to standard output even when an output file was named; get() and record() handle that
    // file themselves.
    Failure print(const std::string& text) {
        if (!WriteResult("", text)) return {kFile, "cannot write to standard output"};
        return {kDone, ""};
    }

    // The file the window saves after a GET: the blocks as the pages show
    // them, with the limits applied.
    Failure get() {
        if (const Failure f = needLayout(); f.status != kDone) return f;
        if (!protocol::GetBothBlocks(session_, inv_.eeprom ? TARGET_EEPROM : TARGET_RAM))
            return sensorFailure("reading the parameter blocks");
        // A copy from before the limits. ApplyLimits() changes session_.params in place, and
        // Changes() finds the corrections by comparing the two.
        const ParameterStore asRead = session_.params;
        ApplyLimits(session_.params, session_.layout(), session_.identity.pixelCount);
        const Layout layout = SendLayout(session_.identity);
        // Without a file the reported values are those that came from the sensor. The notes go to
        // standard error and so do not mix with a file written to standard output.
        for (const std::string& change : Changes(nullptr, asRead, layout)) say(change);
        IniFile ini;
        PutBlocks(ini, session_.params, layout);
        if (!WriteResult(inv_.output, ini.toText()))
            return {kFile,
                    "cannot write " + (inv_.output.empty() ? "standard output" : inv_.output)};
        return {kDone, ""};
    }

    // Checks everything about the file before the first write: completeness, values that do not
    // fit and, with --strict, any correction at all. Up to SendBothBlocks() a refusal leaves the
    // sensor's blocks as they were.
    Failure send() {
        if (const Failure f = needLayout(); f.status != kDone) return f;
        IniFile ini;
        if (ini.readFromFile(inv_.operand) < 0)
            return {kFile, "cannot read the parameter file " + inv_.operand};
        const Layout layout = session_.layout();
        // Tested before GetBlocks(), so an incomplete file does not reach session_.params at all.
        const std::vector<std::string> missing = MissingItems(ini, layout);
        if (!missing.empty())
            return {kFile, inv_.operand + " is no complete parameter file for this sensor: " +
                               std::to_string(missing.size()) + " items missing, the first " +
                               missing.front()};
        GetBlocks(ini, session_.params, layout);
        // Taken after the items were stored but before the limits. It shows what the items could
        // hold, while the file still has the numbers as written.
        const ParameterStore asRead = session_.params;
        ApplyLimits(session_.params, layout, session_.identity.pixelCount);
        const std::vector<std::string> changes = Changes(&ini, asRead, layout);
        for (const std::string& change : changes) say(change);
        // Corrections are printed above in either case, so the user sees each value that made
        // --strict refuse the file.
        if (inv_.strict && !changes.empty())
            return {kFile, inv_.operand + ": " + std::to_string(changes.size()) +
                               (changes.size() == 1 ? " value" : " values") +
                               " not as written in the file; nothing sent (--strict)"};
        if (!protocol::SendBothBlocks(session_, inv_.eeprom ? TARGET_EEPROM : TARGET_RAM))
            return sensorFailure("writing the parameter blocks");
        return {kDone, ""};
    }

    // One line on standard error, unless quiet.
    void say(const std::string& text) const {
        if (inv_.verbosity >= 1)
            std::fprintf(stderr, "%s %s: %s\n", kProgram, inv_.command.c_str(), text.c_str());
    }

    // Every item of the layout's blocks that does not go out as it came: from
    // the file (a number beyond what the item holds keeps its low bits) or
    // from the sensor (`file` null), and then through the limits.
    // "PARA0 Power 99999 read as 34463, corrected to 500".
    std::vector<std::string> Changes(const IniFile* file, const ParameterStore& asRead,
                                     Layout layout) const {
        // Compares three numbers per item: written in the file, read into the item, and sent after
        // the limits. For the example above, 99999 keeps its low 16 bits, 99999 - 65536 = 34463,
        // and the limit turns that into 500. A value that fits but is too high reads "PARA0 Power
        // 700 corrected to 500"; the same one from the sensor reads "PARA0 Power 700 in the
        // sensor, corrected to 500".
        std::vector<std::string> lines;
        for (int b = 0; b < 2; ++b) {
            const BlockDef& def = BlockDefinition(layout, b);
            for (int i = 0; i < def.count; ++i) {
                const ItemDef& item = def.items[i];
                const long long read = ItemNumber(item, GetItem(asRead.Block(layout, b), item));
                const long long sent =
                    ItemNumber(item, GetItem(session_.params.Block(layout, b), item));
                // Starts equal to read, so without a file only the limits can make a difference.
                long long written = read;
                if (file) file->getInt(def.section, item.key, written);
                // An item that came through unchanged gives no line, so an empty result means that
                // all values go out as written. send() relies on this for --strict.
                if (written == read && read == sent) continue;
                std::string line =
                    std::string(def.section) + " " + item.key + " " + std::to_string(written);
                const char* then = " corrected to ";
                if (written != read) {
                    line += " read as " + std::to_string(read);
                    then = ", corrected to ";
                } else if (!file) {
                    line += " in the sensor";
                    then = ", corrected to ";
                }
                // A value that was cut but lies within the limits ends after "read as".
                if (read != sent) line += then + std::to_string(sent);
                lines.push_back(line);
            }
        }
        return lines;
    }

    // One measurement exchange as RUN makes it: the first request carries
    // the payload as it stands, every further one PARA0 with the set-point
    // of the reply before.
    bool measureOnce(bool first) {
        // ParaToFrame() puts block 0 into the payload. The set-point gets there because unpacking
        // the previous reply also updates session_.params.
        if (!first) session_.ParaToFrame(0);
        if (protocol::RequestMeasurement(session_) != REPLY_MEASUREMENT) return false;
        // Reads the reply from the channel's payload, so it comes before the frame is released and
        // the buffers are flushed for the next exchange.
        UnpackMeasurementFrame(session_.channel.payload, session_.live, session_.params);
        session_.channel.frameReady = 0;
        session_.channel.flushBoth();
        return true;
    }

    // Prints each result as soon as it is there, one CSV line or one JSON object per line, so what
    // was measured before a failure or a signal is already out.
    Failure measure() {
        const bool csv = inv_.format == Format::Csv;
        if (csv) {
            // These column names, fields and names below have to stay in the same order: 14 values
            // between the seconds and the millimetres. A new value goes into all three.
            const Failure f =
                print("seconds,leftEdge,rightEdge,measValue,measValueUm,hwTolerance,edgeCount,"
                      "sideLevelA,sideLevelB,actualPower,maxValue,minValue,outputState,aux14,"
                      "aux15,millimetres\n");
            if (f.status != kDone) return f;
        }
        // Taken after the header is printed and before the first request, so the first time
        // includes the first exchange.
        const double t0 = loop_.timer();
        for (int i = 0; i < inv_.count; ++i) {
            if (!measureOnce(i == 0)) return sensorFailure("measurement " + std::to_string(i + 1));
            const LiveValues& v = session_.live;
            const unsigned fields[] = {v.leftEdge,    v.rightEdge, v.measValue,  v.measValueUm,
                                       v.hwTolerance, v.edgeCount, v.sideLevelA, v.sideLevelB,
                                       v.actualPower, v.maxValue,  v.minValue,   v.outputState,
                                       v.aux14,       v.aux15};
            const char* const names[] = {"leftEdge",    "rightEdge", "measValue",  "measValueUm",
                                         "hwTolerance", "edgeCount", "sideLevelA", "sideLevelB",
                                         "actualPower", "maxValue",  "minValue",   "outputState",
                                         "aux14",       "aux15"};
            char number[64];
            std::snprintf(number, sizeof number, "%.6f", loop_.timer() - t0);
            std::string line = csv ? std::string(number) : "{\"seconds\":" + std::string(number);
            for (size_t k = 0; k < std::size(fields); ++k)
                line += csv ? "," + std::to_string(fields[k])
                            : ",\"" + std::string(names[k]) + "\":" + std::to_string(fields[k]);
            // Micrometres to millimetres: 12345 gives 12.345.
            std::snprintf(number, sizeof number, "%.3f", double(v.measValueUm) / 1000.0);
            line += csv ? "," + std::string(number) + "\n"
                        : ",\"millimetres\":" + std::string(number) + "}\n";
            if (const Failure f = print(line); f.status != kDone) return f;
            // Counts only what was printed, which is the number interrupted() names.
            ++done_;
        }
        return {kDone, ""};
    }

    Failure video() {
        for (int i = 0; i < inv_.count; ++i) {
            const std::string step = "video profile " + std::to_string(i + 1);
            // Each profile is preceded by a full measurement exchange; a failure of either is
            // reported under the number of the profile, counted from 1.
            if (!measureOnce(i == 0)) return sensorFailure(step);
            if (!protocol::ReadVideoProfile(session_)) return sensorFailure(step);
            std::string line;
            // Values are joined with commas and none at the end, so each profile is one CSV row.
            for (size_t k = 0; k < session_.videoProfile.size(); ++k)
                line += (k ? "," : "") + std::to_string(session_.videoProfile[k]);
            if (const Failure f = print(line + "\n"); f.status != kDone) return f;
            ++done_;
        }
        return {kDone, ""};
    }

    Failure teach() {
        if (!protocol::Teach(session_)) return sensorFailure("teach");
        // Read from the session's block 0 once Teach() has succeeded, and printed as a bare
        // number.
        const uint16_t setpoint =
            session_.params.Block(session_.layout(), 0).word[word::TeachValue];
        return print(std::to_string(setpoint) + "\n");
    }

    // The file is read and checked in full before the first frame goes out, so a bad file leaves
    // the table in the sensor as it is.
    Failure flash() {
        // The number of values depends on the connected sensor, so the same file can be long
        // enough for one and too short for another.
        const int count = protocol::TableValueCount(session_.identity);
        std::vector<uint16_t> values(static_cast<size_t>(count));
        int ignored = 0;
        switch (ReadLinearisationFile(inv_.operand, count, values.data(), &ignored)) {
        case 0: break;
        case LINFILE_TOO_FEW:
            return {kFile, inv_.operand + " holds fewer than the " + std::to_string(count) +
                               " values this sensor needs"};
        case LINFILE_BAD_VALUE:
            return {kFile, inv_.operand + " holds a line that is not one value from 0 to 65535"};
        default: return {kFile, "cannot read the table file " + inv_.operand};
        }
        // Surplus lines are only mentioned; the first count values are written.
        if (ignored > 0)
            say(inv_.operand + ": this sensor takes " + std::to_string(count) + " values; the " +
                std::to_string(ignored) + (ignored == 1 ? " line" : " lines") +
                " after them are ignored");
        FillLinearisationTable(values.data(), count, session_.linearisationTable);
        screen_.tableWords = count;
        // Kept in a member, so that interrupted() can tell how many frames were acknowledged.
        table_ = protocol::WriteLinearisationTable(session_);
        if (!table_.complete) return sensorFailure("writing the table");
        return {kDone, ""};
    }

    Failure record() {
        namespace fs = std::filesystem;
        const fs::path target(inv_.output);
        // Refused up front, because the rename at the end would put a plain file in the place of a
        // device or pipe.
        if (KindOfPath(target) == PathKind::Other)
            return {kFile, "cannot write " + inv_.output + ": not a regular file"};
        // The series goes into a temporary file beside the target, which
        // takes its place once the series is complete. What runs that were
        // killed left there goes first.
        RemoveStaleTemporaries(target);
        const TemporaryFile file = TemporaryBeside(target);
        std::error_code ec;
        // A file of that name may not exist, and that is no error here: ec is not looked at.
        fs::remove(file.temporary, ec);
        screen_.recordSamples = inv_.samples;
        protocol::Record(session_, {0, inv_.increment, inv_.samples, file.temporary.string()});
        // Covers failures and a stopped series alike. The partial file is removed and an existing
        // target stays as it was.
        if (session_.runState() != RUN_COMPLETED) {
            fs::remove(file.temporary, ec);
            // The recorder reports a failed file write through the status text. Comparing it here
            // gives the file status instead of blaming the sensor.
            if (session_.statusText == protocol::kRecorderFileErrorText)
                return {kFile, "cannot write " + inv_.output};
            return sensorFailure("recording");
        }
        // Both names are in the same folder, so the rename replaces the target in one step and a
        // reader sees either the old series or the new one.
        fs::rename(file.temporary, file.target, ec);
        if (ec) {
            fs::remove(file.temporary, ec);
            return {kFile, "cannot write " + inv_.output};
        }
        return {kDone, ""};
    }

    Failure baud() {
        // Set before the call, because ChangeBaudRate() gets no rate of its own and the session
        // works on this link.
        link_.settings.baudIndex = inv_.newBaudIndex;
        if (!protocol::ChangeBaudRate(session_)) {
            // A status that begins with "Timeout" is taken as the sensor's failure to answer.
            // Otherwise the port is blamed, with the link's own reason if it has one.
            if (session_.statusText.rfind("Timeout", 0) == 0)
                return sensorFailure("baud-rate change");
            return {kPort,
                    "baud-rate change: the port did not open again: " +
                        (link_.failureText().empty() ? session_.statusText : link_.failureText())};
        }
        return {kDone, ""};
    }

    const Invocation& inv_;
    int signal_ = 0;             // the signal that ends the command
    int done_ = 0;               // measurements or profiles printed
    protocol::TableWrite table_; // how far flash came
    // The order of these members matters: session_ is built from link_ and loop_, so both have to
    // be declared before it.
    link::QtEventLoop loop_;
    link::SerialLink link_;
    Session session_{link_, loop_};
    HeadlessScreen screen_;
    protocol::TraceFile trace_; // after the session: closed before it goes
};

} // namespace

int RunHeadless(int argc, char** argv) {
    // The arguments are copied before QCoreApplication sees argc and argv, from which it may
    // remove options of its own.
    const Invocation inv = ParseInvocation(std::vector<std::string>(argv, argv + argc));
    // Version and help are answered before a parse error is looked at, and end with kDone.
    if (inv.version) {
        std::printf("%s\n", kVersionLine);
        return kDone;
    }
    if (inv.help) {
        // help COMMAND prints what COMMAND --help does.
        std::fputs(CommandHelp(inv.command == "help" ? inv.operand : inv.command).c_str(), stdout);
        return kDone;
    }
    if (!inv.error.empty()) {
        std::fprintf(stderr, "%s %s: %s\n", kProgram, inv.command.c_str(), inv.error.c_str());
        // For a failed help command the list of commands is of more use than the options of help
        // itself.
        if (inv.command == "help")
            std::fprintf(stderr, "%s help lists the commands.\n", kProgram);
        else
            std::fprintf(stderr, "%s %s --help lists the options.\n", kProgram,
                         inv.command.c_str());
        return kUsage;
    }
    // A file's statistics need neither the port nor Qt's event loop.
    if (IsOfflineCommand(inv.command)) return RunStats(inv, stdout, stderr);
    // Has to exist before Command, whose event loop is Qt's.
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName("K-VOR-MX-Reruz");
    // The temporary Command is destroyed within this statement, before the application object, so
    // the port is closed while Qt is still up.
    return Command(inv).run();
}

} // namespace kvor::cli
