// SPDX-License-Identifier: GPL-3.0-or-later
// The line monitor: a window of its own that lists every frame and raw block
// in and out as the trace shows them (time, direction, bytes in hex, what
// they are), live; it pauses, clears, shows one command at a time and saves
// what it lists as a trace file. The LINE MONITOR button and its shortcut
// Ctrl+L open it (or bring it to the front); Ctrl+L in it goes back to the
// main panel, Esc closes it.
//
// The entries come from the trace (TraceFile's watcher) from start-up on and
// go into a ring of the last 100,000, as bytes: that is all a frame costs
// while the window is closed. The list takes in what came meanwhile in one
// batch every 100 ms while it shows, and makes text only for the rows on the
// screen.
//
// Pause holds the list still while entries are still collected: the frame a
// technician looks at stays put, and nothing that happened meanwhile is
// lost; resuming (or saving) lists it.
//
// Open... (Ctrl+O) reads a trace file (what --trace and Save write) into a
// second window of the same kind, the trace-file window, with the same
// filter, copy and save, beside the live one: the live list goes on
// collecting and showing, and the technician can hold a customer's trace
// next to what the sensor on the bench does now. The file's entries go into
// a ring of the file window's own, so that a file keeps its last 100,000
// entries as the live list keeps the line's; opening another file replaces
// the window's content, and a file that cannot be read leaves it as it was
// and says why on the status of the window Open was pressed in.
#pragma once

#include "protocol/traffic_log.h"
#include "ui/popups.h"
#include "views/paths.h"

#include <QAbstractTableModel>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QWidget;

namespace kvor::views {

// The rows of the monitor: numbers of the ring's entries that pass the
// command filter.
class TrafficModel : public QAbstractTableModel {
  public:
    enum Column { Time, Direction, Bytes, What, Columns };
    static constexpr int kAllCommands = -1;

    explicit TrafficModel(const protocol::TrafficRing& ring) : ring_(ring) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Brings the rows up to the ring: those pushed out of it go, the new
    // ones that pass the filter come, each in one batch.
    void update();
    // Lists the entries of one command (the requests and what came back
    // to them), or all (kAllCommands), anew.
    void setFilter(int command);
    int filter() const { return filter_; }
    // The ring was cleared: no rows.
    void reset();

    // The first ring entry not looked at yet.
    uint64_t next() const { return next_; }
    // The entry shown in a row.
    protocol::TrafficEntry entry(int row) const;
    // How often the rows changed in a batch, and were made anew.
    int batches() const { return batches_; }
    int resets() const { return resets_; }
    // Cells whose text was made.
    long long cellsMade() const { return cellsMade_; }

  private:
    bool passes(const protocol::TrafficEntry& e) const;

    const protocol::TrafficRing& ring_;
    std::deque<uint64_t> rows_;
    uint64_t next_ = 0; // the first ring entry not looked at yet
    int filter_ = kAllCommands;
    int batches_ = 0, resets_ = 0;
    mutable long long cellsMade_ = 0;
};

class LineMonitor {
  public:
    // The ring holds the entries of the trace; `mainWindow` is where Ctrl+L
    // in the monitor goes back to; `button` opens the monitor.
    LineMonitor(Paths& paths, ui::Popups& popups, protocol::TrafficRing& ring, QWidget& mainWindow,
                QPushButton& button);
    ~LineMonitor();
    LineMonitor(const LineMonitor&) = delete;
    LineMonitor& operator=(const LineMonitor&) = delete;

    void show();
    void close();
    bool visible() const;
    void setPaused(bool paused);
    bool paused() const;
    // Empties the list and the ring.
    void clear();
    // kAllCommands, or a command code.
    void setFilter(int command);
    // Asks for the file (in the recorder file's folder) and writes the rows
    // listed as trace lines; the window's status says how it went.
    void save();
    // Asks for a trace file (in the recorder file's folder) and shows it in
    // the trace-file window.
    void open();
    // Shows `path` in the trace-file window (made when first needed). False
    // when it cannot be read: this window's status says why, and the
    // trace-file window keeps what it showed.
    bool openFile(const std::string& path);
    // The trace-file window's monitor; nullptr until a file was opened.
    LineMonitor* fileMonitor() const { return file_.get(); }
    // The trace file shown; empty for the live monitor.
    const std::string& path() const { return path_; }
    // What the timer does while the window shows: the list takes in what
    // came, unless paused.
    void refresh();

    // The rows listed, as trace lines with a newline each.
    std::string text() const;
    std::string status() const;

    const protocol::TrafficRing& ring() const { return ring_; }
    TrafficModel& model() { return model_; }
    // The window; nullptr until it was first shown.
    QWidget* window() const { return window_.get(); }

  private:
    class Window;
    class Table;
    // The trace-file window of `live`, with a ring of its own.
    LineMonitor(LineMonitor& live);
    bool isFile() const { return live_ != nullptr; }
    void makeWindow();
    void showTitle();
    void showStatus();
    std::string fileStatus() const;
    void copySelection() const;

    Paths& paths_;
    ui::Popups& popups_;
    LineMonitor* live_ = nullptr;                    // the trace-file window's: the live monitor
    std::unique_ptr<protocol::TrafficRing> ownRing_; // the trace-file window's entries
    protocol::TrafficRing& ring_;
    QWidget& mainWindow_;
    TrafficModel model_{ring_};
    QTimer timer_;
    bool paused_ = false;
    std::string saved_; // how the last save (or open) went
    std::string path_;  // the trace file shown
    std::string read_;  // what reading it gave: lines skipped
    std::unique_ptr<LineMonitor> file_;
    std::unique_ptr<QWidget> window_;
    QTableView* table_ = nullptr;
    QPushButton* pause_ = nullptr;
    QComboBox* filter_ = nullptr;
    QLabel* status_ = nullptr;
};

} // namespace kvor::views
