#pragma once

#include <cstddef>
#include <string>

class CComtradeAssay;

// How a header's bytes were read.
enum class EHeaderEncoding : int { Utf8 = 0, Cp949 = 1, Latin1 = 2 };

// The header pane's text: the header file's bytes as UTF-8, every byte of them and nothing past them,
// line ends and blanks as they are. Bytes that are valid UTF-8 stay as they are; else the text is read
// in the Korean code page CP949, the program's own, when all of it converts; else each byte is its own
// code point (Latin-1), so that no text is refused.
class CHeaderText {
public:
    static CHeaderText Decode(const char* bytes, std::size_t length);
    // The record's header bytes; a record without a header file gives an empty text.
    static CHeaderText Decode(const CComtradeAssay& record);

    const std::string& GetText() const { return m_strText; }
    EHeaderEncoding GetEncoding() const { return m_nEncoding; }
    // "UTF-8", "CP949" or "Latin-1".
    static const char* EncodingName(EHeaderEncoding encoding);

    static bool IsValidUtf8(const char* bytes, std::size_t length);
    // False when a byte sequence is not CP949 or the converter is missing; out is then unspecified.
    static bool Cp949ToUtf8(const char* bytes, std::size_t length, std::string& out);
    static std::string Latin1ToUtf8(const char* bytes, std::size_t length);

private:
    std::string m_strText;
    EHeaderEncoding m_nEncoding = EHeaderEncoding::Utf8;
};
