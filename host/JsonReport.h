// The machine-readable report of --report-json: an array with one object per input file, in the order the
// files were named. Levels that cannot be measured (the loudness of silence, a true peak at a rate the
// meter does not support) are null; a file that failed has its error and null level objects.
#pragma once

#include "host/Report.h"

#include <string>
#include <vector>

namespace merlow::render
{

// The JSON text, indented, ending in a newline.
std::string formatJsonReport(const std::vector<RenderReport>& reports);

} // namespace merlow::render
