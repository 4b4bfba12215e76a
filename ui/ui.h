// The user-interface adapter: the one place that knows Qt widgets.
//
// It offers what the program needs from a panel toolkit, in the toolkit's
// terms: panels by handle, controls by (panel, control number), values,
// dimming and visibility, positions and colours, graph operations, modal
// pop-ups through a replaceable responder, the event loop and time.
//
// Qt signals are translated into toolkit events and delivered to the control's
// handler, int CC_X(int panel, int control, int event), held as a
// std::function so that each handler gets the objects it needs bound in.
// Setting a value from the program never produces an event.
//
// The registry of panels and handlers is the one piece of state of the
// program that is not held by an object: it mirrors the toolkit's own
// registry of windows. The event loop and the clock are link::EventLoop.
#pragma once

#include "ui/controls.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

class QWidget;

namespace kvor::ui {

class GraphWidget;

// Events delivered to handlers.
enum UiEvent {
    EVENT_COMMIT = 1,      // a click (mouse, Space key, assistive technology), an edit
    EVENT_VAL_CHANGED = 2, // before the commit of a change of value
    EVENT_LEFT_CLICK = 3,  // the left mouse button going down on the control, only
    EVENT_RIGHT_CLICK = 5,
    EVENT_RIGHT_DOUBLE_CLICK = 6,
    EVENT_KEYPRESS = 7, // any key going down while the control has the focus
    EVENT_CLOSE = 11,
    EVENT_PANEL_SIZE = 12,
};

using CtrlHandler = std::function<int(int panel, int control, int event)>;

// The handler of a control (control 0: the panel's own handler). Handlers are
// registered by the modules that own them, before or after loading.
void SetCtrlHandler(PanelId panel, int control, CtrlHandler handler);
// The same for a member function: CC_X of `object`.
template <class T>
void SetCtrlHandler(PanelId panel, int control, T* object, int (T::*handler)(int, int, int)) {
    SetCtrlHandler(panel, control,
                   [object, handler](int p, int c, int e) { return (object->*handler)(p, c, e); });
}
// Called for every right click on a control, before its handler sees the
// event (the right-click help of the program).
using RightClickHook = std::function<void(int panel, int control)>;
void SetRightClickHook(RightClickHook hook);
// Delivers an event to a control's handler as if the user had caused it.
int CallCtrlCallback(int panel, int control, int event);

// --- Panels --------------------------------------------------------------
// Loads a panel from its form, as top-level (parent 0) or as child. Result:
// the panel handle, negative when the form lacks a control the program needs.
int LoadPanel(int parent, PanelId id);
void DiscardPanel(int panel);
void DisplayPanel(int panel);
// Paints the panels once off screen, hidden as they are: styles, layout,
// graph buffers and the glyphs they need are then ready, and showing them is
// quick. A window gets its native window and paint buffer now too.
void PaintOffScreen(std::initializer_list<int> panels);
void HidePanel(int panel);
bool PanelVisible(int panel);
void SetPanelPos(int panel, int top, int left);
void GetPanelPos(int panel, int* top, int* left);
bool PanelMaximized(int panel);
void SetActivePanel(int panel);
void SetActiveCtrl(int panel, int control);
void SetPanelTitle(int panel, const std::string& title);

// --- Controls ------------------------------------------------------------
void SetCtrlVal(int panel, int control, int value);
void SetCtrlVal(int panel, int control, double value);
void SetCtrlVal(int panel, int control, const std::string& text);
inline void SetCtrlVal(int panel, int control, const char* text) {
    SetCtrlVal(panel, control, std::string(text));
}
int GetCtrlInt(int panel, int control);
double GetCtrlDouble(int panel, int control);
std::string GetCtrlString(int panel, int control);

void SetCtrlDimmed(int panel, int control, bool dimmed);
bool GetCtrlDimmed(int panel, int control);
void SetCtrlVisible(int panel, int control, bool visible);
bool GetCtrlVisible(int panel, int control);
void SetCtrlPos(int panel, int control, int top, int left);
struct CtrlRect {
    int top, left, height, width;
};
CtrlRect GetCtrlBoundingRect(int panel, int control);
void BringCtrlToFront(int panel, int control);

// Colours are 24-bit RGB numbers.
void SetCtrlBgColor(int panel, int control, uint32_t rgb);
uint32_t GetCtrlBgColor(int panel, int control);
void SetCtrlTextColor(int panel, int control, uint32_t rgb);
void SetCtrlBold(int panel, int control, bool bold);
void SetCtrlPrecision(int panel, int control, int decimals);
int GetCtrlPrecision(int panel, int control);

// Drop-downs: item labels and values (an item's value is its index unless
// set otherwise).
void ReplaceListItemLabel(int panel, int control, int index, const std::string& label);
std::string GetListItemLabel(int panel, int control, int index);
void SetListItemValue(int panel, int control, int index, int value);
int GetNumListItems(int panel, int control);
// The list of an editable combo box (the address history).
void InsertListItem(int panel, int control, const std::string& label); // at the end
void DeleteListItem(int panel, int control, int index);

// Text boxes.
void ResetTextBox(int panel, int control, const std::string& text);
void ReplaceTextBoxLine(int panel, int control, int line, const std::string& text);
std::string GetTextBoxLine(int panel, int control, int line);
// A text box keeps its width and takes the height its text needs, wrapped
// lines included.
void FitTextBoxToText(int panel, int control);

// Controls created at run time; result: the new control's number.
int NewTextMsg(int panel, const std::string& text, int top, int left);
// Font sizes are given as the height of the text in pixels.
void SetCtrlFontSize(int panel, int control, int size);
void SetCtrlStringAttr(int panel, int control, const char* name, const std::string& value);
std::string GetCtrlStringAttr(int panel, int control, const char* name);
void DisplayImageFile(int panel, int control, const std::string& path);

// The widget behind a control (for graphs, and for tests).
QWidget* CtrlWidget(int panel, int control);
QWidget* PanelWidget(int panel);
GraphWidget* Graph(int panel, int control);

// --- Pop-ups -------------------------------------------------------------
enum FileSelectResult { FILE_CANCELLED = 0, FILE_EXISTING = 1, FILE_NEW = 2 };
enum FileButton { BUTTON_LOAD, BUTTON_OK, BUTTON_SAVE };

struct FileSelectRequest {
    std::string folder, defaultName, filter, title;
    FileButton button = BUTTON_OK;
    bool restrictExtension = true, allowCancel = true, allowMakeDir = true;
};

// Answers the modal pop-ups. The default one shows Qt dialogs; tests replace
// it so that nothing ever blocks on a dialog.
class PopupResponder {
  public:
    virtual ~PopupResponder() = default;
    virtual void message(const std::string& title, const std::string& text) = 0;
    virtual bool confirm(const std::string& title, const std::string& question) = 0;
    // Result: FILE_EXISTING, FILE_NEW, FILE_CANCELLED or negative on error.
    virtual int fileSelect(const FileSelectRequest& request, std::string* path) = 0;
};
void SetPopupResponder(PopupResponder* responder); // nullptr: the default dialogs

// What the file dialog returns for the path the user chose. With the
// extension restricted, the path ends in the filter's extension: "x" and
// "x.txt" chosen with "*.ini" are "x.ini" and "x.txt.ini" ("X.INI" stays).
// A filter may be a list ("PNG image (*.png);;CSV table (*.csv)"): a name in
// the extension of one of them keeps it, any other takes that of the filter
// selected in the dialog (the first when none is given).
// Result: FILE_EXISTING or FILE_NEW with *path set; FILE_CANCELLED for a Load
// dialog when no file of that name exists.
int ChosenFile(const FileSelectRequest& request, const std::string& chosen, std::string* path,
               const std::string& selectedFilter = {});

void MessagePopup(const std::string& title, const std::string& text);
bool ConfirmPopup(const std::string& title, const std::string& question);
int FileSelectPopup(const FileSelectRequest& request, std::string* path);

// Discards every panel and forgets every handler, the right-click hook and
// the responder: the program that registered them is going away.
void UiReset();

} // namespace kvor::ui
