// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/about_box.h"

#include "core/regular_file.h"
#include "views/logo.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtGlobal>
#include <qcustomplot.h>

#include <string>

namespace kvor::views {

namespace {

// A text a user can select and copy (a path to paste into a file manager).
QLabel* Selectable(const QString& text, const char* name, const char* description,
                   QWidget* parent) {
    // The label is a child of `parent`, which deletes it. `name` becomes the object name and
    // `description` the accessible text; both are plain C strings and are not translated here.
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // Plain text shows a path exactly as it is. With the default format, Qt guesses, and a text
    // that looks like markup would be rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setAccessibleDescription(description);
    return label;
}

// A file's path as the platform writes it; a file that is not there yet
// says so (service.conf, for one, is there only when a technician made it).
QString FileText(const std::string& path) {
    // An empty path means there is no such file to name, so the disk is not asked about it.
    if (path.empty()) return QCoreApplication::translate("AboutBox", "none");
    QString text = QDir::toNativeSeparators(QString::fromStdString(path));
    // The file is looked up at the moment of the call, so the mark is a snapshot. A file that
    // appears while the box is open still reads as missing until the box is opened again.
    if (core::KindOfPath(path) == core::PathKind::Missing)
        text += QCoreApplication::translate("AboutBox", " (not there yet)");
    return text;
}

} // namespace

// Builds the whole dialog afresh on each call, from the paths as they are then. The returned
// pointer is good only until the box closes, because closing deletes it; a caller that keeps it
// longer needs a QPointer.
QDialog* ShowAbout(QWidget* parent, const Paths& paths) {
    // The top-level window is the parent even when `parent` is a control deep inside it. Without a
    // parent the dialog stands alone.
    auto* box = new QDialog(parent ? parent->window() : nullptr);
    box->setObjectName("AboutBox");
    box->setWindowTitle(QCoreApplication::translate("AboutBox", "About %1").arg(kProductText));
    box->setAttribute(Qt::WA_DeleteOnClose);

    auto* product = Selectable(kProductText, "AboutProduct", "Product", box);
    QFont big = product->font();
    // A font sized in pixels reports a point size of -1, which must not be scaled; it then only
    // turns bold. A 10 point font becomes 16.
    if (big.pointSizeF() > 0) big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    product->setFont(big);
    auto* summary = new QLabel(
        QCoreApplication::translate(
            "AboutBox", "Service and monitoring tool for K-VOR-MX CCD line sensors on RS-232."),
        box);
    summary->setWordWrap(true);

    auto* form = new QFormLayout;
    // The row labels are only marked for translation where `row` is called; the translation itself
    // happens here, so each label must carry the same "AboutBox" context.
    const auto row = [&](const char* label, const QString& text, const char* name,
                         const char* description) {
        form->addRow(QCoreApplication::translate("AboutBox", label),
                     Selectable(text, name, description, box));
    };
    row(QT_TRANSLATE_NOOP("AboutBox", "Version:"), kVersionText, "AboutVersion", "Version");
    row(QT_TRANSLATE_NOOP("AboutBox", "Build:"), kBuildText, "AboutBuild", "Build");
    // qVersion() is the library running now, QT_VERSION_STR the headers compiled against; the two
    // differ when a shared Qt is replaced. Giving both to one arg() call fills both places in one
    // pass.
    row(QT_TRANSLATE_NOOP("AboutBox", "Qt:"),
        QCoreApplication::translate("AboutBox", "%1 (built with %2)")
            .arg(qVersion(), QT_VERSION_STR),
        "AboutQt", "Qt version");
#ifdef QCUSTOMPLOT_VERSION_STR
    // The row is left out when the QCustomPlot header does not define this macro.
    row(QT_TRANSLATE_NOOP("AboutBox", "QCustomPlot:"), QCUSTOMPLOT_VERSION_STR, "AboutQCustomPlot",
        "QCustomPlot version");
#endif
    row(QT_TRANSLATE_NOOP("AboutBox", "Licence:"),
        QCoreApplication::translate("AboutBox", "GNU GPL version 3 or later (GPL-3.0-or-later)"),
        "AboutLicence", "Licence");
    QString settings = FileText(paths.settingsFile);
    // The second line appears only when the settings came from another file than the one they will
    // be written to, for example "A (not there yet)" followed by "read from B until it is
    // written".
    if (!paths.settingsReadFile.empty() && paths.settingsReadFile != paths.settingsFile)
        settings += QCoreApplication::translate("AboutBox", "\nread from %1 until it is written")
                        .arg(FileText(paths.settingsReadFile));
    row(QT_TRANSLATE_NOOP("AboutBox", "Settings:"), settings, "AboutSettingsFile", "Settings file");
    row(QT_TRANSLATE_NOOP("AboutBox", "Service settings:"), FileText(paths.serviceFile),
        "AboutServiceFile", "Service settings file");
    row(QT_TRANSLATE_NOOP("AboutBox", "Port bindings:"), FileText(paths.portsFile),
        "AboutPortsFile", "Port bindings file");
    row(QT_TRANSLATE_NOOP("AboutBox", "Recorder file:"), FileText(paths.recorderFile),
        "AboutRecorderFile", "Recorder file");
    // The folder does not go through FileText, so it gets neither "none" nor the mark for a
    // missing file.
    row(QT_TRANSLATE_NOOP("AboutBox", "Program folder:"),
        QDir::toNativeSeparators(QString::fromStdString(paths.programDir)), "AboutProgramFolder",
        "Program folder");

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, box);
    QPushButton* close = buttons->button(QDialogButtonBox::Close);
    close->setObjectName("AboutClose");
    close->setDefault(true); // Enter closes, wherever the focus is
    // Close has the reject role, so the button box reports it as rejected(), and the button and
    // Esc end the dialog the same way.
    QObject::connect(buttons, &QDialogButtonBox::rejected, box, &QDialog::reject);

    auto* layout = new QVBoxLayout(box);
    layout->addWidget(product);
    layout->addWidget(summary);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // The dialog always takes the size its contents ask for, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    close->setFocus();
    box->open(); // window-modal; returns at once
    return box;
}

} // namespace kvor::views
