// SPDX-License-Identifier: GPL-3.0-or-later
// kvor-perf, the whole program: app::Program with its panels and live graphs
// on the real Qt event loop, in a child process of its own so that its CPU
// time, resident memory and start time are its own. The simulated sensors run
// in the parent; this side opens them by path. What it measured goes to
// standard output as "key value" lines:
//   platform         the Qt platform plugin in use
//   identified       1 when the connect sequence identified the sensor
//   start_s          process start to the first paint of the main panel, the
//                    connect sequence done by then; of it:
//   start_app_s        process start to the application object made,
//   start_program_s    the program made and started (Program::Start: the
//                      connect sequence, the panels made in its first pause),
//   start_paint_s      the rest up to the first paint
//   paced_cps        RUN on the paced line: measurement frames drawn per second
//   cpu_pct          CPU time of the process over 10 s of that RUN, % of one core
//   rss_base_mb      VmRSS, sampled each second of that RUN: at the baseline
//   rss_base_at_s      (the end of the first minute, or a quarter of a shorter RUN),
//   rss_peak_mb        the largest sample
//   rss_final_mb       and the last
//   unpaced_cps      RUN on the unpaced line: frames drawn per second
//   review_open_s    the review window: a recorder file of a million samples
//                    read, its statistics taken and the plot drawn
//   review_zoom_s      then the time axis zoomed in and drawn again,
//   review_select_s    and a range selected: its statistics, table, histogram
#include "bench/perf.h"

#include "app/program.h"
#include "bench/program_harness.h"
#include "protocol/connection.h"
#include "protocol/identification.h"
#include "views/review_window.h"

#include <QApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <qcustomplot.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>

namespace kvor::perf {

namespace {

using namespace kvor::ui;

constexpr int kPacedPort = 1, kUnpacedPort = 2;
constexpr int kBaudIndex = 4; // 115200 baud
constexpr double kCpuFrom = 1, kCpuSeconds = 10;
constexpr double kUnpacedSeconds = 5;
constexpr double kBaselineSeconds = 60;
constexpr double kLongestStart = 10; // the first paint must come by then

// Counts the measurement frames drawn.
class CountingScreen : public bench::ForwardingScreen {
  public:
    using ForwardingScreen::ForwardingScreen;
    void drawMeasurement() override {
        ++frames;
        ForwardingScreen::drawMeasurement();
    }
    long frames = 0;
};

// Notes the first paint of the main panel on the screen (installed on the
// application: the panel does not exist before the start; its paint off
// screen, while hidden, does not count).
class FirstPaint : public QObject {
  public:
    explicit FirstPaint(const app::Program& program) : program_(program) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !program_.hasViews()) return false;
        // The window's first paint: of the window or of anything on it (the
        // scrolled content covers the window itself).
        QWidget& panel = const_cast<app::Program&>(program_).views().window();
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == &panel && panel.isVisible()) painted = true;
        return false;
    }
    bool painted = false;

  private:
    const app::Program& program_;
};

void Print(const char* key, double value) {
    std::printf("%s %.6g\n", key, value);
    std::fflush(stdout);
}

// Seconds since this process started: /proc/self/stat field 22 (clock ticks
// after boot) against the boot-time clock.
double SecondsSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    const std::string text{std::istreambuf_iterator<char>(stat), {}};
    std::istringstream fields(text.substr(text.rfind(')') + 1)); // field 3 on
    std::string skip;
    for (int field = 3; field < 22; ++field) fields >> skip;
    long long ticks = 0;
    fields >> ticks;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9 - double(ticks) / sysconf(_SC_CLK_TCK);
}

// VmRSS in MB (10^6 bytes).
double ResidentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) * 1024 / 1e6;
    return 0;
}

// Presses RUN as the technician does, and STOP after `seconds` from a timer;
// `during` may arm more timers on the run's scope. Returns when RUN has
// ended: the frames drawn per second, 0 when RUN ended before its time.
double RunFor(views::Views& views, CountingScreen& screen, double seconds,
              const std::function<void(QObject&)>& during = {}) {
    QObject scope;
    bool stopped = false;
    QTimer::singleShot(int(seconds * 1000), &scope, [&stopped, &views] {
        stopped = true;
        views.buttons.stopPressed();
        views.buttons.stopClicked();
    });
    if (during) during(scope);
    const long frames = screen.frames;
    const double t0 = Now();
    views.buttons.runPressed();
    views.buttons.runClicked();
    return stopped ? double(screen.frames - frames) / (Now() - t0) : 0;
}

bool Identified(const protocol::Session& s) { return s.identity.hardwareFamily != 0; }

} // namespace

