// SPDX-License-Identifier: GPL-3.0-or-later
// Graph control: QCustomPlot with the operations a panel graph offers —
// XY plots, filled rectangles, numbered cursors, manual axis ranges — and a
// strip-chart mode (several interleaved traces, a fixed number of points per
// screen, optionally reversed so that the newest point is at the left edge).
//
// Axes may carry a title in a small font, and the strip chart a compact
// legend in the top right corner of the plot: one entry per named trace,
// which a left click reports (legendEntryClicked) so that the graph's owner
// can hide or show that trace. A hidden trace keeps its data; it is only not
// drawn, and its entry is greyed and struck out.
//
// Repaints are coalesced: every operation asks for a replot, which happens
// at the end of the event loop's pass and at most kMaxReplotsPerSecond times
// a second, so a burst of operations or a fast frame rate costs one redraw
// per interval and drawing never limits the frame rate. A hidden graph
// replots when it shows.
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QVector>
#include <qcustomplot.h>

namespace kvor::ui {

class GraphWidget : public QCustomPlot {
    Q_OBJECT
  public:
    enum Axis { XAxis = 0, LeftYAxis = 1 };
    enum LineStyle { Solid = 0, Dashed = 1 };

    struct Rect {
        double x1, y1, x2, y2;
        QColor frame, fill;
    };

    explicit GraphWidget(QWidget* parent = nullptr);

    // Plots: curves and rectangles. Cursors are not plots and stay.
    void deleteAllPlots();
    int plotXY(const double* x, const double* y, int n, QColor color, LineStyle style,
               int thickness);
    int plotRectangle(double x1, double y1, double x2, double y2, QColor frame, QColor fill);
    int plotCount() const { return int(curves_.size() + rects_.size()); }
    QVector<Rect> rectangles() const;
    // Data of curve i (in plotting order) for inspection.
    QVector<QPointF> curveData(int i) const;
    QColor curveColor(int i) const;
    int curveCount() const { return int(curves_.size()); }

    // Cursors are numbered from 1.
    void setCursorPosition(int n, double x, double y);
    bool cursorPosition(int n, double* x, double* y) const;

    void setAxisRange(Axis axis, double min, double max);
    void axisRange(Axis axis, double* min, double* max) const;
    void setAxisTitle(Axis axis, const QString& title);
    QString axisTitle(Axis axis) const;

    // Strip chart.
    void setStripChart(int traces, int pointsPerScreen);
    void setTraceColor(int trace, QColor color); // trace from 1
    void setStripReversed(bool reversed);
    // Appends nSamples samples, each holding one value per trace, interleaved
    // sample by sample (the oldest first).
    void plotStrip(const double* data, int nSamples);
    // Empties every trace.
    void clearStrip();
    int stripTraces() const { return int(traces_.size()); }
    int pointsPerScreen() const { return pointsPerScreen_; }
    bool stripReversed() const { return reversed_; }
    // The points of trace t (from 1) now on screen, oldest first.
    QVector<double> stripTrace(int trace) const;
    QColor traceColor(int trace) const;

    // Legend of the strip chart. A trace with a name has an entry; the
    // names and the shown state of each trace outlast a new set of traces.
    void setTraceName(int trace, const QString& name); // trace from 1
    QString traceName(int trace) const;
    void setTraceShown(int trace, bool shown);
    bool traceShown(int trace) const;
    void setLegendShown(bool shown);
    bool legendShown() const { return legendShown_; }
    // Where the legend entry of a trace lies on the widget, as it is laid
    // out now; empty when the legend or the entry is not there.
    QRect legendEntryRect(int trace);

  signals:
    // A left click on the legend entry of trace (from 1).
    void legendEntryClicked(int trace);

  protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void requestReplot();
    QCPPlottableLegendItem* legendItem(int trace) const;
    int legendEntryAt(const QPoint& pos) const;
    void applyLegend();
    void replotAsked();
    void redrawStrip();

    static constexpr int kMaxReplotsPerSecond = 60;
    QTimer replotTimer_;
    QElapsedTimer lastReplot_;
    bool replotDue_ = false; // asked for while hidden
    QVector<QCPGraph*> curves_;
    QVector<QCPItemRect*> rects_;
    QVector<QCPItemStraightLine*> cursors_;
    QVector<QPointF> cursorPos_;
    QVector<QCPGraph*> traces_;
    QVector<QVector<double>> traceData_;
    int pointsPerScreen_ = 100;
    bool reversed_ = false;
    QVector<QString> traceNames_; // by trace, from 0
    QVector<bool> traceShown_;
    bool legendShown_ = false;
    int pressedEntry_ = 0; // the entry the left button went down on
};

} // namespace kvor::ui
