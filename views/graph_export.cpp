// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/graph_export.h"

#include "core/ini.h"
#include "ui/graph_widget.h"
#include "ui/popups.h"
#include "views/logo.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageSize>
#include <QPdfWriter>
#include <QPixmap>
#include <QSvgGenerator>

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>

namespace kvor::views {

using namespace ui;

// These two are kept in the source language and marked for the "Status" context; saveClicked hands
// one of them to the session's status.
const char* const kGraphSavedText = QT_TRANSLATE_NOOP("Status", "Graph saved to file!");
const char* const kGraphWriteFailedText = QT_TRANSLATE_NOOP("Status", "Error writing graph file!");

namespace {

// Qt separates the filters by ";;". PNG stands first, in line with the proposed file names. The
// filter picked in the dialog is not read back: the suffix of the path decides the format.
constexpr const char* kFilter = QT_TRANSLATE_NOOP(
    "Popups", "PNG image (*.png);;SVG image (*.svg);;PDF document (*.pdf);;CSV table (*.csv)");

struct GraphInfo {
    const char* fileName; // the dialog's proposal
    const char* title;    // of an SVG or PDF file
};

// The roll graph leaves the switch and takes the return below it, which also covers a value
// outside the enum.
GraphInfo InfoOf(SharedGraph graph) {
    switch (graph) {
    case GRAPH_VIDEO: return {"VIDEO-GRAPH.png", "K-VOR video graph"};
    case GRAPH_DATA: return {"DATA-GRAPH.png", "K-VOR data graph"};
    case GRAPH_ROLL: break;
    }
    return {"ROLL-GRAPH.png", "K-VOR roll graph"};
}

// A number as the program writes numbers into files: shortest form, decimal
// point whatever the locale.
std::string Number(double v) {
    // The shortest form of a double needs at most 24 characters, as in -1.7976931348623157e+308,
    // so 32 are enough. to_chars writes no terminating zero, hence the string is built from the
    // end pointer.
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    return ec == std::errc() ? std::string(text, end) : std::string("0");
}

// The columns of the CSV files: where a point is drawn, then one per curve.
constexpr const char* kVideoColumns[] = {"x", "intensity", "videoThreshold"};
// The names after the first must follow the order of the graph's curves, since CurvesCsv pairs
// them by position: curve 0 is "intensity", curve 4 is "teach".
constexpr const char* kDataColumns[] = {"index",          "intensity",      "triggerThreshold",
                                        "upperTolerance", "lowerTolerance", "teach"};
// Here the names after the first follow the order of the traces within one sample of the roll
// history, which Csv writes out unchanged.
constexpr const char* kRollColumns[] = {"x",         "upperLimit", "lowerLimit", "setPoint",
                                        "measValue", "analog1",    "analog2"};

template <size_t N> std::string Header(const char* const (&names)[N]) {
    std::string line;
    // The comma goes before each name but the first, recognised by the still empty line. The video
    // columns give "x,intensity,videoThreshold".
    for (const char* name : names) line += (line.empty() ? "" : ",") + std::string(name);
    return line + "\n";
}

// The points the curves of a graph draw now, row by row.
template <size_t N> std::string CurvesCsv(const GraphWidget* g, const char* const (&columns)[N]) {
    std::string text = Header(columns);
    // Without a widget the result is the header line alone.
    if (!g) return text;
    // One name belongs to x, so N names cover N - 1 curves; with the six data columns, a sixth
    // curve would be left out.
    const int curves = std::min(g->curveCount(), int(N) - 1);
    QVector<QVector<QPointF>> data;
    // Starts at the largest value so that the loop can bring it down to the shortest curve, which
    // keeps every index below in range. Without curves it must be 0, because data[0] would not
    // exist.
    qsizetype rows = curves > 0 ? std::numeric_limits<qsizetype>::max() : 0;
    for (int c = 0; c < curves; ++c) {
        data.append(g->curveData(c));
        rows = std::min(rows, data.back().size());
    }
    for (qsizetype i = 0; i < rows; ++i) {
        // The first curve gives the x of the row; the other curves add only their y, so points
        // with the same index are taken to lie at the same x.
        text += Number(data[0][i].x());
        for (const QVector<QPointF>& curve : data) text += "," + Number(curve[i].y());
        text += "\n";
    }
    return text;
}

// The graph drawn into a PNG, SVG or PDF file at the size it has on the
// screen; empty when it cannot be drawn.
QByteArray Picture(GraphWidget& g, GraphFormat format, const char* title) {
    const int w = g.width(), h = g.height();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // An empty result is the sign of failure that Save tests for. A widget without width or height
    // has nothing to draw and ends here too.
    if (w <= 0 || h <= 0 || !buffer.open(QIODevice::WriteOnly)) return {};
    // Vector formats at the screen's resolution, so that the text has the
    // size it has on the screen beside the graph.
    const int dpi = g.logicalDpiX() > 0 ? g.logicalDpiX() : 96;
    // The painter must be ended before the buffer is closed, because the SVG and PDF devices
    // complete their output at the end of painting. The vectorized mode tells the plot to draw for
    // a vector device rather than for the screen.
    const auto paint = [&](QPaintDevice* device) {
        QCPPainter painter;
        if (!painter.begin(device)) return false;
        painter.setMode(QCPPainter::pmVectorized);
        g.toPainter(&painter, w, h);
        return painter.end();
    };
    bool ok = false;
    switch (format) {
    // The scale 1.0 gives one image pixel per widget unit. The format is named because a buffer
    // has no file suffix to tell it by.
    case GraphFormat::Png: ok = g.toPixmap(w, h, 1.0).save(&buffer, "PNG"); break;
    case GraphFormat::Svg: {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setResolution(dpi);
        svg.setSize(QSize(w, h));
        // The view box equals the size, so the coordinates the plot draws with fit the picture
        // without scaling.
        svg.setViewBox(QRect(0, 0, w, h));
        svg.setTitle(title);
        ok = paint(&svg);
        break;
    }
    case GraphFormat::Pdf: {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(dpi);
        // The page is given in inches so that it measures w by h dots at this resolution: 960 by
        // 480 at 96 dpi becomes 10 by 5 inches. ExactMatch keeps Qt from taking a standard paper
        // size that is nearly the same.
        pdf.setPageSize(QPageSize(QSizeF(double(w) / dpi, double(h) / dpi), QPageSize::Inch,
                                  QString(), QPageSize::ExactMatch));
        // Qt's drawing area lies inside the margins, so they must be zero for the graph to have
        // the whole page.
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setCreator(kProductText);
        pdf.setTitle(title);
        ok = paint(&pdf);
        break;
    }
    // Save writes tables itself; asked for here, the format leaves ok false and gives an empty
    // result.
    case GraphFormat::Csv: break;
    }
    buffer.close();
    // A failed drawing may have left part of a file in the buffer, so those bytes are dropped.
    return ok ? bytes : QByteArray();
}

} // namespace

// Only the part after the last dot counts, in either case: "run.2.SVG" is SVG. An unknown or
// absent suffix means PNG, and the path itself is not changed.
GraphFormat GraphFormatOf(const std::string& path) {
    const QString suffix = QFileInfo(QString::fromStdString(path)).suffix().toLower();
    if (suffix == "svg") return GraphFormat::Svg;
    if (suffix == "pdf") return GraphFormat::Pdf;
    if (suffix == "csv") return GraphFormat::Csv;
    return GraphFormat::Png;
}

GraphExport::GraphExport(protocol::Session& session, Paths& paths, ui::Popups& popups,
                         const RollGraph& roll, const ProfileGraphs& graphs, QPushButton& button,
                         std::function<void()> drawPending)
    : s_(session), paths_(paths), popups_(popups), roll_(roll), graphs_(graphs),
      drawPending_(std::move(drawPending)) {
    // The lambda holds this and the connection has no context object, so it lasts as long as the
    // button; the export must stay alive while the button can be clicked.
    QObject::connect(&button, &QPushButton::clicked, [this] { saveClicked(); });
}

std::string GraphExport::Csv(SharedGraph graph) const {
    switch (graph) {
    case GRAPH_VIDEO: return CurvesCsv(graphs_.widget(GRAPH_VIDEO), kVideoColumns);
    case GRAPH_DATA: return CurvesCsv(graphs_.widget(GRAPH_DATA), kDataColumns);
    case GRAPH_ROLL: break;
    }
    // The roll table comes from the stored history rather than from the curves, so it has
    // kRollSamples rows whatever the widget draws.
    std::string text = Header(kRollColumns);
    const auto& history = roll_.RollHistory();
    for (int k = 0; k < kRollSamples; ++k) {
        // The x column counts down, from kRollSamples - 1 in the first row to 0 in the last.
        text += Number(kRollSamples - 1 - k);
        // The history is one flat array, sample after sample: with six traces, trace 1 of sample 2
        // is at index 2 * 6 + 1 = 13.
        for (int t = 0; t < kRollTraces; ++t) text += "," + Number(history[k * kRollTraces + t]);
        text += "\n";
    }
    return text;
}

bool GraphExport::Save(SharedGraph graph, const std::string& path, GraphFormat format) const {
    std::string bytes;
    if (format == GraphFormat::Csv) {
        bytes = Csv(graph);
    } else {
        const QByteArray picture = Picture(*graphs_.widget(graph), format, InfoOf(graph).title);
        // Leaves before the file is touched, so a failed drawing does not replace an existing
        // file.
        if (picture.isEmpty()) return false;
        bytes = picture.toStdString();
    }
    return core::ReplaceFile(path, bytes) == 0;
}

void GraphExport::saveClicked() {
    // Must come first, since the pictures and the curve tables are taken from what the widgets
    // hold at that time.
    drawPending_();
    const SharedGraph graph = graphs_.shown();
    FileSelectRequest r;
    const QString recorderFile = QString::fromStdString(paths_.recorderFile);
    // The proposed folder is that of the recorder file, or the program's own while no recorder
    // file is set.
    r.folder = recorderFile.isEmpty() ? paths_.programDir
                                      : QFileInfo(recorderFile).absolutePath().toStdString();
    r.defaultName = InfoOf(graph).fileName;
    r.filter = kFilter;
    r.title = QT_TRANSLATE_NOOP("Popups", "K-VOR-Series Graph-File:");
    r.button = BUTTON_OK;
    std::string path;
    // When no path comes back nothing is written, and the status line keeps its text.
    if (!popups_.fileToWrite(
            r, QT_TRANSLATE_NOOP("Popups", "Graph-File already exists - overwrite ?"), &path))
        return;
    // One message covers both kinds of failure, a graph that could not be drawn and a file that
    // could not be written.
    s_.status(Save(graph, path, GraphFormatOf(path)) ? kGraphSavedText : kGraphWriteFailedText);
}

} // namespace kvor::views
