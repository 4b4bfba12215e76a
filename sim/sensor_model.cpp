// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/sensor_model.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace kvor::sim {

namespace {

// A frame that stays incomplete for longer than this is thrown away, so that a
// broken-off request cannot spoil the next one.
constexpr SimTime kInterByteGap = std::chrono::milliseconds(100);
// Tolerance set on the sensor housing, reported while Hardware-Mode is 1 or 3.
constexpr std::uint16_t kHousingTolerance = 50;
constexpr std::uint8_t kSurplusByte = 0xA5;

double seconds(SimTime t) { return std::chrono::duration<double>(t).count(); }

std::uint16_t low16(std::uint32_t v) { return static_cast<std::uint16_t>(v & 0xFFFFu); }
std::uint16_t high16(std::uint32_t v) { return static_cast<std::uint16_t>(v >> 16); }

// Data beyond 15 words is cut off, and words not given stay zero.
FrameWords frameWords(std::uint16_t code, std::uint16_t argument,
                      std::span<const std::uint16_t> data = {}) {
    FrameWords w{};
    w[0] = kSync;
    w[1] = code;
    w[2] = argument;
    std::copy_n(data.begin(), std::min<std::size_t>(data.size(), 15), w.begin() + 3);
    return w;
}

// A view of the 15 words after sync, code and argument; the frame must outlive it.
std::span<const std::uint16_t> dataWords(const FrameWords& w) {
    return std::span<const std::uint16_t>(w).subspan(3);
}

// Could a frame header start at `at`? A header cut off by the end of the
// buffer counts as long as the part that is there fits.
bool plausibleHeader(const std::vector<std::uint8_t>& buf, std::size_t at) {
    // With a single byte left only the first test applies, so a lone 0x00 at the end passes and
    // receive() keeps it for the next call.
    const std::size_t n = buf.size() - at;
    if (n >= 1 && buf[at] != 0x00) return false;
    if (n >= 2 && buf[at + 1] != 0x55) return false;
    if (n >= 3 && buf[at + 2] != 0x00) return false; // every known code is below 256
    if (n >= 4 && !isKnownCommand(buf[at + 3])) return false;
    return true;
}

// Measurement frame: reply code 8, then the 16 measurement words.
FrameWords measurementWords(const Measurement& m) {
    // The values begin in word 2, where other frames carry the argument, and fill the frame to its
    // end. The 32-bit micrometre value goes low word first.
    const std::array<std::uint16_t, 16> v{
        m.leftEdge,    m.rightEdge,   m.measValue, low16(m.measValueUm), high16(m.measValueUm),
        m.teachValue,  m.hwTolerance, m.edgeCount, m.sideLevelA,         m.sideLevelB,
        m.actualPower, m.maxValue,    m.minValue,  m.outputState,        m.aux14,
        m.aux15};
    FrameWords f{};
    f[0] = kSync;
    f[1] = cmd::Measure;
    std::copy(v.begin(), v.end(), f.begin() + 2);
    return f;
}

// Recorder frame (code 18 requested, 19 triggered): the sample in words 2 to 8.
FrameWords recorderWords(std::uint16_t code, const Measurement& m) {
    const std::array<std::uint16_t, 7> v{
        m.measValue,           m.leftEdge,  m.rightEdge, low16(m.measValueUm),
        high16(m.measValueUm), m.edgeCount, m.aux15};
    FrameWords f{};
    f[0] = kSync;
    f[1] = code;
    std::copy(v.begin(), v.end(), f.begin() + 2);
    return f;
}

} // namespace

// Decides which headers receive() accepts. The triggered recorder code is missing because only the
// sensor sends it.
bool isKnownCommand(std::uint16_t code) {
    return code <= 11 || code == cmd::Recorder || code == cmd::FlashErase ||
           code == cmd::FlashWrite || code == cmd::Baud;
}

