/*
 * Moves plug-in state between files and a plug-in instance as opaque chunks, whose content is left
 * for the plug-in to judge. Loading checks that the plug-in keeps chunks, reads the whole file
 * within a size limit and hands the bytes over; taking makes the same check and returns the chunk
 * to the caller, who does the writing. Every failure is a CRenderError whose exit code separates
 * file trouble from plug-in trouble.
 */
#include "host/StateFiles.h"

#include "host/PluginInstance.h"
#include "host/RenderError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace merlow::render
{

namespace
{

// A preset is a few hundred bytes; a file far larger is not one and is refused before it is read.
constexpr long long kMostPresetBytes = 1 << 20;
// Bank chunks of other plug-ins can hold samples or impulse responses, so they get more room.
constexpr long long kMostBankBytes = 256ll << 20;

const char* kindName(StateKind kind)
{
    return kind == StateKind::preset ? "preset" : "state";
}

// Called first in both directions, so a plug-in without chunks is reported before a file is
// opened.
void requireChunks(CPluginInstance& plugin)
{
    if (!plugin.hasChunks())
        throw CRenderError(kExitPlugin,
                           "this plug-in keeps no state chunks, so it cannot load or save presets "
                           "and state files");
}

std::vector<unsigned char> readWholeFile(const std::string& path, StateKind kind)
{
    const std::string what = std::string(kindName(kind)) + " file '" + path + "'";
    // The deleter closes the file on each of the throws below, and is not called when fopen
    // returned null.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    struct stat status = {};
    // The size and type are taken from the open handle, not the path, so they describe the very
    // file that is read. If fopen failed, fstat is skipped and errno still holds the reason.
    if (!file || ::fstat(::fileno(file.get()), &status) != 0)
        throw CRenderError(kExitFile, "cannot read " + what + ": " + std::strerror(errno));
    // Pipes, devices and the like have no dependable size, which the limit and the buffer below
    // rely on.
    if (!S_ISREG(status.st_mode))
        throw CRenderError(kExitFile, "cannot read " + what + ": not a regular file");
    const long long limit = kind == StateKind::preset ? kMostPresetBytes : kMostBankBytes;
    if (status.st_size > limit)
        throw CRenderError(kExitFile, "the " + what + " is too large to be one (" +
                                          std::to_string(status.st_size) + " bytes; at most " +
                                          std::to_string(limit) + ")");
    if (status.st_size == 0)
        throw CRenderError(kExitFile, "the " + what + " is empty");
    std::vector<unsigned char> bytes(static_cast<size_t>(status.st_size));
    // A file that shrank after fstat gives a short read and is refused instead of being passed on
    // with a tail of zeros.
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        throw CRenderError(kExitFile, "cannot read " + what + ": it ended early");
    return bytes;
}

} // namespace

void loadStateFile(CPluginInstance& plugin, StateKind kind, const std::string& path)
{
    requireChunks(plugin);
    std::vector<unsigned char> bytes = readWholeFile(path, kind);
    // The flag is true for a preset and false for the whole bank. The bytes are moved, so the
    // message uses only the kind and the path.
    if (!plugin.setChunk(kind == StateKind::preset, std::move(bytes)))
        throw CRenderError(kExitPlugin, "the plug-in refused the " + std::string(kindName(kind)) + " file '" +
                                            path + "' (written by another plug-in or damaged?)");
}

std::vector<unsigned char> takeState(CPluginInstance& plugin, StateKind kind)
{
    requireChunks(plugin);
    std::vector<unsigned char> bytes = plugin.getChunk(kind == StateKind::preset);
    // An empty chunk counts as a failure, since readWholeFile() would refuse an empty file on the
    // way back.
    if (bytes.empty())
        throw CRenderError(kExitPlugin,
                           std::string("the plug-in handed out no ") + kindName(kind) + " to save");
    return bytes;
}

} // namespace merlow::render
