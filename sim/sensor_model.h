// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated K-VOR-MX sensor: bytes in, bytes out. It assembles 36-byte
// command frames from whatever arrives, answers them the way the sensor does,
// and sends recorder frames by itself when its RS-232-Mode asks for that.
// No port, no thread, no event loop: time is passed in by the caller.
#pragma once

#include "sim/sensor_defaults.h"
#include "sim/sensor_scene.h"
#include "sim/sim_config.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <span>
#include <string_view>
#include <vector>

namespace kvor::sim {

inline constexpr std::size_t kFrameBytes = 36;
inline constexpr std::size_t kFrameWords = 18;
inline constexpr std::uint16_t kSync = 85;
inline constexpr std::uint16_t kEchoCode = 0x00AA;
inline constexpr std::size_t kFirmwareTextBytes = 72;
inline constexpr std::size_t kVideoBlockBytes = 128;
inline constexpr std::size_t kFlashWords = 2048;

// Command codes the sensor understands (19 is its own spontaneous recorder frame).
namespace cmd {
inline constexpr std::uint16_t Dummy = 0;
inline constexpr std::uint16_t WriteRam = 1;
inline constexpr std::uint16_t ReadRam = 2;
inline constexpr std::uint16_t WriteEeprom = 3;
inline constexpr std::uint16_t ReadEeprom = 4;
inline constexpr std::uint16_t Echo = 5;
inline constexpr std::uint16_t Teach = 6;
inline constexpr std::uint16_t Firmware = 7;
inline constexpr std::uint16_t Measure = 8;
inline constexpr std::uint16_t Video = 9;
inline constexpr std::uint16_t Hardware = 10;
inline constexpr std::uint16_t ResetMaxMin = 11;
inline constexpr std::uint16_t Recorder = 18;
inline constexpr std::uint16_t RecorderTriggered = 19;
inline constexpr std::uint16_t FlashErase = 101;
inline constexpr std::uint16_t FlashWrite = 102;
inline constexpr std::uint16_t Baud = 190;
} // namespace cmd

using FrameWords = std::array<std::uint16_t, kFrameWords>;
using Frame = std::array<std::uint8_t, kFrameBytes>;
using SimTime = std::chrono::nanoseconds; // time since the sensor was switched on

bool isKnownCommand(std::uint16_t code);
std::string_view commandName(std::uint16_t code);

Frame encodeFrame(const FrameWords& words);
FrameWords decodeFrame(std::span<const std::uint8_t, kFrameBytes> bytes);
// A command frame: sync, command, argument, then up to 15 data words (the rest 0).
Frame commandFrame(std::uint16_t command, std::uint16_t argument,
                   std::span<const std::uint16_t> data = {});

enum class Memory { Ram, Eeprom };

// One piece of output for the line, in the order it is to be sent.
struct Output {
    std::vector<std::uint8_t> bytes;
    SimTime delay{0};        // pause between the end of the request and the first byte
    int baudIndexAfter = -1; // when >= 0: the line runs at this baud index once the bytes are out
    bool closeAfter = false; // the port disappears once the bytes are out
};

// Whatever sits at the far end of a serial line: bytes in, replies out, and
// frames of its own over time. The sensor model is one; tests script others.
class FarEnd {
  public:
    virtual ~FarEnd() = default;
    // Bytes from the line; `now` is the moment the last of them has arrived.
    virtual void receive(std::span<const std::uint8_t> bytes, SimTime now) = 0;
    // Everything produced since the last call, in line order.
    virtual std::vector<Output> takeOutput() = 0;
    // When tick() next has something to do; empty when nothing is pending.
    virtual std::optional<SimTime> nextTick() const = 0;
    virtual void tick(SimTime now) = 0;
    // Baud index the far end runs at (0..4 = 9600..115200).
    virtual int baudIndex() const = 0;
};

// The content of one measurement frame.
struct Measurement {
    std::uint16_t leftEdge = 0;
    std::uint16_t rightEdge = 0;
    std::uint16_t measValue = 0;
    std::uint32_t measValueUm = 0;
    std::uint16_t teachValue = 0;
    std::uint16_t hwTolerance = 0;
    std::uint16_t edgeCount = 0;
    std::uint16_t sideLevelA = 0;
    std::uint16_t sideLevelB = 0;
    std::uint16_t actualPower = 0;
    std::uint16_t maxValue = 0;
    std::uint16_t minValue = 0;
    std::uint16_t outputState = 0;
    std::uint16_t aux14 = 0;
    std::uint16_t aux15 = 0;
};

struct TraceEvent {
    enum class Kind {
        Received, // a command frame was taken from the line
        Sent,     // a reply or spontaneous frame goes out
        Skipped,  // bytes that did not form a frame were thrown away
        Withheld, // a reply that a fault option suppressed
    };
    Kind kind = Kind::Received;
    std::uint16_t code = 0; // command code received, or the command a reply answers
    std::span<const std::uint8_t> bytes;
    std::string_view note;
};
using TraceFn = std::function<void(const TraceEvent&)>;

// Bytes to answer a request with in place of the sensor's own reply (a
// replayed trace), or nothing: the sensor answers itself.
using ReplyOverride = std::function<std::optional<std::vector<std::uint8_t>>(
    std::span<const std::uint8_t, kFrameBytes> request)>;

class SensorModel : public FarEnd {
  public:
    explicit SensorModel(SimConfig config = {});

