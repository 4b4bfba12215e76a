// SPDX-License-Identifier: GPL-3.0-or-later
// The soak child: the real program objects on the real Qt event loop, talking
// to the simulated sensor through a pseudo-terminal at 115200 baud with line
// emulation. It cycles through RUN, VIDEO and recordings in RS-232-Mode 0 and
// 1 for random durations, stops each as the STOP buttons do, and switches the
// sensor's faults between and during them.
#include "bench/soak.h"

#include "app/program.h"
#include "bench/program_harness.h"
#include "protocol/identification.h"
#include "protocol/screen.h"
#include "sim/pty_server.h"
#include "sim/sensor_model.h"
#include "ui/widget_values.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>

#include <QApplication>
#include <QObject>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

namespace kvor::soak {

using namespace kvor::ui;

// --- Counts over the pipe ------------------------------------------------------

Counts& Counts::operator+=(const Counts& o) {
    // Each counter is added by name, so a new field in Counts needs a line here as well as in
    // line() and parse(), or totals silently leave it out.
    measurements += o.measurements;
    videoProfiles += o.videoProfiles;
    samples += o.samples;
    runs += o.runs;
    videos += o.videos;
    polledRecordings += o.polledRecordings;
    triggeredRecordings += o.triggeredRecordings;
    timeouts += o.timeouts;
    reconnects += o.reconnects;
    reconnectFailures += o.reconnectFailures;
    faultSwitches += o.faultSwitches;
    sensorFrames += o.sensorFrames;
    return *this;
}

std::string Counts::line() const {
    std::ostringstream out;
    // The order of the twelve numbers is the whole format: nothing names them, so parse() must
    // read them in exactly this order.
    out << "C " << measurements << ' ' << videoProfiles << ' ' << samples << ' ' << runs << ' '
        << videos << ' ' << polledRecordings << ' ' << triggeredRecordings << ' ' << timeouts << ' '
        << reconnects << ' ' << reconnectFailures << ' ' << faultSwitches << ' ' << sensorFrames
        << '\n';
    return out.str();
}

std::optional<Counts> Counts::parse(const std::string& line) {
    std::istringstream in(line);
    std::string tag;
    Counts c;
    in >> tag >> c.measurements >> c.videoProfiles >> c.samples >> c.runs >> c.videos >>
        c.polledRecordings >> c.triggeredRecordings >> c.timeouts >> c.reconnects >>
        c.reconnectFailures >> c.faultSwitches >> c.sensorFrames;
    // A failed extraction leaves the stream in its fail state, so a line with too few numbers,
    // such as "C 5 0 2", gives nullopt instead of half-filled counts. Text after the twelfth
    // number is not looked at.
    if (tag != "C" || !in) return std::nullopt;
    return c;
}

namespace {

// --- The screen, counted -------------------------------------------------------

// Passes everything the sequences report on to the program's views and counts
// the frames drawn.
class CountingScreen : public bench::ForwardingScreen {
  public:
    CountingScreen(protocol::Screen& views, Counts& counts) : ForwardingScreen(views), c_(counts) {}

    void drawMeasurement() override {
        ++c_.measurements;
        ForwardingScreen::drawMeasurement();
    }
    void drawVideo() override {
        ++c_.videoProfiles;
        ForwardingScreen::drawVideo();
    }
    void drawSample() override {
        ++c_.samples;
        ForwardingScreen::drawSample();
    }

  private:
    // Refers to the counters of the Soak object, which therefore have to outlive this screen.
    Counts& c_;
};

// --- The soak ------------------------------------------------------------------

enum class Activity { Run, Video, PolledRecording, TriggeredRecording };

const char* Name(Activity a) {
    switch (a) {
    case Activity::Run: return "RUN";
    case Activity::Video: return "VIDEO";
    case Activity::PolledRecording: return "REC0";
    case Activity::TriggeredRecording: return "REC1";
    }
    return "?";
}

const char* Name(sim::VideoFault f) {
    switch (f) {
    case sim::VideoFault::None: return "none";
    case sim::VideoFault::Missing: return "missing";
    case sim::VideoFault::Short: return "short";
    case sim::VideoFault::Long: return "long";
    }
    return "?";
}

// Each part brings its own leading space, so callers append the result directly after "faults":
// lateMs 200 with dropEvery 5 gives " late=200ms drop-every=5". A zero means that fault is off and
// is left out.
std::string Describe(const sim::SimFaults& f) {
    std::ostringstream out;
    if (f.lateMs) out << " late=" << f.lateMs << "ms";
    if (f.dropEvery) out << " drop-every=" << f.dropEvery;
    if (f.shortReply) out << " short=" << f.shortReply;
    if (f.surplus) out << " surplus=" << f.surplus;
    if (f.garbage) out << " garbage=" << f.garbage;
    if (f.video != sim::VideoFault::None) out << " video=" << Name(f.video);
    if (f.silent) out << " silent";
    const std::string s = out.str();
    return s.empty() ? " healthy" : s;
}

class Soak {
  public:
    Soak(const ChildOptions& options, const std::string& dir)
        : options_(options), rng_(options.seed), dir_(dir) {}

