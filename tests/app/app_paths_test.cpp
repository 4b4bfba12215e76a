// SPDX-License-Identifier: GPL-3.0-or-later
// Where the settings and the recorder file go, and where the settings are
// read from, for a program folder that is writable or not (an installed copy).
#include "app/app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace kvor;

// Folders in a temporary place: "bin" for the program, and the per-user
// configuration and data folders (XDG_CONFIG_HOME, XDG_DATA_HOME) beside it.
class AppPaths : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath("bin"));
        // Remembers the old values for TearDown(); qgetenv gives a null array for a variable that
        // is not set.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            saved.emplace_back(name, qgetenv(name));
        // On Linux, QStandardPaths looks at these variables when asked, so User() and the code
        // under test both end up in the temporary folder.
        qputenv("XDG_CONFIG_HOME", root.filePath("config").toUtf8());
        qputenv("XDG_DATA_HOME", root.filePath("data").toUtf8());
    }
    void TearDown() override {
        // A failed ASSERT leaves the test while the folder may still be read-only. Without the
        // write permission the temporary folder could not be emptied.
        QFile::setPermissions(bin(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (const auto& [name, value] : saved) {
            // Null means not set before, which differs from set but empty, so the variable is
            // removed again.
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }

    QString bin() const { return root.filePath("bin"); }
    static std::string In(const QString& dir, const char* name) {
        return QDir(dir).filePath(name).toStdString();
    }
    static QString User(QStandardPaths::StandardLocation where) {
        return QStandardPaths::writableLocation(where);
    }
    // Returns void because ASSERT_TRUE needs that; a failure here ends only this function and not
    // the calling test.
    static void Touch(const std::string& path) {
        QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    QTemporaryDir root;
    std::vector<std::pair<const char*, QByteArray>> saved;
};

// Names a place, as the real paths are known only once the temporary folder exists.
enum Where { Beside, UserFile, Given };

struct PathCase {
    const char* what;
    bool folderWritable, besideExists, userExists, given;
    Where written, read;
};

TEST_F(AppPaths, SettingsAreReadAndWrittenWhereTheFoldersAllow) {
    // Only in the fourth case do the two places differ: the settings are read from the file beside
    // the program but written to the user's folder.
    const PathCase cases[] = {
        {"writable folder", true, true, false, false, Beside, Beside},
        {"writable folder, no file yet", true, false, false, false, Beside, Beside},
        {"read-only folder, no file anywhere", false, false, false, false, UserFile, UserFile},
        {"read-only folder, a file beside only", false, true, false, false, UserFile, Beside},
        {"read-only folder, both files", false, true, true, false, UserFile, UserFile},
        {"--settings", false, true, false, true, Given, Given},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case without the files of the one before. The next line makes the root again
        // along with "bin".
        QDir(root.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(bin()));
        const std::string beside = In(bin(), "MX-Reruz.ini");
        const std::string user = In(User(QStandardPaths::AppConfigLocation), "MX-Reruz.ini");
        const std::string given = In(root.path(), "given.ini");
        // The files have to be made before the folder loses its write permission.
        if (c.besideExists) Touch(beside);
        if (c.userExists) Touch(user);
        if (!c.folderWritable) {
            // The execute bits stay, as a folder without them cannot be entered and the file in it
            // could not be read.
            ASSERT_TRUE(QFile::setPermissions(bin(), QFile::ReadOwner | QFile::ReadGroup |
                                                         QFile::ReadOther | QFile::ExeOwner |
                                                         QFile::ExeGroup | QFile::ExeOther));
        }

        const views::Paths paths = app::ComputePaths(c.given ? given : "", bin().toStdString());
        const auto path = [&](Where w) {
            return w == Beside ? beside : w == UserFile ? user : given;
        };
        EXPECT_EQ(paths.programDir, bin().toStdString());
        EXPECT_EQ(paths.settingsFile, path(c.written));
        EXPECT_EQ(paths.settingsReadFile, path(c.read));
        // The recorder file depends on the folder alone: in the --settings case it still goes to
        // the user's data folder, as "bin" is read-only there.
        EXPECT_EQ(
            paths.recorderFile,
            In(c.folderWritable ? bin() : User(QStandardPaths::AppDataLocation), "RECORD.DAT"));
        // Gives the write permission back, so that the next round can clear the folder.
        QFile::setPermissions(bin(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

} // namespace
