// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/table_write.h"
#include "core/tr_noop.h"

#include <string>
#include <vector>

namespace kvor::protocol {

using namespace core;

namespace {

constexpr uint16_t kEraseWord = 0x00AA;
constexpr int kPageWords = 256;
constexpr int kWordsPerFrame = 8;
constexpr int kFirstPage = 2;
constexpr int kLastOffset = kPageWords - kWordsPerFrame;
constexpr uint16_t kSmallModel = 400;

int LastPage(const SensorIdentity& identity) { return identity.modelCode == kSmallModel ? 5 : 9; }

void PutFrameHead(uint8_t* tx, int command, int argument) {
    PutWord(tx, 0, kSyncWord);
    PutWord(tx, 1, uint16_t(command));
    PutWord(tx, 2, uint16_t(argument));
}

Request Prebuilt(int command, int argument) {
    Request request{command, argument};
    request.prebuilt = true;
    return request;
}

std::string PageWrittenText(int page) {
    return "X-FLASH-write OK: PAGE" + std::string(1, char('0' + page)) + " ...";
}

} // namespace

int TableValueCount(const SensorIdentity& identity) {
    return identity.modelCode == kSmallModel ? 1024 : 2048;
}

int ClearXFLASH(Session& s) {
    uint8_t* tx = s.channel.txBuffer();
    PutFrameHead(tx, CMD_XFLASH_CLEAR, 0);
    for (int w = 0; w < kDataWords; ++w) PutWord(tx, 3 + w, kEraseWord);
    const Outcome out = s.channel.exchange(Prebuilt(CMD_XFLASH_CLEAR, 0), [&](bool) {
        s.status(KVOR_TR_NOOP("Status", "clearing X-FLASH..."));
    });
    s.status(out.replied ? KVOR_TR_NOOP("Status", "X-FLASH-cleared!")
                         : s.lineFailure(KVOR_TR_NOOP("Status", "Timeout-RS-232...")));
    return out.replied ? 1 : 0;
}

namespace {

struct TableFrame {
    int offset, page;
    int progress() const { return (page - kFirstPage) * kPageWords + offset; }
};

// The acknowledgement: offset and page the sensor says it wrote.
struct Acknowledgement {
    bool replied = false;
    uint16_t offset = 0, page = 0;
};

// Sends the frame; the number of its request.
uint64_t SendTableFrame(Session& s, const TableFrame& f) {
    // Data words 9..14 are not written: they keep what the previous frame
    // in the buffer held.
    uint8_t* tx = s.channel.txBuffer();
    PutFrameHead(tx, CMD_XFLASH_WRITE, f.offset);
    PutWord(tx, 3, uint16_t(f.page));
    for (int k = 0; k < kWordsPerFrame; ++k)
        PutWord(tx, 4 + k, s.linearisationTable[size_t(f.progress() + k)]);
    s.channel.send(Prebuilt(CMD_XFLASH_WRITE, f.offset));
    return s.channel.lastRequest();
}

// The acknowledgement of the frame sent as request `number`. A nested
// exchange that took the line meanwhile flushed the frame away: it goes again.
Acknowledgement AwaitTableFrame(Session& s, const TableFrame& f, uint64_t number) {
    Outcome out = s.channel.waitFor(Prebuilt(CMD_XFLASH_WRITE, f.offset), number);
    while (out.interrupted) {
        number = SendTableFrame(s, f);
        out = s.channel.waitFor(Prebuilt(CMD_XFLASH_WRITE, f.offset), number);
    }
    s.channel.frameReady = 0;
    // On a time-out the payload still holds an earlier reply, which must not
    // count as the acknowledgement of this frame.
    if (!out.replied) return {};
    return {true, s.channel.payload.word[0], s.channel.payload.word[1]};
}

// True for the acknowledgement of the table's last frame.
bool ShowTableFrame(Session& s, const TableFrame& f, const Acknowledgement& ack) {
    const int progress = f.progress();
    if (!ack.replied) {
        s.setStatusText(s.lineFailure(KVOR_TR_NOOP("Status", "Timeout-RS-232...")));
        s.screen().drawTableBar(progress, false);
        s.showStatus();
        return false;
    }
    s.screen().showTableProgress(progress);
    if (ack.page >= kFirstPage && ack.page <= 9) s.setStatusText(PageWrittenText(ack.page));
    if (ack.offset == kLastOffset && ack.page == LastPage(s.identity)) {
        s.screen().drawTableBar(s.identity.tableSpan, true);
        s.status(KVOR_TR_NOOP("Status", "X-FLASH Data successfully written!"));
        return true;
    }
    s.screen().drawTableBar(progress, false);
    s.showStatus();
    return false;
}

} // namespace

void WriteXFLASH(Session& s, int offset, int page) {
    if (page < kFirstPage || page > 9 || offset < 0 || offset > kLastOffset) return;
    const TableFrame frame{offset, page};
    const uint64_t number = SendTableFrame(s, frame);
    ShowTableFrame(s, frame, AwaitTableFrame(s, frame, number));
}

TableWrite WriteLinearisationTable(Session& s) {
    ClearXFLASH(s);
    s.screen().prepareTableBar(s.identity.pixelCount);
    std::vector<TableFrame> frames;
    for (int page = kFirstPage; page <= LastPage(s.identity); ++page)
        for (int offset = 0; offset <= kLastOffset; offset += kWordsPerFrame)
            frames.push_back({offset, page});
    // Each acknowledgement is followed by the next frame at once; the
    // progress of the frame acknowledged shows while the next is on the line.
    TableWrite result;
    result.frames = int(frames.size());
    uint64_t number = SendTableFrame(s, frames.front());
    for (size_t i = 0; i < frames.size(); ++i) {
        const Acknowledgement ack = AwaitTableFrame(s, frames[i], number);
        const bool abandoned = s.link.lost() || s.loop.quitRequested();
        if (i + 1 < frames.size() && !abandoned) number = SendTableFrame(s, frames[i + 1]);
        result.acknowledged += ack.replied;
        result.complete = ShowTableFrame(s, frames[i], ack);
        if (abandoned) break;
    }
    return result;
}

} // namespace kvor::protocol
