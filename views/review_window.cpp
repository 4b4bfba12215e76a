// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/review_window.h"

#include "core/ini.h"
#include "views/logo.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

namespace kvor::views {

using namespace ui;
using core::Band;
using core::StatsReport;
using core::TimeBase;

namespace {

// Looks up strings chosen at run time, such as the row names. They must be marked with
// QT_TRANSLATE_NOOP in the "Review" context where they are written, or the translation tools do
// not find them.
QString Tr(const char* text) { return QCoreApplication::translate("Review", text); }

const QColor kGreen(0x00, 0x80, 0x00);
const QColor kRed(0xFF, 0x00, 0x00);
// The fourth value is the alpha: 0x20 is 32 of 255, so grid and curve stay visible through the
// fill.
const QColor kBandFill(0x00, 0x80, 0x00, 0x20);
const QColor kSelectionFill(0x30, 0x60, 0xE0, 0x30);

QString Number(const std::optional<double>& v) {
    return QString::fromStdString(core::StatsNumber(v));
}

// A number typed in, with the user's decimal separator or a point; empty: none.
std::optional<double> Typed(const QString& text, bool* ok) {
    *ok = true;
    // Blank input is a valid answer: the result is empty and ok stays true. An empty result with
    // ok false means unreadable text, so callers must look at ok and not only at the value.
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    // The user's locale goes first, so "1,5" reads as 1.5 where the comma is the decimal
    // separator. The C locale is asked only if that fails; text that both can read takes the
    // locale's meaning.
    double v = QLocale().toDouble(t, ok);
    if (!*ok) v = QLocale::c().toDouble(t, ok);
    // Qt also reads "inf" and "nan" as numbers; as a limit they would spoil the axis ranges and
    // the statistics.
    if (!*ok || !std::isfinite(v)) {
        *ok = false;
        return std::nullopt;
    }
    return v;
}

// The rows of the statistics table.
constexpr const char* kRows[] = {
    QT_TRANSLATE_NOOP("Review", "count"),         QT_TRANSLATE_NOOP("Review", "mean"),
    QT_TRANSLATE_NOOP("Review", "std deviation"), QT_TRANSLATE_NOOP("Review", "minimum"),
    QT_TRANSLATE_NOOP("Review", "maximum"),       QT_TRANSLATE_NOOP("Review", "range"),
    QT_TRANSLATE_NOOP("Review", "in band"),       QT_TRANSLATE_NOOP("Review", "Cp"),
    QT_TRANSLATE_NOOP("Review", "Cpk"),           QT_TRANSLATE_NOOP("Review", "drift")};

// The cells of one table column, in the order of kRows. fillTable() pairs the two by index, so a
// new or moved row must be changed in both places.
QStringList Cells(const StatsReport& r) {
    const core::Stats& s = r.stats;
    const std::optional<double> drift = core::Drift(r);
    // The share in the band is a fraction. It is shown as a percentage with two decimals: 0.98764
    // becomes 9876.4, rounds to 9876 and shows as 98.76 %.
    return {QString::number(qulonglong(s.count)),
            Number(s.mean),
            Number(s.standardDeviation),
            Number(s.minimum),
            Number(s.maximum),
            Number(s.range),
            s.inBand ? Number(std::round(*s.inBand * 10000) / 100) + " %" : Number(std::nullopt),
            Number(s.cp),
            Number(s.cpk),
            drift ? Number(drift) + " " + QString::fromStdString(core::DriftUnit(r))
                  : Number(std::nullopt)};
}

// The item registers itself with the plot, which owns and deletes it, so the raw pointer is only
// for setting it up. The line runs without end through the two points that the caller sets.
QCPItemStraightLine* Line(QCustomPlot* plot, QColor color, Qt::PenStyle style) {
    auto* line = new QCPItemStraightLine(plot);
    line->setPen(QPen(color, 1.5, style));
    line->setSelectable(false);
    return line;
}

} // namespace

// Esc closes the window (the plot takes it first for its selection).
class ReviewWindow::Window : public QWidget {
  public:
    // Closing only hides the window. The unique_ptr in ReviewWindow stays its one owner, and
    // show() can bring the same window back with its contents.
    Window() { setAttribute(Qt::WA_DeleteOnClose, false); }

  protected:
    // Keys arrive here only if the focused child has not accepted them. While a selection exists,
    // the first Esc in the plot therefore drops it and the second closes the window.
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape)
            close();
        else
            QWidget::keyPressEvent(e);
    }
};

// The plot of the series: QCustomPlot's wheel zoom and drag, plus a range
// selection by Shift+drag or the right button, the cursor read-out, and keys.
class ReviewWindow::Plot : public QCustomPlot {
  public:
    Plot(ReviewWindow& review, QWidget* parent) : QCustomPlot(parent), r_(review) {
        // Without tracking, move events come only while a button is held, and the cursor read-out
        // would stand still during plain hovering.
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }

