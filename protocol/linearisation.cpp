/*
 * Loads a linearisation table from a text file and writes it to the sensor's X-FLASH.
 * CC_WriteXFLASH drives the sequence: file to LinearisationTable, then the erase, then one frame
 * for every eight words. Frames are built directly in the shared txBuffer, and the acknowledgement
 * comes back through replyKind and payload. For this reason both queues are flushed and replyKind
 * is cleared before each write.
 */
#include "linearisation.h"

#include "app_paths.h"
#include "com232.h"
#include "frames.h"
#include "graph_widget.h"
#include "live_values.h"
#include "sensor_identity.h"
#include "ui.h"

#include <fstream>
#include <vector>

namespace {

// Added modulo 65536 to each file value: 0 becomes 32767, 32768 becomes 65535 and 32769 wraps to
// 0.
constexpr uint16_t kTableBias = 0x7FFF;
constexpr uint16_t kEraseWord = 0x00AA;
constexpr int kPageWords = 256;
constexpr int kWordsPerFrame = 8;
constexpr int kFirstPage = 2;
// The last frame of a page starts at 256 - 8 = 248.
constexpr int kLastOffset = kPageWords - kWordsPerFrame;
constexpr uint16_t kSmallModel = 400;

const QColor kProgressColour(0, 255, 0);
const QColor kCompletedColour(160, 160, 160);

// --- File reader -------------------------------------------------------------

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// One line without its line end: blank (true, *has = false), one value
// (true, *has = true), or anything else (false).
bool ParseLine(const char* begin, const char* end, bool* has, uint16_t* value) {
    while (begin < end && IsBlank(*begin))
        ++begin;
    while (end > begin && IsBlank(end[-1]))
        --end;
    *has = begin < end;
    if (!*has) return true;
    uint32_t v = 0;
    for (const char* p = begin; p < end; ++p) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10 + uint32_t(*p - '0');
        // Testing after each digit keeps v at 65535 or less before the next step, so at most
        // 655359 is reached and 32 bits suffice however long the line is.
        if (v > 0xFFFF) return false;
    }
    *value = uint16_t(v);
    return true;
}

// --- Sensor exchanges and progress -------------------------------------------

int ValueCount() {
    return identity.modelCode == kSmallModel ? 1024 : 2048;
}
// Must agree with ValueCount: pages 2 to 5 hold 4 * 256 = 1024 words, pages 2 to 9 hold 8 * 256 =
// 2048.
int LastPage() {
    return identity.modelCode == kSmallModel ? 5 : 9;
}

bool WaitForAcknowledge() {
    // Any parameter frame counts, whatever command it answers, so callers must flush and clear
    // replyKind before they write.
    return WaitForReply([] { return replyKind == REPLY_PARAMETER; });
}

void PutFrameHead(int command, int argument) {
    PutWord(txBuffer, 0, kSyncWord);
    PutWord(txBuffer, 1, uint16_t(command));
    PutWord(txBuffer, 2, uint16_t(argument));
}

std::string PageWrittenText(int page) {
    // Works for one-digit pages only; the caller checks the range first.
    return "X-FLASH-write OK: PAGE" + std::string(1, char('0' + page)) + " ...";
}

// The bar graph spans the given x range and is emptied (cursors stay).
void ClearBarGraph(double xMax) {
    if (GraphWidget* bar = Graph(PANEL, MAIN_GRAPHBar)) {
        bar->setAxisRange(GraphWidget::XAxis, 1, xMax);
        bar->deleteAllPlots();
    }
}

void BarRectangle(double xTo, const QColor& colour) {
    if (GraphWidget* bar = Graph(PANEL, MAIN_GRAPHBar))
        bar->plotRectangle(1, 0, xTo, 1, colour, colour);
}

} // namespace

int ReadLinearisationFile(const std::string& path, int count, uint16_t* values) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return LINFILE_CANNOT_OPEN;
    // One byte beyond the limit tells whether the file goes on.
    std::string text(size_t(kLinFileMaxBytes) + 1, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    // A file shorter than the buffer sets the end and fail flags but not bad, so it passes here
    // and gcount tells how much was read.
    if (in.bad()) return LINFILE_CANNOT_OPEN;
    text.resize(size_t(in.gcount()));
    const bool cut = text.size() > size_t(kLinFileMaxBytes);
    if (cut) text.resize(size_t(kLinFileMaxBytes));

    size_t pos = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    std::vector<uint16_t> got;
    got.reserve(size_t(count));
    while (int(got.size()) < count) {
        // After a last line without a line end, pos is one beyond the text's size, hence >= and
        // not ==.
        if (pos >= text.size()) return cut ? LINFILE_TOO_LARGE : LINFILE_TOO_FEW;
        size_t eol = text.find_first_of("\r\n", pos);
        if (eol == std::string::npos) {
            // The last line we have: complete only when the file ends here.
            if (cut) return LINFILE_TOO_LARGE;
            eol = text.size();
        }
        bool has = false;
        uint16_t v = 0;
        if (!ParseLine(text.data() + pos, text.data() + eol, &has, &v)) return LINFILE_BAD_VALUE;
        if (has) got.push_back(v);
        // Steps over one character only. Of a CRLF the LF remains, which then reads as a blank
        // line and adds no value.
        pos = eol + 1;
    }
    std::copy(got.begin(), got.end(), values);
    return 0;
}

