// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated sensor as the program meets it: a serial port opened by path
// with QSerialPort, talked to with the connect sequence, RUN and VIDEO traffic.
#include "frame_helpers.h"
#include "sim/pty_server.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <gtest/gtest.h>

#include <string>

using namespace kvor::sim;
using namespace kvor::sim::test;

namespace {

// Drives a QSerialPort with blocking waits, so no event loop has to run. open() must succeed
// before exchange() is used, and each exchange() sends one request and gathers its reply. The port
// closes with the object, which in the test happens before the server goes, because the server is
// declared first.
class SerialClient {
  public:
    bool open(const std::string& path) {
        port_.setPortName(QString::fromStdString(path));
        if (!port_.open(QIODevice::ReadWrite)) return false;
        // The && chain stops at the first setting the port refuses, and error() then tells which
        // problem the port reported.
        return port_.setBaudRate(QSerialPort::Baud19200) && port_.setDataBits(QSerialPort::Data8) &&
               port_.setParity(QSerialPort::NoParity) && port_.setStopBits(QSerialPort::OneStop) &&
               port_.setFlowControl(QSerialPort::NoFlowControl);
    }
    QString error() const { return port_.errorString(); }

    // Writes a request and collects `count` reply bytes, waiting at most 1.5 s.
    std::vector<std::uint8_t> exchange(const std::vector<std::uint8_t>& req, std::size_t count) {
        // Bytes left from an earlier exchange would be counted as the start of this reply and
        // shift its words.
        port_.clear(QSerialPort::Input);
        port_.write(reinterpret_cast<const char*>(req.data()), static_cast<qint64>(req.size()));
        port_.waitForBytesWritten(1500);
        QByteArray got;
        QElapsedTimer timer;
        timer.start();
        // The loop ends on enough bytes or on time. A short reply comes back as it is, and
        // readAll() can bring more than `count`, so callers compare the size exactly.
        while (static_cast<std::size_t>(got.size()) < count && timer.elapsed() < 1500) {
            if (port_.bytesAvailable() == 0) {
                port_.waitForReadyRead(static_cast<int>(1500 - timer.elapsed()));
            }
            got += port_.readAll();
        }
        return {got.begin(), got.end()};
    }

  private:
    QSerialPort port_;
};

TEST(PtyEndToEnd, QSerialPortRunsTheWholeSensorDialogue) {
    SimConfig config;
    config.identity.modelCode = 10080;
    config.identity.pixelCount = 4096;
    config.identity.firmwareVersion = 316;
    config.identity.videoResolution = 1024;
    // The server takes its configuration here, so the identity must be filled in before this line.
    PtyServer server(config);
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;

    SerialClient port;
    ASSERT_TRUE(port.open(server.slavePath())) << port.error().toStdString();

    const auto echo = port.exchange(request(cmd::Echo, 0, {500, 1}), kFrameBytes);
    ASSERT_EQ(echo.size(), kFrameBytes);
    // An echo is answered with a code of its own, kEchoCode, not with the request's code.
    EXPECT_EQ(wordsOf(echo)[1], kEchoCode);

    const auto firmware = port.exchange(request(cmd::Firmware), kFirmwareTextBytes);
    ASSERT_EQ(firmware.size(), kFirmwareTextBytes);
    EXPECT_EQ(std::string(firmware.begin(), firmware.begin() + 8), "K-VOR-MX");

    const FrameWords hw = wordsOf(port.exchange(request(cmd::Hardware), kFrameBytes));
    EXPECT_EQ(hw[1], cmd::Hardware);
    // Word 2 is the family. The test does not set it, so 1 is the default.
    EXPECT_EQ(hw[2], 1);
    EXPECT_EQ(hw[6], 4096);
    EXPECT_EQ(hw[10], 316);
    EXPECT_EQ(hw[11], 10080);
    EXPECT_EQ(hw[12], 1024);

    for (std::uint16_t block : {0, 1}) {
        const auto reply = port.exchange(request(cmd::ReadRam, block), kFrameBytes);
        ASSERT_EQ(reply.size(), kFrameBytes) << "block " << block;
        // The reply names the block it carries in word 2, which would show answers that got out of
        // step.
        EXPECT_EQ(wordsOf(reply)[2], block);
    }
    // A block's parameters start at word 3, after sync, code and block number.
    EXPECT_EQ(wordsOf(port.exchange(request(cmd::ReadRam, 0), kFrameBytes))[3 + para0::EvalEnd],
              1024);

    for (int i = 0; i < 100; ++i) {
        const auto reply = port.exchange(request(cmd::Measure), kFrameBytes);
        ASSERT_EQ(reply.size(), kFrameBytes) << "measurement " << i;
        const FrameWords w = wordsOf(reply);
        EXPECT_EQ(w[1], cmd::Measure);
        // Word 9 is the edge count. For model code 10080 the two edges are peaks.
        EXPECT_EQ(w[9], 2) << "both peaks found";
    }

    std::size_t samples = 0;
    // Offsets count samples, not bytes: a block of 128 bytes holds 64 two-byte samples, so four
    // blocks make 256.
    for (std::uint16_t offset : {0, 64, 128, 192}) {
        const auto block = port.exchange(request(cmd::Video, offset), kVideoBlockBytes);
        ASSERT_EQ(block.size(), kVideoBlockBytes) << "offset " << offset;
        samples += samplesOf(block).size();
    }
    EXPECT_EQ(samples, 256u);
}

} // namespace