  protected:
    void keyPressEvent(QKeyEvent* e) override {
        switch (e->key()) {
        case Qt::Key_Plus:
        // On many keyboards plus is Shift and the equals key, so the unshifted key zooms in as
        // well. The factor 0.5 halves the visible range.
        case Qt::Key_Equal: r_.zoom(0.5); break;
        case Qt::Key_Minus: r_.zoom(2); break;
        case Qt::Key_Left: r_.pan(-0.1); break;
        case Qt::Key_Right: r_.pan(0.1); break;
        case Qt::Key_Home: r_.showAll(); break;
        case Qt::Key_Escape:
            if (r_.selected_) {
                r_.clearSelection();
                break;
            }
            // With no selection to drop, Esc goes on to the base class, which leaves it
            // unaccepted, so it travels up to Window and closes it.
            [[fallthrough]];
        default: QCustomPlot::keyPressEvent(e); return;
        }
        e->accept();
    }
    void mousePressEvent(QMouseEvent* e) override {
        const bool select = e->button() == Qt::RightButton ||
                            (e->button() == Qt::LeftButton && e->modifiers() & Qt::ShiftModifier);
        // Other presses, and any press before a series is loaded, go to QCustomPlot, which starts
        // its own drag. A selecting press must not reach it, or the plot would move under the
        // selection.
        if (!select || !r_.series_) {
            QCustomPlot::mousePressEvent(e);
            return;
        }
        selecting_ = true;
        // The anchor is kept twice: in pixels to tell a click from a drag whatever the zoom, and
        // in axis units so that it stays on its place in the data if the range changes during the
        // drag.
        anchorPx_ = e->position().x();
        anchor_ = xAxis->pixelToCoord(anchorPx_);
        e->accept();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const double x = xAxis->pixelToCoord(e->position().x());
        // The read-out follows the mouse during a selection too, hence before the test for one.
        r_.cursorAt(x);
        if (!selecting_) {
            QCustomPlot::mouseMoveEvent(e);
            return;
        }
        // While dragging, only the rectangle is redrawn. The statistics wait for select() on
        // release, so a long series is not evaluated again for every mouse move. min and max allow
        // dragging to the left.
        r_.selected_ = std::pair(std::min(anchor_, x), std::max(anchor_, x));
        r_.drawSelection();
        // Queued replots are merged, so a burst of mouse moves does not paint once for each event.
        replot(QCustomPlot::rpQueuedReplot);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (!selecting_) {
            QCustomPlot::mouseReleaseEvent(e);
            return;
        }
        selecting_ = false;
        // Less than 3 pixels counts as a click: pressed at 100 and released at 102 clears the
        // selection, released at 103 selects. Either way recompute() runs and replaces the
        // provisional state left by the moves.
        const double x = xAxis->pixelToCoord(e->position().x());
        // A click without a drag drops the selection.
        if (std::fabs(e->position().x() - anchorPx_) < 3)
            r_.clearSelection();
        else
            r_.select(std::min(anchor_, x), std::max(anchor_, x));
    }

  private:
    ReviewWindow& r_;
    bool selecting_ = false;
    double anchor_ = 0, anchorPx_ = 0;
};

// No widget is built here; makeWindow() does it on the first show() or open(). Until then the
// widget pointers are null, which is why several methods test them.
ReviewWindow::ReviewWindow(protocol::Session& session, Paths& paths, ui::Popups& popups)
    : s_(session), paths_(paths), popups_(popups) {}

// Defined here because Window is complete only in this file, and the unique_ptr needs the complete
// type to delete it.
ReviewWindow::~ReviewWindow() = default;

