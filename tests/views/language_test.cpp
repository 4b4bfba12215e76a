// SPDX-License-Identifier: GPL-3.0-or-later
// The window in English or German: --lang chooses, else the system locale.
// German shows on the panel, the pages, the tooltips, the help boxes, the
// title, the status and hint lines and the pop-ups; English is the window's
// own wording, unchanged; standard error (-v) stays English either way.
#include "support/memory_sensor.h"

#include "protocol/identification.h"
#include "views/language.h"
#include "views/views.h"

#include <QLocale>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kvor;
using views::Language;

// Each row pairs an option with a locale and the language expected from the two. The first five
// rows leave the choice to the locale: Germany and Austria both give German, so the country does
// not matter, while French and the C locale fall back to English. The last three set the option
// against the locale, or beside the neutral C one.
TEST(WindowLanguageChoice, TheOptionWinsElseTheLocaleDecides) {
    const struct {
        const char* option;
        QLocale locale;
        Language expected;
    } cases[] = {
        {"", QLocale(QLocale::German, QLocale::Germany), Language::German},
        {"", QLocale(QLocale::German, QLocale::Austria), Language::German},
        {"", QLocale(QLocale::English, QLocale::UnitedStates), Language::English},
        {"", QLocale(QLocale::French, QLocale::France), Language::English},
        {"", QLocale::c(), Language::English},
        {"en", QLocale(QLocale::German, QLocale::Germany), Language::English},
        {"de", QLocale(QLocale::English, QLocale::UnitedStates), Language::German},
        {"de", QLocale::c(), Language::German},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, since all rows share the one expectation below.
        SCOPED_TRACE(std::string(c.option) + " under " + c.locale.name().toStdString());
        EXPECT_EQ(views::ChooseLanguage(c.option, c.locale), c.expected);
    }
    // A name that is not known yields no language instead of a default. Matching is
    // case-sensitive: "de" selects German above, "DE" is refused here.
    EXPECT_FALSE(views::LanguageNamed("xx"));
    EXPECT_FALSE(views::LanguageNamed("DE"));
    EXPECT_FALSE(views::LanguageNamed(""));
}

// The program's window made under the language of the parameter.
class WindowIn : public MemorySensorTest, public ::testing::WithParamInterface<Language> {
  protected:
    // The language has to be in place before the base class sets up the program, because the
    // window takes its wording as it is made. If the translation did not load, the assertion
    // leaves SetUp at once and GoogleTest skips the test body.
    void SetUp() override {
        language = std::make_unique<views::WindowLanguage>(GetParam());
        ASSERT_TRUE(language->loaded());
        MemorySensorTest::SetUp();
    }
    // Reverse order of SetUp: the language stays in place until the base class has finished its
    // own tear-down.
    void TearDown() override {
        MemorySensorTest::TearDown();
        language.reset();
    }
    bool German() const { return GetParam() == Language::German; }
    // Lets a row or an expectation state both wordings side by side; the test parameter picks the
    // one that counts.
    std::string Expected(const char* english, const char* german) const {
        return German() ? german : english;
    }
    // The tooltip comes back with its markup, so callers cut it at "<br>" to compare only the part
    // they mean.
    std::string Tip(const char* control) { return Find(control)->toolTip().toStdString(); }

    // Held by pointer so that SetUp and TearDown decide when it begins and ends, not the fixture's
    // constructor and destructor.
    std::unique_ptr<views::WindowLanguage> language;
};

