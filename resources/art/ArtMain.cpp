// merlow_art: draws every editor bitmap and writes it as <resource number>.png, once at its own size into
// the first folder and once at twice the size (for the 200 % editor) into the second.
// Usage: merlow_art OUTPUT_FOLDER OUTPUT_FOLDER_2X
#include "ArtCanvas.h"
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
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER OUTPUT_FOLDER_2X\n", argv[0]);
        return 2;
    }
    try
    {
        for (int scale : {1, 2})
        {
            const std::string dir = argv[scale];
            art::setDrawingScale(scale);
            art::writeBackgrounds(dir);
            art::writeStrips(dir);
            art::writeButtons(dir);
            art::writeKnob(dir);
            art::writeAbout(dir);
        }
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "merlow_art: %s\n", e.what());
        return 1;
    }
    return 0;
}
