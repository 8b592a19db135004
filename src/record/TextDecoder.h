#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Decodes text of one encoding into UTF-8 with glibc's iconv, keeping one converter for many texts (a
// record may have a million names). A byte that does not decode becomes U+FFFD, so none is lost unseen.
class CTextDecoder {
public:
    // encoding: an iconv name; IsOpen() tells whether iconv knows it.
    explicit CTextDecoder(const std::string& encoding);
    ~CTextDecoder();
    CTextDecoder(const CTextDecoder&) = delete;
    CTextDecoder& operator=(const CTextDecoder&) = delete;

    bool IsOpen() const;
    // The text as UTF-8; undecodable counts the bytes that became U+FFFD. ASCII passes as it is.
    std::string Decode(std::string_view bytes, std::size_t& undecodable) const;

private:
    void* m_cd;
};
