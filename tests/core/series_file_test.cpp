// SPDX-License-Identifier: GPL-3.0-or-later
// Series files read back: the recorder file of every RS-232 mode as the
// recorder writes it, the CSVs of measure and of the roll graph; and what is
// refused, with the program's own text, without ever waiting (named pipes,
// folders) or reading garbage as samples.
#include "support/fifo.h"

#include "core/cp1252.h"
#include "core/live_values.h"
#include "core/recorder_file.h"
#include "core/series_file.h"

#include "support/file_folder_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace kvor::core;

// A recorder file as the recorder writes it: the header of the mode, then
// the samples, in single-byte text with CR LF.
std::string Recorder(int mode, double increment, const std::vector<LiveValues>& samples) {
    ParameterBlock para1{};
    Set32(para1, word::UmSlope, 2048); // 2 µm per pixel
    Set32(para1, word::UmOffset, uint32_t(-150));
    std::string text =
        RecorderHeader(mode, "18.12.2026", "09:41:07", increment, int(samples.size()), para1);
    for (const LiveValues& v : samples) text += RecorderSampleLine(v);
    return utf8ToCp1252(text);
}

LiveValues Sample(uint16_t value, uint32_t um) {
    LiveValues v;
    v.measValue = value;
    v.leftEdge = uint16_t(value - 100);
    v.rightEdge = uint16_t(value + 100);
    v.edgeCount = 2;
    v.measValueUm = um;
    return v;
}

const std::vector<LiveValues> kThree = {Sample(505, 1010), Sample(507, 1014), Sample(503, 1006)};

const char* const kMeasureCsv =
    "seconds,leftEdge,rightEdge,measValue,measValueUm,hwTolerance,edgeCount,sideLevelA,"
    "sideLevelB,actualPower,maxValue,minValue,outputState,aux14,aux15,millimetres\n"
    "0.000153,299,505,505,50500,10,2,0,0,0,0,0,0,1,0,50.500\n"
    "0.006421,300,506,506,50600,10,2,0,0,0,0,0,0,1,0,50.600\n"
    "0.012007,298,504,504,50400,10,2,0,0,0,0,0,0,1,0,50.400\n";

// The roll graph's history after three measurements: 97 empty slots first.
std::string RollCsv() {
    std::string text = "x,upperLimit,lowerLimit,setPoint,measValue,analog1,analog2\n";
    for (int k = 0; k < 97; ++k) text += std::to_string(99 - k) + ",0,0,0,0,0,0\n";
    text += "2,600,400,500,505,505,505\n1,600,400,500,512,512,512\n0,610,410,510,498,498,498\n";
    return text;
}

class SeriesFiles : public FileFolderTest {};

// Every header variant, single-byte with CR LF as written and as UTF-8 with
// LF, reads the five values of each sample: the measured value and the
// micrometres.
TEST_F(SeriesFiles, RecorderFileOfEveryModeReadsItsSamples) {
    const struct {
        int mode;
        RecorderColumns columns;
    } modes[] = {{0, RecorderColumns::AllFive},
                 {1, RecorderColumns::AllFive},
                 {2, RecorderColumns::EdgesOnly},
                 {3, RecorderColumns::Micrometre}};
    for (const auto& m : modes) {
        const std::string written = Recorder(m.mode, m.mode == 1 ? 0 : 0.25, kThree);
        std::string lf = cp1252ToUtf8(written);
        for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
        for (const std::string& bytes : {written, lf}) {
            SCOPED_TRACE("mode " + std::to_string(m.mode) + (bytes == lf ? " UTF-8 LF" : ""));
            const SeriesResult r = ReadSeriesFile(Write("RECORD.DAT", bytes));
            ASSERT_TRUE(r.ok()) << SeriesErrorText(r);
            const Series& s = r.series;
            EXPECT_EQ(s.kind, SeriesKind::RecorderFile);
            EXPECT_EQ(s.columns, m.columns);
            EXPECT_EQ(s.pixels, (std::vector<double>{505, 507, 503}));
            EXPECT_EQ(s.micrometres, (std::vector<double>{1010, 1014, 1006}));
            EXPECT_EQ(s.date, "18.12.2026");
            EXPECT_EQ(s.clock, "09:41:07");
            EXPECT_EQ(s.offsetUm, -150);
            EXPECT_EQ(s.slopeUm, 2.0);
            EXPECT_EQ(s.declaredSamples, 3);
            if (m.mode == 1) {
                // Externally triggered: no times, the sample numbers.
                EXPECT_EQ(s.timeBase, TimeBase::SampleNumber);
                EXPECT_EQ(s.time, (std::vector<double>{0, 1, 2}));
            } else {
                EXPECT_EQ(s.timeBase, TimeBase::Seconds);
                EXPECT_EQ(s.time, (std::vector<double>{0, 0.25, 0.5}));
            }
            EXPECT_TRUE(s.notes.empty());
            EXPECT_FALSE(s.upper || s.lower || s.setPoint);
        }
    }
}

