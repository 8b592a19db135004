#include "record/TextDecoder.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

iconv_t Handle(void* cd)
{
    return static_cast<iconv_t>(cd);
}

}  // namespace

CTextDecoder::CTextDecoder(const std::string& encoding) : m_cd(iconv_open("UTF-8", encoding.c_str())) {}

CTextDecoder::~CTextDecoder()
{
    if (IsOpen())
        iconv_close(Handle(m_cd));
}

bool CTextDecoder::IsOpen() const
{
    return Handle(m_cd) != reinterpret_cast<iconv_t>(-1);
}

std::string CTextDecoder::Decode(std::string_view bytes, std::size_t& undecodable) const
{
    undecodable = 0;
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(bytes);
    std::string out;
    if (!IsOpen()) {
        undecodable = static_cast<std::size_t>(std::count_if(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
        for (const char c : bytes)
            out += static_cast<unsigned char>(c) < 0x80 ? std::string_view(&c, 1) : kReplacement;
        return out;
    }
    iconv(Handle(m_cd), nullptr, nullptr, nullptr, nullptr);  // the initial shift state for every text
    // Four bytes of UTF-8 per byte hold any character; the buffer grows when a converter wants more.
    out.resize(bytes.size() * 4 + 8);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* dst = out.data();
    std::size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(Handle(m_cd), &in, &inLeft, &dst, &outLeft) != static_cast<std::size_t>(-1))
            break;
        const std::size_t used = out.size() - outLeft;
        if (errno == E2BIG || outLeft < kReplacement.size()) {
            out.resize(out.size() * 2);
            dst = out.data() + used;
            outLeft = out.size() - used;
            continue;
        }
        // EILSEQ, or EINVAL for a sequence cut at the end: that byte is not text of the encoding.
        std::copy(kReplacement.begin(), kReplacement.end(), dst);
        dst += kReplacement.size();
        outLeft -= kReplacement.size();
        ++in;
        --inLeft;
        ++undecodable;
        iconv(Handle(m_cd), nullptr, nullptr, nullptr, nullptr);
    }
    // A stateful encoding may still owe bytes for its final state.
    while (iconv(Handle(m_cd), nullptr, nullptr, &dst, &outLeft) == static_cast<std::size_t>(-1) && errno == E2BIG) {
        const std::size_t used = out.size() - outLeft;
        out.resize(out.size() * 2);
        dst = out.data() + used;
        outLeft = out.size() - used;
    }
    out.resize(out.size() - outLeft);
    return out;
}
