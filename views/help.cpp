// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/help.h"

#include "ui/control_events.h"
#include "ui/widget_values.h"

#include <QCoreApplication>
#include <QPlainTextEdit>

#include <algorithm>

namespace kvor::views {

using namespace ui;

namespace {

// One control's help. reference nullptr: the control's own rectangle;
// otherwise the rectangle of that control on the same panel. textUpTo302,
// when set, replaces text for sensors with firmware version 302 or below.
struct HelpEntry {
    // The constructor looks this name up below the main panel and uses the result without testing
    // it, so it must be the object name of an existing widget there. The connection dialog's
    // buttons are looked up the same way.
    const char* control;
    // The value doubles as an index: show() subtracts HELP_BOX1 from it to pick the box.
    HelpBox box;
    // NUMTriggThreshold, for example, places its box from SLIDEVideoThreshold's rectangle, and the
    // video and data graphs from GRAPHRaw's.
    const char* reference;
    HelpPlace place;
    // This is the English source text, which also serves as the key for the translation. textOf()
    // looks it up in the context "Help", so the QT_TRANSLATE_NOOP around each text has to name
    // that same context.
    const char* text;
    // The default lets entries leave it out; only NEDITToleranceLO sets it.
    const char* textUpTo302 = nullptr;
};

// Short forms keep the table narrow. For a reference control at left 200 with width 80, L starts
// from 200, LW from 280 and LmW from 120, before dx is added.
constexpr HelpBase L = HelpBase::Left, LW = HelpBase::Right, LmW = HelpBase::LeftMinusWidth;

// Shared by the entries of GRAPHVideo and GRAPHData. The macro only marks the literal for the
// translation tools; the text is translated when it is asked for, in textOf().
constexpr const char* kVideoGraphText = QT_TRANSLATE_NOOP(
    "Help",
    "VIDEO-GRAPH-WINDOW:\nVisualizes the actual video signal\nof the CCD-sensor. The video "
    "signal\nrepresents the analog-value of each pixel.\nBecause of the limited baudrate of "
    "the\nserial RS232 interface, the graph is\nrefreshed slowly.\n");

// Name each control once: entryOf() returns the first entry of a control, while summary() keeps
// the last, and only unique names make both give the same text. The entries built from this table
// keep pointers to its strings, which stay valid because the literals last as long as the program.
constexpr HelpEntry kHelp[] = {
    // Main panel.
    {"BTNRun",
     HELP_BOX1,
     nullptr,
     {LW, 10, -10},
     QT_TRANSLATE_NOOP(
         "Help",
         "RUN-BUTTON:\nStart the continuosly serial RS232-data-\ntransfer between PC and K-VOR "
         "sensor...\nA frame of 16 meas.-values is transferred!")},
    {"BTNStop",
     HELP_BOX1,
     nullptr,
     {LW, 10, -10},
     QT_TRANSLATE_NOOP(
         "Help",
         "STOP-BUTTON:\nStops the serial RS232-data-transfer\nbetween PC and K-VOR sensor.")},
    {"BTNVideo",
     HELP_BOX1,
     nullptr,
     {LW, 10, -10},
     QT_TRANSLATE_NOOP(
         "Help", "VIDEO-BUTTON:\nTransfer video-signal (pixel information)\n= intensity profile at "
                 "CCD-line, via\nserial communication interface to PC.")},
    {"ButtonReset",
     HELP_BOX1,
     nullptr,
     {LW, 10, -10},
     QT_TRANSLATE_NOOP(
         "Help",
         "RESET-BUTTON:\nReset the actual maxima und minima\nvalues at the K-VOR-hardware.\nNo "
         "software/hardware reset is done !")},
    {"TOGGButtonZoom",
     HELP_BOX1,
     nullptr,
     {LW, 10, -10},
     QT_TRANSLATE_NOOP(
         "Help",
         "ZOOM-TOGGLE-BUTTON:\nActivate / Deactivate automatic\nzoom function for y-axis of "
         "\nmeasurement-values. RUN-mode")},
    {"TOGGButtonLegend",
     HELP_BOX1,
     nullptr,
     {LW, 10, -10},
     QT_TRANSLATE_NOOP("Help", "LEGEND-TOGGLE-BUTTON:\nShow / hide the legend of the "
                               "roll-graph.\nA click on a legend entry "
                               "hides or\nshows its trace; its values are\nstill collected.")},
    {"BTNSend",
     HELP_BOX1,
     nullptr,
     {LW, 20, -20},
     QT_TRANSLATE_NOOP(
         "Help",
         "SEND-BUTTON:\nSend parameter-frame to EEPROM- or\nRAM-memory of the K-VOR-sensor!")},
    {"BTNGet",
     HELP_BOX1,
     nullptr,
     {LW, 20, -20},
     QT_TRANSLATE_NOOP(
         "Help",
         "GET-BUTTON:\nGet parameter-frame of K-VOR sensor\nfrom EEPROM- or RAM-memory ...")},
    {"NEDITEdgeLeft",
     HELP_BOX1,
     nullptr,
     {LW, 10, -20},
     QT_TRANSLATE_NOOP("Help", "E-BEG:\nSet evaluation begin at the K-VOR sensor\nEvaluation "
                               "starts with this pixel ...")},
    {"NEDITEdgeRight",
     HELP_BOX1,
     nullptr,
     {LmW, -100, -20},
     QT_TRANSLATE_NOOP(
         "Help",
         "E-END:\nSet evaluation end at the K-VOR sensor\nEvaluation ends with this pixel ...")},
    {"BTNSaveGraph",
     HELP_BOX1,
     nullptr,
     {L, -105, -100},
     QT_TRANSLATE_NOOP(
         "Help",
         "SAVE-GRAPH-BUTTON:\nSave the graph on display (roll, video\nor data graph) as picture "
         "(PNG, SVG,\nPDF) or its values as table (CSV).\nShortcut: Ctrl+S")},
    {"BTNLineMonitor",
     HELP_BOX1,
     nullptr,
     {L, -150, -115},
     QT_TRANSLATE_NOOP(
         "Help",
         "LINE-MONITOR-BUTTON:\nOpens a window listing every frame sent\nto and received from the "
         "K-VOR sensor\n(time, bytes in hex, command), live.\nPause, filter by command, save as "
         "trace\nfile for the sensor's maker.\nShortcut: Ctrl+L")},
    {"TOGGBTNConnect",
     HELP_BOX1,
     nullptr,
     {LW, 10, -35},
     QT_TRANSLATE_NOOP(
         "Help",
         "CONNECT-BUTTON:\nOpens a popup-window to preset some\nsettings for the serial rs232 "
         "data-transfer")},
    // The three graphs share one place; their box goes beside the roll graph.
    {"GRAPHRaw",
     HELP_BOX2,
     "GRAPHRaw",
     {L, 80, 40},
     QT_TRANSLATE_NOOP(
         "Help",
         "ROLL-GRAPH-WINDOW:\nVisualizes the actual measurement value\nin pixel. The Graph is "
         "displayed in a\n'roll-mode', the latest value is rolling from\nthe left (index=100) to "
         "the right.\nThe baudrate of the serial rs232-interface\nlimits the update-rate of this "
         "graph.")},
    {"GRAPHVideo", HELP_BOX2, "GRAPHRaw", {L, 80, 40}, kVideoGraphText},
    {"GRAPHData", HELP_BOX2, "GRAPHRaw", {L, 80, 40}, kVideoGraphText},
    // Para1 page.
    {"DROPevalmode",
     HELP_BOX1,
     nullptr,
     {LW, 20, -10},
     QT_TRANSLATE_NOOP(
         "Help",
         "EVALUATION-MODE:\nDrop-down element to select an\nevaluation mode at the K-VOR-sensor.")},
    {"DROPhardware",
     HELP_BOX1,
     nullptr,
     {LW, 20, -10},
     QT_TRANSLATE_NOOP(
         "Help",
         "HARDWARE OPERATION-MODE:\nDrop-down element to enable or disable \nharware components "
         "e.g. the button or\npotentiometer at the K-VOR-housing.")},
    {"DROPpolarity",
     HELP_BOX1,
     nullptr,
     {LW, 20, -10},
     QT_TRANSLATE_NOOP(
         "Help",
         "POLARITY:\nDrop-down element to change the polarity\n(0V,+24VDC) of the digital outputs "
         "OUT0,\nand OUT1 at the K-VOR-sensor.")},
    {"DROPaverage",
     HELP_BOX2,
     nullptr,
     {LW, 20, -10},
     QT_TRANSLATE_NOOP(
         "Help",
         "AVERAGE:\nNumber of CCD-scans which are stored\nin a ring-buffer. On each main-loop\n"
         "-cycle a mean-value is calculated\nfrom the ring-buffer.\nThe switching frequency is "
         "not reduced!\nAveraging affects the analog output\nvoltage (smoothing).")},
    {"DROPanaMode",
     HELP_BOX1,
     nullptr,
     {LW, 20, -10},
     QT_TRANSLATE_NOOP(
         "Help", "ANALOG-OUT:\nDrop-down element to preset the mode\nof the analog output. The "
                 "analog-output\nis connected to /pin8/red/8-pole socket.")},
    {"DROPzoomMode",
     HELP_BOX1,
     nullptr,
     {LW, 20, -10},
     QT_TRANSLATE_NOOP(
         "Help",
         "ZOOM-MODE:\nDrop-down element to preset the zoom \nmode of the analog output. \n")},
    {"NEDITToleranceUP",
     HELP_BOX1,
     nullptr,
     {LW, 20, -10},
     QT_TRANSLATE_NOOP(
         "Help",
         "TOLERANCE-HIGH:\nNumerical input field to preset the upper\ntolerance limit in [pixel] "
         "= distance to\nthe teach-in-value.")},
    {"NEDITToleranceLO",
     HELP_BOX1,
     nullptr,
     {LW, 20, -10},
     QT_TRANSLATE_NOOP(
         "Help",
         "TOLERANCE-LOW:\nNumerical input field to preset the lower\ntolerance limit in [pixel] = "
         "distance to\nthe teach-in-value."),
     QT_TRANSLATE_NOOP("Help", "TOLERANCE-VALUE:\nNumerical input field to preset the lower\nand "
                               "upper tolerance limit in "
                               "[pixel] \nat the hardware.")},
    // Para2 page.
    {"DROPtrigmode",
     HELP_BOX1,
     nullptr,
     {LW, 20, -10},
     QT_TRANSLATE_NOOP(
         "Help",
         "TRIGGER-MODE:\nSelect a trigg.-mode at the K-VOR-sensor.\nFor external trigger mode "
         "IN0=Pin3[green]\nof 8-pole. female plc-connector is used !")},
    {"SLIDEpower",
     HELP_BOX1,
     nullptr,
     {LW, 170, -10},
     QT_TRANSLATE_NOOP(
         "Help",
         "POWER:\nWith this slider, the power of the light-\nsource at the K-VOR-sensor can be "
         "set.")},
    {"SLIDEVideoThreshold",
     HELP_BOX1,
     nullptr,
     {LW, 50, -10},
     QT_TRANSLATE_NOOP(
         "Help",
         "V-THD:\nWith this slider, the video-threshold for\nthe calculation of the edges can be "
         "set.\nIt is displayed by the green horiz. line!")},
    {"NUMTriggThreshold",
     HELP_BOX1,
     "SLIDEVideoThreshold",
     {LW, 30, -10},
     QT_TRANSLATE_NOOP(
         "Help",
         "V-THD:\nWith edit-field, the trigger-threshold for\nthe internal trigger function can "
         "be set.\nIt is displayed by the black horiz. line!")},
    {"DROPpowermode",
     HELP_BOX1,
     nullptr,
     {LW, 25, -10},
     QT_TRANSLATE_NOOP(
         "Help",
         "PMODE:\nWith this drop-down, the working-mode\nof the light-source at the K-VOR-sensor "
         "can be set.")},
    {"ButtonTeach",
     HELP_BOX1,
     nullptr,
     {L, 90, -10},
     QT_TRANSLATE_NOOP(
         "Help",
         "TEACH-BUTTON:\nStart teach procedure at K-VOR-sensor.\nThe actual pixel-position == "
         "teach value")},
    {"NEDITTeach",
     HELP_BOX1,
     nullptr,
     {L, 250, -10},
     QT_TRANSLATE_NOOP(
         "Help",
         "TEACH-VALUE:\nNumerical input field to preset\nan actual pixel-position == teach value")},
    // Calib page.
    {"BINSWopmode",
     HELP_BOX1,
     nullptr,
     {LW, 160, -10},
     QT_TRANSLATE_NOOP(
         "Help", "OPERATION-MODE:\nBinary-switch to set the operation mode\nof the CCD-receiver.")},
    // Connection dialog: box 3 lies on the dialog itself.
    {"CBTNTryToConnect",
     HELP_BOX3,
     nullptr,
     {L, 15, -65},
     QT_TRANSLATE_NOOP(
         "Help",
         "TRY TO CONNECT BUTTON:\nOutputs a serial data-frame to sensor and\nwaiting for an echo! "
         "The data-frame is sent\nwith the preset baudrate and com port number.")},
    {"CBTNAcceptComSetting",
     HELP_BOX3,
     nullptr,
     {L, 10, -65},
     QT_TRANSLATE_NOOP(
         "Help",
         "ACCEPT COM SETTINGS BUTTON:\nExit the CONNECT-popup-window !\nStore actual settings for "
         "baudrate and com port number.")},
    {"CBTNDiscardComSetting",
     HELP_BOX3,
     nullptr,
     {L, -200, -65},
     QT_TRANSLATE_NOOP(
         "Help",
         "DISCARD BUTTON:\nExit the CONNECT-popup-window !\nUse old settings for baudrate and com "
         "port number.")},
};

} // namespace

// Turns the table's names into widget pointers once and connects the clicks, so the widgets must
// exist and carry their names by now. boxes_ has to follow the order of HelpBox, since show()
// indexes it by that value. The identity is kept by reference and read at each use, so a sensor
// connected later still selects the right text; it must outlive this object.
Help::Help(const core::SensorIdentity& identity, Forms& forms)
    : identity_(identity), boxes_{forms.main.ui.HelpText1, forms.main.ui.HelpText2,
                                  forms.dialog.ui.HelpText3} {
    const auto find = [&forms](const char* name) {
        // findChild searches all levels below the main panel, which is how controls on the pages
        // and in the dialog are reached. It returns null when no widget has the name.
        return forms.main.findChild<QWidget*>(QString::fromLatin1(name));
    };
    for (const HelpEntry& e : kHelp) {
        QWidget* control = find(e.control);
        // Without a reference the control is its own, so show() can use the pointer without a case
        // of its own.
        Entry entry{control, e.box,  e.reference ? find(e.reference) : control,
                    e.place, e.text, e.textUpTo302};
        entries_.push_back(entry);
        // The lambda holds a copy of the entry, because entries_ may move its elements while it
        // grows and a pointer into it would dangle. The control as context ends the connection
        // when the control is destroyed; the lambda also uses this, so the Help object must still
        // exist at any right click.
        QObject::connect(ControlEvents::of(control), &ControlEvents::rightClicked, control,
                         [this, entry] { show(entry); });
    }
    // A left or right click on a box closes it.
    for (QPlainTextEdit* box : boxes_) {
        ControlEvents* events = ControlEvents::of(box);
        // Closing leaves the text and position as they are; the next show() sets both anew.
        QObject::connect(events, &ControlEvents::leftPressed, box, [box] { setShown(box, false); });
        QObject::connect(events, &ControlEvents::rightClicked, box,
                         [box] { setShown(box, false); });
    }
}

// The help pattern: the box moves beside the reference control, comes to
// the front, opens or closes, and then takes the text. Because the text
// comes last, a right click on a second control while the box shows the
// first control's text closes the box with the second text loaded; the next
// right click opens it.
void Help::show(const Entry& e) {
    // HELP_BOX1 is 1, so box 1 takes index 0 and box 3 index 2.
    QPlainTextEdit* box = boxes_[e.box - HELP_BOX1];
    // geometry() is relative to the control's parent, not to the main panel, hence the page offset
    // below.
    const QRect r = e.reference->geometry();
    // A control on a page (or the dialog) of the main panel, whose box lies
    // on the main panel: the page's position counts too.
    QWidget* form = e.reference->parentWidget();
    // When control and box share a parent, the offset is (0, 0). Otherwise one level is added,
    // which is enough only if the page lies directly on the box's parent.
    const QPoint page = form != box->parentWidget() ? form->pos() : QPoint();
    int left = r.left();
    if (e.place.base == HelpBase::Right) left += r.width();
    if (e.place.base == HelpBase::LeftMinusWidth) left -= r.width();
    // With {LW, 10, -10}, a control at (50, 300) of width 80 puts the box at (140, 290). If the
    // control lies on a page at (400, 100), the box goes to (540, 390).
    box->move(page.x() + left + e.place.dx, page.y() + r.top() + e.place.dy);
    // In front of the dialog's controls (box 3), and of the pages, which lie
    // over the main panel (boxes 1 and 2).
    box->raise();
    // isHidden() tells the box's own state. isVisible() would also be false while a parent is
    // hidden, and would then not serve as the toggle.
    setShown(box, box->isHidden());
    setText(box, textOf(e).toStdString());
    // Has to follow setText, so that it works with the new text and not the previous one.
    fitToText(box);
}

QString Help::textOf(const Entry& e) const {
    // The version is compared at each call: for NEDITToleranceLO, 302 gives textUpTo302 and 303
    // gives text. The null test comes first, so entries without a second text use text for every
    // version. Where no translation is found, translate() returns the English source.
    return QCoreApplication::translate(
        "Help", e.textUpTo302 && identity_.firmwareVersion <= 302 ? e.textUpTo302 : e.text);
}

// Climbs from the control through its parents, so the inner line edit of a drop-down finds the
// drop-down's entry. The control itself is tried first, so the nearest help wins. The returned
// pointer refers into entries_, which is filled only in the constructor.
const Help::Entry* Help::entryOf(const QWidget* control) const {
    for (; control; control = control->parentWidget())
        for (const Entry& e : entries_)
            if (e.control == control) return &e;
    // Reached when the climb passes the top-level widget, and at once for a null control.
    return nullptr;
}

bool Help::showFor(const QWidget* control) {
    const Entry* e = entryOf(control);
    // Goes through the same toggle as a right click, so a second call for the same control closes
    // the box again.
    if (e) show(*e);
    // True means that help exists, not that the box is now open.
    return e != nullptr;
}

// Takes only an entry of the control itself and, unlike entryOf(), does not climb to the parents,
// so a widget inside a control with help gives an empty string.
std::string Help::summary(const QWidget* control) const {
    const Entry* e = nullptr;
    for (const Entry& entry : entries_)
        if (entry.control == control) e = &entry;
    if (!e) return "";
    std::string text = textOf(*e).toStdString();
    // The heading ("RUN-BUTTON:") names the control, which the tip does too.
    if (const size_t eol = text.find('\n');
        eol != std::string::npos && eol > 0 && text[eol - 1] == ':')
        text.erase(0, eol + 1);
    // For BTNRun the heading line is dropped, "RS232-data-" and "transfer" join without a space,
    // and the copy stops at the last dot of "sensor...", before the sentence about the frame.
    std::string gist;
    for (size_t i = 0; i < text.size(); ++i) {
        // Walking byte by byte is fine for translated UTF-8 text: the characters tested here are
        // ASCII, and their values never occur inside a multi-byte character.
        const char c = text[i];
        if (c == '\n') {
            if (i + 1 < text.size() && text[i + 1] == '\n') break; // a paragraph ends
            // A line broken after a hyphen goes on in the same word.
            if (!gist.empty() && gist.back() != '-') gist += ' ';
            // Skips the copy below, so no line break reaches the result.
            continue;
        }
        // Copied before the test for the sentence's end, so the closing mark stays in the gist.
        gist += c;
        // A mark counts only before a blank, a line break or the end of the text. The dot in
        // "trigg.-mode" is followed by a hyphen and does not stop the copy, nor do the first two
        // dots of "...".
        const bool sentenceEnds =
            (c == '.' || c == '!') &&
            (i + 1 == text.size() || text[i + 1] == ' ' || text[i + 1] == '\n');
        if (sentenceEnds && !(i + 1 < text.size() && text[i + 1] == '.')) break;
    }
    while (!gist.empty() && gist.back() == ' ') gist.pop_back();
    // A text without a closing mark, such as that of NEDITTeach, is taken to its end.
    return gist;
}

} // namespace kvor::views
