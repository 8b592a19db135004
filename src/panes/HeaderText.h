#pragma once

#include <cstddef>
#include <string>

class CComtradeAssay;

// How a header's bytes were read.
enum class EHeaderEncoding : int { Utf8 = 0, Cp949 = 1, Latin1 = 2 };

// The header pane's text: the header file's bytes as UTF-8, every byte of them and nothing past them,
// line ends and blanks as they are, decoded by CTextEncoding's rule: valid UTF-8 as it is, else the
// Korean code page CP949, the program's own, when all of it converts, else Latin-1.
class CHeaderText {
public:
    static CHeaderText Decode(const char* bytes, std::size_t length);
    // The record's header bytes; a record without a header file gives an empty text.
    static CHeaderText Decode(const CComtradeAssay& record);

    const std::string& GetText() const { return m_strText; }
    EHeaderEncoding GetEncoding() const { return m_nEncoding; }
    // "UTF-8", "CP949" or "Latin-1".
    static const char* EncodingName(EHeaderEncoding encoding);

private:
    std::string m_strText;
    EHeaderEncoding m_nEncoding = EHeaderEncoding::Utf8;
};
