#pragma once

#include <cstddef>
#include <string>

class CComtradeAssay;

// The header pane's text: the header file's bytes as UTF-8, every byte of them and nothing past them,
// line ends and blanks as they are. A record's header is read in the record's encoding, which its
// configuration and header share; bytes on their own in the encoding CTextEncoding::Detect finds.
class CHeaderText {
public:
    static CHeaderText Decode(const char* bytes, std::size_t length);
    // The record's header bytes; a record without a header file gives an empty text.
    static CHeaderText Decode(const CComtradeAssay& record);

    const std::string& GetText() const { return m_strText; }
    // The iconv name of the encoding read.
    const std::string& GetEncoding() const { return m_strEncoding; }
    // What a user reads for it: "UTF-8", "CP949", "Latin-1", "WINDOWS-1251", ...
    static std::string EncodingName(const std::string& encoding);

private:
    static CHeaderText Decode(const char* bytes, std::size_t length, const std::string& encoding);

    std::string m_strText;
    std::string m_strEncoding = "UTF-8";
};
