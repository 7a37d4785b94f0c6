// Writes the pixel sidecar ("<image>.px", see PixelSidecar.h) of each named
// PNG of a folder, decoded by the game's own decoder.
//
// usage: ef_pixel_sidecar <folder> <image.png>...

#include <cstdio>
#include <string>

#include "platform/visuals/PixelSidecar.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: ef_pixel_sidecar <folder> <image.png>...\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const std::string path = std::string(argv[1]) + "/" + argv[i];
        std::string error;
        if (!engine::WritePixelSidecar(path, &error)) {
            std::fprintf(stderr, "ef_pixel_sidecar: %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
