// SPDX-License-Identifier: GPL-3.0-or-later
// The main panel's read-outs of a measurement and the bar picture of the
// line: values, tolerance colours, analogue value, output lamps, for edge and
// peak sensors (standard layout) and for CL sensors.
#pragma once

#include "protocol/session.h"
#include "views/bar_graph.h"
#include "views/forms.h"

namespace kvor::views {

class LiveDisplay {
  public:
    LiveDisplay(protocol::Session& session, BarGraph& bar, Forms& forms);

    void PlotVIDEOBarGraphV303();
    void PlotVIDEOBarGraphCL();
    // The one of the two for the connected sensor's evaluation family.
    void drawBar();

  private:
    void writeAnalogValue(uint16_t mode);
    void writeCommonReadOuts(const core::ParameterBlock& p0);
    void drawBarAndLamps(const core::ParameterBlock& p0, int position);
    int midpoint() const;
    int widthPosition() const;

    protocol::Session& s_;
    BarGraph& bar_;
    Ui::MainPanel& main_;
    Ui::Para2Page& para2_;
};

// The tolerance read-outs in millimetres.
void WriteToleranceReadOuts(Ui::MainPanel& main, uint32_t umSlope, int upperPixels,
                            int lowerPixels);

// Where the measured value lies against the tolerance band (limits count
// as inside).
enum class Tolerance { Inside, Above, Below };
Tolerance ToleranceOf(int value, int upperLimit, int lowerLimit);

// A value read-out coloured by the tolerance check (green inside, red
// outside), and the same said in words beside it, for those who cannot
// tell the colours apart.
void ColourValueReadOut(QDoubleSpinBox* readOut, QLabel* stateText, Tolerance state);
// Both value read-outs, pixels and millimetres.
void ColourValueReadOuts(Ui::MainPanel& main, Tolerance state);

} // namespace kvor::views
