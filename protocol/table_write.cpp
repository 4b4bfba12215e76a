#include "protocol/table_write.h"

#include <string>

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
    const Outcome out = s.channel.exchange(Prebuilt(CMD_XFLASH_CLEAR, 0),
                                           [&](bool) { s.status("clearing X-FLASH..."); });
    s.status(out.replied ? "X-FLASH-cleared!" : "Timeout-RS-232...");
    return out.replied ? 1 : 0;
}

void WriteXFLASH(Session& s, int offset, int page) {
    if (page < kFirstPage || page > 9 || offset < 0 || offset > kLastOffset) return;
    const int progress = (page - kFirstPage) * kPageWords + offset;

    // Data words 9..14 are not written: they keep what the previous frame
    // in the buffer held.
    uint8_t* tx = s.channel.txBuffer();
    PutFrameHead(tx, CMD_XFLASH_WRITE, offset);
    PutWord(tx, 3, uint16_t(page));
    for (int k = 0; k < kWordsPerFrame; ++k)
        PutWord(tx, 4 + k, s.linearisationTable[size_t(progress + k)]);
    const Outcome out = s.channel.exchange(Prebuilt(CMD_XFLASH_WRITE, offset));

    if (!out.replied) {
        // The payload still holds an earlier reply, which must not count as
        // the acknowledgement of the last frame.
        s.setStatusText("Timeout-RS-232...");
        s.screen().drawTableBar(progress, false);
        s.showStatus();
        return;
    }
    s.screen().showTableProgress(progress);
    const uint16_t offsetWritten = s.channel.payload.word[0];
    const uint16_t pageWritten = s.channel.payload.word[1];
    if (pageWritten >= kFirstPage && pageWritten <= 9)
        s.setStatusText(PageWrittenText(pageWritten));
    if (offsetWritten == kLastOffset && pageWritten == LastPage(s.identity)) {
        s.screen().drawTableBar(s.identity.tableSpan, true);
        s.status("X-FLASH Data successfully written!");
    } else {
        s.screen().drawTableBar(progress, false);
        s.showStatus();
    }
}

void WriteLinearisationTable(Session& s) {
    ClearXFLASH(s);
    s.screen().prepareTableBar(s.identity.pixelCount);
    const int lastPage = LastPage(s.identity);
    for (int page = kFirstPage; page <= lastPage; ++page)
        for (int offset = 0; offset <= kLastOffset; offset += kWordsPerFrame)
            WriteXFLASH(s, offset, page);
}

} // namespace kvor::protocol
