// The desktop host's save-text decoder: any input decodes to the empty text
// or to a text that encodes back to the input; every text round trips.

#include "FuzzSupport.h"
#include "platform/desktop/SaveCodec.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string in = fuzzsupport::Text(data, size);
    const std::string decoded = SaveCodec::Decode(in);
    const bool valid = SaveCodec::IsValid(in);
    fuzzsupport::Check(valid || decoded.empty(), "an invalid encoding decodes to nothing");
    if (valid)
        fuzzsupport::Check(SaveCodec::Encode(decoded) == in, "a valid encoding is the encoding of its text");
    fuzzsupport::Check(SaveCodec::Decode(SaveCodec::Encode(in)) == in, "every text round trips");
    return 0;
}
