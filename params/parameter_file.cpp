#include "parameter_file.h"

#include "ini.h"
#include "parameter_sets.h"
#include "sensor_identity.h"

#include <filesystem>

namespace {

// CL sensors keep the CL blocks, edge and peak sensors the standard ones.
// Before any sensor was identified the layout in effect decides, so that
// parameters prepared offline are saved and loaded too.
Layout FileLayout() {
    switch (identity.evaluationFamily) {
    case 3: return Layout::CL;
    case 1:
    case 2: return Layout::Standard;
    default: return LayoutInEffect();
    }
}

} // namespace

void PutBlocks(IniFile& ini, Layout layout) {
    for (int b = 0; b < 2; ++b) {
        const BlockDef& def = BlockDefinition(layout, b);
        const ParameterBlock& block = Block(layout, b);
        for (int i = 0; i < def.count; ++i) {
            const ItemDef& item = def.items[i];
            const uint32_t v = GetItem(block, item);
            ini.putInt(def.section, item.key,
                       item.type == ItemType::Word ? (long long)v : (long long)int32_t(v));
        }
    }
}

void GetBlocks(const IniFile& ini, Layout layout) {
    for (int b = 0; b < 2; ++b) {
        const BlockDef& def = BlockDefinition(layout, b);
        for (int i = 0; i < def.count; ++i) {
            long long v;
            if (ini.getInt(def.section, def.items[i].key, v))
                SetItem(Block(layout, b), def.items[i], uint32_t(v)); // low 16 or 32 bits
        }
    }
}

int SendParaToFileI(const std::string& path) {
    IniFile ini;
    PutBlocks(ini, FileLayout());
    return ini.writeToFile(path);
}

int ReadParaFromFileI(const std::string& path) {
    IniFile ini;
    if (ini.readFromFile(path) < 0) return -1;
    GetBlocks(ini, FileLayout());
    return 0;
}

bool ParameterFileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}
