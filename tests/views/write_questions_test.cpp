// SPDX-License-Identifier: GPL-3.0-or-later
// Writes into the sensor that cannot be undone (SEND into the EEPROM, the
// X-FLASH table write) ask first, before any byte goes on the wire, and No
// sends nothing; "Don't ask again" is kept in the technician's service.conf.
// Values edited on the pages and not yet sent are marked on their control and
// page button until a SEND, a GET or a file replaces them, and a GET over such
// edits asks first.
#include "support/config_home.h"
#include "support/memory_sensor.h"

#include "core/frames.h"
#include "core/live_values.h"
#include "protocol/identification.h"
#include "ui/edit_mark.h"
#include "views/command_buttons.h"

#include <QDir>
#include <QFile>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace kvor;
using namespace kvor::core;
using namespace kvor::ui;

// The scripted pop-ups, and what the line had heard when a question came.
class WatchingPopups : public ScriptedPopups {
  public:
    std::function<void()> onQuestion;
    bool confirmOnce(const std::string& title, const std::string& question, bool* tick) override {
        if (onQuestion) onQuestion();
        return ScriptedPopups::confirmOnce(title, question, tick);
    }
    bool confirm(const std::string& title, const std::string& question) override {
        if (onQuestion) onQuestion();
        return ScriptedPopups::confirm(title, question);
    }
};

// The technician's configuration folder is a temporary one, so that
// service.conf is the test's own, also for a program started again.
class SafeWrites : public MemorySensorTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(config_.enter());
        MemorySensorTest::SetUp();
        Watch();
    }
    void TearDown() override {
        MemorySensorTest::TearDown();
        config_.leave();
    }
    // A new start of the program on the same files; the sensor identified.
    void StartAgain() {
        Restart();
        watching.questions.clear();
        watching.onceQuestions.clear();
        watching.messages.clear();
        heardAtQuestion.clear();
        Watch();
        Identified();
    }
    void Watch() {
        program->popups.setResponder(&watching);
        watching.onQuestion = [this] { heardAtQuestion.push_back(Heard().size()); };
    }
    void Identified() {
        StartSensor();
        protocol::ConnectSequence(session());
        ForgetHeard();
    }
    // The commands the sensor heard since the last ForgetHeard.
    std::vector<uint16_t> Heard() const {
        if (!line) return {};
        const std::vector<uint16_t> all = Commands();
        return {all.begin() + long(std::min(heard_, all.size())), all.end()};
    }
    void ForgetHeard() { heard_ = line ? Commands().size() : 0; }
    std::string serviceFile() const {
        return config_.filePath("K-VOR-MX-Reruz/service.conf").toStdString();
    }
    std::string ServiceText() const {
        QFile f(QString::fromStdString(serviceFile()));
        if (!f.open(QIODevice::ReadOnly)) return "<none>";
        return f.readAll().toStdString();
    }
    void WriteService(const std::string& text) {
        ASSERT_TRUE(QDir().mkpath(config_.filePath("K-VOR-MX-Reruz")));
        std::ofstream(serviceFile(), std::ios::binary) << text;
    }
    // A table file of 2048 values, chosen in the file dialog at the next
    // question for one.
    void OfferTable() {
        std::ofstream table(path("XF-LINEAR.DAT"), std::ios::binary);
        for (int i = 0; i < kLinearisationWords; ++i) table << i << "\r\n";
        table.close();
        watching.files.push_back({FILE_EXISTING, path("XF-LINEAR.DAT")});
    }
    void UnlockCalibration() {
        if (!Shown("WriteXFLASH")) RightDoubleClick("TEXTcalibrate");
        ASSERT_TRUE(Shown("WriteXFLASH"));
    }
    std::string Status() { return Text("StatusLine"); }
    // The target chosen with its radio button (pressed again, it switches off).
    void Target(const char* radio) {
        if (!Value(radio)) Click(radio);
    }
    bool Marked(const std::string& name) { return hasEditMark(Find(name)); }
    std::vector<std::string> OnceQuestions() const {
        std::vector<std::string> texts;
        for (const auto& q : watching.onceQuestions) texts.push_back(q.text);
        return texts;
    }
    std::vector<std::string> Questions() const {
        std::vector<std::string> texts;
        for (const auto& q : watching.questions) texts.push_back(q.text);
        return texts;
    }
    size_t Count(uint16_t command) const {
        const std::vector<uint16_t> all = Heard();
        return size_t(std::count(all.begin(), all.end(), command));
    }

    WatchingPopups watching;
    std::vector<size_t> heardAtQuestion; // commands on the line when each question came

  private:
    size_t heard_ = 0;
    ConfigHome config_;
};