// A million samples of a recorder file opened in the review window, and
// worked with: the window must open it within a second and stay quick.
bool MeasureReview(app::Program& program, const QString& folder) {
    constexpr int kSamples = 1'000'000;
    const std::string file = (folder + "/MILLION.DAT").toStdString();
    {
        std::ofstream out(file, std::ios::binary);
        out << "Date:\t18.12.2026\r\nTime:\t10:00:00\r\nTime-Increment[s]:\t0.010000\r\n"
               "Number of Samples:\t"
            << kSamples
            << "\r\nOffset-Value [\xB5m]:\t0\r\nSlope-Value [\xB5m/pixel]:\t1.000000\r\n"
               "M-VALUE\tE-LEFT\tE-RIGHT\tEDGES\tM-VAL[\xB5m]\r\n";
        unsigned noise = 12345;
        for (int k = 0; k < kSamples; ++k) {
            noise = noise * 1103515245u + 12345u;
            const int v = 500 + k / 100000 + int(noise >> 28) - 8;
            out << v << '\t' << v - 100 << '\t' << v + 100 << "\t2\t" << v * 10 << "\r\n";
        }
    }
    views::ReviewWindow& review = program.views().review;
    const auto drawn = [&] {
        review.plot()->replot(QCustomPlot::rpImmediateRefresh);
        review.histogram()->replot(QCustomPlot::rpImmediateRefresh);
        QApplication::processEvents();
    };
    double t = Now();
    if (!review.open(file) || review.series().size() != kSamples) return false;
    drawn();
    Print("review_open_s", Now() - t);
    t = Now();
    review.zoom(0.1);
    drawn();
    Print("review_zoom_s", Now() - t);
    t = Now();
    review.select(2000, 6000);
    drawn();
    Print("review_select_s", Now() - t);
    return review.selection() && review.selection()->stats.count >= 400000;
}

int RunProgramChild(int argc, char** argv, const ProgramChildOptions& o) {
    QApplication application(argc, argv);
    if (o.reviewOnly) {
        QTemporaryDir dir;
        app::ProgramOptions options;
        options.settingsFile = (dir.path() + "/MX-Reruz.ini").toStdString();
        app::Program program(std::move(options));
        bench::SilentPopups popups;
        program.popups.setResponder(&popups);
        if (program.LoadPanels() != 0) return 3;
        return MeasureReview(program, dir.path()) ? 0 : 1;
    }
    const double appAt = SecondsSinceProcessStart();
    QTemporaryDir dir;
    app::ProgramOptions options;
    options.settingsFile = (dir.path() + "/MX-Reruz.ini").toStdString();
    options.ports = {{kPacedPort, o.pacedDevice}, {kUnpacedPort, o.unpacedDevice}};
    // The settings name the paced line at 115200 baud.
    std::ofstream(options.settingsFile)
        << "[CONNECTION]\nCOM Port = " << kPacedPort << "\nBaudrate = " << kBaudIndex << "\n";
    // Start-up as the program starts.
    app::Program program(std::move(options));
    bench::SilentPopups popups;
    program.popups.setResponder(&popups);
    FirstPaint paint(program);
    application.installEventFilter(&paint);
    protocol::Session& s = program.session;
    if (program.Start() < 0) return 3;
    const double startedAt = SecondsSinceProcessStart();
    while (!paint.painted && SecondsSinceProcessStart() < kLongestStart)
        program.loop.processSystemEvents();
    const double started = SecondsSinceProcessStart();
    std::printf("platform %s\n", QApplication::platformName().toUtf8().constData());
    Print("identified", Identified(s));
    if (!paint.painted || !Identified(s)) return 1;
    Print("start_s", started);
    Print("start_app_s", appAt);
    Print("start_program_s", startedAt - appAt);
    Print("start_paint_s", started - startedAt);
    application.removeEventFilter(&paint);
    if (o.startOnly) return 0;

    CountingScreen screen(program.views());
    s.setScreen(&screen);
    // Paced RUN: CPU time over 10 s of it, VmRSS every second.
    const double seconds = std::max(o.runSeconds, kCpuFrom + kCpuSeconds + 1);
    const double baselineAt = std::min(kBaselineSeconds, seconds / 4);
    double cpu0 = 0, wall0 = 0, cpuPct = 0, base = 0, peak = 0, last = 0;
    const double pacedCps = RunFor(program.views(), screen, seconds, [&](QObject& scope) {
        QTimer::singleShot(int(kCpuFrom * 1000), &scope, [&] {
            cpu0 = ProcessCpuSeconds();
            wall0 = Now();
        });
        QTimer::singleShot(int((kCpuFrom + kCpuSeconds) * 1000), &scope,
                           [&] { cpuPct = 100 * (ProcessCpuSeconds() - cpu0) / (Now() - wall0); });
        auto* sampler = new QTimer(&scope);
        QObject::connect(sampler, &QTimer::timeout, [&, t0 = Now()] {
            last = ResidentMb();
            peak = std::max(peak, last);
            if (base == 0 && Now() - t0 >= baselineAt) base = last;
        });
        sampler->start(1000);
    });
    Print("paced_cps", pacedCps);
    Print("cpu_pct", cpuPct);
    Print("rss_base_mb", base);
    Print("rss_base_at_s", baselineAt);
    Print("rss_peak_mb", peak);
    Print("rss_final_mb", last);

    // Unpaced RUN: as fast as the program goes.
    program.link.settings = {kUnpacedPort, kBaudIndex};
    double unpacedCps = 0;
    if (protocol::OpenSerialPort(s, kUnpacedPort, kBaudIndex) >= 0) {
        protocol::ConnectSequence(s);
        unpacedCps = RunFor(program.views(), screen, kUnpacedSeconds); // 0 after a time-out
    }
    Print("unpaced_cps", unpacedCps);

    s.setScreen(&program.views());
    const bool reviewed = MeasureReview(program, dir.path());
    return pacedCps > 0 && unpacedCps > 0 && reviewed ? 0 : 1;
}

} // namespace kvor::perf
