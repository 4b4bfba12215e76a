// SPDX-License-Identifier: GPL-3.0-or-later
// Settings of the simulated sensor from "KEY=VAL,..." texts.
#include "sim/sim_options.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace kvor::sim;

namespace {

// Runs setting texts through the simulator's option parser and checks either the configuration
// that results or the error that refuses them. Accepted texts are paired with a callback that
// inspects the parsed configuration; refused ones are paired with a fragment that the error must
// contain. Both tables feed parameterised tests, so a new case is one more table entry. Two plain
// tests cover settings passed as a list and the help text.
struct GoodCase {
    std::string text;
    std::function<void(const SimConfig&)> check;
};
// GoogleTest finds this overload by argument-dependent lookup and uses it to print the parameter,
// so a failing case shows its setting text.
void PrintTo(const GoodCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class GoodOptions : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodOptions, GiveTheConfiguration) {
    const SimOptionsResult r = parseSimOptions(GetParam().text);
    // Stops here on a refused text, so the callback never judges the configuration of a failed
    // parse and the parser's error is what gets printed.
    ASSERT_TRUE(r.ok) << r.error;
    GetParam().check(r.config);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, GoodOptions,
    ::testing::Values(
        GoodCase{"",
                 [](const SimConfig& c) {
                     // An empty text is accepted and yields the defaults, so these values pin what
                     // a simulator started without settings reports.
                     EXPECT_EQ(c.identity.family, 1);
                     EXPECT_EQ(c.identity.modelCode, 80);
                     EXPECT_EQ(c.identity.familyText, "K-VOR-MX");
                     EXPECT_EQ(c.baudIndex, 1);
                     EXPECT_FALSE(c.lineSpeed);
                 }},
        GoodCase{"model=20020,pixels=2048,fault=drop-every:3",
                 [](const SimConfig& c) {
                     EXPECT_EQ(c.identity.modelCode, 20020);
                     // No family is given here, so it follows from the model: 20020 yields 4. The
                     // next case puts family=1 before model=30095 and still expects 1, so a later
                     // model must not overwrite a family already set.
                     EXPECT_EQ(c.identity.family, 4) << "CL code selects family 4";
                     EXPECT_EQ(c.identity.pixelCount, 2048);
                     EXPECT_EQ(c.faults.dropEvery, 3u);
                 }},
        GoodCase{"family=1,model=30095",
                 [](const SimConfig& c) { EXPECT_EQ(c.identity.family, 1) << "explicit wins"; }},
        GoodCase{"family=4,model=10275",
                 [](const SimConfig& c) {
                     EXPECT_EQ(c.identity.family, 4);
                     EXPECT_EQ(c.identity.modelCode, 10275);
                 }},
        GoodCase{"firmware=309,video=256,text=K-VOR-ZN,span=1024,baud=4,line-speed,delay-ms=5,"
                 "trigger-hz=2.5,seed=9,baud-check=1,realtime",
                 [](const SimConfig& c) {
                     EXPECT_EQ(c.identity.firmwareVersion, 309);
                     EXPECT_EQ(c.identity.videoResolution, 256);
                     EXPECT_EQ(c.identity.familyText, "K-VOR-ZN");
                     EXPECT_EQ(c.identity.tableSpan, 1024);
                     EXPECT_EQ(c.baudIndex, 4);
                     // A flag named without a value switches on; the same flag with =0 is accepted
                     // too and leaves it off.
                     EXPECT_TRUE(c.lineSpeed);
                     EXPECT_EQ(c.delayMs, 5u);
                     EXPECT_DOUBLE_EQ(c.triggerHz, 2.5);
                     EXPECT_EQ(c.seed, 9u);
                     EXPECT_TRUE(c.baudCheck);
                     EXPECT_TRUE(c.realtime);
                 }},
        GoodCase{"line-speed=0", [](const SimConfig& c) { EXPECT_FALSE(c.lineSpeed); }},
        GoodCase{"fault=silent,fault=silent-after:10,fault=late:300,fault=vanish-after=5",
                 [](const SimConfig& c) {
                     // Repeated fault keys add up instead of replacing one another, so one text
                     // can combine several faults. A fault's own value may follow a colon or an
                     // equals sign, as in late:300 and vanish-after=5.
                     EXPECT_TRUE(c.faults.silent);
                     EXPECT_EQ(c.faults.silentAfter, 10u);
                     EXPECT_EQ(c.faults.lateMs, 300u);
                     EXPECT_EQ(c.faults.vanishAfter, 5u);
                 }},
        GoodCase{"fault=short,fault=surplus,fault=garbage",
                 [](const SimConfig& c) {
                     // These three faults may stand without a value and then take their defaults
                     // of 20, 4 and 8; the next case shows short:12 overriding the 20.
                     EXPECT_EQ(c.faults.shortReply, 20u);
                     EXPECT_EQ(c.faults.surplus, 4u);
                     EXPECT_EQ(c.faults.garbage, 8u);
                 }},
        GoodCase{"fault=short:12,fault=hw-code:12,fault=video-long",
                 [](const SimConfig& c) {
                     EXPECT_EQ(c.faults.shortReply, 12u);
                     EXPECT_EQ(c.faults.hardwareReplyCode, 12);
                     EXPECT_EQ(c.faults.video, VideoFault::Long);
                 }},
        GoodCase{"fault=foreign:ZN,fault=old-firmware",
                 [](const SimConfig& c) {
                     // Some faults change the identity rather than the fault settings: foreign:ZN
                     // becomes the family text K-VOR-ZN, and plain foreign falls back to K-VOR-PQ.
                     EXPECT_EQ(c.identity.familyText, "K-VOR-ZN");
                     EXPECT_EQ(c.identity.firmwareVersion, 309);
                 }},
        GoodCase{"fault=foreign,fault=video-missing", [](const SimConfig& c) {
                     EXPECT_EQ(c.identity.familyText, "K-VOR-PQ");
                     EXPECT_EQ(c.faults.video, VideoFault::Missing);
                 }}));

class BadOptions : public ::testing::TestWithParam<std::pair<std::string, std::string>> {};

TEST_P(BadOptions, AreRefusedWithTheReason) {
    const auto& [text, mentioned] = GetParam();
    const SimOptionsResult r = parseSimOptions(text);
    EXPECT_FALSE(r.ok);
    // Looks for a fragment only, so the wording of a message may change as long as it still names
    // the key, the bad value or the limit.
    EXPECT_NE(r.error.find(mentioned), std::string::npos) << r.error;
}

// Covers non-numeric text, trailing characters (12x), values out of range (70000 against a limit
// of 65535), missing or empty values, unknown names, and values given to faults that take none. In
// the last pair a valid model precedes the bad pixel count, and the whole text is still refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, BadOptions,
    ::testing::Values(
        std::pair{"model=abc", "model"}, std::pair{"model=70000", "65535"},
        std::pair{"model=12x", "12x"}, std::pair{"baud=5", "baud"},
        std::pair{"pixels", "needs a value"}, std::pair{"bogus=1", "bogus"},
        std::pair{"fault=frob", "frob"}, std::pair{"fault=silent-after", "silent-after"},
        std::pair{"fault=silent:3", "silent"}, std::pair{"fault=old-firmware:316", "old-firmware"},
        std::pair{"line-speed=maybe", "line-speed"}, std::pair{"text=", "text"},
        std::pair{"trigger-hz=-1", "trigger-hz"}, std::pair{"model=100,pixels=-4", "pixels"}));

