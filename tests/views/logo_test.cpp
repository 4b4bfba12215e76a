// SPDX-License-Identifier: GPL-3.0-or-later
// The logo picture of the main panel: beside the program (the build tree),
// else in the data folder of an installed copy, share/kvor-mx-reruz beside
// the program's bin folder.
#include "support/program_fixture.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QSize>
#include <QTemporaryDir>

namespace {

using namespace kvor;
using namespace kvor::ui;

// Pictures of different sizes tell which file the label shows.
const QSize kBeside(31, 17), kInstalled(23, 11);

void WritePicture(const QString& file, QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(file, "BMP")) << file.toStdString();
}

class LogoPicture : public ProgramTest {
  protected:
    QSize Shown() {
        const auto* label = qobject_cast<QLabel*>(Find("LogoPicture"));
        return label ? label->pixmap().size() : QSize(-1, -1);
    }
};

TEST_F(LogoPicture, BesideTheProgramElseInTheInstalledDataFolder) {
    const struct {
        const char* what;
        bool beside, installed;
        QSize shown;
    } cases[] = {
        {"beside the program only", true, false, kBeside},
        {"in the data folder only", false, true, kInstalled},
        {"in both: the one beside the program", true, true, kBeside},
        {"in neither: none", false, false, QSize(0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        QTemporaryDir prefix;
        ASSERT_TRUE(prefix.isValid());
        const QDir root(prefix.path());
        ASSERT_TRUE(root.mkpath("bin") && root.mkpath("share/kvor-mx-reruz"));
        if (c.beside) WritePicture(root.filePath("bin/logo_hx.bmp"), kBeside);
        if (c.installed) WritePicture(root.filePath("share/kvor-mx-reruz/logo_hx.bmp"), kInstalled);

        views().paths.programDir = root.filePath("bin").toStdString();
        program->SetDefaults();
        EXPECT_EQ(Shown(), c.shown);
    }
}

} // namespace
