// SPDX-License-Identifier: GPL-3.0-or-later
// What the command sequences tell the screen. The protocol never touches a
// widget: it reports what happened here, and the screen side (views/)
// decides how that looks. Every call has a do-nothing default, so a screen
// without widgets (tests, headless commands) implements only what it needs.
#pragma once

#include "core/catalogue.h"
#include "core/parameter_sets.h"

#include <cstdint>
#include <string>

namespace kvor::protocol {

// Colours of the recorder's status box; -1 leaves an attribute as it is.
struct BoxStyle {
    int64_t background = -1;
    int64_t text = -1;
    int bold = -1;
};

class Screen {
  public:
    virtual ~Screen() = default;

    // --- Status and link -----------------------------------------------------
    // The status line of the main panel, and the connection dialog's field.
    virtual void showStatus(const std::string& /*text*/) {}
    virtual void showDialogStatus(const std::string& /*text*/) {}
    // The COM-port read-out of the main panel.
    virtual void showComPort(int /*port*/) {}
    // The port of this device did not open (after the status text).
    virtual void portOpenFailed(const std::string& /*device*/, int /*code*/) {}
    // The open port's device vanished (after the status text).
    virtual void portLost() {}
    // The sensor switched its baud rate and the port is open at the new one.
    virtual void baudRateChanged() {}
    // A modal message (a sensor of another family, too old a firmware).
    virtual void message(const std::string& /*title*/, const std::string& /*text*/) {}

    // --- Identification ------------------------------------------------------
    // The connect sequence began, and ended: with the sensor known (its
    // identity read) or not.
    virtual void connectSequenceStarted() {}
    virtual void connectSequenceEnded(bool /*sensorKnown*/) {}
    // SEND, GET, VIDEO, RUN and TEACH dimmed or enabled.
    virtual void dimmButtons(bool /*dimmed*/) {}
    virtual void setSendDimmed(bool /*dimmed*/) {}
    // The echo check failed: the connection dialog opens.
    virtual void echoFailed() {}
    // The x axes of the video graph (1 .. pixelCount) and the data graph.
    virtual void setProfileAxes(uint16_t /*pixelCount*/) {}
    virtual void applyCatalogueRow(const core::CatalogueEntry& /*row*/) {}
    virtual void showNoModelInformation() {}
    // The labels of the evaluation modes: peak or edge evaluation.
    virtual void setEvaluationLabels(bool /*peak*/) {}
    virtual void setTriggerItemThree(const char* /*label*/) {}

    // --- Parameter pages -----------------------------------------------------
    // Pages into the blocks of the layout (GetPanelValues), and the blocks,
    // corrected, onto the pages (SetPanelValues).
    virtual void readPages(core::Layout /*layout*/) {}
    virtual void fillPages(core::Layout /*layout*/) {}
    // The RAM / EEPROM / File radio buttons.
    virtual void showMemoryTarget(int /*target*/) {}

    // --- Live measurement and video ------------------------------------------
    virtual void runStarted() {}
    virtual void videoStarted() {}
    // RUN and VIDEO (and TEACH) usable again.
    virtual void acquisitionStopped() {}
    // A measurement frame: read-outs, bar graph and roll graph.
    virtual void drawMeasurement() {}
    // A whole video profile: read-outs, bar graph and the video graph.
    virtual void drawVideo() {}
    // Cursor 1 of the bar graph at the set-point after a teach.
    virtual void moveTeachCursor(uint16_t /*teachValue*/) {}

    // --- Linearisation table -------------------------------------------------
    // The bar graph emptied over 1 .. xMax for the progress bar.
    virtual void prepareTableBar(double /*xMax*/) {}
    // The progress bar up to x: green while writing, grey once complete.
    virtual void drawTableBar(double /*x*/, bool /*complete*/) {}
    // The progress index in the maximum read-out.
    virtual void showTableProgress(int /*index*/) {}

    // --- Data recorder -------------------------------------------------------
    // RUN, VIDEO, TEACH and the recorder's start button dimmed or enabled.
    virtual void recordingDimmed(bool /*dimmed*/) {}
    // The date, time and counter displays of a new series.
    virtual void recordingStarted(const std::string& /*date*/, const std::string& /*time*/) {}
    virtual void recorderBox(const std::string& /*text*/) {}
    virtual void recorderBoxStyle(const BoxStyle& /*style*/) {}
    virtual void recorderCounter(int /*samples*/) {}
    virtual void recordDuration(long long /*seconds*/) {}
    // A recorder sample: read-outs and bar graph.
    virtual void drawSample() {}
};

} // namespace kvor::protocol
