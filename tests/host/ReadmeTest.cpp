// Every merlow-render command in the README runs as written, against small files of the names it uses,
// with the plug-in the build made and a home folder of its own.
#include "HostTestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace merlow::test;

namespace
{

constexpr const char* kCommand = "build/bin/merlow-render";

// The command lines of the README's shell blocks that run merlow-render.
std::vector<std::string> readmeCommands()
{
    std::ifstream readme(MERLOW_README);
    std::vector<std::string> commands;
    bool inShell = false;
    for (std::string line; std::getline(readme, line);)
    {
        if (line.rfind("```", 0) == 0)
            inShell = !inShell && line.rfind("```sh", 0) == 0;
        else if (inShell && line.rfind(kCommand, 0) == 0)
            commands.push_back(line);
    }
    return commands;
}

TEST(Readme, everyRenderCommandRunsAsWritten)
{
    const std::vector<std::string> commands = readmeCommands();
    ASSERT_GE(commands.size(), 5u) << "the README's rendering examples were not found";

    CScratchFolder folder;
    writeAudio(folder.path("in.wav"), demoMix(3.0, 0.3f));
    writeAudio(folder.path("in.flac"), demoMix(3.0, 0.3f, SF_FORMAT_FLAC | SF_FORMAT_PCM_24));
    std::filesystem::create_directory(folder.path("album"));
    for (const char* name : {"01 Intro.wav", "02 Night Drive.wav", "03 Outro.wav"})
        writeAudio(folder.path(std::string("album/") + name), demoMix(2.0, 0.3f));

    const std::vector<std::string> environment{"HOME=" + folder.path("home"),
                                               "XDG_CONFIG_HOME=" + folder.path("home/.config"),
                                               "XDG_DATA_HOME=" + folder.path("home/.local/share")};
    for (const std::string& command : commands)
    {
        const std::string line = "'" MERLOW_RENDER_PROGRAM "'" + command.substr(std::string(kCommand).size());
        const RunResult run = runProgram("/bin/sh", {"-c", line}, environment, folder.path(""));
        EXPECT_EQ(run.exitCode, 0) << command << "\n" << run.err;
        EXPECT_EQ(run.err.find("warning"), std::string::npos) << command << "\n" << run.err;
    }
}

} // namespace