// Builds the widgets once and connects them; show() and open() call it while window_ is empty. The
// widgets hang below w and go with it, so the member pointers to them own nothing.
void ReviewWindow::makeWindow() {
    window_ = std::make_unique<Window>();
    QWidget* w = window_.get();
    w->setObjectName("ReviewWindow");
    w->setWindowTitle(QCoreApplication::translate("Review", "%1 - Review").arg(kProductText));

    auto* open = new QPushButton(QCoreApplication::translate("Review", "Open..."), w);
    open->setObjectName("ReviewOpen");
    open->setAccessibleName("Open series");
    open->setToolTip(QCoreApplication::translate(
        "Review", "Open a recorder file, a measure CSV or a roll graph CSV (Ctrl+O)"));
    file_ = new QLabel(w);
    file_->setObjectName("ReviewFile");
    file_->setAccessibleDescription("Series file");
    file_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The order of the entries is fixed: index 0 is pixel and 1 is µm. The activated slot,
    // showSeries() and setMicrometres() rely on these numbers.
    unit_ = new QComboBox(w);
    unit_->addItem(QCoreApplication::translate("Review", "pixel"));
    unit_->addItem(QString::fromUtf8("µm"));
    unit_->setObjectName("ReviewUnit");
    unit_->setAccessibleDescription("Unit of the measured value");
    auto* unitLabel = new QLabel(QCoreApplication::translate("Review", "&Unit:"), w);
    unitLabel->setBuddy(unit_);
    // Makes one input field, stores it through edit and returns its label for the tool bar. As the
    // label's buddy, the field gets the focus from the letter marked with & in the label.
    const auto input = [w](const char* object, const char* name, const char* label,
                           QLineEdit** edit) {
        *edit = new QLineEdit(w);
        (*edit)->setObjectName(object);
        (*edit)->setAccessibleName(Tr(name));
        (*edit)->setMaximumWidth(90);
        (*edit)->setPlaceholderText(QString::fromUtf8("—"));
        auto* l = new QLabel(Tr(label), w);
        l->setBuddy(*edit);
        return l;
    };
    QLabel* lowerLabel = input("ReviewLower", QT_TRANSLATE_NOOP("Review", "Lower limit"),
                               QT_TRANSLATE_NOOP("Review", "&Lower:"), &lower_);
    QLabel* upperLabel = input("ReviewUpper", QT_TRANSLATE_NOOP("Review", "Upper limit"),
                               QT_TRANSLATE_NOOP("Review", "U&pper:"), &upper_);
    QLabel* setLabel = input("ReviewSetPoint", QT_TRANSLATE_NOOP("Review", "Set-point"),
                             QT_TRANSLATE_NOOP("Review", "&Set-point:"), &setPoint_);
    auto* copy = new QPushButton(QCoreApplication::translate("Review", "Copy"), w);
    copy->setObjectName("ReviewCopy");
    copy->setAccessibleName("Copy statistics");
    copy->setToolTip(QCoreApplication::translate("Review", "Copy the statistics as text (Ctrl+C)"));
    auto* save = new QPushButton(QCoreApplication::translate("Review", "Save..."), w);
    save->setObjectName("ReviewSave");
    save->setAccessibleName("Save statistics");
    save->setToolTip(QCoreApplication::translate("Review", "Save the statistics as CSV or JSON"));

    plot_ = new Plot(*this, w);
    plot_->setObjectName("ReviewPlot");
    plot_->setAccessibleName("Measured value over time");
    plot_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    plot_->axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    // The wheel changes the time axis only, so the scale of the values holds while zooming;
    // dragging works in both directions.
    plot_->axisRect()->setRangeZoom(Qt::Horizontal);
    plot_->addGraph();
    plot_->graph(0)->setPen(QPen(kRed, 1));
    plot_->setMinimumSize(420, 300);
    histogram_ = new QCustomPlot(w);
    histogram_->setObjectName("ReviewHistogram");
    histogram_->setAccessibleName("Histogram");
    histogram_->setMinimumSize(280, 180);
    // The bars belong to the histogram plot. They must stay its first plottable, because
    // drawHistogram() fetches them as plottable(0) and casts without a check.
    new QCPBars(histogram_->xAxis, histogram_->yAxis);
    histogram_->yAxis->setLabel(QCoreApplication::translate("Review", "samples"));
    // Sample counts are whole numbers. With a step of 1 and multiples of it, the axis shows no
    // ticks such as 0.5, even for very low bars.
    QSharedPointer<QCPAxisTickerFixed> whole(new QCPAxisTickerFixed);
    whole->setTickStep(1);
    whole->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);
    histogram_->yAxis->setTicker(whole);
    // The new row 0 pushes the axes down to row 1 and makes room for the title above them.
    histogram_->plotLayout()->insertRow(0);
    histogramTitle_ = new QCPTextElement(histogram_, QString(), QFont(w->font().family(), 9));
    histogram_->plotLayout()->addElement(0, 0, histogramTitle_);
    table_ = new QTableWidget(int(std::size(kRows)), 2, w);
    table_->setObjectName("ReviewStatistics");
    table_->setAccessibleName("Statistics");
    table_->setHorizontalHeaderLabels({QCoreApplication::translate("Review", "whole series"),
                                       QCoreApplication::translate("Review", "selection")});
    QStringList rows;
    for (const char* row : kRows) rows << Tr(row);
    table_->setVerticalHeaderLabels(rows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->setMinimumWidth(300);
    // Without scroll bars the table must show all its rows. AdjustToContents with a fixed vertical
    // policy gives it that height, and the histogram takes the rest of the column.
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    table_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    cursor_ = new QLabel(w);
    cursor_->setObjectName("ReviewCursor");
    cursor_->setAccessibleDescription("Value under the mouse");
    // Room for a long read-out from the start, so the status text beside it does not shift with
    // each mouse move.
    cursor_->setMinimumWidth(
        QFontMetrics(cursor_->font()).horizontalAdvance("000000.000 s: 000000 pixel"));
    status_ = new QLabel(w);
    status_->setObjectName("ReviewStatus");
    status_->setAccessibleDescription("Review status");
    status_->setWordWrap(true);

    auto* bar = new QHBoxLayout;
    bar->addWidget(open);
    bar->addWidget(file_, 1);
    bar->addWidget(unitLabel);
    bar->addWidget(unit_);
    bar->addSpacing(8);
    bar->addWidget(lowerLabel);
    bar->addWidget(lower_);
    bar->addWidget(upperLabel);
    bar->addWidget(upper_);
    bar->addWidget(setLabel);
    bar->addWidget(setPoint_);
    bar->addSpacing(8);
    bar->addWidget(copy);
    bar->addWidget(save);
    auto* side = new QWidget(w);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(table_);
    sideLayout->addWidget(histogram_, 1);
    auto* split = new QSplitter(Qt::Horizontal, w);
    split->addWidget(plot_);
    split->addWidget(side);
    // The factors share out later changes of the width, three parts to the plot and two to the
    // side; setSizes() below gives the starting widths.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setSizes({680, 480});
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cursor_);
    bottom->addSpacing(16);
    bottom->addWidget(status_, 1);
    auto* layout = new QVBoxLayout(w);
    layout->addLayout(bar);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);

    QObject::connect(open, &QPushButton::clicked, w, [this] { openDialog(); });
    // "this->" is needed here and for save: the local button pointers of the same name hide the
    // methods.
    QObject::connect(copy, &QPushButton::clicked, w, [this] { this->copy(); });
    QObject::connect(save, &QPushButton::clicked, w, [this] { this->save(); });
    // activated comes only from a choice by the user. setCurrentIndex() in showSeries() does not
    // raise it, so the two do not call each other in a loop.
    QObject::connect(unit_, &QComboBox::activated, w, [this](int i) { setMicrometres(i == 1); });
    // editingFinished comes on Enter or when the field loses the focus, so half-typed numbers are
    // not evaluated.
    for (QLineEdit* edit : {lower_, upper_, setPoint_})
        QObject::connect(edit, &QLineEdit::editingFinished, w, [this] { bandEdited(); });
    QObject::connect(new QShortcut(QKeySequence::Open, w), &QShortcut::activated, w,
                     [this] { openDialog(); });
    // A focused input field claims Ctrl+C for its own text; elsewhere in the window the shortcut
    // copies the statistics.
    QObject::connect(new QShortcut(QKeySequence::Copy, w), &QShortcut::activated, w,
                     [this] { this->copy(); });
    w->resize(1180, 640);
    // The new widgets take over the present state: a band set before the window existed appears in
    // the fields, and without a series the cells are blank.
    fillBandInputs();
    fillTable();
}

