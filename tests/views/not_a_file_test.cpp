// SPDX-License-Identifier: GPL-3.0-or-later
// A named pipe, or anything else that is not a regular file, where the
// settings file, a parameter file, the table file or the recorder file is
// expected: the program says it cannot read or write that file at once, as it
// does for any unreadable or unwritable file, never waits in the open (where
// the window would freeze and SIGTERM go unheard), never asks about it and
// never deletes it.
#include "support/fifo.h"
#include "support/memory_sensor.h"

#include "core/live_values.h"
#include "core/parameter_sets.h"
#include "protocol/recording.h"
#include "protocol/transfer.h"
#include "views/command_buttons.h"
#include "views/settings_file.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace kvor;
using namespace kvor::core;
using namespace kvor::ui;

class NotAFileTest : public MemorySensorTest {
  protected:
    // Clicks the button, guarded: true when it returned without waiting on
    // the thing at `where`.
    bool Press(const PlacedNotAFile& where, const char* button) {
        return ReturnsWithoutWaiting(where.path(), [&] { Activate(button); });
    }
    std::string Status() { return Text("StatusLine"); }
    std::vector<std::string> Addresses() {
        std::vector<std::string> list;
        for (int i = 0; i < Items("EDITIpAdress"); ++i) list.push_back(ItemText("EDITIpAdress", i));
        return list;
    }
};

TEST_F(NotAFileTest, SettingsFileLeavesTheDefaultsAndIsNotWritten) {
    for (const NotAFile& thing : kNotRegularFiles) {
        SCOPED_TRACE(thing.what);
        Restart();
        const PlacedNotAFile settings(thing, views().paths.settingsFile);
        ASSERT_TRUE(settings.ok());
        EXPECT_TRUE(ReturnsWithoutWaiting(settings.path(), [&] { program->SetDefaults(); }));
        EXPECT_EQ(Value("NUMrs232comport"), 1);
        EXPECT_EQ(Addresses(), std::vector<std::string>{"192.168.3.100"});
        EXPECT_EQ(link().settings.comPort, 1);
        EXPECT_EQ(link().settings.baudIndex, 1);

        EXPECT_TRUE(ReturnsWithoutWaiting(settings.path(), [&] { Find("MainPanel")->close(); }));
        EXPECT_EQ(Status(), views::kSettingsWriteFailedText);
        EXPECT_TRUE(loop().quitRequested());
        EXPECT_TRUE(settings.unchanged());
    }
}

// The logo pictures beside the program: something else in their place is
// not shown, and start-up goes on.
TEST_F(NotAFileTest, LogoPictureIsSkipped) {
    for (const NotAFile& thing : kNotRegularFiles) {
        SCOPED_TRACE(thing.what);
        Restart();
        views().paths.programDir = dir.path().toStdString();
        const PlacedNotAFile picture(thing, path("logo_hx.bmp"));
        ASSERT_TRUE(picture.ok());
        EXPECT_TRUE(ReturnsWithoutWaiting(picture.path(), [&] { program->SetDefaults(); }));
        EXPECT_TRUE(picture.unchanged());
    }
}

TEST_F(NotAFileTest, ParameterFileIsNotReadAndNotWritten) {
    program->SetDefaults();
    protocol::SetMemoryTarget(session(), TARGET_FILE);
    int n = 0;
    for (const NotAFile& thing : kNotRegularFiles) {
        SCOPED_TRACE(thing.what);
        const PlacedNotAFile file(thing, path(("K-VOR-PARA" + std::to_string(n++)).c_str()));
        ASSERT_TRUE(file.ok());
        session().params.std0.word[word::TeachValue] = 321;

        popups.files.push_back({FILE_EXISTING, file.path()});
        EXPECT_TRUE(Press(file, "BTNGet"));
        EXPECT_EQ(Status(), "Parameter not read from file!");
        EXPECT_EQ(session().params.std0.word[word::TeachValue], 321);

        popups.files.push_back({FILE_EXISTING, file.path()});
        EXPECT_TRUE(Press(file, "BTNSend"));
        EXPECT_EQ(Status(), views::kParameterFileWriteFailedText);
        EXPECT_TRUE(popups.questions.empty()) << "no overwrite question";
        EXPECT_TRUE(file.unchanged());
    }
}

TEST_F(NotAFileTest, TableFileSendsNothing) {
    StartSensor();
    int n = 0;
    for (const NotAFile& thing : kNotRegularFiles) {
        SCOPED_TRACE(thing.what);
        const PlacedNotAFile file(thing, path(("XF-LINEAR" + std::to_string(n++)).c_str()));
        ASSERT_TRUE(file.ok());
        popups.files.push_back({FILE_EXISTING, file.path()});
        EXPECT_TRUE(Press(file, "WriteXFLASH"));
        EXPECT_TRUE(Commands().empty());
        EXPECT_TRUE(std::all_of(session().linearisationTable.begin(),
                                session().linearisationTable.end(),
                                [](uint16_t w) { return w == 0; }));
        EXPECT_TRUE(file.unchanged());
    }
}

TEST_F(NotAFileTest, RecorderFileIsNeitherAskedAboutNorDeleted) {
    StartSensor();
    Put("DROPrs232mode", 0);
    Put("NUMinctime", 0.01);
    Put("NUMsample", 3);
    int n = 0;
    for (const NotAFile& thing : kNotRegularFiles) {
        SCOPED_TRACE(thing.what);
        const PlacedNotAFile file(thing, path(("RECORD" + std::to_string(n++)).c_str()));
        ASSERT_TRUE(file.ok());

        popups.files.push_back({FILE_EXISTING, file.path()});
        EXPECT_TRUE(Press(file, "PICBTNrecfile"));
        EXPECT_EQ(views().paths.recorderFile, file.path());

        EXPECT_TRUE(Press(file, "CBTNStartRecord"));
        EXPECT_EQ(Status(), protocol::kRecorderFileErrorText);
        EXPECT_EQ(Text("TEXTrecstatus"), "DATA-REC. ERROR - FILE!");
        EXPECT_FALSE(Dimmed("BTNRun"));
        EXPECT_EQ(session().runState(), RUN_STOPPED);
        EXPECT_TRUE(popups.questions.empty()) << "no overwrite question";
        EXPECT_TRUE(Commands().empty()) << "no sample requested";
        EXPECT_TRUE(file.unchanged());
    }
}

} // namespace
