// SPDX-License-Identifier: GPL-3.0-or-later
// The real program under a German system locale: the headless commands,
// --help and the window's standard error (-v) stay English, byte for byte
// what they are under the C locale; --lang takes en or de and nothing else.
#include "support/headless_run.h"

#include "sim/pty_server.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>

namespace {

using namespace kvor;

// The program's environment with no display, under a locale.
QProcessEnvironment Under(const char* locale) {
    // Starts from the caller's environment, so search paths and the like stay usable for the child
    // process.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these a headless command has no display to fall back on, and no inherited message
    // locale is left beside the ones set below.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_MESSAGES"})
        env.remove(name);
    env.insert("LANG", locale);
    env.insert("LC_ALL", locale);
    // Language lookups may prefer LANGUAGE to the locale variables, so it has to agree with them:
    // "de_DE.UTF-8" gives "de", and "C" stays "C".
    env.insert("LANGUAGE", QString(locale).left(2));
    return env;
}

test::HeadlessResult RunUnder(const char* locale, const QString& folder, const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(Under(locale));
    // Relative paths then resolve in the test's temporary folder and not in the build tree.
    p.setWorkingDirectory(folder);
    p.start(KVOR_PROGRAM, args);
    return test::FinishHeadless(p);
}

TEST(GermanLocale, HeadlessCommandsAndHelpStayEnglish) {
    // One sensor serves all cases; the English and the German run follow one another, so they do
    // not compete for the device.
    sim::PtyServer sensor(sim::SimConfig{});
    std::string error;
    ASSERT_TRUE(sensor.start(&error)) << error;
    const QString device = QString::fromStdString(sensor.slavePath());
    QTemporaryDir dir;
    const QStringList cases[] = {
        {"identify", "--device", device},
        {"get", "--device", device},
        {"identify", "--device", dir.filePath("no-such-device")},
        {"send", dir.filePath("missing.ini"), "--device", device},
        {"measure", "--count", "x"},
        {"--help"},
        {"--lang", "de", "--version"},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const test::HeadlessResult english = RunUnder("C", dir.path(), args);
        const test::HeadlessResult german = RunUnder("de_DE.UTF-8", dir.path(), args);
        // Two silent runs would be equal as well, so the comparisons below mean something only if
        // there is output.
        EXPECT_FALSE(english.out.empty() && english.err.empty()) << "says something";
        EXPECT_EQ(german.status, english.status);
        EXPECT_EQ(german.out, english.out);
        EXPECT_EQ(german.err, english.err);
    }
    sensor.stop();
}

TEST(GermanLocale, LangTakesEnOrDeAndHelpNamesIt) {
    QTemporaryDir dir;
    const test::HeadlessResult help = RunUnder("de_DE.UTF-8", dir.path(), {"--help"});
    EXPECT_EQ(help.status, 0);
    // The leading newline ties the option to the start of a line of the help.
    EXPECT_NE(help.out.find("\n  --lang en|de          the window's language"), std::string::npos)
        << help.out;
    const struct {
        QStringList args;
        // Only the beginning of the expected text, as the usage text goes on after it.
        std::string err;
    } wrong[] = {
        {{"--lang", "xx"}, "kvor-mx-reruz: --lang needs en or de\n\nUsage: kvor-mx-reruz"},
        {{"--lang=fr"}, "kvor-mx-reruz: --lang needs en or de\n\nUsage: kvor-mx-reruz"},
        {{"--lang"}, "kvor-mx-reruz: --lang needs en or de\n\nUsage: kvor-mx-reruz"},
    };
    for (const auto& w : wrong) {
        SCOPED_TRACE(w.args.join(' ').toStdString());
        const test::HeadlessResult r = RunUnder("de_DE.UTF-8", dir.path(), w.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind(w.err, 0), 0u) << r.err;
    }
}

// The German window's status texts on standard error (-v) are the English
// ones, as scripts and logs read them.
TEST(GermanLocale, TheWindowsStandardErrorStaysEnglish) {
    QTemporaryDir dir;
    QProcess p;
    p.setProcessEnvironment(Under("de_DE.UTF-8"));
    // The platform is named explicitly because Under() has removed the display variables and
    // QT_QPA_PLATFORM.
    p.start(KVOR_PROGRAM, {"-platform", "offscreen", "-v", "--simulate", "--settings",
                           dir.filePath("settings.ini")});
    ASSERT_TRUE(p.waitForStarted(10000));
    const std::string awaited = "kvor-mx-reruz: Echo Check - Line Ok!\n";
    // Waiting for the echo text means the connect sequence has got that far, so status texts have
    // really been written before the program is ended.
    const std::string err = test::AwaitStandardError(p, awaited, 30000);
    ASSERT_EQ(p.state(), QProcess::Running) << err;
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(10000));
    // The program is expected to turn SIGTERM into an ordinary exit with code 0.
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_NE(err.find(awaited), std::string::npos) << err;
    // "Leitung" is German for line, a word to expect in a translated echo text.
    EXPECT_EQ(err.find("Leitung"), std::string::npos) << err;
}

} // namespace
