// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/connection_status.h"

#include "link/serial_link.h"
#include "protocol/identification.h"
#include "ui/widget_values.h"
#include "views/logo.h"

#include <QCoreApplication>

#include <cstring>

namespace kvor::views {

namespace {

// Both pointers refer to string literals, so the table needs no storage of its own and can be
// constexpr. The hint is kept in the source language and also serves as the key for the
// translation lookup in statusShown.
struct Hint {
    const char* status;
    const char* hint;
};

// This text and the next two stand apart from the table because several status texts share them.
// QT_TRANSLATE_NOOP only marks a literal for extraction; the lookup happens later and must use the
// same "Hints" context.
constexpr const char* kNoAnswer =
    QT_TRANSLATE_NOOP("Hints", "The sensor did not answer in time: check its power and cable, "
                               "the COM port and the baud rate (CONNECT).");
constexpr const char* kRecorderNoAnswer =
    QT_TRANSLATE_NOOP("Hints", "The sensor stopped answering during the recording.");
constexpr const char* kRecorderFileFailed = QT_TRANSLATE_NOOP(
    "Hints", "The recorder file could not be written: check its folder and the free space.");

// Each status must equal the status text character for character, with its dots, spaces and
// capitals, or the hint stays empty without any error. Because whole texts are compared,
// "Timeout-RS-232..." and "Timeout-RS-232 while reading 64 data-words!" do not get in each other's
// way. Of two entries with the same status only the first would be found.
constexpr Hint kHints[] = {
    {"Writing RS-232 dummy frame ok!",
     QT_TRANSLATE_NOOP(
         "Hints",
         "A neutral frame went out, which ends the sensor's own sending; nothing runs now.")},
    {"Error transmit dummy frame!",
     QT_TRANSLATE_NOOP("Hints",
                       "Nothing could be sent: no port is open. Choose one with CONNECT.")},
    {"Timeout-RS-232...", kNoAnswer},
    {"Timeout RS232-Line!", kNoAnswer},
    {"Timeout-RS-232 while reading 64 data-words!",
     QT_TRANSLATE_NOOP("Hints", "A block of the video profile came too late: the line is slow or "
                                "disturbed. Try again, or a higher baud rate.")},
    {"Timeout: changing RS-232-baudrate...",
     QT_TRANSLATE_NOOP(
         "Hints", "The sensor did not confirm the new baud rate; it still talks at the old one.")},
    {"RS232-Port lost - device removed!",
     QT_TRANSLATE_NOOP(
         "Hints",
         "The serial port has gone (adapter unplugged?). Plug it in again, or choose a port with "
         "CONNECT.")},
    {"read error - not sync byte 0xAA!",
     QT_TRANSLATE_NOOP(
         "Hints", "The answer was garbled: another device on the line, or the wrong baud rate?")},
    {"Error reading firmware-info!",
     QT_TRANSLATE_NOOP("Hints", "The line works, but the sensor sent no firmware information. Try "
                                "CONNECT again, or switch the sensor off and on.")},
    {"Error reading HARDWARE-info!",
     QT_TRANSLATE_NOOP("Hints", "The line works, but the sensor sent no hardware information. Try "
                                "CONNECT again, or switch the sensor off and on.")},
    {"RS-232 error!",
     QT_TRANSLATE_NOOP("Hints", "The port reported an error while sending or receiving.")},
    {"More than 64 data-words !",
     QT_TRANSLATE_NOOP(
         "Hints",
         "The sensor sent a longer video block than expected; that profile is not drawn.")},
    {"Data-Recorder error - rs232 timeout!", kRecorderNoAnswer},
    {"DATA-REC. ERROR - TIMEOUT!", kRecorderNoAnswer},
    {"Data-Recorder error - cannot write file!", kRecorderFileFailed},
    {"DATA-REC. ERROR - FILE!", kRecorderFileFailed},
    {"WAITING FOR EXT.-TRIGGER ...",
     QT_TRANSLATE_NOOP(
         "Hints",
         "The sensor sends a sample at each external trigger pulse; STOP ends the recording.")},
    {"Port is not open", QT_TRANSLATE_NOOP("Hints", "No port is open: choose one with CONNECT.")},
};

// "Version 3.16" -> "3.16"
std::string VersionNumber() {
    const char* space = std::strrchr(kVersionText, ' ');
    // Without a space the whole text serves as the number, so the result is not cut short.
    return space ? space + 1 : kVersionText;
}

} // namespace

// Returns the hint untranslated, so a caller that shows it has to look it up in the "Hints"
// context first.
std::string HintFor(const std::string& statusText) {
    for (const Hint& h : kHints)
        if (statusText == h.status) return h.hint;
    return "";
}

ConnectionStatus::ConnectionStatus(const protocol::Session& session, Forms& forms)
    : s_(session), forms_(forms) {
    // The title is set here once, so the window has one before the first status text arrives. This
    // reads the link and the main form, so both must already exist, and as references they must
    // outlive this object.
    refreshTitle();
}

void ConnectionStatus::statusShown(const std::string& text) {
    const std::string hint = HintFor(text);
    // An empty hint skips the lookup but is still written, which clears the hint of the status
    // text before it.
    ui::setText(forms_.main.ui.HintLine,
                hint.empty() ? hint
                             : QCoreApplication::translate("Hints", hint.c_str()).toStdString());
    // The link may have been opened, closed or lost since the last status text, so the title is
    // worked out again here.
    refreshTitle();
}

// The reason is shown exactly as passed, without a translation lookup. It stays until the next
// status text or failure overwrites it, so a status text shown after this call replaces it.
void ConnectionStatus::portOpenFailed(const std::string& why) {
    ui::setText(forms_.main.ui.HintLine, why);
    sensorKnown_ = false;
    refreshTitle();
}

void ConnectionStatus::sequenceStarted() {
    connecting_ = true;
    // The sensor known so far no longer counts once a new identification begins; sequenceEnded
    // decides it anew.
    sensorKnown_ = false;
    refreshTitle();
}

// Has to follow each sequenceStarted, even after a failed identification, because nothing else
// here clears connecting_ and the title would go on saying that the sensor is being identified.
void ConnectionStatus::sequenceEnded(bool sensorKnown) {
    connecting_ = false;
    sensorKnown_ = sensorKnown;
    refreshTitle();
}

// The states are tested in a fixed order and the first that applies gives the title: lost, not
// open, identifying, unknown sensor, known sensor.
std::string ConnectionStatus::title() const {
    const link::SerialLink& link = s_.link;
    std::string title = std::string(kProductText) + " " + VersionNumber() + " \u2014 ";
    // The translation tool finds only literals, so each call below marks its own text with
    // QT_TRANSLATE_NOOP, in the same context as is used here.
    const auto titled = [](const char* text) {
        return QCoreApplication::translate("WindowTitle", text);
    };
    // Tested before isOpen, so that a lost port is reported as lost even if it also counts as not
    // open.
    if (link.lost())
        return title + titled(QT_TRANSLATE_NOOP("WindowTitle", "port lost")).toStdString();
    if (!link.isOpen())
        return title + titled(QT_TRANSLATE_NOOP("WindowTitle", "no sensor")).toStdString();
    const QString where = titled(QT_TRANSLATE_NOOP("WindowTitle", "%1, %2 baud"))
                              .arg(QString::fromStdString(link.openDevice()))
                              .arg(link::BaudRateOf(link.settings.baudIndex));
    // Comes before the test of sensorKnown_, which is false during identification and would
    // otherwise give "no sensor on".
    if (connecting_)
        return title + titled(QT_TRANSLATE_NOOP("WindowTitle", "identifying the sensor on %1"))
                           .arg(where)
                           .toStdString();
    if (!sensorKnown_)
        return title +
               titled(QT_TRANSLATE_NOOP("WindowTitle", "no sensor on %1")).arg(where).toStdString();
    std::string name = protocol::SensorName(s_.identity);
    // With no sensor name, the first word of the firmware text stands in: "AB 1.2" would give
    // "AB". If the text has no space, find returns npos and substr keeps all of it.
    if (name.empty()) {
        const std::string firmware = protocol::FirmwareTextForDisplay(s_.identity);
        name = firmware.substr(0, firmware.find(' '));
    }
    // Both values go into one arg call, so a "%2" inside the sensor name would not be taken for a
    // placeholder.
    return title + titled(QT_TRANSLATE_NOOP("WindowTitle", "%1 on %2"))
                       .arg(QString::fromStdString(name), where)
                       .toStdString();
}

void ConnectionStatus::refreshTitle() {
    const QString now = QString::fromStdString(title());
    // Called with every status text, so the window is touched only when the title really differs.
    if (forms_.main.windowTitle() != now) forms_.main.setWindowTitle(now);
}

} // namespace kvor::views
