// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/line_monitor.h"

#include "core/ini.h"
#include "views/logo.h"

#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace kvor::views {

using namespace ui;
using protocol::Traffic;
using protocol::TrafficEntry;

namespace {

// The list takes in what came 10 times a second: live to the eye, and one
// batch of rows however fast the frames come.
constexpr int kRefreshMs = 100;

// Indexed by TrafficModel::Column, so the order must match that enum; headerData checks only
// section < Columns, and a column added there needs its text here. The macro only marks the texts,
// and headerData does the translating.
constexpr const char* kHeaders[] = {
    QT_TRANSLATE_NOOP("LineMonitor", "Time [s]"), QT_TRANSLATE_NOOP("LineMonitor", "Dir"),
    QT_TRANSLATE_NOOP("LineMonitor", "Bytes (hex)"), QT_TRANSLATE_NOOP("LineMonitor", "What")};

} // namespace

// --- TrafficModel ------------------------------------------------------------------

int TrafficModel::rowCount(const QModelIndex& parent) const {
    // The model is a flat table: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

int TrafficModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Columns;
}

// A row leads to an entry in two steps, because rows_ keeps numbers and not entries: with rows_ =
// {5, 9}, row 1 gives ring_.at(9). The row must be below rowCount(); nothing here checks it.
TrafficEntry TrafficModel::entry(int row) const { return ring_.at(rows_[size_t(row)]); }

QVariant TrafficModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const TrafficEntry e = entry(index.row());
    // Tested before the rule for skipped bytes, so the direction cell of a SkippedIn entry stays
    // green while the other cells of its row turn red.
    if (role == Qt::ForegroundRole && index.column() == Direction)
        return QBrush(e.kind == Traffic::FrameOut ? QColor(0x1F, 0x4E, 0xA8) : QColor(0, 0x80, 0));
    if (role == Qt::ForegroundRole && e.kind == Traffic::SkippedIn)
        return QBrush(QColor(0xC0, 0, 0));
    if (role != Qt::DisplayRole) return {};
    // Counted after the role check, so colour requests don't add to it. The counter is mutable
    // because Qt declares data() const.
    ++cellsMade_;
    switch (index.column()) {
    case Time: return QString::fromStdString(protocol::TraceSeconds(e.seconds));
    case Direction: return QString::fromLatin1(protocol::TraceDirection(e.kind));
    case Bytes: return QString::fromStdString(protocol::TraceHex(e.bytes, e.size));
    case What: return QString::fromStdString(protocol::TraceWhat(e));
    default: return {};
    }
}

QVariant TrafficModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= Columns)
        return {};
    return QCoreApplication::translate("LineMonitor", kHeaders[section]);
}

bool TrafficModel::passes(const TrafficEntry& e) const {
    return filter_ == kAllCommands || e.command == filter_;
}

// Works in two steps, each announced to the view on its own: first the rows whose entries have
// left the ring go from the front, then the new entries go on at the end. rows_ thus stays in
// ascending order, which the search for old rows relies on.
void TrafficModel::update() {
    // As the numbers ascend, the rows to drop are all at the front, and the count can stop at the
    // first one still kept. With rows_ = {3, 5, 8} and ring_.first() = 6, gone is 2 and rows 0 to
    // 1 are removed.
    size_t gone = 0;
    while (gone < rows_.size() && rows_[gone] < ring_.first()) ++gone;
    if (gone > 0) {
        // Qt takes the first and the last row, both included, hence the - 1; an empty range cannot
        // be expressed that way, so the call is made only when something goes.
        beginRemoveRows({}, 0, int(gone) - 1);
        rows_.erase(rows_.begin(), rows_.begin() + std::ptrdiff_t(gone));
        endRemoveRows();
    }
    std::vector<uint64_t> fresh;
    // Entries that came and were pushed out again between two updates are stepped over: with next_
    // = 40 and ring_.first() = 100, the loop starts at 100.
    for (uint64_t n = std::max(next_, ring_.first()); n < ring_.end(); ++n)
        if (passes(ring_.at(n))) fresh.push_back(n);
    // Moves past the entries the filter turned away as well, so they are not looked at again until
    // reset() sets next_ back.
    next_ = ring_.end();
    if (!fresh.empty()) {
        beginInsertRows({}, int(rows_.size()), int(rows_.size() + fresh.size()) - 1);
        rows_.insert(rows_.end(), fresh.begin(), fresh.end());
        endInsertRows();
    }
    if (gone > 0 || !fresh.empty()) ++batches_;
}

