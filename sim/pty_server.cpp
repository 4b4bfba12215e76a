// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/pty_server.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <system_error>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace kvor::sim {

namespace {

using Clock = std::chrono::steady_clock;

// Back-off after the master reported a hang-up, so the loop never spins on it.
constexpr SimTime kQuietAfterHangup = std::chrono::milliseconds(20);
// Before the port vanishes on purpose: time for the last bytes to reach the
// client's queue, and the longest wait for the client to read them.
constexpr auto kSettleBeforeHangup = std::chrono::milliseconds(20);
constexpr auto kMaxWaitBeforeHangup = std::chrono::milliseconds(1000);
// More output than the line can carry in this time is dropped, as a sensor's
// transmit buffer would overflow.
constexpr SimTime kMaxBacklog = std::chrono::seconds(2);
// Low real-time priority: above every normal thread, below the kernel's own.
constexpr int kRealtimePriority = 10;

// One byte on the line: start bit, 8 data bits, stop bit.
SimTime byteTimeAt(int baudIndex) { return SimTime(10'000'000'000LL / baudRateOf(baudIndex)); }

// Index 1 has no case of its own: it gives 19200 baud through the default, as does any index
// outside 0 to 4.
speed_t speedOf(int baudIndex) {
    switch (baudIndex) {
    case 0: return B9600;
    case 2: return B38400;
    case 3: return B57600;
    case 4: return B115200;
    default: return B19200;
    }
}

// Reads errno, so it has to run before another system call can change it. In start() the text is
// built before fail() closes the descriptors.
std::string errnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Keeps the flags already set and adds close-on-exec, plus O_NONBLOCK on request. After false,
// errno still holds the reason for errnoText().
bool setFlags(int fd, bool nonBlocking) {
    const int fdFlags = fcntl(fd, F_GETFD);
    if (fdFlags < 0 || fcntl(fd, F_SETFD, fdFlags | FD_CLOEXEC) < 0) return false;
    if (!nonBlocking) return true;
    const int flFlags = fcntl(fd, F_GETFL);
    return flFlags >= 0 && fcntl(fd, F_SETFL, flFlags | O_NONBLOCK) >= 0;
}

// The reset to -1 makes a second call harmless, which matters because stop() closes again what the
// server thread or a failed start has already closed.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

} // namespace

// Counts only bytes that are completely out. At 19200 baud a byte takes 520,833 ns, so 2 ms after
// the start 3 bytes are due, not 4.
std::size_t PtyServer::TxItem::dueBy(SimTime now) const {
    if (now < start) return 0;
    // Zero means an unpaced line; it also has to be handled before the division below.
    if (byteTime.count() == 0) return bytes.size();
    const auto whole = static_cast<std::size_t>((now - start) / byteTime);
    return std::min(whole, bytes.size());
}

// config_ gets a copy first because the model then takes the argument by move. Both line rates
// start from the model's index, not from the configuration's.
PtyServer::PtyServer(SimConfig config)
    : config_(config), model_(std::move(config)), lineBaud_(model_.baudIndex()),
      txBaud_(model_.baudIndex()) {}

PtyServer::~PtyServer() { stop(); }

// The server's own notes and the model's events go to the same callback. It can run while mutex_
// is held, so it must not call withModel() or setTrace().
void PtyServer::setTrace(TraceFn trace) {
    std::lock_guard lock(mutex_);
    trace_ = trace;
    model_.setTrace(std::move(trace));
}

// `fn` runs on the caller's thread with the mutex held, so it must not call withModel() again and
// should be short: the server cannot feed or tick the model meanwhile.
void PtyServer::withModel(const std::function<void(SensorModel&)>& fn) {
    {
        std::lock_guard lock(mutex_);
        fn(model_);
    }
    wake(); // the change may bring a deadline forward
}

bool PtyServer::start(std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        closePort();
        closeFd(wakeRead_);
        closeFd(wakeWrite_);
        return false;
    };
    if (started_) return fail("the simulated sensor is already started");
    // Set before the first step that can fail, so a failed start uses up the server's one start
    // too.
    started_ = true;

    masterFd_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (masterFd_ < 0) return fail(errnoText("posix_openpt"));
    // The slave cannot be opened until grantpt and unlockpt have both succeeded.
    if (grantpt(masterFd_) != 0) return fail(errnoText("grantpt"));
    if (unlockpt(masterFd_) != 0) return fail(errnoText("unlockpt"));
    char name[PATH_MAX] = {};
    if (ptsname_r(masterFd_, name, sizeof name) != 0) return fail(errnoText("ptsname"));
    slavePath_ = name;

    slaveFd_ = ::open(name, O_RDWR | O_NOCTTY);
    if (slaveFd_ < 0) return fail(errnoText("open slave"));
    termios tio{};
    if (tcgetattr(slaveFd_, &tio) != 0) return fail(errnoText("tcgetattr"));
    // Without raw mode the terminal layer would echo bytes, translate line ends and act on control
    // characters, which binary frames contain.
    cfmakeraw(&tio);
    cfsetispeed(&tio, speedOf(lineBaud_));
    cfsetospeed(&tio, speedOf(lineBaud_));
    if (tcsetattr(slaveFd_, TCSANOW, &tio) != 0) return fail(errnoText("tcsetattr"));
    // A blocking master would stall the server thread as soon as the client stops reading.
    if (!setFlags(masterFd_, true) || !setFlags(slaveFd_, false)) return fail(errnoText("fcntl"));

    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return fail(errnoText("pipe"));
    wakeRead_ = pipeFds[0];
    wakeWrite_ = pipeFds[1];
    // Both ends must not block: the drain loop in waitForActivity() ends when a read finds the
    // pipe empty, and wake() must return even when it is full.
    if (!setFlags(wakeRead_, true) || !setFlags(wakeWrite_, true)) return fail(errnoText("fcntl"));

    // Zero point of every SimTime in the server; it must be set before the thread first calls
    // elapsed().
    start_ = Clock::now();
    // Set before the thread exists, so that it cannot overwrite the false that run() stores when
    // it ends.
    running_ = true;
    // Process signals belong to the program's own threads: the server thread
    // starts with all of them blocked.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    std::string threadError;
    try {
        thread_ = std::thread(&PtyServer::run, this);
    } catch (const std::system_error& e) {
        threadError = e.what();
    }
    // A new thread inherits its creator's mask, so the caller's mask comes back only now, on the
    // failure path as well.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (!threadError.empty()) {
        running_ = false;
        return fail("cannot start the server thread: " + threadError);
    }
    return true;
}