// Sample lines of just the columns a header names are read by those names.
TEST_F(SeriesFiles, SampleLinesOfTheHeadersColumnsAreReadByName) {
    std::string mode3 = Recorder(3, 0.1, {});
    mode3 += "1010\t505\t2\r\n1014\t507\t2\r\n";
    SeriesResult r = ParseSeries(mode3);
    ASSERT_TRUE(r.ok()) << SeriesErrorText(r);
    EXPECT_EQ(r.series.pixels, (std::vector<double>{505, 507}));
    EXPECT_EQ(r.series.micrometres, (std::vector<double>{1010, 1014}));

    std::string mode2 = Recorder(2, 0.1, {});
    mode2 += "505\t405\t605\t2\r\n";
    r = ParseSeries(mode2);
    ASSERT_TRUE(r.ok()) << SeriesErrorText(r);
    EXPECT_EQ(r.series.pixels, (std::vector<double>{505}));
    EXPECT_FALSE(r.series.hasMicrometres());
}

TEST_F(SeriesFiles, CsvOfMeasureAndOfTheRollGraph) {
    SeriesResult r = ReadSeriesFile(Write("m.csv", kMeasureCsv));
    ASSERT_TRUE(r.ok()) << SeriesErrorText(r);
    EXPECT_EQ(r.series.kind, SeriesKind::MeasureCsv);
    EXPECT_EQ(r.series.timeBase, TimeBase::Seconds);
    EXPECT_EQ(r.series.time, (std::vector<double>{0.000153, 0.006421, 0.012007}));
    EXPECT_EQ(r.series.pixels, (std::vector<double>{505, 506, 504}));
    EXPECT_EQ(r.series.micrometres, (std::vector<double>{50500, 50600, 50400}));

    r = ReadSeriesFile(Write("roll.csv", RollCsv()));
    ASSERT_TRUE(r.ok()) << SeriesErrorText(r);
    const Series& s = r.series;
    EXPECT_EQ(s.kind, SeriesKind::RollCsv);
    EXPECT_EQ(s.timeBase, TimeBase::SampleNumber);
    EXPECT_EQ(s.pixels, (std::vector<double>{505, 512, 498}));
    EXPECT_EQ(s.time, (std::vector<double>{0, 1, 2}));
    EXPECT_FALSE(s.hasMicrometres());
    // The band and set-point of the newest sample.
    EXPECT_EQ(s.upper, 610);
    EXPECT_EQ(s.lower, 410);
    EXPECT_EQ(s.setPoint, 510);
    ASSERT_EQ(s.notes.size(), 1u);
    EXPECT_EQ(s.notes[0], "97 empty slots of the roll graph's history (all zero) left out");
    EXPECT_EQ(s.emptySlots, 97);
}