TEST_P(WindowIn, PanelPagesTipsHelpAndTitleAreInIt) {
    // The help box row below reads the first line of HelpText1, so a help text must have been put
    // there first.
    views().help.showFor(Find("BTNRun"));
    const struct {
        const char* what;
        // Called only in the loop at the end, so a row can do something first, as the review row
        // does when it opens a file.
        std::function<std::string()> shown;
        const char* english;
        const char* german;
    } cases[] = {
        {"a panel button", [&] { return Text("BTNSaveGraph"); }, "SAVE GRAPH", "GRAFIK SICHERN"},
        {"a sensor term", [&] { return Text("BTNRun"); }, "RUN", "RUN"},
        {"a read-out caption", [&] { return Text("lblNUMValue"); }, "Value [pixel]",
         "Wert [Pixel]"},
        {"a page caption", [&] { return Text("lblNEDITToleranceUP"); }, "Upper-Tolerance [pixel]",
         "Obere Toleranz [Pixel]"},
        {"a page's list", [&] { return ItemText("DROPhardware", 1); }, "BUTTON OFF / POTI ON",
         "TASTE AUS / POTI EIN"},
        {"the recorder page", [&] { return Text("lblGrpRecording"); }, "Recording", "Aufzeichnung"},
        {"the title", [&] { return Find("MainPanel")->windowTitle().toStdString(); },
         "K-VOR-MX-Reruz 3.16 \u2014 no sensor", "K-VOR-MX-Reruz 3.16 \u2014 kein Sensor"},
        {"a help box", [&] { return Text("HelpText1").substr(0, Text("HelpText1").find('\n')); },
         "RUN-BUTTON:", "RUN-TASTE:"},
        {"a tooltip's line", [&] { return Tip("RBTEeprom").substr(Tip("RBTEeprom").find("<br>")); },
         "<br>GET and SEND work on the sensor's EEPROM: kept over power-off.",
         "<br>GET und SEND arbeiten mit dem EEPROM des Sensors: bleibt beim Ausschalten erhalten."},
        {"a tooltip from a help text",
         [&] { return Tip("BTNStop").substr(Tip("BTNStop").find("<br>")); },
         "<br>Stops the serial RS232-data-transfer between PC and K-VOR sensor.",
         "<br>Beendet die serielle RS232-Übertragung zwischen PC und K-VOR-Sensor."},
        {"a menu entry",
         [&] {
             // The entry is looked up by its shortcut, Ctrl+Q, because its text is the very thing
             // under test.
             for (QAction* a : Find("MainPanel")->actions())
                 if (a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_Q))
                     return a->text().toStdString();
             // Matches neither wording, so a missing entry shows up as a failed comparison.
             return std::string("no Quit");
         },
         "Quit", "Beenden"},
        {"the review window and a file it refuses",
         [&] {
             // The file must not exist: the row checks the refusal, which is read back from the
             // review window's status text.
             views().review.open(path("none.dat"));
             return views().review.statusText().toStdString();
         },
         "Cannot open {}: no such file, or no permission",
         "{} kann nicht geöffnet werden: keine solche Datei oder keine Berechtigung"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string expected = Expected(c.english, c.german);
        // The path is known only at run time, so the rows carry {} in its place. It stands
        // mid-sentence in English but at position 0 in German, hence the search. Rows without it
        // are compared as written.
        if (const size_t at = expected.find("{}"); at != std::string::npos)
            expected.replace(at, 2, path("none.dat"));
        EXPECT_EQ(c.shown(), expected);
    }
}