std::string_view commandName(std::uint16_t code) {
    switch (code) {
    case cmd::Dummy: return "dummy frame";
    case cmd::WriteRam: return "write block to RAM";
    case cmd::ReadRam: return "read block from RAM";
    case cmd::WriteEeprom: return "write block to EEPROM";
    case cmd::ReadEeprom: return "read block from EEPROM";
    case cmd::Echo: return "echo check";
    case cmd::Teach: return "teach";
    case cmd::Firmware: return "firmware information";
    case cmd::Measure: return "measurement request";
    case cmd::Video: return "read video block";
    case cmd::Hardware: return "hardware information";
    case cmd::ResetMaxMin: return "reset max/min";
    case cmd::Recorder: return "recorder sample request";
    case cmd::RecorderTriggered: return "triggered recorder frame";
    case cmd::FlashErase: return "clear X-FLASH";
    case cmd::FlashWrite: return "write X-FLASH words";
    case cmd::Baud: return "change baud rate";
    default: return "unknown";
    }
}

// High byte first: the word 400 (0x0190) goes out as 0x01 0x90.
Frame encodeFrame(const FrameWords& words) {
    Frame f{};
    for (std::size_t k = 0; k < kFrameWords; ++k) {
        f[2 * k] = static_cast<std::uint8_t>(words[k] >> 8);
        f[2 * k + 1] = static_cast<std::uint8_t>(words[k] & 0xFF);
    }
    return f;
}

FrameWords decodeFrame(std::span<const std::uint8_t, kFrameBytes> bytes) {
    FrameWords w{};
    for (std::size_t k = 0; k < kFrameWords; ++k) {
        w[k] = static_cast<std::uint16_t>(bytes[2 * k] << 8 | bytes[2 * k + 1]);
    }
    return w;
}

Frame commandFrame(std::uint16_t command, std::uint16_t argument,
                   std::span<const std::uint16_t> data) {
    return encodeFrame(frameWords(command, argument, data));
}

// The other members are set up from config_, since the argument has been moved from. A baud index
// outside 0 to 4 is brought to the nearer end, so 9 becomes 4. Garbage bytes have a random
// generator of their own, apart from the scene's.
SensorModel::SensorModel(SimConfig config)
    : config_(std::move(config)), scene_(config_.seed), garbageRng_(config_.seed + 7919),
      baudIndex_(std::clamp(config_.baudIndex, 0, 4)) {
    const bool cl = isClLayout(config_.identity.modelCode);
    eeprom_[0] = cl ? kClPara0Defaults : kStandardPara0Defaults;
    eeprom_[1] = cl ? kClPara1Defaults : kStandardPara1Defaults;
    eeprom_[1][para1::Rs232Baudrate] = static_cast<std::uint16_t>(baudIndex_);
    // Copied after the baud rate has been entered, so both memories start with the rate actually
    // in use.
    ram_ = eeprom_;
    flash_.fill(0xFFFF);
}

// Any index other than 0 means PARA1.
const ParaBlock& SensorModel::block(Memory memory, int index) const {
    const auto& blocks = memory == Memory::Ram ? ram_ : eeprom_;
    return blocks[index == 0 ? 0 : 1];
}

void SensorModel::setBlock(Memory memory, int index, const ParaBlock& block) {
    auto& blocks = memory == Memory::Ram ? ram_ : eeprom_;
    blocks[index == 0 ? 0 : 1] = block;
}

// The last two digits of the version are the minor number: 405 gives "V4.05". Text that is too
// long is cut, and a shorter one is filled up with zero bytes.
std::array<std::uint8_t, kFirmwareTextBytes> SensorModel::firmwareText() const {
    const auto& id = config_.identity;
    const unsigned major = id.firmwareVersion / 100;
    const unsigned minor = id.firmwareVersion % 100;
    std::string text = id.familyText + " Firmware V" + std::to_string(major) + "." +
                       (minor < 10 ? "0" : "") + std::to_string(minor) + " model " +
                       std::to_string(id.modelCode) + " (simulated)";
    std::array<std::uint8_t, kFirmwareTextBytes> bytes{};
    std::copy_n(text.begin(), std::min(text.size(), bytes.size()), bytes.begin());
    return bytes;
}