// --- The questions before SEND and WRITE X-FLASH -------------------------------

enum Action { SEND_RAM, SEND_EEPROM, SEND_FILE, WRITE_TABLE };

struct PressCase {
    const char* name;
    Action press;
    const char* question; // asked with "Don't ask again"; none: nullptr
    uint16_t written;     // the command that writes
    size_t framesOnYes;   // of that command
};

const PressCase kPresses[] = {
    {"SendToEeprom", SEND_EEPROM, views::kEepromWriteQuestion, CMD_WRITE_EEPROM, 2},
    {"WriteTable", WRITE_TABLE, views::kFlashWriteQuestion, CMD_XFLASH_WRITE, 256},
    {"SendToRam", SEND_RAM, nullptr, CMD_WRITE_RAM, 2},
};

class WriteQuestion : public SafeWrites, public ::testing::WithParamInterface<PressCase> {
  protected:
    void Pressed(Action press) {
        switch (press) {
        case SEND_RAM: Target("RBTRam"); break;
        case SEND_EEPROM: Target("RBTEeprom"); break;
        case SEND_FILE:
            Target("RBTFile");
            watching.files.push_back({FILE_NEW, path("K-VOR-PARA.ini")});
            break;
        case WRITE_TABLE:
            UnlockCalibration();
            OfferTable();
            Click("WriteXFLASH");
            return;
        }
        Click("BTNSend");
    }
};

TEST_P(WriteQuestion, ComesBeforeAnyByteAndYesWrites) {
    const PressCase& c = GetParam();
    Identified();
    Pressed(c.press);
    if (c.question) {
        EXPECT_EQ(OnceQuestions(), std::vector<std::string>{c.question});
        ASSERT_EQ(heardAtQuestion.size(), 1u);
        EXPECT_EQ(heardAtQuestion[0], 0u) << "nothing on the wire before the answer";
    } else {
        EXPECT_TRUE(watching.questions.empty()) << "no question";
    }
    EXPECT_EQ(Count(c.written), c.framesOnYes);
    EXPECT_EQ(ServiceText(), "<none>") << "the box was not ticked";
}

// The presses that ask.
class AskingWrite : public WriteQuestion {};

TEST_P(AskingWrite, NoSendsNothing) {
    const PressCase& c = GetParam();
    Identified();
    const std::string status = Status();
    session().linearisationTable.fill(7);
    watching.answers.push_back(false);
    watching.dontAskAgain.push_back(true); // ticked, but No: nothing is kept
    Pressed(c.press);
    EXPECT_EQ(OnceQuestions(), std::vector<std::string>{c.question});
    EXPECT_TRUE(Heard().empty()) << "the sensor heard nothing";
    EXPECT_EQ(Status(), status);
    EXPECT_TRUE(std::all_of(session().linearisationTable.begin(),
                            session().linearisationTable.end(), [](uint16_t w) { return w == 7; }))
        << "the table is as it was";
    EXPECT_EQ(ServiceText(), "<none>");
    // The next press asks again.
    Pressed(c.press);
    EXPECT_EQ(OnceQuestions().size(), 2u);
    EXPECT_EQ(Count(c.written), c.framesOnYes);
}

