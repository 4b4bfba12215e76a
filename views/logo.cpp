// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/logo.h"

#include "core/regular_file.h"
#include "ui/widget_values.h"
#include "views/panel_binding.h"

#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>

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
    // With an empty name DrawStrip loads no picture; the strip and its labels are still drawn.
    return {};
}

struct Label {
    const char* text;
    int left, top, size;
};

// Colours the strip, shows or hides the picture, then adds the labels. They come as a bare
// pointer, so n must not exceed the length of the array behind it. A null picture gives a strip
// without one.
void DrawStrip(Forms& forms, const Paths& paths, uint32_t strip, uint32_t textColour,
               const char* picture, int picLeft, const Label* labels, int n) {
    Ui::MainPanel& main = forms.main.ui;
    setBackground(main.LogoStrip, strip);
    if (picture) {
        main.LogoPicture->move(picLeft, 10);
        const std::string file = PictureFile(paths, picture);
        if (!file.empty()) {
            const QPixmap pixmap(QString::fromStdString(file));
            main.LogoPicture->setPixmap(pixmap);
            // A file that Qt cannot decode gives a null pixmap of size 0 by 0. Resizing to that
            // would shrink the picture's label to nothing, so it keeps its old size.
            if (!pixmap.isNull()) main.LogoPicture->resize(pixmap.size());
        }
        setShown(main.LogoPicture, true);
    } else {
        setShown(main.LogoPicture, false);
    }
    for (int i = 0; i < n; ++i)
        ShowInfoText(forms, strip, textColour, labels[i].text, labels[i].left, labels[i].top,
                     labels[i].size);
}

} // namespace

// Each call creates a further label as a child of forms.content. Qt deletes it together with that
// parent, so the returned pointer must not be used beyond then.
QLabel* ShowInfoText(Forms& forms, uint32_t background, uint32_t foreground,
                     const std::string& text, int left, int top, int pixelSize) {
    auto* label = new QLabel(forms.content);
    label->move(left, top);
    // A QLabel does not fill its own background by default; without this the parent's would show
    // through behind the text.
    label->setAutoFillBackground(true);
    setBackground(label, background);
    setTextColour(label, foreground);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    label->setProperty("build", kBuildText); // every info label carries the build stamp
    label->setText(QString::fromStdString(text));
    label->adjustSize(); // fit the label to its text
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    label->show();
    return label;
}

// Each case keeps its labels in a local array, which suffices because the texts are copied into
// widgets before DrawStrip returns. The last argument is that array's length, so it changes
// together with the rows.
void ShowLogo(Forms& forms, const Paths& paths, int variant) {
    switch (variant) {
    case 0: {
        const Label labels[] = {{kProductText, 20, 20, 18}, {kVersionText, 170, 26, 11}};
        DrawStrip(forms, paths, 0xFFFFFF, 0x808080, nullptr, 0, labels, 2);
        break;
    }
    case 2: {
        const Label labels[] = {{"Halvorix GmbH", 15, 10, 11},
                                {"Tel. +49 (0)30 555 0190", 15, 25, 11},
                                {"www.halvorix.example", 15, 40, 11},
                                {kProductText, 300, 35, 18},
                                {kVersionText, 450, 40, 11}};
        DrawStrip(forms, paths, 0x0080FF, 0xFFFFFF, "logo_hx.bmp", 300, labels, 5);
        break;
    }
    case 3: {
        const Label labels[] = {{"qmr electronic gmbh", 585, 10, 12},
                                {"Tel. +49 (0)40 555 0147", 549, 26, 12},
                                {"www.qmr-electronic.example", 628, 41, 12},
                                {kProductText, 30, 25, 18},
                                {kVersionText, 175, 30, 12}};
        DrawStrip(forms, paths, 0xFFFFFF, 0x000000, "logo_qmr.bmp", 700, labels, 5);
        break;
    }
    // A variant without a case, such as 1, leaves the strip as it was.
    default: break;
    }
}

void PreparePanels(Forms& forms, PanelBinding& binding, const protocol::Session& session) {
    const int hw = currentValue(forms.para1.ui.DROPhardware);
    const uint16_t family = session.identity.evaluationFamily;
    if (hw == 1 || hw == 3) {
        // In hardware mode 1 or 3 with a family other than 1 and 2 the inputs keep the state they
        // had; in the remaining modes they are enabled whatever the family.
        if (family == 1 || family == 2) binding.setToleranceInputsDimmed(true);
    } else {
        binding.setToleranceInputsDimmed(false);
    }
    // Power mode 1 locks the slider. PanelBinding and ParameterControls apply the same rule, so
    // the three places must agree.
    forms.para2.ui.SLIDEpower->setEnabled(currentValue(forms.para2.ui.DROPpowermode) != 1);
    binding.showAnalogIndicators(currentValue(forms.para1.ui.DROPanaMode) > 0);
    Ui::MainPanel& main = forms.main.ui;
    const struct {
        QPlainTextEdit* box;
        const char* placeholder;
    } boxes[] = {{main.HelpText1, "HELPTEXT1"}, {main.HelpText2, "HELPTEXT2"}};
    for (const auto& b : boxes) {
        b.box->move(10, 110);
        setShown(b.box, false);
        setText(b.box, b.placeholder);
    }
    setBackground(forms.dialog.ui.EDITIpAdress, 0xE0E0E0);
    setShown(forms.dialog.ui.EDITIpAdress, false);
}

} // namespace kvor::views