void SensorModel::trace(TraceEvent::Kind kind, std::uint16_t code,
                        std::span<const std::uint8_t> bytes, std::string_view note) {
    if (trace_) trace_(TraceEvent{kind, code, bytes, note});
}

// Collects bytes until whole frames are there, so a frame may arrive in any number of pieces and
// one call may carry several.
void SensorModel::receive(std::span<const std::uint8_t> bytes, SimTime now) {
    if (vanished_) return;
    // The gap is noticed only when the next bytes arrive; a pause of exactly 100 ms still counts
    // as the same frame.
    if (!rx_.empty() && now - lastRx_ > kInterByteGap) {
        trace(TraceEvent::Kind::Skipped, 0, rx_, "incomplete frame timed out");
        rx_.clear();
    }
    lastRx_ = now;
    rx_.insert(rx_.end(), bytes.begin(), bytes.end());

    std::size_t pos = 0;
    while (pos < rx_.size() && !vanished_) {
        std::size_t start = pos;
        // Looks for the next place where a header may start. With four stray bytes before a
        // 36-byte frame, start stops at 4, those bytes are reported as skipped, and the 36 left
        // are handled as a frame.
        while (start < rx_.size() && !plausibleHeader(rx_, start)) {
            ++start;
        }
        if (start > pos) {
            trace(TraceEvent::Kind::Skipped, 0,
                  std::span<const std::uint8_t>(rx_).subspan(pos, start - pos), "no frame");
            pos = start;
        }
        if (rx_.size() - pos < kFrameBytes) break;
        // The frame is a view into rx_, so rx_ must not change before this returns; used bytes are
        // erased only after the loop.
        handleFrame(std::span<const std::uint8_t, kFrameBytes>(rx_.data() + pos, kFrameBytes), now);
        pos += kFrameBytes;
    }
    if (vanished_) {
        rx_.clear();
    } else {
        rx_.erase(rx_.begin(), rx_.begin() + static_cast<std::ptrdiff_t>(pos));
    }
}

// handleFrame() counts the current frame before asking, so silentAfter = 3 answers frames 1 to 3
// and withholds from the 4th on. Triggered frames stop by the same rule.
bool SensorModel::answering() const {
    const SimFaults& f = config_.faults;
    if (f.silent || vanished_) return false;
    return f.silentAfter == 0 || frames_ <= f.silentAfter;
}

void SensorModel::handleFrame(std::span<const std::uint8_t, kFrameBytes> bytes, SimTime now) {
    ++frames_;
    const FrameWords words = decodeFrame(bytes);
    trace(TraceEvent::Kind::Received, words[1], bytes);
    if (answering()) {
        std::optional<std::vector<std::uint8_t>> given;
        if (override_) given = override_(bytes);
        if (given) {
            // The model still works through the request, so that memory writes, teaching and rate
            // changes take effect, but its own reply is held back. Only the rate change it would
            // have carried is kept and attached to the given bytes.
            ownReplyMuted_ = true;
            // Cleared first because answer() may return without queueing anything.
            mutedBaudIndexAfter_ = -1;
            answer(words, now);
            ownReplyMuted_ = false;
            queue(words[1], std::move(*given), mutedBaudIndexAfter_);
        } else {
            answer(words, now);
        }
    } else {
        trace(TraceEvent::Kind::Withheld, words[1], {}, "silent");
    }
    // Comes after the answer, so the reply to the last frame is queued ahead of the close.
    if (config_.faults.vanishAfter != 0 && frames_ >= config_.faults.vanishAfter) {
        vanished_ = true;
        out_.push_back(Output{{}, SimTime{0}, -1, true});
    }
}