// reset() puts next_ back to the oldest entry kept, so that the update() after it runs the new
// filter over the whole ring and not just over what comes next.
void TrafficModel::setFilter(int command) {
    filter_ = command;
    reset();
    update();
}

// Also needed when the ring's content is exchanged, as openFile() does: the numbers in rows_ and
// next_ belong to the old content. It leaves the list empty; the next update() fills it.
void TrafficModel::reset() {
    beginResetModel();
    rows_.clear();
    next_ = ring_.first();
    endResetModel();
    ++resets_;
}

// --- The window ----------------------------------------------------------------------

// Runs the refresh timer only while it shows.
class LineMonitor::Window : public QWidget {
  public:
    explicit Window(LineMonitor& monitor) : monitor_(monitor) {}

  protected:
    void showEvent(QShowEvent* e) override {
        QWidget::showEvent(e);
        // Takes in what was collected while the window was hidden at once, without waiting for the
        // first tick of the timer.
        monitor_.refresh();
        monitor_.timer_.start();
    }
    void hideEvent(QHideEvent* e) override {
        monitor_.timer_.stop();
        QWidget::hideEvent(e);
    }

  private:
    LineMonitor& monitor_;
};

// Ctrl+C copies the rows chosen as trace lines (Qt's own copy takes one cell).
class LineMonitor::Table : public QTableView {
  public:
    Table(const LineMonitor& monitor, QWidget* parent) : QTableView(parent), monitor_(monitor) {}

  protected:
    void keyPressEvent(QKeyEvent* e) override {
        // Copy is not passed on to QTableView, which would otherwise put its own text on the
        // clipboard.
        if (e->matches(QKeySequence::Copy))
            monitor_.copySelection();
        else
            QTableView::keyPressEvent(e);
    }

  private:
    const LineMonitor& monitor_;
};

// Makes no window; show() does that when first called. LineMonitor is no QObject, so timer_ serves
// as the context of both connections: they end when the timer is destroyed, and the lambdas cannot
// run with a dangling this.
LineMonitor::LineMonitor(Paths& paths, ui::Popups& popups, protocol::TrafficRing& ring,
                         QWidget& mainWindow, QPushButton& button)
    : paths_(paths), popups_(popups), ring_(ring), mainWindow_(mainWindow) {
    timer_.setInterval(kRefreshMs);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { refresh(); });
    QObject::connect(&button, &QPushButton::clicked, &timer_, [this] { show(); });
}

// Relies on the order in which the members are declared: ownRing_ comes before ring_, which refers
// to the object it holds, and model_ comes after both. No button is connected, since openFile() of
// the live monitor or of this one shows the window.
LineMonitor::LineMonitor(LineMonitor& live)
    : paths_(live.paths_), popups_(live.popups_), live_(&live),
      ownRing_(std::make_unique<protocol::TrafficRing>()), ring_(*ownRing_),
      mainWindow_(live.mainWindow_) {
    timer_.setInterval(kRefreshMs);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { refresh(); });
}

// Defined here because the header only forward-declares QWidget, and unique_ptr needs the complete
// type to delete it. Members go in reverse order of declaration: the window with its table first,
// later the model, and the ring of a trace-file window last of these.
LineMonitor::~LineMonitor() = default;