// The flag is set before the wake-up, so the thread finds it when its wait ends. Descriptors are
// closed only after the join, because the thread uses them until then. Harmless when repeated or
// when the server never started.
void PtyServer::stop() {
    stopRequested_ = true;
    wake();
    if (thread_.joinable()) thread_.join();
    running_ = false;
    closePort();
    closeFd(wakeRead_);
    closeFd(wakeWrite_);
}

void PtyServer::wake() {
    if (wakeWrite_ < 0) return;
    const char b = 1;
    [[maybe_unused]] const auto n = ::write(wakeWrite_, &b, 1); // a full pipe wakes too
}

void PtyServer::closePort() {
    closeFd(masterFd_);
    closeFd(slaveFd_);
}

SimTime PtyServer::elapsed() const {
    return std::chrono::duration_cast<SimTime>(Clock::now() - start_);
}

void PtyServer::traceNote(std::string_view note) {
    if (trace_) trace_(TraceEvent{TraceEvent::Kind::Skipped, 0, {}, note});
}

// Each round feeds the input that is due, lets the model tick, writes the output that is due and
// then sleeps until the next deadline or event. The time is read anew between steps because each
// of them takes some itself.
void PtyServer::run() {
#ifdef __linux__
    // Timed wake-ups pace the line; the default 50 us of timer slack would show.
    if (config_.lineSpeed) ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
    if (config_.realtime) {
        sched_param param{};
        param.sched_priority = kRealtimePriority;
        if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) != 0) {
            traceNote("real-time priority not permitted; serving at normal priority");
        }
    }
    while (!stopRequested_) {
        feedDueInput(elapsed());
        const SimTime now = elapsed();
        {
            std::lock_guard lock(mutex_);
            model_.tick(now);
            schedule(model_.takeOutput(), now);
        }
        // False means the port has vanished on purpose; the thread then ends without stop() being
        // called.
        if (!writeDueOutput(elapsed())) break;
        waitForActivity();
    }
    running_ = false;
}

