// One writer per bitmap family; each writes its PNGs into `dir` named by resource number.
#pragma once

#include <string>

namespace art
{

std::string pngPath(const std::string& dir, int resourceId);

void writeBackgrounds(const std::string& dir); // 128 stereo, 206 mono
void writeStrips(const std::string& dir);      // 150 to 156, 140, 142
void writeButtons(const std::string& dir);     // 130, 131, 200 to 205, 2035
void writeKnob(const std::string& dir);        // 160, 161
void writeAbout(const std::string& dir);       // 207

} // namespace art