void ReviewWindow::show() {
    if (!window_) makeWindow();
    window_->show();
    window_->raise();
    window_->activateWindow();
    // With the focus on the plot, the zoom, pan and Home keys work at once, without a click.
    plot_->setFocus();
}

void ReviewWindow::close() {
    if (window_) window_->close();
}

bool ReviewWindow::visible() const { return window_ && window_->isVisible(); }

void ReviewWindow::openDialog() {
    FileSelectRequest r;
    const std::string& recorder = paths_.recorderFile;
    // The dialog starts beside the series last opened, otherwise beside the recorder's file, and
    // with neither in the program folder. path_ changes only after a successful read, so a failed
    // file does not move the starting place.
    const std::string& last = path_.empty() ? recorder : path_;
    r.folder = last.empty() ? paths_.programDir
                            : QFileInfo(QString::fromStdString(last)).absolutePath().toStdString();
    r.defaultName = "";
    r.filter = QT_TRANSLATE_NOOP("Popups", "Series files (*.dat *.DAT *.csv *.txt);;All files (*)");
    r.title = QT_TRANSLATE_NOOP("Popups", "K-VOR-Series File to review:");
    r.button = BUTTON_LOAD;
    r.restrictExtension = false;
    r.allowMakeDir = false;
    std::string path;
    // Any answer other than an existing file, a cancelled dialog included, leaves the review as it
    // is.
    if (popups_.fileSelect(r, &path) != FILE_EXISTING) return;
    open(path);
}

// Reads first and changes the series state only after success: on an error the previous series,
// its band and its selection stay, and the result is false. The window is made early so that say()
// has a label for either outcome.
bool ReviewWindow::open(const std::string& path) {
    core::SeriesResult read = core::ReadSeriesFile(path);
    if (!window_) makeWindow();
    if (!read.ok()) {
        QString why = QCoreApplication::translate("Series", core::SeriesErrorTemplate(read.error));
        // Only some error texts have a place for the line number; arg() on a text without one
        // would log a warning.
        if (why.contains("%1")) why = why.arg(read.line);
        const QString text = QCoreApplication::translate("Review", "Cannot open %1: %2")
                                 .arg(QString::fromStdString(path), why);
        say(text);
        show();
        popups_.message(kProductText, text.toStdString());
        return false;
    }
    series_ = std::move(read.series);
    path_ = path;
    // The old selection is a range on the old series' time axis and means nothing for the new one.
    selected_.reset();
    // The file's band where it has one, otherwise the pages' band lines.
    const core::BandLines& lines = s_.params.lines;
    // Both limits are needed. A file with only one falls through to the band lines, and then its
    // own set-point is not used either.
    if (series_->upper && series_->lower) {
        pixelBand_ = Band{*series_->lower, *series_->upper};
        pixelSetPoint_ = series_->setPoint;
    } else if (lines.upperTolerance > lines.lowerTolerance) {
        // Reached only if the upper line is above the lower one; equal or reversed lines count as
        // no band.
        pixelBand_ = Band{double(lines.lowerTolerance), double(lines.upperTolerance)};
        pixelSetPoint_ = double(lines.teach);
    } else {
        pixelBand_.reset();
        pixelSetPoint_.reset();
    }
    // Each unit has its own band and set-point, and nothing converts between them. After opening,
    // those for µm are empty until someone enters them.
    umBand_.reset();
    umSetPoint_.reset();
    // The chosen unit carries over from file to file, except to one without µm values, where
    // values() would pick data that the file does not have.
    if (!series_->hasMicrometres()) micrometres_ = false;
    show();
    showSeries();
    QString info = QCoreApplication::translate("Series", core::SeriesKindName(series_->kind)) +
                   ", " + QCoreApplication::translate("Review", "samples: %1").arg(series_->size());
    const auto note = [](const char* text, long long number) {
        return "; " + QCoreApplication::translate("Series", text).arg(number);
    };
    if (series_->cutLine > 0) info += note(core::kCutLineNote, series_->cutLine);
    if (series_->emptySlots > 0) info += note(core::kEmptySlotsNote, series_->emptySlots);
    say(info);
    return true;
}

