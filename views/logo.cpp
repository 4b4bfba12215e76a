#include "views/logo.h"

#include "core/regular_file.h"
#include "ui/ui.h"
#include "views/panel_binding.h"

namespace kvor::views {

using namespace ui;

namespace {

// The installed data folder seen from the program's folder: an installed
// copy has bin/kvor-mx-reruz and share/kvor-mx-reruz/ under one prefix.
constexpr const char* kInstalledDataDir = "../share/kvor-mx-reruz/";

// A logo picture beside the program (the build tree, or a copy unpacked
// anywhere), else in the installed data folder: the first that is a regular
// file, as a named pipe in its place would hold start-up; empty for none.
std::string PictureFile(const Paths& paths, const char* name) {
    for (const std::string& file :
         {ProgramFile(paths, name), ProgramFile(paths, kInstalledDataDir + std::string(name))})
        if (core::KindOfPath(file) == core::PathKind::RegularFile) return file;
    return {};
}

struct Label {
    const char* text;
    int left, top, size;
};

void DrawStrip(const Paths& paths, uint32_t strip, uint32_t textColour, const char* picture,
               int picLeft, const Label* labels, int n) {
    SetCtrlBgColor(PANEL, MAIN_LogoStrip, strip);
    if (picture) {
        SetCtrlPos(PANEL, MAIN_LogoPicture, 10, picLeft);
        const std::string file = PictureFile(paths, picture);
        if (!file.empty()) DisplayImageFile(PANEL, MAIN_LogoPicture, file);
        SetCtrlVisible(PANEL, MAIN_LogoPicture, true);
    } else {
        SetCtrlVisible(PANEL, MAIN_LogoPicture, false);
    }
    for (int i = 0; i < n; ++i)
        ShowInfoText(strip, textColour, labels[i].text, labels[i].left, labels[i].top,
                     labels[i].size);
}

} // namespace

int ShowInfoText(uint32_t background, uint32_t foreground, const std::string& text, int left,
                 int top, int pointSize) {
    const int ctrl = NewTextMsg(PANEL, "", top, left);
    SetCtrlBgColor(PANEL, ctrl, background);
    SetCtrlTextColor(PANEL, ctrl, foreground);
    SetCtrlFontSize(PANEL, ctrl, pointSize);
    SetCtrlStringAttr(PANEL, ctrl, "build", kBuildText);
    SetCtrlVal(PANEL, ctrl, text);
    SetCtrlFontSize(PANEL, ctrl, pointSize); // fit the label to its text
    return ctrl;
}

void ShowLogo(const Paths& paths, int variant) {
    switch (variant) {
    case 0: {
        const Label labels[] = {{kProductText, 20, 20, 18}, {kVersionText, 170, 26, 11}};
        DrawStrip(paths, 0xFFFFFF, 0x808080, nullptr, 0, labels, 2);
        break;
    }
    case 2: {
        const Label labels[] = {{"Halvorix GmbH", 15, 10, 11},
                                {"Tel. +49 (0)30 555 0190", 15, 25, 11},
                                {"www.halvorix.example", 15, 40, 11},
                                {kProductText, 300, 35, 18},
                                {kVersionText, 450, 40, 11}};
        DrawStrip(paths, 0x0080FF, 0xFFFFFF, "logo_hx.bmp", 300, labels, 5);
        break;
    }
    case 3: {
        const Label labels[] = {{"qmr electronic gmbh", 585, 10, 12},
                                {"Tel. +49 (0)40 555 0147", 549, 26, 12},
                                {"www.qmr-electronic.example", 628, 41, 12},
                                {kProductText, 30, 25, 18},
                                {kVersionText, 175, 30, 12}};
        DrawStrip(paths, 0xFFFFFF, 0x000000, "logo_qmr.bmp", 700, labels, 5);
        break;
    }
    default: break;
    }
}

void PreparePanels(const protocol::Session& session) {
    const int hw = GetCtrlInt(PARA1, PARA1_DROPhardware);
    const uint16_t family = session.identity.evaluationFamily;
    if (hw == 1 || hw == 3) {
        if (family == 1 || family == 2) SetToleranceInputsDimmed(true);
    } else {
        SetToleranceInputsDimmed(false);
    }
    SetCtrlDimmed(PARA2, PARA2_SLIDEpower, GetCtrlInt(PARA2, PARA2_DROPpowermode) == 1);
    ShowAnalogIndicators(GetCtrlInt(PARA1, PARA1_DROPanaMode) > 0);
    const struct {
        int box;
        const char* placeholder;
    } boxes[] = {{MAIN_HelpText1, "HELPTEXT1"}, {MAIN_HelpText2, "HELPTEXT2"}};
    for (const auto& b : boxes) {
        SetCtrlPos(PANEL, b.box, 110, 10);
        SetCtrlVisible(PANEL, b.box, false);
        SetCtrlVal(PANEL, b.box, b.placeholder);
    }
    SetCtrlBgColor(POPUP, POPUP_EDITIpAdress, 0xE0E0E0);
    SetCtrlVisible(POPUP, POPUP_EDITIpAdress, false);
}

} // namespace kvor::views
