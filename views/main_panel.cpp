#include "views/main_panel.h"

#include "ui/ui.h"
#include "views/settings_file.h"

namespace kvor::views {

using namespace ui;

namespace {

constexpr double kClosePause = 0.2;

struct PageButton {
    int button;
    PanelId page;
};

constexpr PageButton kPages[] = {
    {MAIN_TOGGBTN_Para1, PARA1},
    {MAIN_TOGGBTN_Para2, PARA2},
    {MAIN_TOGGBTN_Recorder, RECORDER},
    {MAIN_TOGGBTN_Calib, CALIB},
};

// The page buttons act as one radio group. The commit releases the others
// too: the Space key and assistive technology commit without a left press.
int PageButtonEvent(int control, int event) {
    if (event == EVENT_LEFT_CLICK) {
        for (const PageButton& p : kPages)
            if (p.button != control) SetCtrlVal(PANEL, p.button, 0);
    } else if (event == EVENT_COMMIT) {
        for (const PageButton& p : kPages) {
            SetCtrlVal(PANEL, p.button, p.button == control ? 1 : 0);
            if (p.button == control)
                DisplayPanel(p.page);
            else
                HidePanel(p.page);
        }
    }
    return 0;
}

} // namespace

MainPanel::MainPanel(protocol::Session& session, Paths& paths, RollGraph& roll)
    : s_(session), paths_(paths), roll_(roll) {}

int MainPanel::CC_PANEL(int, int, int event) {
    if (event == EVENT_CLOSE) {
        WriteAppVarToIniFile(paths_.settingsFile, s_);
        s_.runState = core::RUN_STOPPED;
        s_.loop.delay(kClosePause);
        s_.link.CloseCom();
        s_.loop.quit(0);
    } else if (event == EVENT_PANEL_SIZE) {
        roll_.applyTraceSettings();
    }
    return 0;
}

int MainPanel::CC_TOGGBTN_Para1(int, int control, int event) {
    return PageButtonEvent(control, event);
}
int MainPanel::CC_TOGGBTN_Para2(int, int control, int event) {
    return PageButtonEvent(control, event);
}
int MainPanel::CC_TOGGBTN_Recorder(int, int control, int event) {
    return PageButtonEvent(control, event);
}
int MainPanel::CC_TOGGBTN_Calib(int, int control, int event) {
    return PageButtonEvent(control, event);
}

void MainPanel::registerHandlers() {
    SetCtrlHandler(PANEL, 0, this, &MainPanel::CC_PANEL);
    SetCtrlHandler(PANEL, MAIN_TOGGBTN_Para1, this, &MainPanel::CC_TOGGBTN_Para1);
    SetCtrlHandler(PANEL, MAIN_TOGGBTN_Para2, this, &MainPanel::CC_TOGGBTN_Para2);
    SetCtrlHandler(PANEL, MAIN_TOGGBTN_Recorder, this, &MainPanel::CC_TOGGBTN_Recorder);
    SetCtrlHandler(PANEL, MAIN_TOGGBTN_Calib, this, &MainPanel::CC_TOGGBTN_Calib);
}

} // namespace kvor::views
