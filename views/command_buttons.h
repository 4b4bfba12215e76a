// The buttons that talk to the sensor: RUN, STOP and VIDEO, GET and SEND with
// the memory-target radio buttons, TEACH, the max/min RESET, and the X-FLASH
// write and read buttons of the Calib page.
#pragma once

#include "protocol/session.h"
#include "views/bar_graph.h"
#include "views/panel_binding.h"
#include "views/paths.h"

namespace kvor::views {

class CommandButtons {
  public:
    CommandButtons(protocol::Session& session, Paths& paths, PanelBinding& binding, BarGraph& bar);

    void registerHandlers();

    int CC_BTNRun(int panel, int control, int event);
    int CC_BTNStop(int panel, int control, int event);
    int CC_BTNVideo(int panel, int control, int event);
    int CC_BTNGet(int panel, int control, int event);
    int CC_BTNSend(int panel, int control, int event);
    int CC_RBTRam(int panel, int control, int event);
    int CC_RBTEeprom(int panel, int control, int event);
    int CC_RBTFile(int panel, int control, int event);
    int CC_ButtonTeach(int panel, int control, int event);
    int CC_ButtonReset(int panel, int control, int event);
    int CC_WriteXFLASH(int panel, int control, int event);
    int CC_ReadXFLASH(int panel, int control, int event);

    // Asks for the linearisation file and fills the table from it. Result 0
    // when the table was filled, 1 when no file was chosen, a negative
    // LinFileError when the file cannot be read (the table is then
    // unchanged).
    int ReadLinDataFromFile();

  private:
    int targetRadio(int control, int event, int target);
    bool chooseParameterFile(const char* title, int button, std::string* path);

    protocol::Session& s_;
    Paths& paths_;
    PanelBinding& binding_;
    BarGraph& bar_;
};

// 0 enables SEND, GET, VIDEO, RUN (main panel) and TEACH (Para2 page); any
// other value dims them.
void DimmButtons(int state);
// The RAM / EEPROM / File radio buttons for a target.
void ShowMemoryTarget(int target);

// Texts of the file target beyond the fixed ones.
extern const char* const kParameterFileWriteFailedText;

} // namespace kvor::views