TEST_P(AskingWrite, DontAskAgainIsKeptInServiceConf) {
    const PressCase& c = GetParam();
    const std::string mine = "; my bench\n[General]\nunlock-increment=1234\n\n[Other]\nx=1\n";
    WriteService(mine);
    StartAgain();
    watching.dontAskAgain.push_back(true);
    Pressed(c.press);
    EXPECT_EQ(OnceQuestions(), std::vector<std::string>{c.question});
    EXPECT_EQ(Count(c.written), c.framesOnYes);
    const std::string key =
        c.press == WRITE_TABLE ? views::kAskFlashWriteKey : views::kAskEepromWriteKey;
    EXPECT_EQ(ServiceText(),
              "; my bench\n[General]\nunlock-increment=1234\n" + key + "=false\n\n[Other]\nx=1\n")
        << "one line more, the rest as it was";

    // The next press writes at once.
    ForgetHeard();
    Pressed(c.press);
    EXPECT_EQ(OnceQuestions().size(), 1u);
    EXPECT_EQ(Count(c.written), c.framesOnYes);

    // So does the first one after a new start, which reads the file; the
    // technician's own setting is still there.
    StartAgain();
    Pressed(c.press);
    EXPECT_TRUE(watching.onceQuestions.empty());
    EXPECT_EQ(Count(c.written), c.framesOnYes);
    EXPECT_TRUE(Shown("WriteXFLASH") || c.press != WRITE_TABLE);
    Enter("NUMinctime", 1234.0);
    EXPECT_TRUE(Shown("WriteXFLASH")) << "unlock-increment still read";

    // The other question is still asked.
    ForgetHeard();
    Pressed(c.press == WRITE_TABLE ? SEND_EEPROM : WRITE_TABLE);
    EXPECT_EQ(watching.onceQuestions.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Presses, WriteQuestion, ::testing::ValuesIn(kPresses),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Presses, AskingWrite, ::testing::Values(kPresses[0], kPresses[1]),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SafeWrites, SendToAFileAsksNothing) {
    Identified();
    Target("RBTFile");
    watching.files.push_back({FILE_NEW, path("K-VOR-PARA.ini")});
    Click("BTNSend");
    EXPECT_EQ(Status(), "Parameter saved to file!");
    EXPECT_TRUE(watching.questions.empty());
    EXPECT_TRUE(Heard().empty());
}

// A service.conf that cannot be written: the write goes ahead, the program
// says the choice was not kept, and it does not ask again in this run.
TEST_F(SafeWrites, AChoiceThatCannotBeKeptIsSaid) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(serviceFile()))); // a folder in its place
    Identified();
    Target("RBTEeprom");
    watching.dontAskAgain.push_back(true);
    Click("BTNSend");
    EXPECT_EQ(Count(CMD_WRITE_EEPROM), 2u);
    ASSERT_EQ(watching.messages.size(), 1u);
    EXPECT_NE(watching.messages[0].text.find(serviceFile()), std::string::npos);
    Click("BTNSend");
    EXPECT_EQ(watching.onceQuestions.size(), 1u);
    EXPECT_EQ(Count(CMD_WRITE_EEPROM), 4u);
}

// --- The edit marks --------------------------------------------------------------

struct EditCase {
    const char* control;
    const char* page; // its page button; none on the main panel: ""
    int value;
};

const EditCase kEdits[] = {
    {"NEDITToleranceUP", "TOGGBTN_Para1", 17},
    {"DROPpolarity", "TOGGBTN_Para1", 0},
    {"NUMTriggThreshold", "TOGGBTN_Para2", 123},
    {"SLIDEVideoThreshold", "TOGGBTN_Para2", 77},
    {"DROPrs232mode", "TOGGBTN_Recorder", 2},
    {"NUMoffset", "TOGGBTN_Calib", -250},
    {"NEDITEdgeLeft", "", 33},
};

