// SPDX-License-Identifier: GPL-3.0-or-later
// Fixture for tests that run the real panels: a fresh program object for
// every test, with its settings and recorder files in a temporary folder,
// COM port 1 on a device that does not exist, pop-ups answered from a script
// and the six panels loaded (offscreen). Subclasses choose the event loop and
// the ports (memory_sensor.h: a virtual clock and the in-memory line;
// sim_sensor.h: the simulated sensor behind a pseudo-terminal).
#pragma once

#include "support/popups.h"
#include "support/widgets.h"

#include "app/program.h"
#include "protocol/connection.h"
#include "views/logo.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>

class ProgramTest : public ::testing::Test, public Widgets {
  public:
    QWidget* root() const override {
        return program && program->hasViews() ? &program->views().window() : nullptr;
    }

  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        kvor::app::ProgramOptions o = options();
        o.settingsFile = path("MX-Reruz.ini");
        o.ports.insert(o.ports.begin(), {1, path("no-such-port")}); // never a real port
        program = std::make_unique<kvor::app::Program>(std::move(o));
        program->paths.recorderFile = path("RECORD.DAT");
        program->popups.setResponder(&popups);
        ASSERT_EQ(program->LoadPanels(), 0);
    }
    void TearDown() override { program.reset(); }

    // A fresh program on the same folder, as at the next start.
    void Restart() {
        ProgramTest::TearDown();
        ProgramTest::SetUp();
    }
    // COM port 1 on the device; the start values are set and the port opened.
    void OpenPortOn(const std::string& device) {
        link().mapComPort(1, device);
        program->SetDefaults();
        ASSERT_GE(kvor::protocol::OpenSerialPort(session(), 1, 1), 0);
    }

    // The panels with their start values, as the program shows them at start.
    void PanelsAsAtStart() {
        program->SetDefaults();
        kvor::views::PreparePanels(views().forms, views().binding, session());
    }

    // What the program is made with, besides the files and port 1.
    virtual kvor::app::ProgramOptions options() { return {}; }

    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    kvor::protocol::Session& session() { return program->session; }
    kvor::views::Views& views() { return program->views(); }
    kvor::link::SerialLink& link() { return program->link; }
    kvor::link::EventLoop& loop() { return program->loop; }

    QTemporaryDir dir;
    ScriptedPopups popups;
    std::unique_ptr<kvor::app::Program> program;
};
