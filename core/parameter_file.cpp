// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/parameter_file.h"

#include "core/regular_file.h"

namespace kvor::core {

// Moves parameter blocks between the store and an INI file, with the block tables supplying
// section, key and type of each item. Saving fills an empty IniFile and writes it out; loading
// reads the file first and then copies the items it finds over the store. The layout is chosen by
// the evaluation family when saving and by the layout in effect when loading.
Layout SendLayout(const SensorIdentity& identity) {
    return identity.evaluationFamily == 3 ? Layout::CL : Layout::Standard;
}

void PutBlocks(IniFile& ini, const ParameterStore& params, Layout layout) {
    for (int b = 0; b < 2; ++b) {
        const BlockDef& def = BlockDefinition(layout, b);
        const ParameterBlock& block = params.Block(layout, b);
        for (int i = 0; i < def.count; ++i) {
            const ItemDef& item = def.items[i];
            const uint32_t v = GetItem(block, item);
            // The 32-bit items go through int32_t, so the bits 0xFFFFFFFF are written as -1, while
            // a word of 65535 stays 65535.
            ini.putInt(def.section, item.key,
                       item.type == ItemType::Word ? (long long)v : (long long)int32_t(v));
        }
    }
}

void GetBlocks(const IniFile& ini, ParameterStore& params, Layout layout) {
    for (int b = 0; b < 2; ++b) {
        const BlockDef& def = BlockDefinition(layout, b);
        for (int i = 0; i < def.count; ++i) {
            long long v;
            // Conversion to uint32_t wraps, so -1 in the file becomes 0xFFFFFFFF again. No limits
            // are applied here.
            if (ini.getInt(def.section, def.items[i].key, v))
                SetItem(params.Block(layout, b), def.items[i], uint32_t(v)); // low 16 or 32 bits
        }
    }
}

std::vector<std::string> MissingItems(const IniFile& ini, Layout layout) {
    std::vector<std::string> missing;
    for (int b = 0; b < 2; ++b) {
        const BlockDef& def = BlockDefinition(layout, b);
        for (int i = 0; i < def.count; ++i) {
            long long v;
            if (!ini.getInt(def.section, def.items[i].key, v))
                missing.push_back(std::string(def.section) + "/" + def.items[i].key);
        }
    }
    return missing;
}

int SendParaToFileI(const std::string& path, const ParameterStore& params,
                    const SensorIdentity& identity) {
    IniFile ini;
    PutBlocks(ini, params, SendLayout(identity));
    return ini.writeToFile(path);
}

int ReadParaFromFileI(const std::string& path, ParameterStore& params,
                      const SensorIdentity& identity) {
    IniFile ini;
    // Returning before GetBlocks is what leaves params untouched when the read fails.
    if (ini.readFromFile(path) < 0) return -1;
    GetBlocks(ini, params, LayoutInEffect(identity));
    return 0;
}

bool ParameterFileExists(const std::string& path) {
    return KindOfPath(path) == PathKind::RegularFile;
}

} // namespace kvor::core