// Measurement and recorder requests can bring a PARA0 block along; it goes to RAM only, and the
// EEPROM block stays as it is. The span must hold at least 15 words.
void SensorModel::takeLiveSettings(std::span<const std::uint16_t> para0) {
    if (config_.liveSettings) std::copy_n(para0.begin(), ram_[0].size(), ram_[0].begin());
}

// A request with an argument out of range gets no reply at all and changes nothing; to the PC it
// looks like a time-out.
void SensorModel::answer(const FrameWords& w, SimTime now) {
    const std::uint16_t code = w[1];
    const std::uint16_t arg = w[2];
    const auto data = dataWords(w);

    switch (code) {
    case cmd::WriteRam:
    case cmd::WriteEeprom: {
        if (arg > 1) return;
        // Writing to EEPROM leaves RAM alone, and measurements read their settings from RAM. The
        // reply repeats the block as stored.
        auto& target = (code == cmd::WriteRam ? ram_ : eeprom_)[arg];
        std::copy(data.begin(), data.end(), target.begin());
        queueFrame(frameWords(code, arg, target), code);
        return;
    }
    case cmd::ReadRam:
    case cmd::ReadEeprom:
        if (arg > 1) return;
        queueFrame(frameWords(code, arg, (code == cmd::ReadRam ? ram_ : eeprom_)[arg]), code);
        return;
    case cmd::Echo: queueFrame(frameWords(kEchoCode, arg, data), code); return;
    case cmd::Teach: {
        // Measures with the present settings and makes the result the new teach value in RAM; the
        // reply is the whole PARA0 block with that value in it.
        const Measurement m = measure(now);
        ram_[0][para0::TeachValue] = m.measValue;
        queueFrame(frameWords(code, 0, ram_[0]), code);
        return;
    }
    case cmd::Firmware: {
        const auto text = firmwareText();
        queue(code, std::vector<std::uint8_t>(text.begin(), text.end()));
        return;
    }
    case cmd::Measure:
        // Applied before measuring, so the settings sent with a request already hold for its own
        // result.
        takeLiveSettings(data);
        queueFrame(measurementWords(measure(now)), code);
        return;
    case cmd::Video: queue(code, videoBlock(arg, now)); return;
    case cmd::Hardware: queueFrame(hardwareWords(), code); return;
    case cmd::ResetMaxMin:
        // The next measurement that finds an edge starts both extremes again from its own value.
        maxMinValid_ = false;
        queueFrame(frameWords(code, arg, data), code);
        return;
    case cmd::Recorder:
        takeLiveSettings(data);
        queueFrame(recorderWords(cmd::Recorder, measure(now)), code);
        return;
    case cmd::FlashErase:
        // The erase needs 0xAA in all 15 data words; otherwise the flash stays untouched and no
        // reply is sent.
        if (!std::all_of(data.begin(), data.end(), [](std::uint16_t d) { return d == 0xAA; })) {
            return;
        }
        flash_.fill(0xFFFF);
        queueFrame(frameWords(code, arg, data), code);
        return;
    case cmd::FlashWrite: {
        const std::uint16_t page = data[0];
        // The eight words must stay within their page of 256, hence the limit of 248. Page 3 with
        // argument 16 starts at word 272; page 9 with argument 248 ends at word 2047.
        if (page < 2 || page > 9 || arg > 248) return;
        const std::size_t first = static_cast<std::size_t>(page - 2) * 256 + arg;
        std::copy_n(data.begin() + 1, 8, flash_.begin() + static_cast<std::ptrdiff_t>(first));
        // The acknowledgement has the start word ahead of the page, unlike the request, whose
        // first data word is the page.
        std::array<std::uint16_t, 10> ack{arg, page};
        std::copy_n(data.begin() + 1, 8, ack.begin() + 2);
        queueFrame(frameWords(code, arg, ack), code);
        return;
    }
    case cmd::Baud:
        if (arg > 4) return;
        // The model takes the new index at once, while the line follows only after the
        // acknowledgement, through the index passed to queueFrame(). The EEPROM block is not
        // changed.
        baudIndex_ = arg;
        ram_[1][para1::Rs232Baudrate] = arg;
        queueFrame(frameWords(code, arg), code, arg);
        return;
    default: return; // the dummy frame asks for nothing
    }
}