// Called once, by the first show(). The widgets are children of the window, so the raw pointers
// table_, filter_, status_ and pause_ stay valid as long as window_ does. In the trace-file window
// pause_ stays null.
void LineMonitor::makeWindow() {
    window_ = std::make_unique<Window>(*this);
    QWidget* w = window_.get();
    // showTitle() does nothing without window_, so this comes after the assignment above.
    showTitle();
    w->setObjectName(isFile() ? "TraceFileMonitor" : "LineMonitor");

    // The trace-file window lists a file: nothing comes to hold or forget.
    QPushButton* clear = nullptr;
    if (!isFile()) {
        pause_ = new QPushButton(QCoreApplication::translate("LineMonitor", "Pause"), w);
        pause_->setCheckable(true);
        pause_->setToolTip(QCoreApplication::translate(
            "LineMonitor", "Hold the list still; frames are still collected"));
        clear = new QPushButton(QCoreApplication::translate("LineMonitor", "Clear"), w);
        clear->setToolTip(
            QCoreApplication::translate("LineMonitor", "Forget every frame collected so far"));
    }
    filter_ = new QComboBox(w);
    // Item 0, which setFilter() falls back on. Each item carries its command code as data, and the
    // handler for a choice reads the code from there, not from the text.
    filter_->addItem(QCoreApplication::translate("LineMonitor", "all commands"),
                     TrafficModel::kAllCommands);
    for (const protocol::CommandKind& k : protocol::kCommandKinds)
        filter_->addItem(QString("%1 (%2)").arg(k.name).arg(k.command), k.command);
    filter_->setAccessibleDescription("Commands listed");
    auto* filterLabel = new QLabel("&Command:", w);
    // The buddy makes the label's Alt+C move the focus to the box.
    filterLabel->setBuddy(filter_);
    auto* save = new QPushButton(QCoreApplication::translate("LineMonitor", "Save..."), w);
    save->setToolTip(
        QCoreApplication::translate("LineMonitor", "Save the frames listed as a trace file"));
    auto* open = new QPushButton(QCoreApplication::translate("LineMonitor", "Open..."), w);
    open->setObjectName("OpenTrace");
    open->setToolTip(QCoreApplication::translate(
        "LineMonitor", "Show a trace file in a window of its own (Ctrl+O); the live list goes on"));
    status_ = new QLabel(w);
    status_->setAccessibleDescription("Line monitor status");

    table_ = new Table(*this, w);
    table_->setModel(&model_);
    // Set before the metrics below are taken: row height and column widths are measured in this
    // font.
    table_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setWordWrap(false);
    table_->setAlternatingRowColors(true);
    table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table_->setAccessibleName("Frames on the line");
    // Rows of one height, so that a view of 100,000 rows measures none of them.
    QHeaderView* rows = table_->verticalHeader();
    rows->setVisible(false);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    const QFontMetrics metrics(table_->font());
    rows->setDefaultSectionSize(metrics.height() + 4);
    QHeaderView* columns = table_->horizontalHeader();
    columns->setHighlightSections(false);
    columns->setStretchLastSection(true);
    const int pad = 2 * metrics.horizontalAdvance(' ') + 6;
    table_->setColumnWidth(TrafficModel::Time, metrics.horizontalAdvance("00000.000000") + pad);
    table_->setColumnWidth(TrafficModel::Direction, metrics.horizontalAdvance("TX") + pad);
    // A whole frame: 36 bytes.
    table_->setColumnWidth(TrafficModel::Bytes,
                           metrics.horizontalAdvance(QString(36 * 3 - 1, 'F')) + pad);

    auto* bar = new QHBoxLayout;
    if (!isFile()) {
        bar->addWidget(pause_);
        bar->addWidget(clear);
        bar->addSpacing(12);
    }
    bar->addWidget(filterLabel);
    bar->addWidget(filter_);
    bar->addSpacing(12);
    bar->addWidget(save);
    bar->addWidget(open);
    bar->addSpacing(12);
    bar->addWidget(status_, 1);
    auto* layout = new QVBoxLayout(w);
    layout->addLayout(bar);
    layout->addWidget(table_, 1);

    if (!isFile()) {
        // toggled comes for a click and for setChecked() alike, so setPaused() is also entered
        // when it sets the button itself.
        QObject::connect(pause_, &QPushButton::toggled, w, [this](bool on) { setPaused(on); });
        QObject::connect(clear, &QPushButton::clicked, w, [this] { this->clear(); });
    }
    QObject::connect(save, &QPushButton::clicked, w, [this] { this->save(); });
    QObject::connect(open, &QPushButton::clicked, w, [this] { this->open(); });
    QObject::connect(new QShortcut(QKeySequence::Open, w), &QShortcut::activated, w,
                     [this] { this->open(); });
    // activated comes only when the user picks an item, not from setCurrentIndex(), so setFilter()
    // moving the box does not call itself again.
    QObject::connect(filter_, &QComboBox::activated, w,
                     [this](int i) { setFilter(filter_->itemData(i).toInt()); });
    // In the trace-file window file_ is null, so Esc closes that window alone; in the live window
    // it closes both.
    QObject::connect(new QShortcut(Qt::Key_Escape, w), &QShortcut::activated, w,
                     [this] { close(); });
    // Ctrl+L, which brought the monitor up, goes back to the main panel.
    QObject::connect(new QShortcut(QKeySequence("Ctrl+L"), w), &QShortcut::activated, w, [this] {
        mainWindow_.raise();
        mainWindow_.activateWindow();
    });

    // The last column stretches over what is left, so its own width says nothing yet; it is given
    // room for 40 spaces of the font.
    const int width =
        columns->sectionSize(TrafficModel::Time) + columns->sectionSize(TrafficModel::Direction) +
        columns->sectionSize(TrafficModel::Bytes) + metrics.horizontalAdvance(' ') * 40;
    w->resize(width + 40, 560);
}