const char* const kPageButtons[] = {"TOGGBTN_Para1", "TOGGBTN_Para2", "TOGGBTN_Recorder",
                                    "TOGGBTN_Calib"};

class EditMark : public SafeWrites {
  protected:
    std::vector<std::string> MarkedPages() {
        std::vector<std::string> marked;
        for (const char* b : kPageButtons)
            if (Marked(b)) marked.push_back(b);
        return marked;
    }
    std::vector<std::string> PageTexts() {
        std::vector<std::string> texts;
        for (const char* b : kPageButtons) texts.push_back(Text(b));
        return texts;
    }
    std::vector<std::string> Pages(const char* page) {
        return *page ? std::vector<std::string>{page} : std::vector<std::string>{};
    }
    // Every case's value entered; each one differs from what was shown.
    void EditAll() {
        for (const EditCase& c : kEdits) {
            ASSERT_NE(Value(c.control), c.value) << c.control;
            Enter(c.control, c.value);
            ASSERT_EQ(Value(c.control), c.value) << c.control;
        }
    }
    bool NoneMarked() {
        for (const EditCase& c : kEdits)
            if (Marked(c.control)) return false;
        return MarkedPages().empty();
    }
};

TEST_F(EditMark, ValuesTheProgramSetsAreNoEdits) {
    Identified(); // the blocks read by the identification
    EXPECT_TRUE(NoneMarked());
    Click("BTNGet");
    EXPECT_TRUE(NoneMarked());
    EXPECT_TRUE(watching.questions.empty());
    Put("NUMTriggThreshold", 321); // as the program puts a value in
    EXPECT_TRUE(NoneMarked());
    Click("ButtonTeach"); // the teach read-back
    EXPECT_TRUE(NoneMarked());
}

TEST_F(EditMark, AnEditedValueIsMarkedOnItsControlAndPageButton) {
    Identified();
    const std::vector<std::string> texts = PageTexts();
    for (const EditCase& c : kEdits) {
        SCOPED_TRACE(c.control);
        Click("BTNGet"); // the values of the sensor again
        ASSERT_TRUE(NoneMarked());
        ASSERT_NE(Value(c.control), c.value);
        Enter(c.control, c.value);
        EXPECT_TRUE(Marked(c.control));
        EXPECT_EQ(MarkedPages(), Pages(c.page));
        EXPECT_EQ(PageTexts(), texts) << "the page buttons' texts stay";
        for (const EditCase& other : kEdits)
            if (other.control != c.control) {
                EXPECT_FALSE(Marked(other.control)) << other.control;
            }
    }
}

TEST_F(EditMark, AValueTypedBackIsNoLongerAnEdit) {
    Identified();
    const int shown = Value("NUMTriggThreshold");
    Enter("NUMTriggThreshold", shown + 5);
    EXPECT_TRUE(Marked("NUMTriggThreshold"));
    Enter("NUMTriggThreshold", shown);
    EXPECT_FALSE(Marked("NUMTriggThreshold"));
    EXPECT_TRUE(MarkedPages().empty());
}

// Typed with the keys into the field, as at the bench.
TEST_F(EditMark, ATypedNumberIsMarked) {
    Identified();
    ShowPanel("MainPanel");
    Click("TOGGBTN_Para2");
    auto* field = Find<QSpinBox>("NUMTriggThreshold");
    ASSERT_NE(field->value(), 123);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, "123");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->value(), 123);
    EXPECT_TRUE(Marked("NUMTriggThreshold"));
    EXPECT_EQ(MarkedPages(), std::vector<std::string>{"TOGGBTN_Para2"});
    EXPECT_EQ(Text("TOGGBTN_Para2"), "Para2");
}

