// SPDX-License-Identifier: GPL-3.0-or-later
// A port device that is no serial port (a named pipe, a folder): refused as
// "Cannot open port" at once, by its type alone, and left as it is.
#include "support/fifo.h"

#include "link/port.h"
#include "link/qt_serial_port.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace {

using namespace kvor::link;

TEST(PortDevice, WhatIsNoSerialPortIsRefusedWithoutWaiting) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int n = 0;
    for (const NotAFile& thing : kNotRegularFiles) {
        SCOPED_TRACE(thing.what);
        const PlacedNotAFile device(thing, dir.filePath(QString("port%1").arg(n++)).toStdString());
        ASSERT_TRUE(device.ok());
        const auto port = MakeQtSerialPort();
        int result = 0;
        EXPECT_TRUE(ReturnsWithoutWaiting(device.path(),
                                          [&] { result = port->open(device.path(), 19200); }));
        EXPECT_EQ(result, PORT_CANNOT_OPEN);
        EXPECT_FALSE(port->isOpen());
        EXPECT_TRUE(device.unchanged());
    }
}

} // namespace