FrameWords SensorModel::hardwareWords() const {
    const SimIdentity& id = config_.identity;
    const int code = config_.faults.hardwareReplyCode;
    FrameWords f{};
    f[0] = kSync;
    // A negative fault code means the normal reply code.
    f[1] = code >= 0 ? static_cast<std::uint16_t>(code) : cmd::Hardware;
    f[2] = id.family;
    f[6] = id.pixelCount;
    f[7] = id.tableSpan;
    f[10] = id.firmwareVersion;
    f[11] = id.modelCode;
    f[12] = id.videoResolution;
    return f;
}

// Built from RAM each time, so a changed window or threshold counts from the next picture on.
SceneSetup SensorModel::sceneSetup() const {
    const SimIdentity& id = config_.identity;
    const ParaBlock& p0 = ram_[0];
    SceneSetup s;
    s.pixelCount = id.pixelCount;
    // Any resolution other than 1024 counts as 256.
    s.fullScale = id.videoResolution == 1024 ? 1024 : 256;
    s.evalBegin = p0[para0::EvalBegin];
    s.evalEnd = p0[para0::EvalEnd];
    s.videoThreshold =
        p0[isClLayout(id.modelCode) ? para0::VideoThresholdCl : para0::VideoThresholdStd];
    s.peaks = isPeakModel(id.modelCode);
    return s;
}

// Every call leaves traces: it updates the edges the video picture is drawn from, the extremes,
// the counter and the last measurement.
Measurement SensorModel::measure(SimTime now) {
    const ParaBlock& p0 = ram_[0];
    const ParaBlock& p1 = ram_[1];
    const Edges e = scene_.locate(sceneSetup(), seconds(now));
    edges_ = e;

    Measurement m;
    m.leftEdge = e.left;
    m.rightEdge = e.right;
    m.edgeCount = e.count;
    m.sideLevelA = e.sideLevelA;
    m.sideLevelB = e.sideLevelB;
    // With edges at 100 and 300, mode 0 gives 100, mode 1 gives 300, mode 2 the distance 200, and
    // modes 3 and 4 the centre 200. Unknown modes act like mode 0.
    switch (p0[para0::EvalMode]) {
    case 0: m.measValue = e.left; break;
    case 1: m.measValue = e.right; break;
    case 2: m.measValue = static_cast<std::uint16_t>(e.right - e.left); break;
    case 3:
    case 4: m.measValue = static_cast<std::uint16_t>((e.left + e.right) / 2); break;
    default: m.measValue = e.left; break;
    }

    const std::uint32_t slope = p1[para1::SlopeLow] | std::uint32_t{p1[para1::SlopeHigh]} << 16;
    const auto offset = static_cast<std::int32_t>(p1[para1::OffsetLow] |
                                                  std::uint32_t{p1[para1::OffsetHigh]} << 16);
    // A slope of 1024 means a factor of 1. The factory blocks have slope 1024 and offset 32767, so
    // a value of 500 gives 33267. The product needs 64 bits, and a negative offset can take the
    // sum below 0, hence the clamp.
    const std::int64_t um = std::int64_t{m.measValue} * slope / 1024 + offset;
    m.measValueUm = static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(um, 0, std::numeric_limits<std::uint32_t>::max()));

    m.teachValue = p0[para0::TeachValue];
    const bool housing = !isClLayout(config_.identity.modelCode) &&
                         (p0[para0::HardwareModeStd] == 1 || p0[para0::HardwareModeStd] == 3);
    const int upper = housing ? kHousingTolerance : p0[para0::UpperTolerance];
    const int lower = housing ? kHousingTolerance : p0[para0::LowerTolerance];
    m.hwTolerance = static_cast<std::uint16_t>(upper);
    // The limits themselves are still within tolerance. With teach value 512 and the housing
    // tolerance of 50, 563 gives state 2 and 461 gives state 1, while 462 to 562 leave the state
    // at its initial value. The sums are signed, so a lower limit below 0 does not wrap.
    if (e.count == 0) {
        m.outputState = 3;
    } else if (m.measValue > m.teachValue + upper) {
        m.outputState = 2;
    } else if (m.measValue < m.teachValue - lower) {
        m.outputState = 1;
    }

    if (p0[para0::PowerMode] == 1) {
        // Imitates regulated power: it swings between 300 and 500 over 20 seconds, reaching 500
        // after 5.
        const double wobble = std::sin(2.0 * std::numbers::pi * seconds(now) / 20.0);
        m.actualPower = static_cast<std::uint16_t>(400 + std::lround(100 * wobble));
    } else {
        m.actualPower = std::min<std::uint16_t>(p0[para0::Power], 1000);
    }

    // A picture without edges has no valid value and must not move the extremes.
    if (e.count > 0) {
        if (!maxMinValid_) {
            maxValue_ = minValue_ = m.measValue;
            maxMinValid_ = true;
        }
        maxValue_ = std::max(maxValue_, m.measValue);
        minValue_ = std::min(minValue_, m.measValue);
    }
    m.maxValue = maxValue_;
    m.minValue = minValue_;
    m.aux14 = 1;
    // Teaching and triggered frames measure too, so the counter can jump between two requested
    // measurements.
    m.aux15 = ++counter_;
    last_ = m;
    return m;
}

