// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a parameter file, read into the blocks of a sensor chosen by
// the first byte (evaluation family, standard or CL model).
//
// Properties:
// - every item whose key the file's section holds as a number takes its low
//   16 (word) or 32 bits; every other word of both layouts keeps its value;
// - the file read from disk (ReadParaFromFileI) gives the same blocks as its
//   bytes parsed in memory (GetBlocks on the layout in effect);
// - what was read, written (PutBlocks) and read into fresh blocks gives the
//   same items.
#include "core/ini.h"
#include "core/parameter_file.h"
#include "core/parameter_sets.h"
#include "core/sensor_identity.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_temp_file.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

using namespace kvor::core;
using kvor::fuzz::FuzzInput;
using kvor::fuzz::Require;

const kvor::fuzz::TempFile kFile("kvor-fuzz-parameter.ini");

uint32_t Mask(const ItemDef& item) { return item.type == ItemType::Word ? 0xFFFFu : 0xFFFFFFFFu; }

bool Covered(const BlockDef& def, int w) {
    for (int i = 0; i < def.count; ++i) {
        const ItemDef& item = def.items[i];
        if (w == item.word || (item.type != ItemType::Word && w == item.word + 1)) return true;
    }
    return false;
}

bool SameItems(const ParameterStore& a, const ParameterStore& b, Layout layout) {
    for (int blk = 0; blk < 2; ++blk) {
        const BlockDef& def = BlockDefinition(layout, blk);
        for (int i = 0; i < def.count; ++i)
            if (GetItem(a.Block(layout, blk), def.items[i]) !=
                GetItem(b.Block(layout, blk), def.items[i]))
                return false;
    }
    return true;
}

// Start values that differ from the defaults in every word.
ParameterStore Start() {
    ParameterStore p;
    for (const Layout layout : {Layout::Standard, Layout::CL})
        for (int blk = 0; blk < 2; ++blk)
            for (int w = 0; w < kBlockWords; ++w)
                p.Block(layout, blk).word[w] = uint16_t(0xA5A5 ^ (97 * w + 31 * blk));
    return p;
}

void CheckRead(const IniFile& ini, Layout layout) {
    const ParameterStore start = Start();
    ParameterStore p = start;
    GetBlocks(ini, p, layout);
    for (int blk = 0; blk < 2; ++blk) {
        const BlockDef& def = BlockDefinition(layout, blk);
        for (int i = 0; i < def.count; ++i) {
            const ItemDef& item = def.items[i];
            long long v = 0;
            const uint32_t want = ini.getInt(def.section, item.key, v)
                                      ? uint32_t(v) & Mask(item)
                                      : GetItem(start.Block(layout, blk), item);
            Require(GetItem(p.Block(layout, blk), item) == want,
                    "a present item takes the low bits of its number, others keep theirs");
        }
        for (int w = 0; w < kBlockWords; ++w)
            if (!Covered(def, w))
                Require(p.Block(layout, blk).word[w] == start.Block(layout, blk).word[w],
                        "a word of no item keeps its value");
    }
    const Layout other = layout == Layout::CL ? Layout::Standard : Layout::CL;
    for (int blk = 0; blk < 2; ++blk)
        Require(std::memcmp(&p.Block(other, blk), &start.Block(other, blk),
                            sizeof(ParameterBlock)) == 0,
                "the other layout's blocks keep their values");

    IniFile written;
    PutBlocks(written, p, layout);
    IniFile back;
    back.parse(written.toText());
    ParameterStore fresh;
    GetBlocks(back, fresh, layout);
    Require(SameItems(fresh, p, layout), "written blocks read back the same");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t who = in.byte();
    SensorIdentity identity;
    identity.evaluationFamily = who % 5;
    identity.modelCode = who & 0x80 ? 20020 : 80;
    const std::string text = in.text(in.remaining());

    IniFile ini;
    ini.parse(text);
    CheckRead(ini, Layout::Standard);
    CheckRead(ini, Layout::CL);

    ParameterStore fromMemory = Start();
    GetBlocks(ini, fromMemory, LayoutInEffect(identity));
    ParameterStore fromFile = Start();
    Require(ReadParaFromFileI(kFile.write(text), fromFile, identity) == 0, "the file is read");
    Require(std::memcmp(&fromFile, &fromMemory, sizeof fromFile) == 0,
            "the file from disk reads as its bytes in memory");
    return 0;
}
