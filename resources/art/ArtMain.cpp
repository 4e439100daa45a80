// merlow_art: draws every editor bitmap and writes it as <resource number>.png.
// Usage: merlow_art OUTPUT_FOLDER
#include "ArtWriters.h"

#include <cstdio>
#include <exception>

namespace art
{

std::string pngPath(const std::string& dir, int resourceId)
{
    return dir + "/" + std::to_string(resourceId) + ".png";
}

} // namespace art

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    try
    {
        art::writeBackgrounds(dir);
        art::writeStrips(dir);
        art::writeButtons(dir);
        art::writeKnob(dir);
        art::writeAbout(dir);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "merlow_art: %s\n", e.what());
        return 1;
    }
    return 0;
}
