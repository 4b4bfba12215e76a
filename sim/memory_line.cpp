// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/memory_line.h"

#include <algorithm>
#include <deque>
#include <string>
#include <utility>

namespace kvor::sim {

namespace {

using namespace std::chrono_literals;
using TaskId = VirtualEventLoop::TaskId;

// When the far end hangs up on purpose, its last bytes get time to settle in
// the PC's queue, then the PC gets up to a second to read them, as with the
// pseudo-terminal server; a hang-up discards whatever is still unread.
constexpr SimTime kSettleBeforeHangup = 20ms;
constexpr SimTime kMaxWaitBeforeHangup = 1000ms;
constexpr SimTime kHangupPoll = 1ms;
// More output than the line can carry in this time is dropped, as a sensor's
// transmit buffer would overflow.
constexpr SimTime kMaxBacklog = 2s;

// Time `count` bytes take on the line at `baudRate`: start bit, 8 data bits,
// stop bit each.
SimTime lineTime(std::size_t count, int baudRate) {
    return SimTime(static_cast<std::int64_t>(count) * 10'000'000'000LL / baudRate);
}

// What a port on the PC's end holds; shared with the line so that the line can
// deliver to it and tell it about a lost device.
struct PcEnd {
    bool open = false;
    int baudRate = 0;
    std::deque<std::uint8_t> input;
    std::function<void()> arrived;
    std::function<void()> lost;
};

void runCallback(const std::function<void()>& callback) {
    if (!callback) return;
    const std::function<void()> copy = callback; // it may close or replace the port
    copy();
}

} // namespace

ScriptedFarEnd::ScriptedFarEnd(Script script, int baudIndex)
    : script_(std::move(script)), baudIndex_(baudIndex) {}

void ScriptedFarEnd::receive(std::span<const std::uint8_t> bytes, SimTime) {
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    std::size_t used = 0;
    while (pending_.size() - used >= kFrameBytes) {
        Frame frame{};
        std::copy_n(pending_.begin() + static_cast<std::ptrdiff_t>(used), kFrameBytes,
                    frame.begin());
        used += kFrameBytes;
        frames_.push_back(frame);
        if (!script_) continue;
        for (Output& o : script_(frame)) {
            if (o.baudIndexAfter >= 0) baudIndex_ = o.baudIndexAfter;
            out_.push_back(std::move(o));
        }
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
}

std::vector<Output> ScriptedFarEnd::takeOutput() {
    std::vector<Output> out;
    out.swap(out_);
    return out;
}

// The line: bytes from the PC on their way to the far end, the far end's
// output on its way to the PC, and the far end's own rate and fate. Every
// arrival is a task of the loop; tasks hold the line weakly, so a line that is
// gone leaves only harmless no-ops behind.
class MemoryLine::Wire : public std::enable_shared_from_this<Wire> {
  public:
    Wire(VirtualEventLoop& loop, std::unique_ptr<FarEnd> farEnd, SensorModel* model,
         LineOptions options)
        : loop_(loop), farEnd_(std::move(farEnd)), model_(model), options_(options),
          txBaud_(farEnd_->baudIndex()), lineBaud_(farEnd_->baudIndex()) {}

    // Once shared: plans the far end's first frame of its own.
    void start() { replanTick(); }

    int open(const std::shared_ptr<PcEnd>& end, int baudRate) {
        if (vanished_) return link::PORT_NOT_FOUND;
        if (openError_) return *openError_;
        if (baudRate <= 0) return link::PORT_INVALID_PARAMETER;
        if (const auto other = attached_.lock(); other && other->open) {
            return link::PORT_CANNOT_OPEN; // the device is busy
        }
        takeInDue(); // what arrived while no port was open is lost
        end->open = true;
        end->baudRate = baudRate;
        end->input.clear();
        attached_ = end;
        return 0;
    }

    void close(PcEnd& end) {
        if (attached_.lock().get() == &end) {
            dropArrivals();
            attached_.reset();
        }
        end.open = false;
        end.baudRate = 0;
        end.input.clear();
    }

    void fromPc(const PcEnd& end, std::span<const std::uint8_t> bytes) {
        written_.insert(written_.end(), bytes.begin(), bytes.end());
        if (vanished_ || bytes.empty()) return;
        // At another rate than the far end's the bytes arrive garbled: ignored.
        if (options_.baudCheck && end.baudRate != baudRateOf(lineBaudIndex())) return;
        if (!options_.lineSpeed) {
            toFarEnd(bytes, loop_.now());
            return;
        }
        const SimTime due = std::max(rxFree_, loop_.now()) + lineTime(bytes.size(), end.baudRate);
        rxFree_ = due;
        const std::uint64_t serial = nextSerial_++;
        const TaskId task = schedule(due, [serial](Wire& w) { w.deliver(serial); });
        deliveries_.push_back({serial, due, {bytes.begin(), bytes.end()}, task});
    }

    // Moves every byte that has arrived by now into the open port's queue.
    void takeInDue() {
        const auto end = attached_.lock();
        const SimTime now = loop_.now();
        for (Arrival& a : arrivals_) {
            if (a.due > now) break;
            if (a.takenIn) continue;
            if (end && end->open)
                end->input.insert(end->input.end(), a.bytes.begin(), a.bytes.end());
            a.bytes.clear();
            a.takenIn = true;
        }
    }

    void flushOutput() {
        for (const Delivery& d : deliveries_) {
            loop_.cancel(d.task);
        }
        deliveries_.clear();
        rxFree_ = std::min(rxFree_, loop_.now());
    }

    void withModel(const std::function<void(SensorModel&)>& fn) {
        if (!model_) return;
        fn(*model_);
        pump(loop_.now());
        replanTick();
    }

    const SensorModel* model() const { return model_; }
    const std::vector<std::uint8_t>& written() const { return written_; }

    int openBaudRate() const {
        const auto end = attached_.lock();
        return end && end->open ? end->baudRate : 0;
    }

    // The far end switches its rate once the last byte of its acknowledgement
    // is out; a PC that has read it finds the line switched.
    int lineBaudIndex() const {
        int index = lineBaud_;
        for (const BaudSwitch& s : switches_) {
            if (s.when > loop_.now()) break;
            index = s.baudIndex;
        }
        return index;
    }

    void failOpens(std::optional<link::PortError> error) { openError_ = error; }
    bool vanished() const { return vanished_; }

    void loseDevice() {
        if (vanished_) return;
        vanished_ = true;
        cancel(tickTask_);
        cancel(hangupTask_);
        flushOutput();
        dropArrivals();
        const auto end = attached_.lock();
        attached_.reset();
        if (!end || !end->open) return;
        end->open = false;
        end->baudRate = 0;
        end->input.clear();
        // The port hears of it from the event processing, once.
        loop_.at(loop_.now(), [weakEnd = std::weak_ptr<PcEnd>(end)] {
            if (const auto e = weakEnd.lock()) runCallback(e->lost);
        });
    }

  private:
    struct Arrival {
        std::uint64_t serial;
        SimTime due;
        std::vector<std::uint8_t> bytes;
        TaskId notice;
        bool takenIn = false; // read, counted or flushed before its notice ran
    };
    struct Delivery {
        std::uint64_t serial;
        SimTime due;
        std::vector<std::uint8_t> bytes;
        TaskId task;
    };
    struct BaudSwitch {
        SimTime when;
        int baudIndex;
    };

    template <class Fn> TaskId schedule(SimTime when, Fn fn) {
        return loop_.at(when, [weak = weak_from_this(), fn = std::move(fn)] {
            if (const auto w = weak.lock()) fn(*w);
        });
    }

    void cancel(std::optional<TaskId>& task) {
        if (task) loop_.cancel(*task);
        task.reset();
    }

    void deliver(std::uint64_t serial) {
        const auto it = std::find_if(deliveries_.begin(), deliveries_.end(),
                                     [&](const Delivery& d) { return d.serial == serial; });
        if (it == deliveries_.end()) return;
        const std::vector<std::uint8_t> bytes = std::move(it->bytes);
        const SimTime due = it->due;
        deliveries_.erase(it);
        toFarEnd(bytes, due);
    }

    void toFarEnd(std::span<const std::uint8_t> bytes, SimTime at) {
        farEnd_->receive(bytes, at);
        pump(at);
        replanTick();
    }

    // Puts the far end's output on the line, each piece after its delay and
    // after whatever is still going out.
    void pump(SimTime base) {
        std::vector<Output> outputs = farEnd_->takeOutput();
        for (Output& o : outputs) {
            if (closing_ || vanished_) return; // nothing follows a hang-up
            if (txFree_ - base > kMaxBacklog && !o.closeAfter && o.baudIndexAfter < 0) continue;
            const SimTime start = std::max(base + o.delay, txFree_);
            const int rate = baudRateOf(txBaud_);
            const std::size_t count = o.bytes.size();
            if (options_.lineSpeed) {
                for (std::size_t k = 0; k < count; ++k) {
                    addArrival(start + lineTime(k + 1, rate), {o.bytes[k]});
                }
                txFree_ = start + lineTime(count, rate);
            } else {
                if (count > 0) addArrival(start, std::move(o.bytes));
                txFree_ = start;
            }
            if (o.baudIndexAfter >= 0) {
                txBaud_ = o.baudIndexAfter;
                switches_.push_back({txFree_, o.baudIndexAfter});
            }
            if (o.closeAfter) {
                closing_ = true;
                hangupTask_ = schedule(txFree_, [](Wire& w) { w.hangUp(); });
            }
        }
    }

    void addArrival(SimTime due, std::vector<std::uint8_t> bytes) {
        const std::uint64_t serial = nextSerial_++;
        const TaskId notice = schedule(due, [serial](Wire& w) { w.arrive(serial); });
        arrivals_.push_back({serial, due, std::move(bytes), notice});
    }

    // An arrival's notice: the bytes go to the open port, which hears of them.
    void arrive(std::uint64_t serial) {
        takeInDue();
        const auto it = std::find_if(arrivals_.begin(), arrivals_.end(),
                                     [&](const Arrival& a) { return a.serial == serial; });
        if (it != arrivals_.end()) arrivals_.erase(it);
        const auto end = attached_.lock();
        if (end && end->open) runCallback(end->arrived);
    }

    void dropArrivals() {
        for (const Arrival& a : arrivals_) {
            loop_.cancel(a.notice);
        }
        arrivals_.clear();
    }

    void replanTick() {
        const std::optional<SimTime> next =
            vanished_ || closing_ ? std::nullopt : farEnd_->nextTick();
        if (!next) {
            cancel(tickTask_);
            return;
        }
        const SimTime when = std::max(*next, loop_.now());
        if (tickTask_ && tickAt_ == when) return;
        cancel(tickTask_);
        tickAt_ = when;
        tickTask_ = schedule(when, [](Wire& w) { w.tick(); });
    }

    void tick() {
        tickTask_.reset();
        farEnd_->tick(loop_.now());
        pump(loop_.now());
        replanTick();
    }

    // The bytes before the hang-up are out: wait for the PC to read them.
    void hangUp() {
        hangupTask_.reset();
        hangupDeadline_ = loop_.now() + kMaxWaitBeforeHangup;
        hangupTask_ = schedule(loop_.now() + kSettleBeforeHangup, [](Wire& w) { w.awaitRead(); });
    }

    void awaitRead() {
        hangupTask_.reset();
        takeInDue();
        const auto end = attached_.lock();
        const bool unread = end && end->open && !end->input.empty();
        if (unread && loop_.now() < hangupDeadline_) {
            hangupTask_ = schedule(loop_.now() + kHangupPoll, [](Wire& w) { w.awaitRead(); });
            return;
        }
        loseDevice();
    }

    VirtualEventLoop& loop_;
    std::unique_ptr<FarEnd> farEnd_;
    SensorModel* model_; // the far end, when it is the simulated sensor
    LineOptions options_;

    std::weak_ptr<PcEnd> attached_; // the open port, if any
    std::optional<link::PortError> openError_;
    bool vanished_ = false;
    bool closing_ = false; // a hang-up is on the line: nothing more goes out
    std::vector<std::uint8_t> written_;
    std::uint64_t nextSerial_ = 1;

    // From the PC to the far end (paced lines only).
    std::deque<Delivery> deliveries_;
    SimTime rxFree_{0}; // when the PC's side is free for the next byte

    // From the far end to the PC.
    std::deque<Arrival> arrivals_;
    SimTime txFree_{0}; // when the far end's side is free for the next piece
    int txBaud_;        // rate of the next piece put on the line
    int lineBaud_;      // the far end's rate before the switches below
    std::deque<BaudSwitch> switches_;

    std::optional<TaskId> tickTask_;
    SimTime tickAt_{0};
    std::optional<TaskId> hangupTask_;
    SimTime hangupDeadline_{0};
};

class MemoryLine::PcPort final : public link::Port {
  public:
    explicit PcPort(std::weak_ptr<Wire> wire)
        : wire_(std::move(wire)), end_(std::make_shared<PcEnd>()) {}
    ~PcPort() override { close(); }
    PcPort(const PcPort&) = delete;
    PcPort& operator=(const PcPort&) = delete;

    int open(const std::string&, int baudRate) override {
        close();
        const auto wire = wire_.lock();
        return wire ? wire->open(end_, baudRate) : link::PORT_NOT_FOUND;
    }

    void close() override {
        if (const auto wire = wire_.lock()) {
            wire->close(*end_);
        } else {
            end_->open = false;
            end_->input.clear();
        }
    }

    bool isOpen() const override { return end_->open && !wire_.expired(); }

    int write(const std::uint8_t* data, int n) override {
        const auto wire = wire_.lock();
        if (!wire || !end_->open) return link::PORT_NOT_OPEN;
        if (n < 0 || (n > 0 && data == nullptr)) return link::PORT_INVALID_PARAMETER;
        wire->fromPc(*end_, std::span<const std::uint8_t>(data, static_cast<std::size_t>(n)));
        return n;
    }

    int read(std::uint8_t* data, int n) override {
        takeIn();
        if (n <= 0 || data == nullptr) return 0;
        auto& input = end_->input;
        const auto count = std::min(static_cast<std::size_t>(n), input.size());
        std::copy_n(input.begin(), count, data);
        input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(count));
        return static_cast<int>(count);
    }

    int bytesWaiting() override {
        takeIn();
        return static_cast<int>(end_->input.size());
    }

    void flushInput() override {
        takeIn();
        end_->input.clear();
    }

    void flushOutput() override {
        const auto wire = wire_.lock();
        if (wire && end_->open) wire->flushOutput();
    }

    void onBytesArrived(std::function<void()> callback) override {
        end_->arrived = std::move(callback);
    }
    void onDeviceLost(std::function<void()> callback) override { end_->lost = std::move(callback); }

  private:
    void takeIn() {
        const auto wire = wire_.lock();
        if (wire && end_->open) wire->takeInDue();
    }

    std::weak_ptr<Wire> wire_;
    std::shared_ptr<PcEnd> end_;
};

MemoryLine::MemoryLine(VirtualEventLoop& loop, SimConfig config) {
    const LineOptions options{config.lineSpeed, config.baudCheck};
    auto model = std::make_unique<SensorModel>(std::move(config));
    SensorModel* raw = model.get();
    wire_ = std::make_shared<Wire>(loop, std::move(model), raw, options);
    wire_->start();
}

MemoryLine::MemoryLine(VirtualEventLoop& loop, std::unique_ptr<FarEnd> farEnd,
                       LineOptions options) {
    if (!farEnd) farEnd = std::make_unique<ScriptedFarEnd>(nullptr); // a far end that never answers
    wire_ = std::make_shared<Wire>(loop, std::move(farEnd), nullptr, options);
    wire_->start();
}

MemoryLine::~MemoryLine() = default;

link::PortFactory MemoryLine::portFactory() {
    return [weak = std::weak_ptr<Wire>(wire_)]() -> std::unique_ptr<link::Port> {
        return std::make_unique<PcPort>(weak);
    };
}

const SensorModel* MemoryLine::model() const { return wire_->model(); }

void MemoryLine::withModel(const std::function<void(SensorModel&)>& fn) { wire_->withModel(fn); }

const std::vector<std::uint8_t>& MemoryLine::written() const { return wire_->written(); }

std::vector<Frame> MemoryLine::writtenFrames() const {
    const std::vector<std::uint8_t>& bytes = wire_->written();
    std::vector<Frame> frames;
    for (std::size_t at = 0; at + kFrameBytes <= bytes.size(); at += kFrameBytes) {
        Frame f{};
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), kFrameBytes, f.begin());
        frames.push_back(f);
    }
    return frames;
}

int MemoryLine::openBaudRate() const { return wire_->openBaudRate(); }

int MemoryLine::lineBaudIndex() const { return wire_->lineBaudIndex(); }

void MemoryLine::failOpens(std::optional<link::PortError> error) { wire_->failOpens(error); }

void MemoryLine::vanish() { wire_->loseDevice(); }

bool MemoryLine::vanished() const { return wire_->vanished(); }

} // namespace kvor::sim