// Also brings a window to the front that is already open or was closed. The table gets the focus
// so that arrow keys and Ctrl+C work at once.
void LineMonitor::show() {
    if (!window_) makeWindow();
    window_->show();
    window_->raise();
    window_->activateWindow();
    table_->setFocus();
}

// The widgets are only hidden, not deleted: rows, filter and pause are still there at the next
// show().
void LineMonitor::close() {
    if (file_) file_->close();
    if (window_) window_->close();
}

void LineMonitor::showTitle() {
    if (!window_) return;
    const QString title =
        QCoreApplication::translate("LineMonitor", "%1 - Line monitor").arg(kProductText);
    // Both arguments go into one arg() call, which replaces them together: a %1 in a file name is
    // shown as it stands and is not taken for a place to fill.
    window_->setWindowTitle(
        isFile() ? QCoreApplication::translate("LineMonitor", "%1 - %2")
                       .arg(title, QFileInfo(QString::fromStdString(path_)).fileName())
                 : title);
}

bool LineMonitor::visible() const { return window_ && window_->isVisible(); }

bool LineMonitor::paused() const { return paused_; }

// On resuming, refresh() lists what was held; on pausing it only renews the status.
void LineMonitor::setPaused(bool paused) {
    paused_ = paused;
    // setChecked() emits toggled, which calls this method once more. By then the button agrees
    // with paused, so the second call doesn't touch it and the recursion ends. pause_ is null
    // before the window is made and in a trace-file window.
    if (pause_ && pause_->isChecked() != paused) pause_->setChecked(paused);
    refresh();
}

// The ring is emptied first, because the model's reset() takes its new starting point from the
// ring. This works while paused too.
void LineMonitor::clear() {
    ring_.clear();
    model_.reset();
    saved_.clear();
    showStatus();
}

void LineMonitor::setFilter(int command) {
    model_.setFilter(command);
    // findData() gives -1 for a code that has no item, and max() turns that into 0, the item for
    // all commands. The model is set first and does not need the window.
    if (filter_) filter_->setCurrentIndex(std::max(filter_->findData(command), 0));
    showStatus();
}

void LineMonitor::refresh() {
    if (!paused_) {
        QScrollBar* scroll = table_ ? table_->verticalScrollBar() : nullptr;
        // Read before the update, because new rows raise the maximum. The list follows the newest
        // entry only if the user was at the end; scrolled up, it stays put. Without a table atEnd
        // is false, which keeps the scrollToBottom() below from using a null pointer.
        const bool atEnd = scroll && scroll->value() == scroll->maximum();
        model_.update();
        if (atEnd) table_->scrollToBottom();
    }
    showStatus();
}

