// Panels and their controls, by number.
//
// Every control that the program addresses has a number within its panel and
// an objectName in the panel's Designer form. The objectName is the name of
// the control's handler without "CC_" (or a descriptive name for controls
// without a handler). The X-macro lists below are the single source of both
// the numbers and the names; ui.cpp looks the widgets up by these names when a
// panel is loaded.
#pragma once

namespace kvor::ui {

// Panel numbers (the resource ids of the forms).
enum PanelId {
    // A control number means something only together with its panel: 2 is BTNRun on PANEL,
    // SLIDEpower on PARA2, NUMinctime on RECORDER, TEXTcalibrate on CALIB and DROPCommType on
    // POPUP. Panel numbers start at 1, so 0 stands for no panel. The two kinds of number overlap
    // as well, since PARA1 is itself 2, and must not be exchanged.
    PANEL = 1,    // main panel
    PARA1 = 2,    // Para1 page
    PARA2 = 3,    // Para2 page
    RECORDER = 4, // Recorder page
    CALIB = 5,    // Calib page
    POPUP = 6,    // connection dialog
};

// X(name, number)
#define KVOR_MAIN_CONTROLS(X)                                                                      \
    X(BTNRun, 2)                                                                                   \
    X(BTNStop, 3)                                                                                  \
    X(BTNVideo, 4)                                                                                 \
    X(BTNSend, 5)                                                                                  \
    X(BTNGet, 6)                                                                                   \
    X(RBTRam, 7)                                                                                   \
    X(RBTEeprom, 8)                                                                                \
    X(RBTFile, 9)                                                                                  \
    X(TOGGBTN_Para1, 10)                                                                           \
    X(TOGGBTN_Para2, 11)                                                                           \
    X(TOGGBTN_Recorder, 12)                                                                        \
    X(TOGGBTN_Calib, 13)                                                                           \
    X(TOGGBTNConnect, 14)                                                                          \
    X(NEDITEdgeLeft, 15)                                                                           \
    X(NEDITEdgeRight, 16)                                                                          \
    X(NUMLeftEdge, 17)                                                                             \
    X(NUMRightEdge, 18)                                                                            \
    X(NUMValue, 19)                                                                                \
    X(NUMAnalog, 20)                                                                               \
    X(NUMMax, 21)                                                                                  \
    X(NUMMin, 22)                                                                                  \
    X(ButtonReset, 23)                                                                             \
    X(NUMValueMm, 24)                                                                              \
    X(LEDOut1, 25)                                                                                 \
    X(LEDOut2, 26)                                                                                 \
    X(NUMComPort, 27)                                                                              \
    X(NUMTolUpMm, 28)                                                                              \
    X(NUMTolLoMm, 29)                                                                              \
    X(StatusLine, 30)                                                                              \
    X(GRAPHRaw, 31)                                                                                \
    X(GRAPHVideo, 32)                                                                              \
    X(GRAPHData, 33)                                                                               \
    X(GRAPHBar, 34)                                                                                \
    X(HelpText1, 35)                                                                               \
    X(HelpText2, 36)                                                                               \
    X(LogoStrip, 37)                                                                               \
    X(LogoPicture, 38)                                                                             \
    X(TOGGButtonZoom, 42)                                                                          \
    X(BTNSaveGraph, 43)                                                                            \
    X(BTNLineMonitor, 44)

// As in the other lists, a backslash has to end each line but the last, or the macro stops there.
// Keep // comments out of the list: lines are joined before comments are removed, so such a
// comment would swallow the entries after it. The numbers start at 4 on this page, so the position
// in the list is not the number: DROPevalmode comes first and is 4. Each number is written out, so
// an entry can be added without shifting the others.
#define KVOR_PARA1_CONTROLS(X)                                                                     \
    X(DROPevalmode, 4)                                                                             \
    X(NEDITToleranceLO, 5)                                                                         \
    X(DROPhardware, 6)                                                                             \
    X(DROPpolarity, 7)                                                                             \
    X(DROPaverage, 8)                                                                              \
    X(DROPzoomMode, 9)                                                                             \
    X(DROPanaMode, 10)                                                                             \
    X(NEDITToleranceUP, 11)

// The page button of these controls, TOGGBTN_Para2, is not in this list but in the main panel's,
// because it stays there while the pages change. The tests reach controls by name in string
// literals, such as "NUMTriggThreshold". A name changed here therefore still compiles there, and
// has to be changed by hand in the form and in the tests.
#define KVOR_PARA2_CONTROLS(X)                                                                     \
    X(SLIDEpower, 2)                                                                               \
    X(SLIDEVideoThreshold, 3)                                                                      \
    X(DROPpowermode, 4)                                                                            \
    X(NUMTriggThreshold, 5)                                                                        \
    X(NEDITTeach, 6)                                                                               \
    X(DROPtrigmode, 7)                                                                             \
    X(ButtonTeach, 8)

// Controls of one panel can act on another: when the value entered in NUMinctime equals
// unlock-increment from service.conf, WriteXFLASH on the Calib page is shown. The tests check this
// with 1234. Looking only at this page's controls before changing one can miss such a link.
#define KVOR_RECORDER_CONTROLS(X)                                                                  \
    X(NUMinctime, 2)                                                                               \
    X(NUMsample, 3)                                                                                \
    X(DROPrs232mode, 4)                                                                            \
    X(TEXTrecfile, 5)                                                                              \
    X(PICBTNrecfile, 6)                                                                            \
    X(CBTNStartRecord, 7)                                                                          \
    X(PICBTNStopRecord, 8)                                                                         \
    X(TEXTrecstatus, 9)                                                                            \
    X(TEXTstartdate, 10)                                                                           \
    X(TEXTstarttime, 11)                                                                           \
    X(NUMcounter, 12)                                                                              \
    X(NUMdays, 13)                                                                                 \
    X(NUMhours, 14)                                                                                \
    X(NUMminutes, 15)                                                                              \
    X(NUMseconds, 16)

// The numbers have a gap, with nothing between ReadXFLASH at 7 and WriteXFLASH at 11. The seven
// entries thus reach up to 11, and a table indexed by control number needs 12 places, not 7 or 8.
// The main list has a gap too, from 38 to 42. A right double click on TEXTcalibrate is the other
// way to show WriteXFLASH.
#define KVOR_CALIB_CONTROLS(X)                                                                     \
    X(TEXTcalibrate, 2)                                                                            \
    X(BINSWopmode, 3)                                                                              \
    X(NUMslope, 4)                                                                                 \
    X(NUMoffset, 5)                                                                                \
    X(TEXTsensorinfo, 6)                                                                           \
    X(ReadXFLASH, 7)                                                                               \
    X(WriteXFLASH, 11)

// A number must be used once within a list. The compiler does not check this: two enumerators may
// share a value, and both names would then mean the same control. A name used twice in one list
// does fail to compile, as a redefinition. The entries run from 2 to 18 without a gap, so a new
// one can take 19.
#define KVOR_POPUP_CONTROLS(X)                                                                     \
    X(DROPCommType, 2)                                                                             \
    X(DROPBaudRate, 3)                                                                             \
    X(TEXTtcpport, 4)                                                                              \
    X(TEXTstatus, 5)                                                                               \
    X(CBTNTryToConnect, 6)                                                                         \
    X(CBTNAcceptComSetting, 7)                                                                     \
    X(CBTNDiscardComSetting, 8)                                                                    \
    X(NUMrs232comport, 9)                                                                          \
    X(EDITIpAdress, 10)                                                                            \
    X(CBTNChangeBaudRate, 11)                                                                      \
    X(HelpText3, 12)                                                                               \
    X(grpSerial, 13)                                                                               \
    X(grpTcp, 14)                                                                                  \
    X(DROPdevice, 15)                                                                              \
    X(TEXTportHint, 16)                                                                            \
    X(DROPtcpProtocol, 17)                                                                         \
    X(TEXTnetHint, 18)

// Pastes prefix, underscore and name into one identifier and gives it the number. X(BTNRun, 2)
// becomes KVOR_MAIN_ENUM(BTNRun, 2), then KVOR_ENUM_ENTRY(MAIN, BTNRun, 2), and at last
// MAIN_BTNRun = 2 with a comma. The comma belongs to the entry because the lists have no
// separators of their own; the one left after the last entry is allowed in an enum.
#define KVOR_ENUM_ENTRY(prefix, name, number) prefix##_##name = number,
// The lists call X with a name and a number only, so each panel needs its own two-argument macro
// to supply the prefix. The name passes through here as an ordinary argument and is macro-expanded
// before it is pasted. A macro that happens to be called like a control would therefore change the
// enumerator's name.
#define KVOR_MAIN_ENUM(name, number) KVOR_ENUM_ENTRY(MAIN, name, number)
#define KVOR_PARA1_ENUM(name, number) KVOR_ENUM_ENTRY(PARA1, name, number)
#define KVOR_PARA2_ENUM(name, number) KVOR_ENUM_ENTRY(PARA2, name, number)
// The prefix is REC here, not the panel's name RECORDER: the code writes REC_NUMsample.
#define KVOR_RECORDER_ENUM(name, number) KVOR_ENUM_ENTRY(REC, name, number)
#define KVOR_CALIB_ENUM(name, number) KVOR_ENUM_ENTRY(CALIB, name, number)
#define KVOR_POPUP_ENUM(name, number) KVOR_ENUM_ENTRY(POPUP, name, number)

// The macro is handed over by name, without parentheses, and is expanded only where the list puts
// arguments after X. The enums are unscoped, so their enumerators all land in kvor::ui; the
// prefixes keep them apart from each other and from the PanelId names.
enum MainControl { KVOR_MAIN_CONTROLS(KVOR_MAIN_ENUM) };
enum Para1Control { KVOR_PARA1_CONTROLS(KVOR_PARA1_ENUM) };
enum Para2Control { KVOR_PARA2_CONTROLS(KVOR_PARA2_ENUM) };
// Enumerators of different panels can have equal values, as REC_NUMsample and POPUP_DROPBaudRate
// are both 3. They convert to int without a cast, so a number passed on as int no longer tells
// which panel it belongs to.
enum RecorderControl { KVOR_RECORDER_CONTROLS(KVOR_RECORDER_ENUM) };
enum CalibControl { KVOR_CALIB_CONTROLS(KVOR_CALIB_ENUM) };
// A new panel needs a PanelId, a list, an entry macro with a prefix not yet taken, and an enum
// like this one.
enum PopupControl { KVOR_POPUP_CONTROLS(KVOR_POPUP_ENUM) };

} // namespace kvor::ui
