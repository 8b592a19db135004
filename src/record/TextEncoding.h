#pragma once

#include <cstddef>
#include <string>

// How the bytes of a configuration were read.
enum class ETextEncoding : int { Ascii = 0, Utf8 = 1, Cp949 = 2, Latin1 = 3 };

// Text of unknown encoding to UTF-8, by the header pane's rule: valid UTF-8 stays as it is; else the
// Korean code page CP949 when all of it converts; else Latin-1, where every byte is its own code
// point, so that no text is refused.
class CTextEncoding {
public:
    static std::string ToUtf8(const char* bytes, std::size_t length, ETextEncoding& used);
    // "ASCII", "UTF-8", "CP949" or "Latin-1".
    static const char* Name(ETextEncoding encoding);

    static bool IsAscii(const char* bytes, std::size_t length);
    static bool IsValidUtf8(const char* bytes, std::size_t length);
    // False when a byte sequence is not CP949 or the converter is missing; out is then unspecified.
    static bool Cp949ToUtf8(const char* bytes, std::size_t length, std::string& out);
    static std::string Latin1ToUtf8(const char* bytes, std::size_t length);
};