std::string LineMonitor::status() const {
    if (isFile()) return fileStatus();
    std::string text = std::to_string(model_.rowCount()) + " listed, " +
                       std::to_string(ring_.size()) + " kept of the last " +
                       std::to_string(ring_.capacity());
    if (ring_.dropped() > 0) text += ", " + std::to_string(ring_.dropped()) + " older ones gone";
    // With next() = 5000 and end() = 5200, 200 are held. After a long pause next() can lie behind
    // the oldest entry kept: with first() = 6000 and end() = 106000 the count is 100000, leaving
    // out those already pushed out.
    if (paused_) {
        // Collected since the list stood still, whether they would be listed or not.
        text = "PAUSED - " + std::to_string(ring_.end() - std::max(model_.next(), ring_.first())) +
               " new held; " + text;
    }
    if (!saved_.empty()) text += ". " + saved_;
    return text;
}

void LineMonitor::showStatus() {
    if (status_) status_->setText(QString::fromStdString(status()));
}

// Goes by the model's rows, not the ring, so the filter and a pause decide what save() writes.
// Oldest entry first.
std::string LineMonitor::text() const {
    std::string text;
    for (int row = 0; row < model_.rowCount(); ++row)
        text += protocol::TraceLine(model_.entry(row)) + "\n";
    return text;
}

void LineMonitor::copySelection() const {
    if (!table_) return;
    // The selection has one index for each cell, so two whole rows give eight. The set reduces
    // them to one per row and sorts them, which puts the copied lines in list order whatever order
    // they were clicked in.
    std::set<int> chosen;
    for (const QModelIndex& index : table_->selectionModel()->selectedIndexes())
        chosen.insert(index.row());
    std::string text;
    for (int row : chosen) text += protocol::TraceLine(model_.entry(row)) + "\n";
    // With nothing selected the clipboard keeps what it had.
    if (!text.empty()) QApplication::clipboard()->setText(QString::fromStdString(text));
}

void LineMonitor::save() {
    // What came meanwhile is listed first, unless the list stands still.
    if (!paused_) model_.update();
    FileSelectRequest r;
    const QString recorderFile = QString::fromStdString(paths_.recorderFile);
    r.folder = recorderFile.isEmpty() ? paths_.programDir
                                      : QFileInfo(recorderFile).absolutePath().toStdString();
    r.defaultName = "LINE-TRACE.txt";
    r.filter = QT_TRANSLATE_NOOP("Popups", "Trace file (*.txt)");
    r.title = QT_TRANSLATE_NOOP("Popups", "K-VOR Line-Trace-File:");
    r.button = BUTTON_SAVE;
    std::string path;
    // On false nothing is written, and the status keeps its last message.
    if (!popups_.fileToWrite(
            r, QT_TRANSLATE_NOOP("Popups", "Trace-File already exists - overwrite ?"), &path))
        return;
    // The message stays in the status line until the next save, clear or opened file replaces or
    // empties it.
    saved_ = core::ReplaceFile(path, text()) == 0 ? "Trace saved to " + path
                                                  : "Error writing trace file " + path;
    showStatus();
}

} // namespace kvor::views

