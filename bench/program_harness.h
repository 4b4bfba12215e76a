// SPDX-License-Identifier: GPL-3.0-or-later
// What the benchmarks that drive the whole program (kvor-soak, kvor-perf)
// share: a Screen that passes everything the command sequences report on to
// the program's views, so that a subclass can count what it needs, and a
// pop-up responder that never blocks.
#pragma once

#include "protocol/screen.h"
#include "ui/popups.h"

#include <cstdint>
#include <string>

namespace kvor::bench {

// Every call goes on to `target`; override a call to note it, and call the
// base to pass it on.
class ForwardingScreen : public protocol::Screen {
  public:
    explicit ForwardingScreen(protocol::Screen& target) : v_(target) {}

    void showStatus(const std::string& t) override { v_.showStatus(t); }
    void showDialogStatus(const std::string& t) override { v_.showDialogStatus(t); }
    void showComPort(int port) override { v_.showComPort(port); }
    void baudRateChanged() override { v_.baudRateChanged(); }
    void message(const std::string& title, const std::string& t) override { v_.message(title, t); }
    void dimmButtons(bool d) override { v_.dimmButtons(d); }
    void setSendDimmed(bool d) override { v_.setSendDimmed(d); }
    void echoFailed() override { v_.echoFailed(); }
    void setProfileAxes(uint16_t pixels) override { v_.setProfileAxes(pixels); }
    void applyCatalogueRow(const core::CatalogueEntry& row) override { v_.applyCatalogueRow(row); }
    void showNoModelInformation() override { v_.showNoModelInformation(); }
    void setEvaluationLabels(bool peak) override { v_.setEvaluationLabels(peak); }
    void setTriggerItemThree(const char* label) override { v_.setTriggerItemThree(label); }
    void readPages(core::Layout layout) override { v_.readPages(layout); }
    void fillPages(core::Layout layout) override { v_.fillPages(layout); }
    void showMemoryTarget(int target) override { v_.showMemoryTarget(target); }
    void runStarted() override { v_.runStarted(); }
    void videoStarted() override { v_.videoStarted(); }
    void acquisitionStopped() override { v_.acquisitionStopped(); }
    void drawMeasurement() override { v_.drawMeasurement(); }
    void drawVideo() override { v_.drawVideo(); }
    void moveTeachCursor(uint16_t teach) override { v_.moveTeachCursor(teach); }
    void prepareTableBar(double xMax) override { v_.prepareTableBar(xMax); }
    void drawTableBar(double x, bool complete) override { v_.drawTableBar(x, complete); }
    void showTableProgress(int index) override { v_.showTableProgress(index); }
    void recordingDimmed(bool d) override { v_.recordingDimmed(d); }
    void recordingStarted(const std::string& date, const std::string& time) override {
        v_.recordingStarted(date, time);
    }
    void recorderBox(const std::string& t) override { v_.recorderBox(t); }
    void recorderBoxStyle(const protocol::BoxStyle& style) override { v_.recorderBoxStyle(style); }
    void recorderCounter(int n) override { v_.recorderCounter(n); }
    void recordDuration(long long seconds) override { v_.recordDuration(seconds); }
    void drawSample() override { v_.drawSample(); }

  private:
    protocol::Screen& v_;
};

// Answers every pop-up as a patient technician would: yes, and no file.
class SilentPopups : public ui::PopupResponder {
  public:
    void message(const std::string&, const std::string&) override {}
    bool confirm(const std::string&, const std::string&) override { return true; }
    int fileSelect(const ui::FileSelectRequest&, std::string*) override {
        return ui::FILE_CANCELLED;
    }
};

} // namespace kvor::bench
