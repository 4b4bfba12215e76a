// SPDX-License-Identifier: GPL-3.0-or-later
// A serial line in memory, with the simulated sensor (or a scripted stand-in)
// at its far end, on the virtual clock of a VirtualEventLoop. It behaves like
// the pseudo-terminal server seen through a serial port: replies come after
// their delay, one after the other, paced at the line rate when asked; the far
// end changes its rate after acknowledging command 190; the device can vanish.
// No threads: every arrival is a task of the loop, so the program's waits see
// the bytes while they process events.
#pragma once

#include "link/port.h"
#include "sim/sensor_model.h"
#include "sim/sim_config.h"
#include "sim/virtual_event_loop.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace kvor::sim {

// A far end for tests that need replies the sensor never gives: every
// 36-byte frame the PC writes (assembled from whatever arrives) goes to the
// script, and what it returns is sent back.
class ScriptedFarEnd final : public FarEnd {
  public:
    using Script = std::function<std::vector<Output>(const Frame&)>;

    explicit ScriptedFarEnd(Script script, int baudIndex = 1);

    void receive(std::span<const std::uint8_t> bytes, SimTime now) override;
    std::vector<Output> takeOutput() override;
    std::optional<SimTime> nextTick() const override { return std::nullopt; }
    void tick(SimTime) override {}
    // Follows the baudIndexAfter of the script's outputs.
    int baudIndex() const override { return baudIndex_; }

    // Every frame handed to the script, in order.
    const std::vector<Frame>& frames() const { return frames_; }

  private:
    Script script_;
    int baudIndex_;
    std::vector<std::uint8_t> pending_;
    std::vector<Frame> frames_;
    std::vector<Output> out_;
};

// How the line itself behaves, whatever is at its far end.
struct LineOptions {
    bool lineSpeed = false; // every byte takes 10 bit times at the sender's rate
    bool baudCheck = false; // the far end ignores bytes sent at a rate other than its own
};

class MemoryLine {
  public:
    // The simulated sensor at the far end; the line follows the
    // configuration's lineSpeed and baudCheck.
    explicit MemoryLine(VirtualEventLoop& loop, SimConfig config = {});
    MemoryLine(VirtualEventLoop& loop, std::unique_ptr<FarEnd> farEnd, LineOptions options = {});
    ~MemoryLine();
    MemoryLine(const MemoryLine&) = delete;
    MemoryLine& operator=(const MemoryLine&) = delete;

    // Makes ports on the PC's end of this line, a new one for every call.
    // One port at a time can be open; the far end keeps its state across
    // opens. Ports may outlive the line (they fail to open then); the loop
    // must outlive both.
    link::PortFactory portFactory();

    // The simulated sensor at the far end; null when it is scripted.
    const SensorModel* model() const;
    // Changes the simulated sensor (nothing when the far end is scripted).
    void withModel(const std::function<void(SensorModel&)>& fn);

    // Every byte the PC wrote while open, in order, and the same cut into frames.
    const std::vector<std::uint8_t>& written() const;
    std::vector<Frame> writtenFrames() const;
    // Baud rate of the open port; 0 while none is open.
    int openBaudRate() const;
    // Baud index the far end's side of the line runs at now.
    int lineBaudIndex() const;

    // From now on opens fail with `error`; nullopt lets them succeed again.
    void failOpens(std::optional<link::PortError> error);
    // The device disappears now: the open port closes at once and hears of
    // it from the next event processing; later opens fail with PORT_NOT_FOUND.
    void vanish();
    bool vanished() const;

  private:
    class Wire;   // the line's state, shared with its ports and the loop's tasks
    class PcPort; // a port on the PC's end

    std::shared_ptr<Wire> wire_;
};

} // namespace kvor::sim
