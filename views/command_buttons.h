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

  private:
    bool chooseParameterFile(const char* title, int button, std::string* path);

    protocol::Session& s_;
    Paths& paths_;
    ui::Popups& popups_;
    PanelBinding& binding_;
    BarGraph& bar_;
    Forms& forms_;
};

// Texts of the file target beyond the fixed ones.
extern const char* const kParameterFileWriteFailedText;

} // namespace kvor::views