    // Bytes from the line; `now` is the moment the last of them has arrived.
    void receive(std::span<const std::uint8_t> bytes, SimTime now) override;
    // Lets the sensor act by itself (externally triggered recorder frames).
    void tick(SimTime now) override;
    // When tick() next has something to do; empty when nothing is pending.
    std::optional<SimTime> nextTick() const override;
    // Everything produced since the last call, in line order.
    std::vector<Output> takeOutput() override;
    // receive() then takeOutput(), all bytes joined (delays ignored). For tests.
    std::vector<std::uint8_t> respond(std::span<const std::uint8_t> bytes,
                                      SimTime now = SimTime{0});

    int baudIndex() const override { return baudIndex_; }
    bool vanished() const { return vanished_; }
    std::uint32_t framesReceived() const { return frames_; }
    const ParaBlock& block(Memory memory, int index) const;
    void setBlock(Memory memory, int index, const ParaBlock& block);
    const std::array<std::uint16_t, kFlashWords>& flashTable() const { return flash_; }
    const std::optional<Measurement>& lastMeasurement() const { return last_; }
    std::array<std::uint8_t, kFirmwareTextBytes> firmwareText() const;

    const SimConfig& config() const { return config_; }
    SimIdentity& identity() { return config_.identity; }
    SimFaults& faults() { return config_.faults; }
    void setTrace(TraceFn trace) { trace_ = std::move(trace); }
    // Asked for every request the sensor answers. A reply it gives goes out
    // instead of the sensor's own (the faults still apply); the sensor
    // follows the request all the same (memory, baud rate, flash).
    void setReplyOverride(ReplyOverride override) { override_ = std::move(override); }

  private:
    void handleFrame(std::span<const std::uint8_t, kFrameBytes> bytes, SimTime now);
    // With the liveSettings option: the PARA0 of a request into RAM.
    void takeLiveSettings(std::span<const std::uint16_t> para0);
    bool answering() const;
    void answer(const FrameWords& words, SimTime now);
    Measurement measure(SimTime now);
    SceneSetup sceneSetup() const;
    FrameWords hardwareWords() const;
    std::vector<std::uint8_t> videoBlock(std::uint16_t offset, SimTime now);
    void queue(std::uint16_t code, std::vector<std::uint8_t> bytes, int baudIndexAfter = -1,
               bool spontaneous = false);
    void applyDistortion(std::vector<std::uint8_t>& bytes);
    void queueFrame(const FrameWords& words, std::uint16_t code, int baudIndexAfter = -1);
    void trace(TraceEvent::Kind kind, std::uint16_t code, std::span<const std::uint8_t> bytes,
               std::string_view note = {});

    SimConfig config_;
    Scene scene_;
    std::minstd_rand garbageRng_;
    std::array<ParaBlock, 2> ram_{};
    std::array<ParaBlock, 2> eeprom_{};
    std::array<std::uint16_t, kFlashWords> flash_{};
    int baudIndex_ = 1;

    std::vector<std::uint8_t> rx_;
    SimTime lastRx_{0};
    std::vector<Output> out_;
    std::uint32_t frames_ = 0;
    std::uint32_t replies_ = 0;
    bool vanished_ = false;

    std::optional<Edges> edges_;
    VideoProfile video_{};
    std::optional<Measurement> last_;
    bool maxMinValid_ = false;
    std::uint16_t maxValue_ = 0;
    std::uint16_t minValue_ = 0;
    std::uint16_t counter_ = 0;
    std::optional<SimTime> nextTrigger_;

    TraceFn trace_;
    ReplyOverride override_;
    // While the sensor follows a request whose reply is given: its own
    // reply is not queued, only the line's baud change after it noted.
    bool ownReplyMuted_ = false;
    int mutedBaudIndexAfter_ = -1;
};

} // namespace kvor::sim
