// Preset files and the A/B compare state, for the preset bar: user-interface thread. Files hold one preset
// record (CPresetRecord) in stored byte order; the compare states are preset records in host order.
#include "CommonPluginCode/CMerlowAudioEffectX.h"

#include "platform/FileAccess.h"

#include <cstdio>
#include <cstring>
#include <string>

// The base name of a preset path: between the last separator and the extension ".vpt"; a path without the
// extension gives everything after the last separator.
static std::string presetBaseName(const char* path)
{
    std::string text(path);
    size_t end = text.rfind(".vpt");
    if (end == std::string::npos)
        end = text.size();
    size_t start = text.find_last_of("\\/:", end == 0 ? 0 : end - 1);
    start = start == std::string::npos ? 0 : start + 1;
    if (start > end)
        start = end;
    return text.substr(start, end - start);
}

bool CMerlowAudioEffectX::savePresetFile(const char* path, char* errorText)
{
    // Written beside the target and put in its place only when complete, so a failed save keeps the old
    // file; refused wherever a plain open for writing would fail, so a read-only preset stays as it is.
    platform::CFileReplacement replacement;
    std::FILE* stream = path ? replacement.begin(path) : nullptr;
    if (!stream)
    {
        std::snprintf(errorText, kErrorTextSize, "%s", "Unable to open preset file");
        return false;
    }
    CMerlowProgram* program = getCurrentProgram();
    char previousName[CMerlowProgram::kNameSize];
    program->copyName(previousName);
    program->setName(presetBaseName(path).c_str());

    const int size = recordFormat.getPresetSize();
    writePresetRecord(presetFileBuffer.get());
    recordFormat.toStored(presetFileBuffer.get(), size, false);
    if (std::fwrite(presetFileBuffer.get(), static_cast<size_t>(size), 1, stream) == 1 &&
        replacement.commit())
        return true;
    program->setName(previousName);
    std::snprintf(errorText, kErrorTextSize, "%s", "Unable to write to preset file");
    return false;
}

bool CMerlowAudioEffectX::loadPresetFile(const char* path, char* errorText)
{
    if (!openPresetStream(path, "rb"))
    {
        std::snprintf(errorText, kErrorTextSize, "%s", "Unable to open preset file");
        return false;
    }
    size_t count =
        readPresetStream(presetFileBuffer.get(), static_cast<size_t>(recordFormat.getPresetSize()));
    bool ok = false;
    if (count < 1)
    {
        std::snprintf(errorText, kErrorTextSize, "%s", "Unable to read preset file");
    }
    else
    {
        recordFormat.toHost(presetFileBuffer.get(), static_cast<int>(count));
        ok = readPresetRecord(presetFileBuffer.get(), static_cast<VstInt32>(count));
        if (!ok)
            std::snprintf(errorText, kErrorTextSize, "%s", "Unable to load incompatible preset data");
    }
    closePresetStream();
    return ok;
}

void CMerlowAudioEffectX::deletePresetFile(const char* path)
{
    if (path)
        std::remove(path);
}

bool CMerlowAudioEffectX::openPresetStream(const char* path, const char* mode)
{
    if (!path || !mode || presetStream)
        return false;
    // Preset files are read only from regular files, and opening never waits on a named pipe or a device.
    presetStream =
        std::strcmp(mode, "rb") == 0 ? platform::openRegularFileForReading(path) : std::fopen(path, mode);
    return presetStream != nullptr;
}

size_t CMerlowAudioEffectX::readPresetStream(void* buffer, size_t size)
{
    return presetStream ? std::fread(buffer, 1, size, presetStream) : 0;
}

bool CMerlowAudioEffectX::closePresetStream()
{
    if (!presetStream)
        return false;
    bool ok = std::fclose(presetStream) == 0;
    presetStream = nullptr;
    return ok;
}

void CMerlowAudioEffectX::storeOtherState()
{
    writePresetRecord(otherBuffer.get());
}

void CMerlowAudioEffectX::copyToOther()
{
    writePresetRecord(otherBuffer.get());
}

void CMerlowAudioEffectX::swapAB()
{
    std::memcpy(scratchBuffer.get(), otherBuffer.get(), static_cast<size_t>(recordFormat.getPresetSize()));
    writePresetRecord(otherBuffer.get());
    // The stored state went through the record's value conversion; bring it back as a reader would, so that a
    // swap there and back restores every value exactly.
    uint8_t* block = scratchBuffer.get() + CPresetRecord::kNameFieldOffset;
    convertValuesIn(CPresetRecord::kFormatVersion, block);
    CMerlowProgram* program = getCurrentProgram();
    program->setBlock(block);
    applyProgram(program);
    notifier.programShown(false);
}

void CMerlowAudioEffectX::setCompareMarks(const bool marks[2], int slot)
{
    compareMarks.set(marks, slot);
}

void CMerlowAudioEffectX::getCompareMarks(bool marks[2], int& slot) const
{
    compareMarks.get(marks, slot);
}
