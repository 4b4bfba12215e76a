// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/graph_widget.h"

namespace kvor::ui {

namespace {

QPen CurvePen(QColor color, GraphWidget::LineStyle style, int thickness) {
    QPen pen(color);
    pen.setWidthF(thickness);
    pen.setStyle(style == GraphWidget::Dashed ? Qt::DashLine : Qt::SolidLine);
    return pen;
}

} // namespace

GraphWidget::GraphWidget(QWidget* parent) : QCustomPlot(parent) {
    replotTimer_.setSingleShot(true);
    connect(&replotTimer_, &QTimer::timeout, this, &GraphWidget::replotAsked);
    // Any replot (a resize makes one too) draws what was asked for.
    connect(this, &QCustomPlot::afterReplot, this, [this] { replotDue_ = false; });
    setNoAntialiasingOnDrag(true);
    setNotAntialiasedElements(QCP::aeAll);
    setPlottingHint(QCP::phFastPolylines, true);
    // Only named strip-chart traces go into the legend.
    setAutoAddPlottableToLegend(false);
    setBackground(QColor(0xFA, 0xFA, 0xFA));
    // The background above covers the whole widget: a replot need not
    // repaint the panel behind it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // One paint buffer for all layers: every further buffer costs a blend of
    // the whole widget on each paint.
    layer("overlay")->setMode(QCPLayer::lmLogical);
    axisRect()->setBackground(Qt::white);
    axisRect()->setAutoMargins(QCP::msLeft | QCP::msBottom);
    axisRect()->setMargins(QMargins(0, 8, 12, 0));
    const QPen grid(QColor(0xE2, 0xE2, 0xE2), 0, Qt::DotLine);
    xAxis->grid()->setPen(grid);
    yAxis->grid()->setPen(grid);
    QFont tickFont = font();
    tickFont.setPointSizeF(tickFont.pointSizeF() * 0.85);
    xAxis->setTickLabelFont(tickFont);
    yAxis->setTickLabelFont(tickFont);
    // Axis titles as small as the tick labels and close to them: the plot
    // keeps its room.
    for (QCPAxis* axis : {xAxis, yAxis}) {
        axis->setLabelFont(tickFont);
        axis->setLabelColor(QColor(0x50, 0x50, 0x50));
        axis->setLabelPadding(1);
    }
    // The legend: one row in the plot's top right corner, on a veil of white
    // through which a trace beneath it still shows.
    legend->setVisible(false);
    legend->setFont(tickFont);
    legend->setIconSize(14, 8);
    legend->setIconTextPadding(3);
    legend->setColumnSpacing(8);
    legend->setRowSpacing(0);
    legend->setMargins(QMargins(4, 1, 4, 1));
    legend->setBrush(QColor(0xFF, 0xFF, 0xFF, 0xD0));
    legend->setBorderPen(QPen(QColor(0xC8, 0xC8, 0xC8)));
    legend->setSelectableParts(QCPLegend::spNone);
    legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    legend->setWrap(0);
    axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
    // Right clicks belong to the program's help, not to QCustomPlot.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

// Changes made in one pass of the event loop come together in one replot, at
// the end of the pass, and a graph replots at most kMaxReplotsPerSecond times.
void GraphWidget::requestReplot() {
    if (replotTimer_.isActive()) return;
    constexpr qint64 kSpacingMs = 1000 / kMaxReplotsPerSecond;
    const qint64 since = lastReplot_.isValid() ? lastReplot_.elapsed() : kSpacingMs;
    replotTimer_.start(int(qMax<qint64>(0, kSpacingMs - since)));
}

void GraphWidget::replotAsked() {
    // A hidden graph draws nothing: it replots when it shows (or is painted
    // off screen).
    if (!isVisible()) {
        replotDue_ = true;
        return;
    }
    lastReplot_.start();
    // Repaint with the other widgets changed in the same pass, in one flush
    // of the window, rather than at once on its own.
    replot(rpQueuedRefresh);
}

void GraphWidget::showEvent(QShowEvent* event) {
    QCustomPlot::showEvent(event);
    if (replotDue_) requestReplot();
}

void GraphWidget::paintEvent(QPaintEvent* event) {
    if (replotDue_) replot(rpQueuedRefresh); // painted while hidden: QWidget::grab
    QCustomPlot::paintEvent(event);
}

void GraphWidget::mousePressEvent(QMouseEvent* event) {
    pressedEntry_ =
        event->button() == Qt::LeftButton ? legendEntryAt(event->position().toPoint()) : 0;
    QCustomPlot::mousePressEvent(event);
}

// A click on an entry: the left button went down and came up on it.
void GraphWidget::mouseReleaseEvent(QMouseEvent* event) {
    const int pressed = pressedEntry_;
    pressedEntry_ = 0;
    QCustomPlot::mouseReleaseEvent(event);
    if (pressed != 0 && event->button() == Qt::LeftButton &&
        legendEntryAt(event->position().toPoint()) == pressed)
        emit legendEntryClicked(pressed);
}

// --- Plots ---------------------------------------------------------------

void GraphWidget::deleteAllPlots() {
    for (QCPGraph* g : curves_) removeGraph(g);
    for (QCPItemRect* r : rects_) removeItem(r);
    curves_.clear();
    rects_.clear();
    requestReplot();
}

int GraphWidget::plotXY(const double* x, const double* y, int n, QColor color, LineStyle style,
                        int thickness) {
    QCPGraph* g = addGraph();
    g->setPen(CurvePen(color, style, thickness));
    g->setAdaptiveSampling(true);
    QVector<QCPGraphData> data(n);
    for (int i = 0; i < n; ++i) data[i] = QCPGraphData(x[i], y[i]);
    // Video x positions ascend; keep the points' order as given otherwise.
    g->data()->set(data, std::is_sorted(x, x + n));
    curves_.append(g);
    requestReplot();
    return int(curves_.size() + rects_.size());
}

int GraphWidget::plotRectangle(double x1, double y1, double x2, double y2, QColor frame,
                               QColor fill) {
    auto* r = new QCPItemRect(this);
    r->topLeft->setCoords(qMin(x1, x2), qMax(y1, y2));
    r->bottomRight->setCoords(qMax(x1, x2), qMin(y1, y2));
    r->setPen(QPen(frame));
    r->setBrush(QBrush(fill));
    r->setLayer("main");
    rects_.append(r);
    requestReplot();
    return int(curves_.size() + rects_.size());
}

QVector<GraphWidget::Rect> GraphWidget::rectangles() const {
    QVector<Rect> out;
    for (QCPItemRect* r : rects_) {
        const QPointF tl = r->topLeft->coords(), br = r->bottomRight->coords();
        out.append({tl.x(), br.y(), br.x(), tl.y(), r->pen().color(), r->brush().color()});
    }
    return out;
}

QVector<QPointF> GraphWidget::curveData(int i) const {
    QVector<QPointF> out;
    if (i < 0 || i >= curves_.size()) return out;
    for (auto it = curves_[i]->data()->constBegin(); it != curves_[i]->data()->constEnd(); ++it)
        out.append(QPointF(it->key, it->value));
    return out;
}

QColor GraphWidget::curveColor(int i) const {
    return i >= 0 && i < curves_.size() ? curves_[i]->pen().color() : QColor();
}

// --- Cursors -------------------------------------------------------------

void GraphWidget::setCursorPosition(int n, double x, double y) {
    if (n < 1 || n > 16) return;
    while (cursors_.size() < n) {
        auto* line = new QCPItemStraightLine(this);
        line->setLayer("overlay");
        const int k = int(cursors_.size());
        // Cursor 1 marks the evaluated position, the others the range ends.
        line->setPen(QPen(k == 0 ? QColor(0x00, 0x00, 0xC0) : QColor(0x40, 0x40, 0x40),
                          k == 0 ? 2 : 1, k == 0 ? Qt::SolidLine : Qt::DashLine));
        line->setVisible(false);
        cursors_.append(line);
        cursorPos_.append(QPointF());
    }
    QCPItemStraightLine* line = cursors_[n - 1];
    line->point1->setCoords(x, y);
    line->point2->setCoords(x, y - 1);
    line->setVisible(true);
    cursorPos_[n - 1] = QPointF(x, y);
    requestReplot();
}

bool GraphWidget::cursorPosition(int n, double* x, double* y) const {
    if (n < 1 || n > cursors_.size() || !cursors_[n - 1]->visible()) return false;
    *x = cursorPos_[n - 1].x();
    *y = cursorPos_[n - 1].y();
    return true;
}

// --- Axes ----------------------------------------------------------------

void GraphWidget::setAxisRange(Axis axis, double min, double max) {
    (axis == XAxis ? xAxis : yAxis)->setRange(min, max);
    requestReplot();
}

void GraphWidget::axisRange(Axis axis, double* min, double* max) const {
    const QCPRange r = (axis == XAxis ? xAxis : yAxis)->range();
    *min = r.lower;
    *max = r.upper;
}

void GraphWidget::setAxisTitle(Axis axis, const QString& title) {
    QCPAxis* a = axis == XAxis ? xAxis : yAxis;
    if (a->label() == title) return;
    a->setLabel(title);
    requestReplot();
}

QString GraphWidget::axisTitle(Axis axis) const { return (axis == XAxis ? xAxis : yAxis)->label(); }

// --- Strip chart ---------------------------------------------------------

void GraphWidget::setStripChart(int traces, int pointsPerScreen) {
    traces = qBound(1, traces, 16);
    pointsPerScreen = qBound(2, pointsPerScreen, 100000);
    if (traces == traces_.size() && pointsPerScreen == pointsPerScreen_) return; // as it is
    if (traces != traces_.size()) {
        for (QCPGraph* g : traces_) removeGraph(g);
        traces_.clear();
        traceData_.clear();
        for (int t = 0; t < traces; ++t) {
            traces_.append(addGraph());
            traceData_.append(QVector<double>());
        }
        applyLegend();
    }
    pointsPerScreen_ = pointsPerScreen;
    for (QVector<double>& d : traceData_)
        if (d.size() > pointsPerScreen_) d.remove(0, d.size() - pointsPerScreen_);
    xAxis->setRange(0, pointsPerScreen_ - 1);
    redrawStrip();
}

void GraphWidget::setTraceColor(int trace, QColor color) {
    if (trace < 1 || trace > traces_.size()) return;
    traces_[trace - 1]->setPen(QPen(color, 1.5));
    requestReplot();
}

QColor GraphWidget::traceColor(int trace) const {
    return trace >= 1 && trace <= traces_.size() ? traces_[trace - 1]->pen().color() : QColor();
}

void GraphWidget::setStripReversed(bool reversed) {
    if (reversed_ == reversed) return;
    reversed_ = reversed;
    redrawStrip();
}

void GraphWidget::plotStrip(const double* data, int nSamples) {
    const int nTraces = int(traces_.size());
    if (nTraces == 0 || nSamples <= 0) return;
    // Only the last screenful of a long block can show.
    const int first = qMax(0, nSamples - pointsPerScreen_);
    for (int t = 0; t < nTraces; ++t) {
        QVector<double>& d = traceData_[t];
        for (int k = first; k < nSamples; ++k) d.append(data[k * nTraces + t]);
        if (d.size() > pointsPerScreen_) d.remove(0, d.size() - pointsPerScreen_);
    }
    redrawStrip();
}

void GraphWidget::clearStrip() {
    for (QVector<double>& d : traceData_) d.clear();
    redrawStrip();
}

QVector<double> GraphWidget::stripTrace(int trace) const {
    return trace >= 1 && trace <= traceData_.size() ? traceData_[trace - 1] : QVector<double>();
}

// --- Legend --------------------------------------------------------------

void GraphWidget::setTraceName(int trace, const QString& name) {
    if (trace < 1 || trace > 16) return;
    if (traceNames_.size() < trace) traceNames_.resize(trace);
    if (traceNames_[trace - 1] == name) return;
    traceNames_[trace - 1] = name;
    applyLegend();
}

QString GraphWidget::traceName(int trace) const {
    return trace >= 1 && trace <= traceNames_.size() ? traceNames_[trace - 1] : QString();
}

void GraphWidget::setTraceShown(int trace, bool shown) {
    if (trace < 1 || trace > 16) return;
    if (traceShown_.size() < trace) traceShown_.resize(trace, true);
    if (traceShown_[trace - 1] == shown) return;
    traceShown_[trace - 1] = shown;
    applyLegend();
}

bool GraphWidget::traceShown(int trace) const {
    return trace < 1 || trace > traceShown_.size() || traceShown_[trace - 1];
}

void GraphWidget::setLegendShown(bool shown) {
    if (legendShown_ == shown) return;
    legendShown_ = shown;
    applyLegend();
}

QCPPlottableLegendItem* GraphWidget::legendItem(int trace) const {
    return trace >= 1 && trace <= traces_.size() ? legend->itemWithPlottable(traces_[trace - 1])
                                                 : nullptr;
}

QRect GraphWidget::legendEntryRect(int trace) {
    QCPPlottableLegendItem* item = legendItem(trace);
    if (!item || !legend->visible()) return {};
    // Laid out as the next replot lays it out, also before the first one.
    setViewport(rect());
    updateLayout();
    return item->outerRect();
}

int GraphWidget::legendEntryAt(const QPoint& pos) const {
    if (!legend->visible()) return 0;
    for (int t = 1; t <= traces_.size(); ++t)
        if (QCPPlottableLegendItem* item = legendItem(t); item && item->outerRect().contains(pos))
            return t;
    return 0;
}

// Traces, their entries and the legend as the names and shown states say. A
// hidden trace keeps its entry, greyed and struck out, to be shown again.
void GraphWidget::applyLegend() {
    bool anyEntry = false;
    for (int t = 1; t <= traces_.size(); ++t) {
        QCPGraph* g = traces_[t - 1];
        g->setVisible(traceShown(t));
        const QString name = traceName(t);
        if (name.isEmpty()) {
            g->removeFromLegend(legend);
            continue;
        }
        g->setName(name);
        if (!legendItem(t)) g->addToLegend(legend);
        QCPPlottableLegendItem* item = legendItem(t);
        QFont font = legend->font();
        font.setStrikeOut(!traceShown(t));
        item->setFont(font);
        item->setTextColor(traceShown(t) ? QColor(Qt::black) : QColor(0xA0, 0xA0, 0xA0));
        anyEntry = true;
    }
    legend->setVisible(legendShown_ && anyEntry);
    requestReplot();
}

void GraphWidget::redrawStrip() {
    for (int t = 0; t < traces_.size(); ++t) {
        const QVector<double>& d = traceData_[t];
        const int n = int(d.size());
        QVector<QCPGraphData> pts(n);
        // The newest point sits at x = 0 when reversed, else at the right end.
        for (int i = 0; i < n; ++i) {
            const double x = reversed_ ? double(n - 1 - i) : double(pointsPerScreen_ - n + i);
            pts[i] = QCPGraphData(x, d[i]);
        }
        traces_[t]->data()->set(pts, false);
    }
    requestReplot();
}

} // namespace kvor::ui