// The model gets the bytes' due time instead of the present, so a late wake-up of the thread does
// not push the replies back.
void PtyServer::feedDueInput(SimTime now) {
    std::vector<std::uint8_t> chunk;
    while (!rx_.empty() && rx_.front().due <= now) {
        // Bytes that arrive together are handed over together; paced bytes one by one.
        const SimTime due = rx_.front().due;
        chunk.clear();
        while (!rx_.empty() && rx_.front().due == due) {
            chunk.push_back(rx_.front().value);
            rx_.pop_front();
        }
        std::lock_guard lock(mutex_);
        model_.receive(chunk, due);
        schedule(model_.takeOutput(), due);
    }
}

// An output starts at base plus its delay, or when the line is free if that is later. At 19200
// baud a 36-byte frame takes about 18.75 ms: one starting at 10 ms frees the line at 28.75 ms, and
// a reply wanted at 15 ms waits until then.
void PtyServer::schedule(std::vector<Output> outputs, SimTime base) {
    for (Output& o : outputs) {
        // Outputs that change the rate or close the port are kept even on overload; without them
        // the line would miss a change the model has already made.
        if (txFree_ - base > kMaxBacklog && !o.closeAfter && o.baudIndexAfter < 0) {
            traceNote("line overloaded: output dropped");
            continue;
        }
        TxItem item;
        item.bytes = std::move(o.bytes);
        item.byteTime = config_.lineSpeed ? byteTimeAt(txBaud_) : SimTime{0};
        item.start = std::max(base + o.delay, txFree_);
        item.baudIndexAfter = o.baudIndexAfter;
        item.closeAfter = o.closeAfter;
        txFree_ = item.start + item.byteTime * static_cast<long>(item.bytes.size());
        // Changed after the byte time was taken: the acknowledgement still goes out at the old
        // rate, and the next reply uses the new one.
        if (o.baudIndexAfter >= 0) txBaud_ = o.baudIndexAfter;
        tx_.push_back(std::move(item));
    }
}

bool PtyServer::writeDueOutput(SimTime now) {
    while (!tx_.empty()) {
        TxItem& item = tx_.front();
        const std::size_t due = item.dueBy(now);
        // An item without bytes has nothing left to send even before its start, so the start time
        // is checked as well; otherwise a bare close or rate change would take effect too early.
        const bool completes = now >= item.start && due == item.bytes.size();
        // The new rate holds from the moment the last byte of the acknowledgement is
        // out; a client that has read it already finds the line switched.
        if (completes && item.baudIndexAfter >= 0) lineBaud_ = item.baudIndexAfter;
        if (due > item.sent && masterFd_ >= 0) {
            const std::size_t count = due - item.sent;
            ssize_t n;
            do {
                n = ::write(masterFd_, item.bytes.data() + item.sent, count);
            } while (n < 0 && errno == EINTR);
            // What the client's queue cannot take is lost, as on a real line.
            if (n < static_cast<ssize_t>(count)) traceNote("client not reading: bytes lost");
        }
        // Advances past lost bytes too, so they are never sent a second time.
        item.sent = std::max(item.sent, due);
        if (!completes) return true;
        if (item.closeAfter) {
            letClientReadLastReply();
            traceNote("port vanishes");
            closePort();
            tx_.clear();
            return false;
        }
        tx_.pop_front();
    }
    return true;
}