namespace kvor::views {

namespace {

// Why a trace file cannot be shown, in the window's language.
QString ReadFailure(int error, const QString& path) {
    switch (error) {
    // The shift turns the limit from bytes into units of 1,048,576 bytes for the message.
    case core::TRACE_TOO_LARGE:
        return QCoreApplication::translate("LineMonitor",
                                           "Trace file %1 is too large (more than %2 MB)")
            .arg(path)
            .arg(core::kTraceFileLimit >> 20);
    case core::TRACE_NO_TRACE_LINES:
        return QCoreApplication::translate(
                   "LineMonitor",
                   "%1 is no trace file: not one line of the form SECONDS TX|RX HEX  # WHAT")
            .arg(path);
    case core::TRACE_READ_ERROR:
        return QCoreApplication::translate("LineMonitor", "Error reading trace file %1").arg(path);
    default:
        return QCoreApplication::translate(
                   "LineMonitor", "Cannot open trace file %1: missing, or not a regular file")
            .arg(path);
    }
}

} // namespace

void LineMonitor::open() {
    FileSelectRequest r;
    const QString recorderFile = QString::fromStdString(paths_.recorderFile);
    // The folder of the file shown comes first, then the recorder file's, then the program's. The
    // live monitor has no path_, so for it the choice starts at the recorder file.
    r.folder = !path_.empty()
                   ? QFileInfo(QString::fromStdString(path_)).absolutePath().toStdString()
               : recorderFile.isEmpty() ? paths_.programDir
                                        : QFileInfo(recorderFile).absolutePath().toStdString();
    r.defaultName = "LINE-TRACE.txt";
    r.filter = QT_TRANSLATE_NOOP("Popups", "Trace file (*.txt)");
    r.title = QT_TRANSLATE_NOOP("Popups", "K-VOR Line-Trace-File:");
    r.button = BUTTON_LOAD;
    r.restrictExtension = false; // a trace may have any name
    r.allowMakeDir = false;
    std::string path;
    if (popups_.fileSelect(r, &path) != FILE_EXISTING) return;
    openFile(path);
}

bool LineMonitor::openFile(const std::string& path) {
    // Open pressed in the trace-file window goes through the live monitor as well, which owns
    // file_; so there is one trace-file window at most, and it can replace its own content.
    LineMonitor& live = isFile() ? *live_ : *this;
    // Read into a ring apart: a file that fails leaves the window as it was.
    auto fresh = std::make_unique<protocol::TrafficRing>();
    core::TraceReadSummary summary;
    // A large file takes a moment (a 250 MB one about two seconds).
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int result = core::ReadTraceFile(
        path,
        [&fresh](const core::TraceRecord& r) {
            fresh->push({r.seconds, r.kind, r.command, r.argument, r.bytes.data(),
                         int(r.bytes.size()), r.cl});
        },
        &summary);
    QApplication::restoreOverrideCursor();
    if (result != core::TRACE_READ_OK) {
        // Goes to the status of the monitor this was called on. The entries read so far are
        // dropped with fresh.
        saved_ = ReadFailure(result, QString::fromStdString(path)).toStdString();
        showStatus();
        return false;
    }
    // The constructor is private, which rules out make_unique. The window is kept for later files.
    if (!live.file_) live.file_.reset(new LineMonitor(live));
    LineMonitor& f = *live.file_;
    // The contents are swapped, not the pointers: ring_ and model_ of the trace-file monitor refer
    // to the object ownRing_ holds and would be left dangling if it were replaced. The old entries
    // go away with fresh.
    std::swap(*f.ownRing_, *fresh);
    f.path_ = path;
    f.read_.clear();
    if (summary.skipped > 0)
        f.read_ = QCoreApplication::translate(
                      "LineMonitor", "lines skipped: %1 (no trace lines), the first is line %2")
                      .arg(summary.skipped)
                      .arg(summary.firstSkipped)
                      .toStdString();
    f.saved_.clear();
    if (&f != this) { // an earlier failure here is over
        saved_.clear();
        showStatus();
    }
    // Has to follow the swap, since the rows still carry numbers from the previous file. The
    // filter chosen in the window stays in force for the new one.
    f.model_.reset();
    f.model_.update();
    f.show();
    // The first show() makes the window with its title and labels; for a later file the window
    // exists already, and these two calls bring in the new name and counts.
    f.showTitle();
    f.showStatus();
    return true;
}

std::string LineMonitor::fileStatus() const {
    std::string text = QCoreApplication::translate("LineMonitor", "%1 listed of %2 entries of %3")
                           .arg(model_.rowCount())
                           .arg(qulonglong(ring_.size()))
                           .arg(QString::fromStdString(path_))
                           .toStdString();
    // Says that the listing doesn't start at the beginning of the file: of 250,000 entries the
    // ring keeps the last 100,000, and the text names 150000 as not kept.
    if (ring_.dropped() > 0)
        text += QCoreApplication::translate("LineMonitor", ", the first %1 not kept")
                    .arg(qulonglong(ring_.dropped()))
                    .toStdString();
    if (!read_.empty()) text += "; " + read_;
    if (!saved_.empty()) text += ". " + saved_;
    return text;
}

} // namespace kvor::views