// What takes the marks away: a SEND of the blocks to any target, a GET, a
// parameter file loaded. The values shown stay the edited ones after a SEND.
TEST_F(EditMark, SendGetAndAFileTakeTheMarksAway) {
    const struct {
        const char* name;
        const char* radio;
        const char* button;
        bool keepsValues;
    } cases[] = {
        {"SEND to RAM", "RBTRam", "BTNSend", true},
        {"SEND to EEPROM", "RBTEeprom", "BTNSend", true},
        {"SEND to a file", "RBTFile", "BTNSend", true},
        {"GET from RAM", "RBTRam", "BTNGet", false},
        {"GET from EEPROM", "RBTEeprom", "BTNGet", false},
        {"GET from a file", "RBTFile", "BTNGet", false},
    };
    // The file the GET from a file loads: the sensor's values.
    Identified();
    Target("RBTFile");
    watching.files.push_back({FILE_NEW, path("sensor.ini")});
    Click("BTNSend");
    ASSERT_EQ(Status(), "Parameter saved to file!");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart(); // the sensor's values as it starts
        Watch();
        Identified();
        ASSERT_TRUE(NoneMarked());
        ASSERT_NO_FATAL_FAILURE(EditAll());
        ASSERT_FALSE(NoneMarked());
        Target(c.radio);
        const bool send = std::string(c.button) == "BTNSend";
        if (std::string(c.radio) == "RBTFile")
            watching.files.push_back(
                {send ? FILE_NEW : FILE_EXISTING, path(send ? "edited.ini" : "sensor.ini")});
        Click(c.button);
        EXPECT_TRUE(NoneMarked());
        for (const EditCase& e : kEdits)
            EXPECT_EQ(Value(e.control) == e.value, c.keepsValues) << e.control;
    }
}

TEST_F(EditMark, ASendThatTimesOutKeepsThem) {
    Identified();
    Enter("NUMTriggThreshold", Value("NUMTriggThreshold") + 5);
    line->vanish();
    Click("BTNSend");
    EXPECT_TRUE(Marked("NUMTriggThreshold"));
    EXPECT_EQ(MarkedPages(), std::vector<std::string>{"TOGGBTN_Para2"});
}

// --- GET over edited values ------------------------------------------------------

TEST_F(EditMark, GetOverEditsAsksAndNoKeepsThem) {
    for (const char* radio : {"RBTRam", "RBTEeprom", "RBTFile"}) {
        SCOPED_TRACE(radio);
        Identified();
        ASSERT_NO_FATAL_FAILURE(EditAll());
        Target(radio);
        const std::string status = Status();
        ForgetHeard();
        watching.questions.clear();
        watching.answers.push_back(false);
        Click("BTNGet");
        EXPECT_EQ(Questions(), std::vector<std::string>{std::string(radio) == "RBTFile"
                                                            ? views::kDiscardEditsFileQuestion
                                                            : views::kDiscardEditsQuestion});
        EXPECT_TRUE(Heard().empty()) << "nothing read";
        EXPECT_TRUE(watching.fileRequests.empty()) << "no file asked for";
        EXPECT_EQ(Status(), status);
        for (const EditCase& e : kEdits) {
            EXPECT_EQ(Value(e.control), e.value) << e.control;
            EXPECT_TRUE(Marked(e.control)) << e.control;
        }
        EXPECT_EQ(MarkedPages().size(), 4u);
        Restart();
        Watch();
    }
}

TEST_F(EditMark, GetOverEditsWithYesReads) {
    Identified();
    ASSERT_NO_FATAL_FAILURE(EditAll());
    Click("BTNGet");
    EXPECT_EQ(Questions(), std::vector<std::string>{views::kDiscardEditsQuestion});
    EXPECT_EQ(Count(CMD_READ_RAM), 2u);
    EXPECT_TRUE(NoneMarked());
    // With nothing edited, GET asks nothing.
    Click("BTNGet");
    EXPECT_EQ(Questions().size(), 1u);
    EXPECT_EQ(Count(CMD_READ_RAM), 4u);
}

} // namespace