// Needs a loaded series. The reference points into series_ and must not be kept beyond the next
// open().
const std::vector<double>& ReviewWindow::values() const {
    return micrometres_ ? series_->micrometres : series_->pixels;
}

void ReviewWindow::showSeries() {
    file_->setText(QString::fromStdString(path_));
    window_->setWindowTitle(
        QCoreApplication::translate("Review", "%1 - Review - %2")
            .arg(kProductText, QFileInfo(QString::fromStdString(path_)).fileName()));
    // Greys out the µm entry for files without such values. The cast finds the standard model that
    // a QComboBox has by default; with another model the entry simply stays enabled.
    auto* item = qobject_cast<QStandardItemModel*>(unit_->model());
    if (item) item->item(1)->setEnabled(series_->hasMicrometres());
    unit_->setCurrentIndex(micrometres_ ? 1 : 0);
    const std::vector<double>& y = values();
    QVector<QCPGraphData> points(qsizetype(y.size()));
    for (size_t k = 0; k < y.size(); ++k) points[qsizetype(k)] = {series_->time[k], y[k]};
    // The flag tells QCustomPlot whether the points are already in order of time; if it is false,
    // the container sorts them, since drawing and look-up need sorted data.
    plot_->graph(0)->data()->set(points,
                                 std::is_sorted(series_->time.begin(), series_->time.end()));
    plot_->xAxis->setLabel(series_->timeBase == TimeBase::Seconds
                               ? QCoreApplication::translate("Review", "time [s]")
                               : QCoreApplication::translate("Review", "sample"));
    plot_->yAxis->setLabel(QCoreApplication::translate("Review", "measured value [%1]")
                               .arg(micrometres_ ? QString::fromUtf8("µm")
                                                 : QCoreApplication::translate("Review", "pixel")));
    histogram_->xAxis->setLabel(micrometres_ ? QString::fromUtf8("µm")
                                             : QCoreApplication::translate("Review", "pixel"));
    // The order matters: showAll() takes the value range from whole_, which recompute() has to
    // bring up to date first.
    fillBandInputs();
    recompute();
    showAll();
}

void ReviewWindow::setMicrometres(bool on) {
    // A request for µm that cannot be met becomes pixel, and the box is set back to match. The
    // selection survives a change of unit, because both units share the time axis.
    if (!series_ || (on && !series_->hasMicrometres())) on = false;
    micrometres_ = on;
    if (series_)
        showSeries();
    else if (unit_)
        unit_->setCurrentIndex(0);
}

void ReviewWindow::setBand(std::optional<double> lower, std::optional<double> upper) {
    std::optional<Band> band;
    // Limits given the wrong way round are swapped: 30 and 10 become the band 10 to 30. If either
    // is missing, the band is removed.
    if (lower && upper) band = Band{std::min(*lower, *upper), std::max(*lower, *upper)};
    (micrometres_ ? umBand_ : pixelBand_) = band;
    fillBandInputs();
    recompute();
}

void ReviewWindow::setSetPoint(std::optional<double> value) {
    (micrometres_ ? umSetPoint_ : pixelSetPoint_) = value;
    fillBandInputs();
    recompute();
}

void ReviewWindow::bandEdited() {
    bool okLower = false, okUpper = false, okSet = false;
    const std::optional<double> lower = Typed(lower_->text(), &okLower);
    const std::optional<double> upper = Typed(upper_->text(), &okUpper);
    const std::optional<double> set = Typed(setPoint_->text(), &okSet);
    // One unreadable field rejects all three: each is filled again from the stored values, so a
    // valid change in another field is dropped as well.
    if (!okLower || !okUpper || !okSet) {
        say(QCoreApplication::translate("Review", "Not a number: the band stays as it was"));
        fillBandInputs();
        return;
    }
    // Nothing is stored yet, a changed set-point included; the typed text stays in the fields
    // until the next edit.
    if (lower.has_value() != upper.has_value()) return; // the other limit is still to come
    (micrometres_ ? umSetPoint_ : pixelSetPoint_) = set;
    // Both limits are here or both are empty, and two empty ones clear the band. setBand() refills
    // the fields and recomputes, so the set-point stored just before is covered by the same pass.
    setBand(lower, upper);
}

