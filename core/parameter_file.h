// SPDX-License-Identifier: GPL-3.0-or-later
// Parameter files: one pair of parameter blocks in the INI form of the
// settings file ("PARA0"/"PARA1", or "PARA0-CL"/"PARA1-CL" for CL sensors).
#pragma once

#include "core/ini.h"
#include "core/parameter_sets.h"
#include "core/sensor_identity.h"

#include <string>
#include <vector>

namespace kvor::core {

// The items of the layout's two blocks into their sections (words unsigned,
// "um-Slope" and "um-Offset" as signed 32-bit numbers), and back: a word
// takes the low 16 bits of the number read, a 32-bit item the low 32 bits.
void PutBlocks(IniFile& ini, const ParameterStore& params, Layout layout);
void GetBlocks(const IniFile& ini, ParameterStore& params, Layout layout);

// The items of the layout's two blocks that the file lacks or holds no number
// for, as "SECTION/KEY", in file order.
std::vector<std::string> MissingItems(const IniFile& ini, Layout layout);

// The blocks SEND reads the pages into: the CL blocks for a CL sensor
// (evaluation family 3), the standard blocks otherwise. GET shows the blocks
// of the layout in effect (LayoutInEffect). A parameter file is written from
// the first and read into the second, so that it always holds what the pages
// show, also before any sensor was identified.
Layout SendLayout(const SensorIdentity& identity);

// Writes the blocks of the SEND layout to a new file (an existing one is
// replaced). 0, or negative when the file was not written.
int SendParaToFileI(const std::string& path, const ParameterStore& params,
                    const SensorIdentity& identity);
// Sets every item of the blocks of the layout in effect whose key the file's
// matching sections hold; other items keep their values. 0, or negative when
// the file could not be read (nothing changed then).
int ReadParaFromFileI(const std::string& path, ParameterStore& params,
                      const SensorIdentity& identity);

// True when a regular file is there, one that SEND asks before replacing.
// Anything else (a named pipe, a folder) is no parameter file: it is never
// asked about, and writing to it fails (IniFile::writeToFile).
bool ParameterFileExists(const std::string& path);

} // namespace kvor::core