void PtyServer::waitForActivity() {
    const SimTime now = elapsed();
    SimTime deadline = SimTime::max();
    if (!rx_.empty()) deadline = std::min(deadline, rx_.front().due);
    if (!tx_.empty()) {
        const TxItem& item = tx_.front();
        // A paced item that has begun needs a wake-up for its next byte; otherwise the start of
        // the item is what counts.
        deadline = std::min(
            deadline, item.byteTime.count() == 0 || now < item.start ? item.start : item.nextDue());
    }
    {
        std::lock_guard lock(mutex_);
        if (auto t = model_.nextTick()) deadline = std::min(deadline, *t);
    }
    // A hung-up master would end every poll at once, so it is left out until the quiet time is
    // over. It stands second in the array so that a count of 1 omits it.
    const bool listen = masterFd_ >= 0 && now >= masterQuietUntil_;
    if (!listen) deadline = std::min(deadline, masterQuietUntil_);

    pollfd fds[2] = {{wakeRead_, POLLIN, 0}, {masterFd_, POLLIN, 0}};
    timespec timeout{};
    timespec* timeoutPtr = nullptr;
    if (deadline != SimTime::max()) {
        const auto wait = std::max(SimTime{0}, deadline - now);
        timeout.tv_sec = static_cast<time_t>(wait.count() / 1'000'000'000);
        timeout.tv_nsec = static_cast<long>(wait.count() % 1'000'000'000);
        timeoutPtr = &timeout;
    }
    // Timeouts, signals and errors all just return; run() then works out afresh what is due.
    if (::ppoll(fds, listen ? 2 : 1, timeoutPtr, nullptr) <= 0) return;

    if (fds[0].revents & POLLIN) {
        char drain[64];
        while (::read(wakeRead_, drain, sizeof drain) > 0) {
        }
    }
    if (!listen) return;
    // Input is checked before hang-up, since both can be reported together and the last bytes
    // still have to be read.
    if (fds[1].revents & POLLIN) {
        readInput();
    } else if (fds[1].revents & (POLLHUP | POLLERR)) {
        masterQuietUntil_ = elapsed() + kQuietAfterHangup;
    }
}

void PtyServer::readInput() {
    std::uint8_t buf[4096];
    ssize_t n;
    do {
        n = ::read(masterFd_, buf, sizeof buf);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        // EIO: no client holds the slave open; anything else: try again shortly.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            masterQuietUntil_ = elapsed() + kQuietAfterHangup;
        }
        return;
    }
    const SimTime now = elapsed();
    // Checked after the read, so that mismatched bytes leave the queue and cannot turn up later as
    // good ones.
    if (config_.baudCheck && !clientSpeedMatches()) {
        traceNote("line speed mismatch: bytes garbled");
        return;
    }
    if (!config_.lineSpeed) {
        for (ssize_t i = 0; i < n; ++i) {
            rx_.push_back({buf[i], now});
        }
        return;
    }
    const SimTime byteTime = byteTimeAt(lineBaud_);
    // A byte is due when its stop bit has passed. On an idle line at 19200 baud the first is due
    // about 0.52 ms after the read, the second at 1.04 ms; on a busy line they follow the bytes
    // before them.
    SimTime due = std::max(rxFree_, now);
    for (ssize_t i = 0; i < n; ++i) {
        due += byteTime;
        rx_.push_back({buf[i], due});
    }
    rxFree_ = due;
}

// A hang-up discards what the client has not read yet; give it a moment to read
// the last reply first.
void PtyServer::letClientReadLastReply() const {
    const auto settled = Clock::now() + kSettleBeforeHangup;
    const auto latest = Clock::now() + kMaxWaitBeforeHangup;
    while (Clock::now() < latest && !stopRequested_) {
        int pending = 0;
        if (::ioctl(slaveFd_, FIONREAD, &pending) != 0) return;
        if (pending == 0 && Clock::now() >= settled) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Terminal settings belong to the device, not to a descriptor, so the server's own slave
// descriptor shows the rate the client set. When they cannot be read, the rates count as equal.
bool PtyServer::clientSpeedMatches() const {
    termios tio{};
    if (slaveFd_ < 0 || tcgetattr(slaveFd_, &tio) != 0) return true;
    return cfgetospeed(&tio) == speedOf(lineBaud_);
}

} // namespace kvor::sim
