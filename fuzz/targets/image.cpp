// PNG (checked and bundled) and JPEG decoders: any bytes either fail with an error text and an
// empty image or give an image within the size limit whose buffer matches.

#include "platform/visuals/Image.h"

#include "FuzzSupport.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::SetUp();
    const std::string bytes = fuzzsupport::Text(data, size);
    for (int kind = 0; kind < 4; ++kind) {
        Image img;
        std::string error;
        bool ok = kind == 0   ? DecodeImage(bytes, img, &error)
                  : kind == 1 ? DecodePng(bytes, img, &error)
                  : kind == 2 ? DecodeJpeg(bytes, img, &error)
                              : DecodePng(bytes, img, &error, ImageOrigin::Bundled);
        if (!ok) {
            fuzzsupport::Check(!error.empty() && img.empty(), "a failed decode says why and gives nothing");
            continue;
        }
        fuzzsupport::Check(
            img.width > 0 && img.height > 0 && img.width <= MaxImageSide() && img.height <= MaxImageSide(),
            "a decoded image is within the limit");
        fuzzsupport::Check(img.rgba.size() == static_cast<std::size_t>(img.width) * img.height * 4,
                           "the pixel buffer matches the size");
    }
    return 0;
}