    int run();

  private:
    double uniform(double lo, double hi) { return std::uniform_real_distribution(lo, hi)(rng_); }
    // Both ends are included, so uniformInt(0, 3) can give any of the four activities; uniform()
    // above leaves out its upper end.
    int uniformInt(int lo, int hi) { return std::uniform_int_distribution(lo, hi)(rng_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }

    sim::SimFaults randomFaults();
    void setFaults(const sim::SimFaults& faults);
    void setSensorRs232Mode(int mode);
    void scheduleFaultsDuring(QObject* scope, double seconds);
    void runActivity(Activity a, double seconds);
    bool connected();
    void reconnect();
    void idle(double seconds);
    void report();
    void log(const std::string& text);
    std::string path(const char* name) const { return dir_ + "/" + name; }

    ChildOptions options_;
    std::mt19937 rng_;
    std::string dir_;
    Counts counts_;
    bench::SilentPopups popups_;
    // Declared before program_, so that when run() returns early the program is destroyed first
    // and the sensor's server after it. popups_ stands before both because the program holds a
    // pointer to it.
    std::unique_ptr<sim::PtyServer> server_;
    std::unique_ptr<app::Program> program_;
    // The set last given to the sensor, kept so that a silence can change the one flag and leave
    // the other faults as they are.
    sim::SimFaults faults_;
};

sim::SimFaults Soak::randomFaults() {
    sim::SimFaults f;
    if (chance(0.5)) return f; // a healthy sensor half of the time
    // Two rounds may draw the same kind; the second value then replaces the first and only one
    // fault remains.
    const int kinds = chance(0.3) ? 2 : 1;
    for (int k = 0; k < kinds; ++k) {
        switch (uniformInt(0, 5)) {
        case 0: // late, mostly within the reply time-out, sometimes beyond it
            f.lateMs = chance(0.8) ? uint32_t(uniformInt(10, 1300)) : 1700;
            break;
        case 1: f.dropEvery = uint32_t(uniformInt(3, 80)); break;
        case 2: f.shortReply = uint32_t(uniformInt(1, 35)); break;
        case 3: f.surplus = uint32_t(uniformInt(1, 80)); break;
        case 4: f.garbage = uint32_t(uniformInt(1, 80)); break;
        // The cast relies on the values 1 to 3 of VideoFault being the real faults, with None
        // outside that range.
        case 5: f.video = sim::VideoFault(uniformInt(1, 3)); break;
        }
    }
    return f;
}

void Soak::setFaults(const sim::SimFaults& faults) {
    faults_ = faults;
    server_->withModel([&](sim::SensorModel& m) { m.faults() = faults; });
    // Counts every call, also those that return to a healthy sensor: a silence that runs its full
    // time adds two.
    ++counts_.faultSwitches;
}

void Soak::setSensorRs232Mode(int mode) {
    server_->withModel([&](sim::SensorModel& m) {
        // The block is read, changed in one word and written back whole, so the sensor's other
        // parameters keep their values.
        sim::ParaBlock para1 = m.block(sim::Memory::Ram, 1);
        para1[sim::para1::Rs232Mode] = uint16_t(mode);
        m.setBlock(sim::Memory::Ram, 1, para1);
    });
}

// While an activity runs: other faults, or a while of silence, now and then.
void Soak::scheduleFaultsDuring(QObject* scope, double seconds) {
    if (chance(0.4)) {
        // In milliseconds from the start of the activity: for 10 s the change falls between 1000
        // and 9000.
        const int at = int(uniform(0.1, 0.9) * seconds * 1000);
        // Drawn now and captured by value, since this local is gone by the time the timer fires.
        const sim::SimFaults next = randomFaults();
        QTimer::singleShot(at, scope, [this, next] {
            setFaults(next);
            log("  faults" + Describe(next));
        });
    }
    if (chance(0.2)) {
        const int at = int(uniform(0.1, 0.8) * seconds * 1000);
        const int quietMs = uniformInt(200, 4000);
        QTimer::singleShot(at, scope, [this, scope, quietMs] {
            // Starts from the faults in force when the timer fires, not when it was set, so a
            // change made meanwhile by the timer above is kept.
            sim::SimFaults quiet = faults_;
            quiet.silent = true;
            setFaults(quiet);
            log("  silent for " + std::to_string(quietMs) + " ms");
            // Also bound to scope: if the activity ends first, this never fires and the sensor
            // stays silent until the next setFaults(), at the latest the one after runActivity()
            // in run().
            QTimer::singleShot(quietMs, scope, [this] {
                sim::SimFaults talking = faults_;
                talking.silent = false;
                setFaults(talking);
            });
        });
    }
}

void Soak::runActivity(Activity a, double seconds) {
    protocol::Session& s = program_->session;
    // Declared outside the block so that it outlives scope, whose stop timer writes to it by
    // reference.
    bool stoppedByUs = false;
    {
        QObject scope; // the timers of this activity go with it
        views::Views& views = program_->views();
        // The timers are set before the activity starts because the start calls below return only
        // once it is over; until then the stop has to come out of the event loop.
        QTimer::singleShot(int(seconds * 1000), &scope, [&stoppedByUs, &views, a] {
            stoppedByUs = true;
            if (a == Activity::Run || a == Activity::Video) {
                views.buttons.stopPressed();
                views.buttons.stopClicked();
            } else {
                views.recorder.stopRecording();
            }
        });
        scheduleFaultsDuring(&scope, seconds);
        switch (a) {
        case Activity::Run:
            ++counts_.runs;
            views.buttons.runPressed();
            views.buttons.runClicked();
            break;
        case Activity::Video:
            ++counts_.videos;
            views.buttons.videoClicked();
            break;
        case Activity::PolledRecording:
        case Activity::TriggeredRecording: {
            const int mode = a == Activity::PolledRecording ? 0 : 1;
            ++(mode == 0 ? counts_.polledRecordings : counts_.triggeredRecordings);
            // The sensor goes to mode 1 before the recording starts and back to 0 as soon as it
            // returns. The other activities do not set the mode themselves and count on finding 0.
            if (mode == 1) setSensorRs232Mode(1);
            Ui::RecorderPage& page = views.forms.recorder.ui;
            ui::setCurrentValue(page.DROPrs232mode, mode);
            views.recorder.modeChosen();
            const double increments[] = {0.0, 0.01, 0.02, 0.05, 0.1};
            // The index range 0 to 4 has to follow the length of the array above.
            ui::setValue(page.NUMinctime, increments[uniformInt(0, 4)]);
            // A small number of samples can be complete before the stop timer fires, hence the
            // check for completion below.
            ui::setValue(page.NUMsample, uniformInt(10, 1000));
            views.recorder.startRecording();
            if (mode == 1) setSensorRs232Mode(0);
            // Each recording starts without the file of the one before, and the folder does not
            // grow over a long soak. With an error code the call reports failure without throwing.
            std::error_code ec;
            std::filesystem::remove(program_->views().paths.recorderFile, ec);
            break;
        }
        }
    }
    // Compared as a whole string: if the program's wording changes, every recording that completes
    // is counted as a time-out.
    const bool completed = s.statusText == "Data-Recorder completed successfully!";
    if (stoppedByUs || completed) return;
    ++counts_.timeouts;
    log("  ended by itself: " + s.statusText);
    // A time-out: a technician would often connect again, with the sensor
    // perhaps still misbehaving.
    if (chance(0.5)) {
        // Half of these reconnects begin with a healthy sensor, the others with whatever faults
        // are still set.
        if (chance(0.5)) setFaults({});
        reconnect();
    }
}

bool Soak::connected() {
    // The state is read off what a user would see: RUN enabled and no status beginning with
    // "Error" or "Please". An error left by an activity thus also leads to a reconnect in the next
    // round of run().
    const std::string& status = program_->session.statusText;
    return program_->views().forms.main.ui.BTNRun->isEnabled() && status.rfind("Error", 0) != 0 &&
           status.rfind("Please", 0) != 0;
}

// The connect sequence; when the sensor is still not identified, again with a
// healthy sensor, up to three times.
void Soak::reconnect() {
    // The first attempt keeps the present faults; only the later ones clear them and wait 0.2 s.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0) {
            setFaults({});
            idle(0.2);
        }
        // Counts attempts, not calls: a reconnect that fails throughout adds three here and one to
        // reconnectFailures.
        ++counts_.reconnects;
        protocol::ConnectSequence(program_->session);
        if (connected()) {
            // The connection dialog, if the echo check had opened it.
            program_->views().forms.dialog.hide();
            return;
        }
        log("  connect failed: " + program_->session.statusText);
    }
    ++counts_.reconnectFailures;
}

// Waits by turning the event loop instead of sleeping, so the heartbeat and the program's own
// timers go on. Zero seconds returns at once.
void Soak::idle(double seconds) {
    link::EventLoop& loop = program_->loop;
    const double until = loop.timer() + seconds;
    while (loop.timer() < until) loop.processSystemEvents();
}

void Soak::report() {
    // Assigned, not added, because the model already keeps a running total.
    server_->withModel([&](sim::SensorModel& m) { counts_.sensorFrames = m.framesReceived(); });
    const std::string line = counts_.line();
    if (options_.reportFd >= 0) {
        const ssize_t n = ::write(options_.reportFd, line.data(), line.size());
        (void)n;
    }
}

void Soak::log(const std::string& text) {
    // The leading letter tells the parent these lines from the counters on the same pipe; the text
    // itself must not contain a line break.
    const std::string line = "A " + text + "\n";
    if (options_.reportFd >= 0) {
        const ssize_t n = ::write(options_.reportFd, line.data(), line.size());
        (void)n;
    }
    if (options_.verbose) std::fprintf(stderr, "kvor-soak: %s\n", text.c_str());
}

int Soak::run() {
    sim::SimConfig config;
    config.baudIndex = 4; // 115200
    config.lineSpeed = true;
    config.triggerHz = 50; // RS-232-Mode 1: the sensor's own recorder frames
    config.seed = options_.seed;
    // The server comes first because the program's port table needs the path of its slave side.
    server_ = std::make_unique<sim::PtyServer>(config);
    std::string error;
    if (!server_->start(&error)) {
        std::fprintf(stderr, "kvor-soak: cannot start the simulated sensor: %s\n", error.c_str());
        return 3;
    }

    app::ProgramOptions o;
    o.settingsFile = path("MX-Reruz.ini");
    o.ports = {{1, server_->slavePath()}};
    program_ = std::make_unique<app::Program>(std::move(o));
    // Set before the panels load, so that no pop-up from here on waits for a user.
    program_->popups.setResponder(&popups_);
    if (program_->LoadPanels() < 0) {
        std::fprintf(stderr, "kvor-soak: cannot load the panels\n");
        return 3;
    }
    program_->SetDefaults();
    // Port 1 is the pseudo-terminal entered above, and 4 is the baud index given to the sensor;
    // the two indices have to agree.
    program_->link.settings = {1, 4};
    program_->views().paths.recorderFile = path("RECORD.DAT");
    CountingScreen screen(program_->views(), counts_);
    // In place before Connect(), so that whatever the sequences draw from then on passes through
    // the counters.
    program_->session.setScreen(&screen);
    program_->Connect();
    program_->views().ShowMainPanel();
    program_->views().mainPanel.showPage(2); // the Recorder page

    QTimer heartbeat;
    // Runs from the same event loop as the program, so a loop that hangs also stops the counter
    // lines.
    QObject::connect(&heartbeat, &QTimer::timeout, [this] { report(); });
    heartbeat.start(1000);

    link::EventLoop& loop = program_->loop;
    const double end = loop.timer() + options_.seconds;
    if (!connected()) reconnect();
    // No new activity begins in the last half second.
    while (loop.timer() < end - 0.5) {
        if (!connected()) reconnect();
        const Activity a = Activity(uniformInt(0, 3));
        const double longest = a == Activity::Run || a == Activity::Video ? 12.0 : 10.0;
        // Cut to the time left: with 3 s to go, a draw of 9 s becomes 3 s.
        const double seconds = std::min(uniform(0.3, longest), end - loop.timer());
        const sim::SimFaults faults = randomFaults();
        setFaults(faults);
        log(std::string(Name(a)) + " for " + std::to_string(seconds) + " s, faults" +
            Describe(faults));
        runActivity(a, seconds);
        setFaults(chance(0.5) ? sim::SimFaults{} : randomFaults());
        // The lower bound of zero covers an activity that ran past the end.
        idle(std::min(uniform(0.0, 0.5), std::max(0.0, end - loop.timer())));
    }
    heartbeat.stop();
    // Sends what was counted since the last heartbeat, while the server is still there to be
    // asked.
    report();

    // The counting screen is a local of this function, so the session is given the views again
    // before it goes. The program is then destroyed before the server, while its port still
    // exists.
    program_->session.setScreen(&program_->views());
    program_.reset();
    server_->stop();
    return 0;
}

} // namespace

int RunChild(int argc, char** argv, const ChildOptions& options) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("kvor-soak");
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "kvor-soak: cannot make a temporary folder\n");
        return 3;
    }
    // Created after the application and the folder and therefore destroyed before them: widgets
    // need a living QApplication, and the program's files lie in the folder, which is removed
    // last.
    Soak soak(options, dir.path().toStdString());
    return soak.run();
}

} // namespace kvor::soak