// The protocol's texts come in English and are shown translated, those with
// numbers by their pattern; standard error gets them in English.
TEST_P(WindowIn, StatusHintAndPopUpAreInItAndStandardErrorIsEnglish) {
    // Gathers the echoed texts in order, so back() is the latest one.
    std::vector<std::string> echoed;
    views().statusEcho = [&](const std::string& text) { echoed.push_back(text); };
    StartScripted([](const sim::Frame&) { return std::vector<sim::Output>{}; }); // never answers
    // With no reply coming, GET runs into its time-out, which fills both the status line and the
    // hint line.
    Click("BTNGet");
    EXPECT_EQ(Text("StatusLine"), Expected("Timeout-RS-232...", "Zeitüberschreitung RS-232..."));
    // Only the first 30 characters are compared; the rest of the hint is not checked here.
    EXPECT_EQ(Text("HintLine").substr(0, 30),
              Expected("The sensor did not answer in t", "Der Sensor hat nicht rechtzeit"));
    EXPECT_EQ(echoed.back(), "Timeout-RS-232...");

    // What is sent equals the English column, so the English window must show it unchanged. In
    // German the variable part has to survive: "Sample: 1207" becomes "Messwert: 1207". The
    // firmware line reads the same in both.
    const struct {
        const char* sent;
        const char* english;
        const char* german;
    } texts[] = {
        {"Data-Recorder active!   Sample: 1207", "Data-Recorder active!   Sample: 1207",
         "Datenrecorder aktiv!   Messwert: 1207"},
        {"Waiting for Data[64] Block 3 ...", "Waiting for Data[64] Block 3 ...",
         "Warte auf Data[64] Block 3 ..."},
        {"X-FLASH-write OK: PAGE7 ...", "X-FLASH-write OK: PAGE7 ...",
         "X-FLASH schreiben OK: PAGE7 ..."},
        {"Timeout RS232-Line!", "Timeout RS232-Line!", "Zeitüberschreitung RS232-Leitung!"},
        {"K-VOR-MX Firmware V3.16", "K-VOR-MX Firmware V3.16", "K-VOR-MX Firmware V3.16"},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.sent);
        // Sends the text straight to the status callback, so no recording or flash write has to be
        // run to produce it.
        session().status(t.sent);
        EXPECT_EQ(Text("StatusLine"), Expected(t.english, t.german));
        EXPECT_EQ(echoed.back(), t.sent);
    }

    // A sensor with too old a firmware: the pop-up and the status line.
    sim::SimConfig old;
    old.identity.firmwareVersion = 309;
    StartSensor(old);
    protocol::ConnectSequence(session());
    // Fatal on purpose, as messages[0] is read next.
    ASSERT_EQ(popups.messages.size(), 1u);
    EXPECT_EQ(popups.messages[0].title, Expected("Attention !!!", "Achtung !!!"));
    EXPECT_EQ(popups.messages[0].text, Expected("Incompatible firmware-version detected!\n"
                                                "Please use K-VOR-MX-Reruz software version 3.0x !",
                                                "Inkompatible Firmware-Version erkannt!\n"
                                                "Bitte K-VOR-MX-Reruz Version 3.0x verwenden!"));
    EXPECT_EQ(Text("StatusLine"), Expected("Please use K-VOR-MX-Reruz Version 3.0x !",
                                           "Bitte K-VOR-MX-Reruz Version 3.0x verwenden!"));
    EXPECT_EQ(echoed.back(), "Please use K-VOR-MX-Reruz Version 3.0x !");
}

// The lists the sensor's firmware fills are in the pages' words.
TEST_P(WindowIn, ListsTheSensorFillsAreInIt) {
    StartSensor();
    // The entries checked below are read only after connecting, because the sensor's firmware
    // determines them.
    protocol::ConnectSequence(session());
    EXPECT_EQ(ItemText("DROPtrigmode", 3), Expected("LASER ON IN0-HIGH", "LASER EIN BEI IN0-HIGH"));
    EXPECT_EQ(ItemText("DROPevalmode", 0), Expected("LEFT-EDGE", "LINKE KANTE"));
    // Only the joining word is looked for, so the rest of the title may vary. The title without a
    // sensor contains neither " an " nor " on ".
    EXPECT_EQ(Find("MainPanel")->windowTitle().toStdString().find(German() ? " an " : " on ") !=
                  std::string::npos,
              true)
        << Find("MainPanel")->windowTitle().toStdString();
    // KVOR_SCREENSHOTS=docs: the German window as the README shows it.
    if (const QString docs = qEnvironmentVariable("KVOR_SCREENSHOTS");
        German() && !docs.isEmpty()) {
        views().ShowMainPanel();
        views().window().grab().save(docs + "/window-de.png");
    }
}

INSTANTIATE_TEST_SUITE_P(, WindowIn, ::testing::Values(Language::English, Language::German),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             // Gives the test instances readable names in place of an index.
                             // GoogleTest needs these to be unique, so a third language would need
                             // its own branch here.
                             return info.param == Language::German ? "German" : "English";
                         });

} // namespace
