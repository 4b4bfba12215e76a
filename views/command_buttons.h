// SPDX-License-Identifier: GPL-3.0-or-later
// The buttons that talk to the sensor: RUN, STOP and VIDEO, GET and SEND with
// the memory-target radio buttons, TEACH, the max/min RESET, and the X-FLASH
// write and read buttons of the Calib page.
#pragma once

#include "protocol/session.h"
#include "ui/popups.h"
#include "views/bar_graph.h"
#include "views/forms.h"
#include "views/panel_binding.h"
#include "views/paths.h"

namespace kvor::views {

class CommandButtons {
  public:
    CommandButtons(protocol::Session& session, Paths& paths, ui::Popups& popups,
                   PanelBinding& binding, BarGraph& bar, Forms& forms);

    // RUN: the left mouse button going down sends the dummy frame, the click
    // runs the measurement loop.
    void runPressed();
    void runClicked();
    // STOP: the left mouse button going down, or any key on it, stops at
    // once (and sends the dummy frame in RS-232-Mode 2); the click stops.
    void stopPressed();
    void stopClicked();
    void videoClicked();
    void getClicked();
    void sendClicked();
    // A target radio button switched on selects its target; off, RAM.
    void targetToggled(QAbstractButton* radio, int target);
    void teachClicked();
    void resetClicked();
    void writeTableClicked();
    void readTableClicked();

    // Asks for the linearisation file and fills the table from it. Result 0
    // when the table was filled, 1 when no file was chosen, a negative
    // LinFileError when the file cannot be read (the table is then
    // unchanged).
    int ReadLinDataFromFile();

    // SEND, GET, VIDEO, RUN (main panel) and TEACH (Para2 page) dimmed or
    // enabled.
    void dimmButtons(bool dimmed);
    // The RAM / EEPROM / File radio buttons for a target.
    void showMemoryTarget(int target);

    // Whether SEND into the EEPROM and the X-FLASH write ask first (each
    // press, before anything goes on the wire). "Don't ask again" with Yes
    // clears it and keeps that in the service settings file.
    bool askBeforeEepromWrite = true;
    bool askBeforeFlashWrite = true;

  private:
    bool chooseParameterFile(const char* title, int button, std::string* path);
    // The question before a write that cannot be undone, unless `ask` is
    // off; true to go on. A ticked "Don't ask again" with Yes turns `ask`
    // off and writes `key`=false into the service settings file.
    bool confirmWrite(bool& ask, const char* key, const char* question);
    // Asks for the linearisation file and reads its values (see
    // ReadLinDataFromFile).
    int readLinearisationFile(uint16_t* values, int* count);

    protocol::Session& s_;
    Paths& paths_;
    ui::Popups& popups_;
    PanelBinding& binding_;
    BarGraph& bar_;
    Forms& forms_;
};

// Texts of the file target beyond the fixed ones.
extern const char* const kParameterFileWriteFailedText;

// The questions before a write into the sensor that cannot be undone, and
// before a GET that would discard edited values.
extern const char* const kWriteQuestionTitle;
extern const char* const kEepromWriteQuestion;
extern const char* const kFlashWriteQuestion;
extern const char* const kDiscardEditsQuestion;     // GET from the sensor
extern const char* const kDiscardEditsFileQuestion; // GET from a file
// What the "Don't ask again" of those questions keeps under [General] in the
// service settings file (service.conf): "KEY=false".
extern const char* const kAskEepromWriteKey;
extern const char* const kAskFlashWriteKey;

} // namespace kvor::views