// Writes the values of the current unit. setText() does not raise editingFinished, so this does
// not lead back into bandEdited().
void ReviewWindow::fillBandInputs() {
    if (!lower_) return;
    const std::optional<Band>& band = micrometres_ ? umBand_ : pixelBand_;
    const std::optional<double>& set = micrometres_ ? umSetPoint_ : pixelSetPoint_;
    const auto show = [](QLineEdit* edit, std::optional<double> v) {
        edit->setText(v ? QString::fromStdString(core::StatsNumber(v)) : QString());
    };
    show(lower_, band ? std::optional(band->lower) : std::nullopt);
    show(upper_, band ? std::optional(band->upper) : std::nullopt);
    show(setPoint_, set);
}

void ReviewWindow::select(double from, double to) {
    if (!series_) return;
    selected_ = std::pair(std::min(from, to), std::max(from, to));
    recompute(false);
}

void ReviewWindow::clearSelection() {
    selected_.reset();
    recompute(false);
}

// Brings reports, table and drawings in line with the series, unit, band and selection. With whole
// false, the report on the whole series is kept: enough if only the selection changed, but a new
// unit, band or set-point needs true.
void ReviewWindow::recompute(bool whole) {
    if (!series_) return;
    StatsReport base;
    base.unit = micrometres_ ? "µm" : "pixel";
    base.timeBase = series_->timeBase;
    base.band = micrometres_ ? umBand_ : pixelBand_;
    base.setPoint = micrometres_ ? umSetPoint_ : pixelSetPoint_;
    if (whole) {
        whole_ = base;
        whole_.stats = core::ComputeStats(series_->time, values(), base.band);
    }
    // Built anew on each call, because it depends on the unit and the band as well as on the
    // range. It stays empty without a range, and the users of selection_ take that as "no
    // selection".
    selection_.reset();
    if (selected_) {
        StatsReport sel = base;
        sel.label = "selection";
        sel.from = selected_->first;
        sel.to = selected_->second;
        sel.stats = core::ComputeStats(series_->time, values(), base.band, *sel.from, *sel.to);
        selection_ = sel;
    }
    fillTable();
    // The drawing steps read whole_ and selection_, so they must come after both. The band and the
    // selection share the one replot at the end; the histogram is a plot of its own and asks for
    // its own.
    drawBand();
    drawSelection();
    drawHistogram();
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

void ReviewWindow::fillTable() {
    if (!table_) return;
    const QStringList whole = series_ ? Cells(whole_) : QStringList();
    const QStringList sel = selection_ ? Cells(*selection_) : QStringList();
    for (int row = 0; row < table_->rowCount(); ++row) {
        for (int col = 0; col < 2; ++col) {
            const QStringList& cells = col == 0 ? whole : sel;
            // A missing report gives an empty list and so blank cells, which also wipes the column
            // of a dropped selection.
            auto* item = new QTableWidgetItem(row < cells.size() ? cells[row] : QString());
            item->setData(Qt::TextAlignmentRole, int(Qt::AlignRight | Qt::AlignVCenter));
            // The table takes ownership of the item and deletes the one it replaces.
            table_->setItem(row, col, item);
        }
    }
}

void ReviewWindow::drawBand() {
    // Removing an item moves the later ones down, so the loop runs backwards. The object name
    // picks out the band's items and leaves the selection rectangle alone.
    for (int i = plot_->itemCount() - 1; i >= 0; --i)
        if (plot_->item(i)->objectName() == "band") plot_->removeItem(i);
    const std::optional<Band>& band = whole_.band;
    if (band) {
        auto* fill = new QCPItemRect(plot_);
        fill->setObjectName("band");
        // Across, the rectangle is measured in parts of the axis area, 0 to 1, so it fills the
        // width at every zoom; its heights remain measured values.
        fill->topLeft->setTypeX(QCPItemPosition::ptAxisRectRatio);
        fill->bottomRight->setTypeX(QCPItemPosition::ptAxisRectRatio);
        fill->topLeft->setCoords(0, band->upper);
        fill->bottomRight->setCoords(1, band->lower);
        fill->setPen(Qt::NoPen);
        fill->setBrush(kBandFill);
        fill->setSelectable(false);
        for (const double y : {band->lower, band->upper}) {
            QCPItemStraightLine* line = Line(plot_, kGreen, Qt::SolidLine);
            line->setObjectName("band");
            // The x values 0 and 1 only give the direction: two points at the same height make a
            // horizontal line across the whole plot.
            line->point1->setCoords(0, y);
            line->point2->setCoords(1, y);
        }
    }
    if (whole_.setPoint) {
        QCPItemStraightLine* line = Line(plot_, Qt::black, Qt::DashLine);
        line->setObjectName("band");
        line->point1->setCoords(0, *whole_.setPoint);
        line->point2->setCoords(1, *whole_.setPoint);
    }
}

void ReviewWindow::drawSelection() {
    for (int i = plot_->itemCount() - 1; i >= 0; --i)
        if (plot_->item(i)->objectName() == "selection") plot_->removeItem(i);
    if (!selected_) return;
    auto* rect = new QCPItemRect(plot_);
    rect->setObjectName("selection");
    // The reverse of the band: here the heights are parts of the axis area, 0 at the top and 1 at
    // the bottom, while the sides are times and move with the zoom.
    rect->topLeft->setTypeY(QCPItemPosition::ptAxisRectRatio);
    rect->bottomRight->setTypeY(QCPItemPosition::ptAxisRectRatio);
    rect->topLeft->setCoords(selected_->first, 0);
    rect->bottomRight->setCoords(selected_->second, 1);
    rect->setPen(QPen(QColor(0x30, 0x60, 0xE0), 1));
    rect->setBrush(kSelectionFill);
    rect->setSelectable(false);
}

void ReviewWindow::drawHistogram() {
    // Shows the selection's distribution while there is one, otherwise that of the whole series.
    // Bars, marks and title all follow this choice.
    const StatsReport& r = selection_ ? *selection_ : whole_;
    const core::Histogram& h = r.stats.histogram;
    auto* bars = static_cast<QCPBars*>(histogram_->plottable(0));
    QVector<double> keys, counts;
    double most = 0;
    for (size_t i = 0; i < h.counts.size(); ++i) {
        // A bar is placed by its centre: with from 10 and width 2, the first three stand at 11, 13
        // and 15.
        keys << h.from + (double(i) + 0.5) * h.width;
        counts << double(h.counts[i]);
        most = std::max(most, double(h.counts[i]));
    }
    bars->setData(keys, counts, true);
    bars->setWidth(h.width);
    bars->setPen(QPen(QColor(0x80, 0x20, 0x20)));
    bars->setBrush(QColor(0xE0, 0x50, 0x50));
    // Removes the marks of the previous call. The bars are a plottable and the title a layout
    // element, so both stay.
    histogram_->clearItems();
    double lo = h.from, hi = h.from + h.width * double(h.counts.size());
    // Draws a vertical line and widens the range to include it, so a limit far from the data is
    // still in view.
    const auto mark = [&](double x, QColor color, Qt::PenStyle style) {
        QCPItemStraightLine* line = Line(histogram_, color, style);
        line->point1->setCoords(x, 0);
        line->point2->setCoords(x, 1);
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    };
    if (r.band) {
        mark(r.band->lower, kGreen, Qt::SolidLine);
        mark(r.band->upper, kGreen, Qt::SolidLine);
    }
    if (r.setPoint) mark(*r.setPoint, Qt::black, Qt::DashLine);
    // A margin of 5 percent, at least 0.5: a range of 10 to 30 is shown as 9 to 31. The minimum
    // keeps the axis from shrinking to nothing if all values are equal.
    const double margin = std::max((hi - lo) * 0.05, 0.5);
    histogram_->xAxis->setRange(lo - margin, hi + margin);
    // A tenth of headroom above the tallest bar, 22 for 20 samples; without any samples the axis
    // still runs from 0 to 1.
    histogram_->yAxis->setRange(0, std::max(most * 1.1, 1.0));
    histogramTitle_->setText(
        selection_ ? QCoreApplication::translate("Review", "histogram of the selection")
                   : QCoreApplication::translate("Review", "histogram of the whole series"));
    histogram_->replot(QCustomPlot::rpQueuedReplot);
}

void ReviewWindow::showAll() {
    if (!series_ || series_->time.empty()) return;
    const auto [t0, t1] = std::minmax_element(series_->time.begin(), series_->time.end());
    // Statistics without a minimum or maximum fall back to 0 and 1, so the axis still gets a
    // usable range.
    double lo = whole_.stats.minimum.value_or(0), hi = whole_.stats.maximum.value_or(1);
    if (whole_.band) {
        lo = std::min(lo, whole_.band->lower);
        hi = std::max(hi, whole_.band->upper);
    }
    if (whole_.setPoint) {
        lo = std::min(lo, *whole_.setPoint);
        hi = std::max(hi, *whole_.setPoint);
    }
    // At least 1 on either side, otherwise 5 percent: values from 100 to 140 are shown from 98 to
    // 142, and a constant 100 from 99 to 101.
    const double ym = std::max((hi - lo) * 0.05, 1.0);
    // If all times are the same, as with a single sample, the axis gets 1 on each side in place of
    // a range without width.
    const double xm = *t1 > *t0 ? 0 : 1;
    plot_->xAxis->setRange(*t0 - xm, *t1 + xm);
    plot_->yAxis->setRange(lo - ym, hi + ym);
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

void ReviewWindow::zoom(double factor) {
    if (!plot_) return;
    // The middle of the view stays put: 0 to 100 with factor 0.5 becomes 25 to 75.
    plot_->xAxis->scaleRange(factor, plot_->xAxis->range().center());
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

void ReviewWindow::pan(double fraction) {
    if (!plot_) return;
    // The step is a share of the visible range, so it suits every zoom: with 200 s in view, -0.1
    // moves 20 s to the left.
    plot_->xAxis->moveRange(plot_->xAxis->range().size() * fraction);
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

void ReviewWindow::cursorAt(double x) {
    if (!series_ || series_->time.empty()) return;
    const std::vector<double>& t = series_->time;
    // The nearest sample in time (the times of every kind of file ascend).
    auto it = std::lower_bound(t.begin(), t.end(), x);
    // lower_bound gives the first time not below x; the sample before it wins if it is as near or
    // nearer. With times 1, 2, 3 and x 2.4, it finds 3 and steps back to 2. Beyond the end the
    // last sample is taken, before the start the first.
    if (it == t.end() || (it != t.begin() && std::fabs(*(it - 1) - x) <= std::fabs(*it - x))) {
        if (it != t.begin()) --it;
    }
    // The index found in the times serves for the values too: time and values run in parallel.
    const auto i = size_t(it - t.begin());
    const QString unit =
        micrometres_ ? QString::fromUtf8("µm") : QCoreApplication::translate("Review", "pixel");
    const QString value = Number(values()[i]);
    cursor_->setText(
        series_->timeBase == TimeBase::Seconds
            ? QCoreApplication::translate("Review", "%1 s: %2 %3").arg(Number(t[i]), value, unit)
            : QCoreApplication::translate("Review", "sample %1: %2 %3")
                  .arg(Number(t[i]), value, unit));
}

QString ReviewWindow::cursorText() const { return cursor_ ? cursor_->text() : QString(); }
QString ReviewWindow::statusText() const { return status_ ? status_->text() : QString(); }

// Without a window the text is dropped, which is why open() makes the window before it reports.
void ReviewWindow::say(const QString& text) {
    if (status_) status_->setText(text);
}

// Built from the reports that recompute() left, so it gives the unit, band and selection now on
// display. The fixed words are not translated.
std::string ReviewWindow::text() const {
    if (!series_) return {};
    std::string text =
        "K-VOR-MX-Reruz review of " + path_ + "\n" + core::SeriesKindName(series_->kind) + ", " +
        std::to_string(series_->size()) + " samples\n\nwhole series\n" + core::StatsText(whole_);
    if (selection_) text += "\nselection\n" + core::StatsText(*selection_);
    return text;
}

void ReviewWindow::copy() const {
    // Without a series the clipboard keeps what it holds; an empty text would wipe it.
    if (series_) QApplication::clipboard()->setText(QString::fromStdString(text()));
}

// Needs a loaded series, which saveTo() checks before the call. Names and notes go through
// JsonQuoted(), so a quotation mark or backslash in a path does not break the result; StatsJson()
// is inserted as it comes.
std::string ReviewWindow::json() const {
    std::string notes;
    for (const std::string& note : series_->notes)
        notes += (notes.empty() ? "" : ",") + core::JsonQuoted(note);
    std::string j = "{\"file\":" + core::JsonQuoted(path_) +
                    ",\"kind\":" + core::JsonQuoted(core::SeriesKindName(series_->kind)) +
                    ",\"samples\":" + std::to_string(series_->size()) + ",\"notes\":[" + notes +
                    "],\"statistics\":[" + core::StatsJson(whole_);
    if (selection_) j += "," + core::StatsJson(*selection_);
    return j + "]}\n";
}

bool ReviewWindow::saveTo(const std::string& path) const {
    if (!series_) return false;
    // The ending picks the format: .json in upper or lower case gives JSON, anything else CSV. The
    // flag hides the method of the same name, hence "this->" below.
    const bool json = QFileInfo(QString::fromStdString(path)).suffix().toLower() == "json";
    std::vector<StatsReport> reports{whole_};
    if (selection_) reports.push_back(*selection_);
    return core::ReplaceFile(path, json ? this->json() : core::StatsCsv(reports)) == 0;
}

void ReviewWindow::save() {
    if (!series_) return;
    FileSelectRequest r;
    const QFileInfo info(QString::fromStdString(path_));
    r.folder = info.absolutePath().toStdString();
    // Only the last ending is cut off: "run.1.dat" suggests "run.1-stats.csv".
    r.defaultName = (info.completeBaseName() + "-stats.csv").toStdString();
    r.filter = QT_TRANSLATE_NOOP("Popups", "CSV table (*.csv);;JSON file (*.json)");
    r.title = QT_TRANSLATE_NOOP("Popups", "K-VOR-Series Statistics-File:");
    r.button = BUTTON_SAVE;
    std::string path;
    // On false nothing is written and the status line keeps its text.
    if (!popups_.fileToWrite(
            r, QT_TRANSLATE_NOOP("Popups", "Statistics-File already exists - overwrite ?"), &path))
        return;
    const QString file = QString::fromStdString(path);
    say(saveTo(path) ? QCoreApplication::translate("Review", "Statistics saved to %1").arg(file)
                     : QCoreApplication::translate("Review", "Error writing %1").arg(file));
}

} // namespace kvor::views
