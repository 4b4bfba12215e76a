// SPDX-License-Identifier: GPL-3.0-or-later
// SIGTERM (and SIGINT, the same path) ends the program within a second
// whatever it is doing: a modal dialog open, RUN, a recording, a table write
// waiting for a sensor that does not answer. The signal arrives while the
// handler of the button runs its loop; the close path (settings written,
// loops stopped, port closed, event loop ended) has to get that loop to
// return, and the event loop then ends at once.
#include "support/sim_sensor.h"

#include "app/close_signals.h"
#include "core/live_values.h"
#include "protocol/identification.h"
#include "protocol/transfer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <csignal>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using namespace kvor;
using namespace kvor::ui;

enum class Busy { Question, FileDialog, Run, Recording, TableWrite };

struct Case {
    const char* name;
    Busy busy;
};

class CloseSignal : public SimSensorTest, public ::testing::WithParamInterface<Case> {
  protected:
    // Gets the program into the state; the button whose handler stays busy.
    const char* Prepare(Busy busy) {
        kvor::sim::SimConfig silent;
        silent.faults.silent = true;
        switch (busy) {
        case Busy::Question: // "File already exist - overwrite ?", a real dialog
            StartSensor();
            std::ofstream(views().paths.recorderFile) << "old series";
            program->popups.setResponder(nullptr);
            return "CBTNStartRecord";
        case Busy::FileDialog: // the parameter file to load, a real dialog
            StartSensor();
            protocol::SetMemoryTarget(session(), core::TARGET_FILE);
            program->popups.setResponder(nullptr);
            return "BTNGet";
        case Busy::Run:
            StartSensor();
            protocol::ConnectSequence(session());
            return "BTNRun";
        case Busy::Recording:
            StartSensor();
            protocol::ConnectSequence(session());
            Put("DROPrs232mode", 0);
            Put("NUMinctime", 0.01);
            Put("NUMsample", 30000);
            return "CBTNStartRecord";
        case Busy::TableWrite: { // every frame waits for its 1.5 s time-out
            StartSensor(silent);
            std::ofstream table(path("XF-LINEAR.DAT"));
            for (int i = 0; i < 2048; ++i) table << i << "\r\n";
            popups.files.push_back({FILE_EXISTING, path("XF-LINEAR.DAT")});
            RightDoubleClick("TEXTcalibrate"); // the calibration lock opened
            return "WriteXFLASH";
        }
        }
        return "";
    }
};

TEST_P(CloseSignal, EndsTheProgramWithinASecond) {
    app::InstallCloseSignals(*program);
    const char* button = Prepare(GetParam().busy);
    ShowPanel("MainPanel");

    QElapsedTimer sent;
    QTimer::singleShot(500, [&] {
        sent.start();
        ::kill(::getpid(), SIGTERM);
    });
    Activate(button);
    ASSERT_TRUE(sent.isValid()) << "the handler was done before the signal came";
    EXPECT_LT(sent.elapsed(), 1000);

    EXPECT_TRUE(loop().quitRequested());
    EXPECT_FALSE(link().isOpen());
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(views().paths.settingsFile)));
    QElapsedTimer rest;
    rest.start();
    EXPECT_EQ(loop().run(), 0);
    EXPECT_LT(rest.elapsed(), 100) << "the event loop ends at once";
}

INSTANTIATE_TEST_SUITE_P(WhileBusy, CloseSignal,
                         ::testing::Values(Case{"Question", Busy::Question},
                                           Case{"FileDialog", Busy::FileDialog},
                                           Case{"Run", Busy::Run},
                                           Case{"Recording", Busy::Recording},
                                           Case{"TableWrite", Busy::TableWrite}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