int ReadLinDataFromFile() {
    std::string path;
    if (!ChooseFile("K-VOR-MX-Series-Linearisation-File", "XF-LINEAR.DAT", "*.dat", BUTTON_LOAD,
                    &path))
        return 1;

    const int count = ValueCount();
    // The file is read into this local array first, which must hold at least ValueCount() words;
    // the table is filled only after a good read.
    uint16_t values[kLinearisationWords];
    const int result = ReadLinearisationFile(path, count, values);
    if (result != 0) return result;
    // Entries beyond count (model 400) keep what they held.
    for (int i = 0; i < count; ++i)
        LinearisationTable[i] = uint16_t(values[i] + kTableBias);
    return 0;
}

int ClearXFLASH() {
    FlushInQ();
    FlushOutQ();
    replyKind = REPLY_NONE;
    PutFrameHead(CMD_XFLASH_CLEAR, 0);
    for (int w = 0; w < kDataWords; ++w)
        PutWord(txBuffer, 3 + w, kEraseWord);
    ComWrt(txBuffer, kFrameSize);
    Status("clearing X-FLASH...");

    const bool acknowledged = WaitForAcknowledge();
    Status(acknowledged ? "X-FLASH-cleared!" : "Timeout-RS-232...");
    return acknowledged ? 1 : 0;
}

void WriteXFLASH(int offset, int page) {
    // A position out of range returns without sending a frame or showing a status.
    if (page < kFirstPage || page > 9 || offset < 0 || offset > kLastOffset) return;
    // Index of the frame's first word in the table, also used as the bar's length: page 3 at
    // offset 16 gives 1 * 256 + 16 = 272.
    const int progress = (page - kFirstPage) * kPageWords + offset;

    FlushInQ();
    FlushOutQ();
    replyKind = REPLY_NONE;
    // Data words 9..14 are not written: they keep what the previous frame
    // in the buffer held.
    PutFrameHead(CMD_XFLASH_WRITE, offset);
    PutWord(txBuffer, 3, uint16_t(page));
    for (int k = 0; k < kWordsPerFrame; ++k)
        PutWord(txBuffer, 4 + k, LinearisationTable[progress + k]);
    ComWrt(txBuffer, kFrameSize);

    if (!WaitForAcknowledge()) {
        // The payload still holds an earlier reply, which must not count as
        // the acknowledgement of the last frame.
        SetStatusText("Timeout-RS-232...");
        BarRectangle(progress, kProgressColour);
        ShowStatus();
        return;
    }
    SetCtrlVal(PANEL, MAIN_NUMMax, progress);
    // The acknowledgement carries offset and page in its first two words. The page text and the
    // completion test go by these, not by the arguments.
    const uint16_t offsetWritten = payload.word[0];
    const uint16_t pageWritten = payload.word[1];
    if (pageWritten >= kFirstPage && pageWritten <= 9) SetStatusText(PageWrittenText(pageWritten));
    // The last frame is offset 248 on page 5 for model code 400, or on page 9 otherwise.
    if (offsetWritten == kLastOffset && pageWritten == LastPage()) {
        BarRectangle(identity.tableSpan, kCompletedColour);
        Status("X-FLASH Data successfully written!");
    } else {
        BarRectangle(progress, kProgressColour);
        ShowStatus();
    }
}

int CC_WriteXFLASH(int, int, int event) {
    if (event != EVENT_COMMIT) return 0;
    // A cancelled choice (1) and an unreadable file (negative) both end here, before the sensor's
    // present table is erased.
    if (ReadLinDataFromFile() != 0) return 0;
    // Must come before the first page is written, since an erase later would take the written
    // pages with it.
    ClearXFLASH();
    ClearBarGraph(identity.pixelCount);
    const int lastPage = LastPage();
    // A page takes 32 frames, so 128 go out for model code 400 and 256 otherwise. Each call waits
    // for its reply or the time-out before the next frame is built.
    for (int page = kFirstPage; page <= lastPage; ++page)
        for (int offset = 0; offset <= kLastOffset; offset += kWordsPerFrame)
            WriteXFLASH(offset, page);
    return 0;
}

int CC_ReadXFLASH(int, int, int event) {
    if (event != EVENT_COMMIT) return 0;
    ClearBarGraph(identity.tableSpan);
    return 0;
}

void RegisterLinearisationHandlers() {
    SetCtrlHandler(CALIB, CALIB_WriteXFLASH, CC_WriteXFLASH);
    SetCtrlHandler(CALIB, CALIB_ReadXFLASH, CC_ReadXFLASH);
}
