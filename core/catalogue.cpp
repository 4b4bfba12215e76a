// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/catalogue.h"

#include <iterator>

namespace kvor::core {

namespace {

// Standard family: a plain code (edge evaluation) and its RA code, plain +
// 10000 (peak evaluation); ra 0: the model has no RA variant.
struct StandardRow {
    uint16_t code;
    bool hasRa;
    // raName is null where hasRa is false; LookUpStandard reads it only after an RA match.
    const char *name, *raName, *line2, *line3, *line4;
    int decimals[3];
};

// The first matching row wins, so a code must stay unique, also against the RA codes derived from
// other rows. At present the plain codes run from 37 to 1000 and the RA codes from 10037 to 10450.
const StandardRow kStandard[] = {
    {37,
     true,
     "K-VOR-MX-37",
     "K-VOR-MX-37-RA",
     "1024-pixel;  7.8µm pixel-pitch",
     "4096-subpixel;  resolution=1µm",
     "working-range = 37 +/- 2.0mm",
     {3, 2, 2}},
    {55,
     true,
     "K-VOR-MX-55",
     "K-VOR-MX-55-RA",
     "1024-pixel;  7.8µm pixel-pitch",
     "4096-subpixel;  resolution=3µm",
     "working-range = 55mm +/- 5.0mm",
     {3, 2, 2}},
    {80,
     true,
     "K-VOR-MX-80",
     "K-VOR-MX-80-RA",
     "1024-pixel; 7.8µm pixel-pitch",
     "4096-subpixel; resolution=5µm",
     "working-range = 80mm +/- 10mm",
     {3, 2, 2}},
    {110,
     true,
     "K-VOR-MX-110",
     "K-VOR-MX-110-RA",
     "1024-pixel; 7.8µm pixel-pitch",
     "4096-subpixel; resolution=10µm",
     "working-range = 110mm  +/- 20mm",
     {2, 1, 1}},
    {135,
     true,
     "K-VOR-MX-135",
     "K-VOR-MX-135-RA",
     "1024-pixel; 7.8µm pixel-pitch",
     "4096-subpixel; resolution=16µm",
     "working-range = 110mm ... 175mm",
     {2, 1, 1}},
    {160,
     true,
     "K-VOR-MX-160",
     "K-VOR-MX-160-RA",
     "1024-pixel; 7.8µm pixel-pitch",
     "4096-subpixel; resolution=25µm",
     "working-range = 125mm ... 215mm",
     {2, 1, 1}},
    {200,
     true,
     "K-VOR-MX-200",
     "K-VOR-MX-200-RA",
     "1024-pixel; 7.8µm pixel-pitch",
     "4096-subpixel; resolution=25µm",
     "working-range = 160mm ... 255mm",
     {2, 1, 1}},
    {275,
     true,
     "K-VOR-MX-275",
     "K-VOR-MX-275-RA",
     "1024-pixel; 7.8µm pixel-pitch",
     "4096-subpixel; resolution=55µm",
     "working-range = 200mm ... 425mm",
     {2, 1, 1}},
    {450,
     true,
     "K-VOR-MX-450",
     "K-VOR-MX-450-RA",
     "1024-pixel; 7.8µm pixel-pitch",
     "4096-subpixel; resolution=150µm",
     "working-range = 285mm ...715mm",
     {1, 1, 1}},
    {1000,
     false,
     "K-VOR-MX-1000",
     nullptr,
     "1024-pixel; 7.8µm pixel-pitch",
     "2400-subpixel; resolution=400µm",
     "working-range = 448mm ...1385mm",
     {1, 1, 1}},
};

// Shared by the CL and HS rows, which therefore have no line2 of their own.
const char* const kSmallPixelLine = "512-pixel;  12.5µm pixel-pitch";

// A CL model. Its codes are stored whole, with no RA offset applied; a second code of 0 means that
// the model has just one.
struct ClRow {
    uint16_t codes[2];
    const char *name, *line3, *line4;
    int decimals[3];
};

// All these codes are 20020 or higher, clear of the HS codes and their RA variants (37 to 10275),
// which LookUpClOrHs searches next.
const ClRow kCl[] = {
    {{20020, 0},
     "-------- K-VOR-MX-20-CL --------",
     "2048-subpixel;  resolution=+/-2µm",
     "working-range = 18mm ... 22mm",
     {3, 1, 1}},
    {{20038, 0},
     "-------- K-VOR-MX-38-CL --------",
     "2048-subpixel;  resolution=+/-10µm",
     "working-range = 30mm ... 50mm",
     {2, 1, 1}},
    {{20050, 0},
     "-------- K-VOR-MX-50-CL --------",
     "2048-subpixel;  resolution=+/-25µm",
     "working-range = 35mm ... 80mm",
     {2, 1, 1}},
    {{20060, 0},
     "-------- K-VOR-MX-60-CL --------",
     "1024-subpixel;  resolution=+/-50µm",
     "working-range = 32mm ... 80mm",
     {2, 1, 1}},
    {{20120, 0},
     "-------- K-VOR-MX-120-CL --------",
     "2048-subpixel;  resolution=+/-60µm",
     "working-range = 60mm ... 180mm",
     {2, 1, 1}},
    {{20157, 0},
     "-------- K-VOR-MX-157-CL --------",
     "2048-subpixel;  resolution=+/-0.5mm",
     "working-range = 50mm ... 750mm",
     {1, 1, 1}},
    {{20165, 0},
     "-------- K-VOR-MX-165-CL --------",
     "2048-subpixel;  resolution=+/-0.1mm",
     "working-range = 75mm ... 275mm",
     {1, 1, 1}},
    {{20250, 0},
     "-------- K-VOR-MX-250-CL --------",
     "2048-subpixel;  resolution=+/-0.25mm",
     "working-range = 60mm ... 500mm",
     {1, 1, 1}},
    {{30085, 30095},
     "-------- K-VOR-MX-85-RA-CL --------",
     "2048-subpixel;  resolution=+/-18µm",
     "working-range = 70mm ... 105mm",
     {2, 1, 1}},
    {{30070, 0},
     "-------- K-VOR-MX-70-RA-CL --------",
     "2048-subpixel;  resolution=+/-25µm",
     "working-range = 55mm ... 100mm",
     {2, 1, 1}},
};

// HS models: like the standard family, plain and RA codes; no decimals: the
// row leaves the read-outs as they are.
struct HsRow {
    uint16_t code;
    const char *name, *raName, *line3, *line4;
    // When false, the zeros in decimals are fillers, not a wish for no decimal places: the flag
    // goes into the entry and tells its user to ignore them.
    bool setsDecimals;
    int decimals[3];
};

// The plain codes repeat those of kStandard: 37 is in both tables. Only the hardware family tells
// the two models apart, so the tables can't be merged on the code alone.
const HsRow kHs[] = {
    {37,
     "-------- K-VOR-MX-37-HS --------",
     "-------- K-VOR-MX-37-HS-RA --------",
     "2048-subpixel;  resolution=2µm",
     "working-range = 55 +/- 2.0mm",
     false,
     {0, 0, 0}},
    {55,
     "-------- K-VOR-MX-55-HS --------",
     "-------- K-VOR-MX-55-HS-RA --------",
     "2048-subpixel;  resolution=5µm",
     "working-range = 55 +/- 5.0mm",
     false,
     {0, 0, 0}},
    {80,
     "-------- K-VOR-MX-80-HS --------",
     "-------- K-VOR-MX-80-HS-RA --------",
     "2048-subpixel;  resolution=9µm",
     "working-range = 80 +/- 9.0mm",
     false,
     {0, 0, 0}},
    {110,
     "-------- K-VOR-MX-110-HS --------",
     "-------- K-VOR-MX-110-HS-RA --------",
     "2048-subpixel;  resolution=20µm",
     "working-range = 95mm ...130mm",
     true,
     {2, 1, 1}},
    {135,
     "-------- K-VOR-MX-135-HS --------",
     "-------- K-VOR-MX-135-HS-RA --------",
     "2048-subpixel;  resolution=26µm",
     "working-range = 112mm ...165mm",
     true,
     {2, 1, 1}},
    {275,
     "-------- K-VOR-MX-275-HS --------",
     "-------- K-VOR-MX-275-HS-RA --------",
     "2048-subpixel;  resolution=100µm",
     "working-range = 210mm ...415mm",
     true,
     {2, 1, 1}},
};

// Added to a row's code as int, so the sum can't wrap around at 16 bits before it is compared.
constexpr uint16_t kRaOffset = 10000;

// Built-in arrays can't be assigned. The reference parameters make the compiler refuse an array of
// another length.
void Copy(const int (&from)[3], int (&to)[3]) {
    for (int i = 0; i < 3; ++i) to[i] = from[i];
}

// Fills the entry on a match and leaves *e untouched otherwise. Code 10055 matches the row of 55
// through the offset and gives evaluation family 2 with the RA name; 55 itself gives family 1.
bool LookUpStandard(uint16_t code, CatalogueEntry* e) {
    for (const StandardRow& r : kStandard) {
        // hasRa keeps 11000 from matching the row of 1000, which has no RA name to show.
        const bool ra = r.hasRa && code == r.code + kRaOffset;
        if (code != r.code && !ra) continue;
        *e = CatalogueEntry{uint16_t(ra ? 2 : 1),
                            {ra ? r.raName : r.name, r.line2, r.line3, r.line4},
                            true,
                            {},
                            false,
                            false,
                            false};
        // The initialiser above left the decimals at zero, so this copy has to come after it;
        // before it, the values would be overwritten.
        Copy(r.decimals, e->decimals);
        return true;
    }
    return false;
}

bool LookUpClOrHs(uint16_t code, CatalogueEntry* e) {
    for (const ClRow& r : kCl) {
        // The test for 0 keeps an unused second code from matching model code 0. Code 30095 finds
        // the row of 30085 through its second code.
        if (code != r.codes[0] && (r.codes[1] == 0 || code != r.codes[1])) continue;
        *e = CatalogueEntry{3,   {r.name, kSmallPixelLine, r.line3, r.line4}, true, {}, true, true,
                            true};
        Copy(r.decimals, e->decimals);
        return true;
    }
    for (const HsRow& r : kHs) {
        // No hasRa test is needed, as each HS row has an RA name: 10110 gives the row of 110 with
        // family 2.
        const bool ra = code == r.code + kRaOffset;
        if (code != r.code && !ra) continue;
        *e = CatalogueEntry{uint16_t(ra ? 2 : 1),
                            {ra ? r.raName : r.name, kSmallPixelLine, r.line3, r.line4},
                            r.setsDecimals,
                            {},
                            false,
                            false,
                            true};
        Copy(r.decimals, e->decimals);
        return true;
    }
    return false;
}

// One pixel count and its video step, for VideoStepOf.
struct Step {
    uint16_t pixels;
    int step;
};

// The step is the pixel count divided by 256, as in 2048 / 256 = 8, except for 2360, which takes
// the 10 of 2560. A division in place of the table would give 9 there.
const Step kSteps[] = {{256, 1},   {512, 2},   {768, 3},   {1024, 4},  {1280, 5},
                       {1536, 6},  {2048, 8},  {2360, 10}, {2560, 10}, {3072, 12},
                       {4096, 16}, {6144, 24}, {8192, 32}, {16384, 64}};

} // namespace

// The hardware family picks the table before the code is looked at: code 80 is K-VOR-MX-80 in
// family 1 and K-VOR-MX-80-HS in family 4. Any other family returns false. After false the entry
// holds whatever the caller put there.
bool LookUpModel(uint16_t hardwareFamily, uint16_t modelCode, CatalogueEntry* entry) {
    if (hardwareFamily == 1) return LookUpStandard(modelCode, entry);
    if (hardwareFamily == 4) return LookUpClOrHs(modelCode, entry);
    return false;
}

// Only an exact count matches, with no rounding to a neighbour: 1000 gives 0, not the 4 of 1024.
// No row has step 0, so 0 can't be mistaken for a real step.
int VideoStepOf(uint16_t pixelCount) {
    for (const Step& s : kSteps)
        if (s.pixels == pixelCount) return s.step;
    return 0;
}

// The family alone doesn't decide, because LookUpClOrHs reports 3 for all CL models: 30070 gives
// true, 20050 false. The codes are listed by hand, so a new CL model with peak evaluation must be
// added here too.
bool UsesPeakLabels(uint16_t evaluationFamily, uint16_t modelCode) {
    return evaluationFamily == 2 ||
           (evaluationFamily == 3 &&
            (modelCode == 30070 || modelCode == 30085 || modelCode == 30095));
}

} // namespace kvor::core
