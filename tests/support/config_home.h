// SPDX-License-Identifier: GPL-3.0-or-later
// XDG_CONFIG_HOME pointed at a temporary folder of a test's own while it is
// entered, so that service.conf and ports.conf are the test's, also for a
// program started again; leaving puts the variable back as it was.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

class ConfigHome {
  public:
    bool enter() {
        had_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        saved_ = qgetenv("XDG_CONFIG_HOME");
        if (!dir_.isValid()) return false;
        qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
        return true;
    }
    void leave() {
        if (had_)
            qputenv("XDG_CONFIG_HOME", saved_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

  private:
    QTemporaryDir dir_;
    bool had_ = false;
    QByteArray saved_;
};