TEST(SimOptions, ArgumentListsTakeBareFlags) {
    // Here each element is one setting, with no commas to split. In the last one the first equals
    // sign ends the key and the second separates the fault's name from its value 10.
    const std::vector<std::string> settings{"model=10080", "line-speed", "fault=silent-after=10"};
    const SimOptionsResult r = parseSimSettings(settings);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.config.identity.modelCode, 10080);
    EXPECT_TRUE(r.config.lineSpeed);
    EXPECT_EQ(r.config.faults.silentAfter, 10u);
}

TEST(SimOptions, HelpNamesEveryKey) {
    const std::string help = simOptionsHelp("--");
    // The prefix passed to the help function is expected in front of the keys, while fault names
    // are looked up without it. A new key or fault needs an entry here to be covered.
    for (const char* key :
         {"--family",     "--model",    "--pixels",     "--span",       "--firmware",
          "--video",      "--text",     "--baud",       "--line-speed", "--delay-ms",
          "--baud-check", "--realtime", "--trigger-hz", "--seed",       "--fault",
          "silent-after", "drop-every", "late",         "short",        "surplus",
          "garbage",      "foreign",    "old-firmware", "hw-code",      "video-missing",
          "video-short",  "video-long", "vanish-after"}) {
        EXPECT_NE(help.find(key), std::string::npos) << key;
    }
}

} // namespace