std::vector<std::uint8_t> SensorModel::videoBlock(std::uint16_t offset, SimTime now) {
    // Block 0 takes a fresh picture of the line; the other blocks read the same one.
    if (offset == 0 || !edges_) {
        const SceneSetup setup = sceneSetup();
        // Normally the edges of the last measurement are used, so that the picture agrees with the
        // values just reported; they are located here only if nothing has been measured yet.
        if (!edges_) edges_ = scene_.locate(setup, seconds(now));
        video_ = scene_.profile(setup, *edges_);
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kVideoBlockBytes + 1);
    for (std::size_t i = 0; i < kVideoBlockBytes / 2; ++i) {
        // The offset counts samples, not bytes. Samples beyond the end of the picture are sent as
        // 0.
        const std::size_t index = offset + i;
        const std::uint16_t sample = index < video_.size() ? video_[index] : 0;
        bytes.push_back(static_cast<std::uint8_t>(sample >> 8));
        bytes.push_back(static_cast<std::uint8_t>(sample & 0xFF));
    }
    switch (config_.faults.video) {
    case VideoFault::Missing: return {};
    case VideoFault::Short: bytes.pop_back(); break;
    case VideoFault::Long: bytes.push_back(0); break;
    case VideoFault::None: break;
    }
    return bytes;
}

void SensorModel::queueFrame(const FrameWords& words, std::uint16_t code, int baudIndexAfter) {
    const Frame f = encodeFrame(words);
    queue(code, std::vector<std::uint8_t>(f.begin(), f.end()), baudIndexAfter);
}

// Cutting comes first, so surplus and garbage are added in full. A 36-byte reply with shortReply
// 30, surplus 2 and garbage 3 leaves as 35 bytes: 3 random, 30 of the reply, 2 surplus.
void SensorModel::applyDistortion(std::vector<std::uint8_t>& bytes) {
    const SimFaults& f = config_.faults;
    if (f.shortReply != 0 && bytes.size() > f.shortReply) bytes.resize(f.shortReply);
    bytes.insert(bytes.end(), f.surplus, kSurplusByte);
    std::vector<std::uint8_t> prefix(f.garbage);
    std::uniform_int_distribution<int> dist(0, 255);
    for (auto& b : prefix) {
        b = static_cast<std::uint8_t>(dist(garbageRng_));
    }
    bytes.insert(bytes.begin(), prefix.begin(), prefix.end());
}

