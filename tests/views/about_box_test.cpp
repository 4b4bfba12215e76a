// SPDX-License-Identifier: GPL-3.0-or-later
// The About box: modal to the main window, which program and which Qt this
// is, the licence, and where the files are, in texts a user can select;
// Esc, Enter and its Close button close it.
#include "support/program_fixture.h"

#include "views/about_box.h"

#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <qcustomplot.h>

#include <fstream>

namespace {

using namespace kvor;

class AboutBox : public ProgramTest {
  protected:
    // The paths are set before the box is built, since its texts are made from them. Only
    // ports.conf is created, so its text is the bare path while that of service.conf ends in "(not
    // there yet)".
    QDialog* Open() {
        views().paths.serviceFile = path("service.conf"); // not there
        views().paths.portsFile = path("ports.conf");
        // The temporary stream closes at the end of the statement, so the file is on disk before
        // the box looks for it.
        std::ofstream(path("ports.conf")) << "[ports]\n";
        views().window().show();
        // A button deep in the window is handed over as the opener, to show that the box still
        // belongs to the main window.
        return views::ShowAbout(Find("BTNStop"), views().paths);
    }
};

TEST_F(AboutBox, ShowsTheProgramQtLicenceAndFiles) {
    QDialog* box = Open();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->isModal());
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->parentWidget(), &views().window()) << "the main window's, whatever opened it";
    EXPECT_EQ(Find("AboutBox"), box);
    // qVersion is the Qt running now and QT_VERSION_STR the one compiled against; they can differ,
    // so the text has to give both.
    const struct {
        const char* name;
        std::string text;
    } texts[] = {
        {"AboutProduct", "K-VOR-MX-Reruz"},
        {"AboutVersion", "Version 3.16"},
        {"AboutBuild", "Build: 20/Dec/2013"},
        {"AboutQt", std::string(qVersion()) + " (built with " + QT_VERSION_STR + ")"},
        {"AboutQCustomPlot", QCUSTOMPLOT_VERSION_STR},
        {"AboutLicence", "GNU GPL version 3 or later (GPL-3.0-or-later)"},
        {"AboutSettingsFile", path("MX-Reruz.ini") + " (not there yet)"},
        {"AboutServiceFile", path("service.conf") + " (not there yet)"},
        {"AboutPortsFile", path("ports.conf")},
        {"AboutRecorderFile", path("RECORD.DAT") + " (not there yet)"},
        {"AboutProgramFolder", views().paths.programDir},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(Text(t.name), t.text);
        const auto* label = Find<QLabel>(t.name);
        ASSERT_TRUE(label);
        EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse);
        EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    }
    box->close();
}

TEST_F(AboutBox, EscEnterAndCloseCloseIt) {
    const struct {
        const char* how;
        // A plain function pointer can hold these lambdas only because they capture nothing; the
        // fixture is passed in instead.
        void (*close)(AboutBox& test);
    } ways[] = {
        {"Esc", [](AboutBox& t) { t.Key("AboutBox", Qt::Key_Escape); }},
        {"Enter on the Close button", [](AboutBox& t) { t.Key("AboutClose", Qt::Key_Return); }},
        {"Enter in a text",
         [](AboutBox& t) {
             // Key_Enter is the keypad's key and Key_Return the main one, so the two Enter cases
             // cover both.
             t.Find("AboutSettingsFile")->setFocus();
             t.Key("AboutSettingsFile", Qt::Key_Enter);
         }},
        {"Close", [](AboutBox& t) { t.Click("AboutClose"); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.how);
        // QPointer turns null when the dialog is deleted, so it can be asked about a box that may
        // be gone.
        const QPointer<QDialog> box = Open();
        ASSERT_TRUE(box && box->isVisible());
        w.close(*this);
        EXPECT_TRUE(box.isNull() || !box->isVisible());
        // Deferred deletion waits for the event loop, which does not run here, so it is carried
        // out by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(box.isNull()) << "the box goes when it is closed";
    }
}

TEST_F(AboutBox, TheLogoAndTheMenuOpenIt) {
    views().window().show();
    const struct {
        const char* how;
        void (*open)(AboutBox& test);
    } ways[] = {
        {"a click on the logo", [](AboutBox& t) { t.Click("LogoPicture"); }},
        {"the menu's About",
         [](AboutBox& t) {
             // If no entry matches, nothing opens and the check for the box below fails.
             for (QAction* action : t.Find<QToolButton>("BTNMenu")->menu()->actions())
                 if (action->text().startsWith("About")) action->trigger();
         }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.how);
        w.open(*this);
        const QPointer<QDialog> box = qobject_cast<QDialog*>(Find("AboutBox"));
        ASSERT_TRUE(box && box->isVisible());
        box->close();
        // The old box must be gone before the next round, or the search by name could find it
        // instead of the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
