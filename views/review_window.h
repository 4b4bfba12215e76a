// SPDX-License-Identifier: GPL-3.0-or-later
// The review window: a recorded series looked at again. A window of its own
// (like the line monitor) that opens a recorder file, the CSV of measure or
// the roll graph's CSV (core/series_file.h) and shows:
// - the measured value over time (pixel, or µm where the file has it), with
//   the tolerance band and the set-point; the wheel zooms, a drag pans,
//   Shift+drag (or a drag with the right button) selects a range of time;
//   keys on the plot: + and - zoom, Left and Right pan, Home shows all,
//   Esc drops the selection;
// - where the mouse is: the time and the nearest sample's value;
// - the statistics of the whole series and of the range selected, and the
//   histogram (of the selection, when there is one) with the band drawn in;
// - the band and set-point, from the file where it holds them, otherwise
//   from the main window's pages (the band lines the pages keep), editable
//   here; in µm there is no band until one is typed in.
// Copy (Ctrl+C) puts the statistics on the clipboard as text; Save writes
// them as CSV or JSON. Ctrl+O (in the main window's menu too) opens a file.
//
// A file that cannot be read is refused with the reason; the series shown
// stays. Nothing here waits on a file (named pipes are refused at once).
#pragma once

#include "core/series_file.h"
#include "core/series_stats.h"
#include "protocol/session.h"
#include "ui/popups.h"
#include "views/paths.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>

class QCustomPlot;
class QCPTextElement;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QWidget;

namespace kvor::views {

class ReviewWindow {
  public:
    ReviewWindow(protocol::Session& session, Paths& paths, ui::Popups& popups);
    ~ReviewWindow();
    ReviewWindow(const ReviewWindow&) = delete;
    ReviewWindow& operator=(const ReviewWindow&) = delete;

    // Asks for a file (starting in the recorder file's folder) and opens it.
    void openDialog();
    // Opens the file and shows the window; false when it was refused (the
    // reason shown in a message and the window's status line).
    bool open(const std::string& path);
    void show();
    void close();
    bool visible() const;
    // The window; nullptr until it was first shown.
    QWidget* window() const { return window_.get(); }

    // The measured value in µm (where the file has them) or in pixel.
    void setMicrometres(bool on);
    // The band and set-point in the unit shown; none: not drawn, not counted.
    void setBand(std::optional<double> lower, std::optional<double> upper);
    void setSetPoint(std::optional<double> value);
    // A range of time selected, as a Shift+drag does; clearSelection drops it.
    void select(double from, double to);
    void clearSelection();
    // Zoom and pan of the time axis, as the keys do; showAll fits the series.
    void zoom(double factor);
    void pan(double fraction);
    void showAll();

    bool hasSeries() const { return series_.has_value(); }
    const core::Series& series() const { return *series_; }
    const std::string& path() const { return path_; }
    const core::StatsReport& whole() const { return whole_; }
    const std::optional<core::StatsReport>& selection() const { return selection_; }
    // What Copy puts on the clipboard.
    std::string text() const;
    void copy() const;
    // Asks for the file and writes the statistics (CSV or JSON by its
    // extension); the status line says how it went.
    void save();
    bool saveTo(const std::string& path) const;
    std::string json() const;

    QCustomPlot* plot() const { return plot_; }
    QCustomPlot* histogram() const { return histogram_; }
    QTableWidget* table() const { return table_; }
    QString statusText() const;
    QString cursorText() const;

  private:
    class Window;
    class Plot;
    friend class Plot;
    void makeWindow();
    void showSeries();
    // The statistics again: of the whole series too, or of the selection alone.
    void recompute(bool whole = true);
    void drawBand();
    void drawSelection();
    void drawHistogram();
    void fillTable();
    void fillBandInputs();
    void bandEdited();
    void cursorAt(double x);
    void say(const QString& text);
    const std::vector<double>& values() const;

    protocol::Session& s_;
    Paths& paths_;
    ui::Popups& popups_;
    std::optional<core::Series> series_;
    std::string path_;
    bool micrometres_ = false;
    // The band and set-point of each unit.
    std::optional<core::Band> pixelBand_, umBand_;
    std::optional<double> pixelSetPoint_, umSetPoint_;
    std::optional<std::pair<double, double>> selected_;
    core::StatsReport whole_;
    std::optional<core::StatsReport> selection_;

    std::unique_ptr<QWidget> window_;
    QCustomPlot* plot_ = nullptr;
    QCustomPlot* histogram_ = nullptr;
    QCPTextElement* histogramTitle_ = nullptr;
    QTableWidget* table_ = nullptr;
    QComboBox* unit_ = nullptr;
    QLineEdit *lower_ = nullptr, *upper_ = nullptr, *setPoint_ = nullptr;
    QLabel* file_ = nullptr;
    QLabel* cursor_ = nullptr;
    QLabel* status_ = nullptr;
};

} // namespace kvor::views
