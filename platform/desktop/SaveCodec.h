#pragma once
// The desktop host's save-text encoding.
//
// Encode turns any text (any bytes) into printable ASCII: a version mark,
// the bytes in base64 and a CRC-32 of them. Equal texts encode equally.
// Decode gives the original text back, or the empty text when the input is
// not a well-formed encoding or its check does not match (damaged, cut off,
// or not ours) - never a wrong text.

#include <cstdint>
#include <string>

namespace engine {
namespace SaveCodec {

std::string Encode(const std::string& text);
// The same text by tables alone, the way taken where the processor has no
// vector shuffle or carry-less multiply (for tests on one that has).
std::string EncodeByTables(const std::string& text);
std::string Decode(const std::string& encoded);
// Whether the text is a well-formed encoding with a matching check.
bool IsValid(const std::string& encoded);

std::uint32_t Crc32(const std::string& bytes);
// The same by tables alone (see EncodeByTables).
std::uint32_t Crc32Sliced(const std::string& bytes);

}  // namespace SaveCodec
}  // namespace engine
