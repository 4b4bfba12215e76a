// Parameter files: one pair of parameter blocks in the INI form of the
// settings file ("PARA0"/"PARA1", or "PARA0-CL"/"PARA1-CL" for CL sensors).
#pragma once

#include "parameter_sets.h"

#include <string>

class IniFile;

// The items of the layout's two blocks into their sections (words unsigned,
// "um-Slope" and "um-Offset" as signed 32-bit numbers), and back: a word
// takes the low 16 bits of the number read, a 32-bit item the low 32 bits.
void PutBlocks(IniFile& ini, Layout layout);
void GetBlocks(const IniFile& ini, Layout layout);

// Writes the blocks of the connected sensor's layout to a new file (an
// existing one is replaced). 0, or negative when the file was not written.
int SendParaToFileI(const std::string& path);
// Sets every block item whose key the file's matching sections hold; other
// items keep their values. 0, or negative when the file could not be read
// (nothing changed then).
int ReadParaFromFileI(const std::string& path);

bool ParameterFileExists(const std::string& path);
