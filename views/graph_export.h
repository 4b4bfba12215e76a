// SPDX-License-Identifier: GPL-3.0-or-later
// Save graph: the graph in the shared place of the main panel (the roll,
// video or data graph, whichever is shown) as a picture (PNG, SVG, PDF) or as
// its numbers (CSV), to a file chosen in the file dialog. The SAVE GRAPH
// button and its shortcut Ctrl+S start it.
//
// The graph shown is the one that RUN, VIDEO or a threshold control last put
// in the shared place (ShowSharedGraph): of the three widgets there, the one
// that is not hidden. The file dialog starts in the recorder file's folder;
// the file's extension chooses the format (the dialog adds the chosen
// filter's extension to a name without one). Every format is written whole
// to a temporary file beside the target and renamed into its place.
#pragma once

#include "protocol/session.h"
#include "ui/popups.h"
#include "views/paths.h"
#include "views/profile_graphs.h"
#include "views/roll_graph.h"

#include <functional>
#include <string>

class QPushButton;

namespace kvor::views {

enum class GraphFormat { Png, Svg, Pdf, Csv };

// The format a file's extension names, case ignored: ".svg", ".pdf" and
// ".csv" their own, anything else PNG.
GraphFormat GraphFormatOf(const std::string& path);

// Status texts.
extern const char* const kGraphSavedText;
extern const char* const kGraphWriteFailedText;

class GraphExport {
  public:
    // drawPending draws what the last frames left to draw, so that the file
    // holds what the screen shows.
    GraphExport(protocol::Session& session, Paths& paths, ui::Popups& popups, const RollGraph& roll,
                const ProfileGraphs& graphs, QPushButton& button,
                std::function<void()> drawPending);

    // The button's click: asks for the file, and for leave to replace an
    // existing one, then writes the graph shown and says on the status line
    // how it went.
    void saveClicked();

    // The numbers of a graph, one header line naming the columns, then one
    // line per point:
    //   roll graph:  x,upperLimit,lowerLimit,setPoint,measValue,analog1,analog2
    //                its 100 samples, the oldest first; x is where the graph
    //                draws the sample (the newest at 0)
    //   video graph: x,intensity,videoThreshold     (x the pixel position)
    //   data graph:  index,intensity,triggerThreshold,upperTolerance,
    //                lowerTolerance,teach
    // The video and data graphs give the points they draw now.
    std::string Csv(SharedGraph graph) const;
    // Writes the graph in the format to the file; true when the whole file
    // is in place (an existing file is replaced, a read-only one is not).
    bool Save(SharedGraph graph, const std::string& path, GraphFormat format) const;

  private:
    protocol::Session& s_;
    Paths& paths_;
    ui::Popups& popups_;
    const RollGraph& roll_;
    const ProfileGraphs& graphs_;
    std::function<void()> drawPending_;
};

} // namespace kvor::views
