// One file of a run: the input through its own plug-in instance into the output, with the analyses the
// report needs, the loudness target's passes, the warnings a mastering engineer wants to see, the state
// files and the editor picture. Jobs of one run may go on several threads at once.
#pragma once

#include "host/CommandLine.h"
#include "host/Report.h"

#include <functional>
#include <string>

namespace merlow::render
{

class CPluginInstance;

struct JobContext
{
    const RenderOptions* options = nullptr;
    std::string library;    // the plug-in
    std::string presetFile; // --preset as found, empty for none
    bool measureInput = false;
    bool measureOutput = false;
    std::function<bool()> interrupted;            // polled once per block
    std::function<void(double done)> progress;    // this file's share done, 0 to 1, only ever rising
    std::function<void(const std::string&)> warn; // a warning for stderr, thread-safe
    std::function<void(const std::string&)> note; // a remark for stderr, thread-safe
};

// Renders one file; never throws: a failure is the report's exit code and error.
RenderReport renderFile(const FileJob& job, const JobContext& context);

// State from files first, then the single settings, so a --set always has the last word.
void applyStateOptions(CPluginInstance& plugin, const RenderOptions& options, const std::string& presetFile);

} // namespace merlow::render
