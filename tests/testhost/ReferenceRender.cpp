// merlow_reference_render <plug-in library> <output file> <editor picture>: renders the cross-platform
// scenario through the library and writes the output as raw little-endian 32-bit floats, left channel then
// right, and the editor as it shows the scenario's settings as a PNG file.
#include "RenderScenario.h"
#include "vst/MerlowExtensions.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: %s <plug-in library> <output file> <editor picture>\n", argv[0]);
        return 2;
    }
    CTestHost host(argv[1]);
    if (!host.effect())
    {
        std::fprintf(stderr, "%s: cannot load %s: %s\n", argv[0], argv[1], host.loadError().c_str());
        return 1;
    }
    render_scenario::prepare(host);
    if (host.dispatch(effVendorSpecific, kMerlowVendorIndex, kMerlowScreenshot, argv[3]) != 1)
    {
        std::fprintf(stderr, "%s: cannot write the editor picture %s\n", argv[0], argv[3]);
        return 1;
    }
    const auto output = render_scenario::render(host);
    std::FILE* file = std::fopen(argv[2], "wb");
    bool ok = file != nullptr;
    for (const auto& channel : output)
        ok = ok && std::fwrite(channel.data(), sizeof(float), channel.size(), file) == channel.size();
    ok = file != nullptr && std::fclose(file) == 0 && ok;
    if (!ok)
    {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    std::printf("%s: %zu frames of 2 channels written to %s, the editor to %s\n", argv[0], output[0].size(),
                argv[2], argv[3]);
    return 0;
}
