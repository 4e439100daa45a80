// Parameters of a loaded plug-in as the command line names them: lookup by name or index, setting from
// display units or normalised values, and the --list table. Call only after the plug-in is open.
#pragma once

#include "host/CommandLine.h"

#include <ostream>

namespace merlow::render
{

class CPluginInstance;

// Index of the parameter named (any case) or numbered so; throws CRenderError (kExitUsage).
int findParameter(CPluginInstance& plugin, const std::string& nameOrIndex);

// Sets one parameter through the plug-in's setParameter; throws CRenderError (kExitUsage) for an unknown
// parameter or a value it cannot take.
void applySetting(CPluginInstance& plugin, const ParameterSetting& setting);

// One aligned line per parameter: index, name, display text, label.
void listParameters(CPluginInstance& plugin, std::ostream& out);

} // namespace merlow::render