// A file cut while it was written loses its cut line and nothing else; a
// complete last line without a line end counts.
TEST_F(SeriesFiles, CutLastLineIsLeftOutWithANote) {
    const std::string full = Recorder(0, 0.5, kThree);
    const struct {
        std::string bytes;
        std::vector<double> pixels;
        bool note;
    } cases[] = {
        {full.substr(0, full.size() - 6), {505, 507}, true}, // "503\t4" of the third
        {full.substr(0, full.size() - 2), {505, 507, 503}, false},
        {std::string(kMeasureCsv).substr(0, std::string(kMeasureCsv).size() - 12),
         {505, 506},
         true},
    };
    for (const auto& c : cases) {
        const SeriesResult r = ParseSeries(c.bytes);
        ASSERT_TRUE(r.ok()) << SeriesErrorText(r);
        EXPECT_EQ(r.series.pixels, c.pixels);
        EXPECT_EQ(r.series.pixels.size(), r.series.time.size());
        EXPECT_EQ(r.series.notes.size(), c.note ? 1u : 0u);
        if (c.note) {
            EXPECT_EQ(r.series.notes[0], "the last line (" + std::to_string(r.series.cutLine) +
                                             ") has no line end and cannot be read: cut off, "
                                             "left out");
            EXPECT_EQ(r.series.cutLine, long(c.pixels.size()) + (c.bytes[0] == 'D' ? 8 : 2));
        }
    }
}

// What is refused, with its text: never a sample read from garbage, never a
// wait on a named pipe.
TEST_F(SeriesFiles, RefusedFilesSayWhy) {
    const std::string recorder = Recorder(0, 0.5, kThree);
    std::string midGarbage = recorder;
    midGarbage.insert(midGarbage.find("507\t"), "5x7\t1\r\n");
    std::string binary(4096, '\0');
    for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = char(i * 37 % 256);
    const struct {
        const char* what;
        std::string bytes;
        const char* text;
    } cases[] = {
        {"empty", "", "empty"},
        {"blanks", " \r\n\t\n", "empty"},
        {"binary", binary, "not a text file (binary bytes)"},
        {"binary without NUL", "\x01\x02\x7f\x10garbage\x05\n", "not a text file (binary bytes)"},
        {"text of another kind", "[PARA0]\nTeach-Value = 500\n",
         "not a series file: neither a recorder file nor the CSV of measure or of the roll graph"},
        {"video graph CSV", "x,intensity,videoThreshold\n0,12,100\n",
         "the numbers of the video or data graph, no series of measured values"},
        {"header cut", recorder.substr(0, recorder.find("Offset")), "header line 5 cannot be read"},
        {"bad increment", "Date:\t1\r\nTime:\t2\r\nTime-Increment[s]:\tfast\r\n",
         "header line 3 cannot be read"},
        {"unknown column header", recorder.substr(0, recorder.find("M-VALUE")) + "A\tB\r\n1\t2\r\n",
         "header line 7 cannot be read"},
        {"garbage line inside", midGarbage, "line 9 is no sample of this file"},
        {"no samples", Recorder(0, 0.5, {}), "holds no sample"},
        {"measure CSV without measValue", "seconds,leftEdge\n0.1,3\n",
         "header line 1 cannot be read"},
        {"row of too few fields", std::string(kMeasureCsv) + "0.5,1,2\n",
         "line 5 is no sample of this file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SeriesResult r = ReadSeriesFile(Write("f.dat", c.bytes));
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(SeriesErrorText(r), c.text);
    }

    EXPECT_EQ(SeriesErrorText(ReadSeriesFile((dir / "missing.dat").string())),
              "no such file, or no permission");
    for (const NotAFile& thing : kNotRegularFiles) {
        SCOPED_TRACE(thing.what);
        const PlacedNotAFile placed(thing, (dir / "RECORD.DAT").string());
        ASSERT_TRUE(placed.ok());
        std::string text;
        EXPECT_TRUE(ReturnsWithoutWaiting(
            placed.path(), [&] { text = SeriesErrorText(ReadSeriesFile(placed.path())); }));
        EXPECT_EQ(text, "not a regular file (a folder, a named pipe or a device)");
        EXPECT_TRUE(placed.unchanged());
    }
}

// A file above the size limit is refused before it is read.
TEST_F(SeriesFiles, HugeFileIsRefused) {
    const std::string path = (dir / "huge.dat").string();
    std::ofstream(path) << "Date:\t1\r\n";
    fs::resize_file(path, kMaxSeriesFileBytes + 1); // sparse: costs no disk
    EXPECT_EQ(ReadSeriesFile(path).error, SeriesError::TooLarge);
}

} // namespace