// Replies and triggered frames all pass through here, where delay, drops and distortion are
// applied. Spontaneous frames get no delay.
void SensorModel::queue(std::uint16_t code, std::vector<std::uint8_t> bytes, int baudIndexAfter,
                        bool spontaneous) {
    if (ownReplyMuted_) {
        mutedBaudIndexAfter_ = baudIndexAfter;
        return;
    }
    const SimFaults& f = config_.faults;
    Output out;
    out.baudIndexAfter = baudIndexAfter;
    if (!spontaneous) {
        out.delay = std::chrono::milliseconds(config_.delayMs + f.lateMs);
    }
    if (bytes.empty()) {
        trace(TraceEvent::Kind::Withheld, code, {}, "no reply");
    } else {
        ++replies_;
        // Only replies with content are counted: dropEvery = 3 drops the 3rd, 6th and so on.
        if (f.dropEvery != 0 && replies_ % f.dropEvery == 0) {
            trace(TraceEvent::Kind::Withheld, code, bytes, "reply dropped");
            bytes.clear();
        } else {
            applyDistortion(bytes);
            trace(TraceEvent::Kind::Sent, code, bytes);
        }
    }
    out.bytes = std::move(bytes);
    // A rate change is passed on even without bytes; if its acknowledgement was dropped, the line
    // still has to follow the model.
    if (!out.bytes.empty() || out.baudIndexAfter >= 0) out_.push_back(std::move(out));
}

void SensorModel::tick(SimTime now) {
    const bool triggered = ram_[1][para1::Rs232Mode] == 1 && config_.triggerHz > 0;
    if (!triggered || vanished_) {
        nextTrigger_.reset();
        return;
    }
    const auto period =
        std::chrono::duration_cast<SimTime>(std::chrono::duration<double>(1.0 / config_.triggerHz));
    // The first call only sets the time; the first frame comes one period later.
    if (!nextTrigger_) {
        nextTrigger_ = now + period;
        return;
    }
    if (now < *nextTrigger_) return;
    *nextTrigger_ += period;
    // After a long pause missed triggers are skipped instead of sent in a burst. At 10 Hz with a
    // trigger due at 100 ms, a tick at 350 ms sends one frame and sets the next for 450 ms.
    if (*nextTrigger_ <= now) nextTrigger_ = now + period;
    if (!answering()) return;

    const Frame f = encodeFrame(recorderWords(cmd::RecorderTriggered, measure(now)));
    queue(cmd::RecorderTriggered, std::vector<std::uint8_t>(f.begin(), f.end()), -1, true);
}

std::optional<SimTime> SensorModel::nextTick() const {
    if (vanished_ || ram_[1][para1::Rs232Mode] != 1 || config_.triggerHz <= 0) {
        return std::nullopt;
    }
    // Time 0 stands for "at once" while no trigger is set, so that the caller runs tick(), which
    // sets it.
    return nextTrigger_.value_or(SimTime{0});
}

std::vector<Output> SensorModel::takeOutput() {
    std::vector<Output> out;
    out.swap(out_);
    return out;
}

// Joins the bytes of everything queued, including output left from before this call; delays, rate
// changes and the closing mark are lost.
std::vector<std::uint8_t> SensorModel::respond(std::span<const std::uint8_t> bytes, SimTime now) {
    receive(bytes, now);
    std::vector<std::uint8_t> joined;
    for (const Output& o : takeOutput()) {
        joined.insert(joined.end(), o.bytes.begin(), o.bytes.end());
    }
    return joined;
}

} // namespace kvor::sim
