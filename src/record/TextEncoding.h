#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The one encoding of a record's texts, by iconv name ("UTF-8", "CP949", "WINDOWS-1251", "ISO-8859-1"):
// valid UTF-8 first (ASCII is UTF-8 too); else the code page the detector names for the whole text, with
// CP949 where it cannot decide; else Latin-1, where every byte is its own code point.
class CTextEncoding {
public:
    static constexpr const char* kUtf8 = "UTF-8";
    static constexpr const char* kCp949 = "CP949";
    static constexpr const char* kLatin1 = "ISO-8859-1";

    static std::string Detect(std::string_view text);
    // The iconv name for what a user types ("cp1251", "Latin-1", "euc-kr"), or "" when iconv has no such
    // encoding.
    static std::string Canonical(std::string_view name);
    // The encodings offered to choose from by hand, most used first.
    static const std::vector<std::string>& Offered();
    // The name a user reads: "Latin-1" for ISO-8859-1, else the iconv name.
    static std::string DisplayName(const std::string& encoding);

    // UTF-8 of bytes in encoding; bytes that do not decode become U+FFFD and are counted in undecodable.
    static std::string Decode(std::string_view bytes, const std::string& encoding, std::size_t* undecodable = nullptr);
    // The bytes of UTF-8 text in encoding, or nothing when a character has no form there.
    static std::optional<std::string> Encode(std::string_view utf8, const std::string& encoding);

    static bool IsAscii(const char* bytes, std::size_t length);
    static bool IsValidUtf8(const char* bytes, std::size_t length);
    static std::string Latin1ToUtf8(const char* bytes, std::size_t length);
};
