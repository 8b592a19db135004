/*
 * Turns bytes of unknown encoding into UTF-8 by trying readings from the strictest to the one that
 * cannot fail. ToUtf8 runs the tests in order and reports through used which one held; the
 * converters build a new string and leave the input as it is. No state is kept between calls: each
 * CP949 conversion opens its own iconv descriptor and closes it on every way out.
 */
#include "record/TextEncoding.h"

#include <cerrno>
#include <iconv.h>

namespace {

bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// iconv's descriptor, closed with the object.
class CIconvHandle {
public:
    CIconvHandle(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~CIconvHandle()
    {
        if (IsOpen())
            iconv_close(m_cd);
    }
    // A copy would close the same descriptor a second time.
    CIconvHandle(const CIconvHandle&) = delete;
    CIconvHandle& operator=(const CIconvHandle&) = delete;
    // iconv_open reports failure as -1 cast to iconv_t, not as a null pointer.
    bool IsOpen() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return m_cd; }

private:
    iconv_t m_cd;
};

}  // namespace

bool CTextEncoding::IsAscii(const char* bytes, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return false;
    return true;
}

bool CTextEncoding::IsValidUtf8(const char* bytes, std::size_t length)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    std::size_t i = 0;
    while (i < length) {
        const unsigned char c = p[i];
        std::size_t extra = 0;
        unsigned char low = 0x80;  // bounds of the second byte: no overlong form, no surrogate, <= U+10FFFF
        unsigned char high = 0xBF;
        if (c < 0x80) {
            extra = 0;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // i is below length here, so the subtraction cannot wrap; a sequence cut off by the end is
        // refused before p[i + 1] is read.
        if (extra > length - i - 1)
            return false;
        if (extra > 0 && (p[i + 1] < low || p[i + 1] > high))
            return false;
        for (std::size_t k = 2; k <= extra; ++k)
            if (!IsContinuation(p[i + k]))
                return false;
        i += extra + 1;
    }
    return true;
}

bool CTextEncoding::Cp949ToUtf8(const char* bytes, std::size_t length, std::string& out)
{
    out.clear();
    CIconvHandle converter("UTF-8", "CP949");
    if (!converter.IsOpen())
        return false;
    // A double-byte character becomes at most three bytes, a single byte one.
    out.resize(length * 2 + 4);
    char* in = const_cast<char*>(bytes);
    std::size_t inLeft = length;
    char* dst = out.data();
    std::size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(converter.Get(), &in, &inLeft, &dst, &outLeft) != static_cast<std::size_t>(-1))
            continue;
        // E2BIG only means that the output is full. iconv has moved in and dst past what it
        // converted, so the loop goes on from there with twice the room.
        if (errno != E2BIG)
            return false;  // EILSEQ: not CP949; EINVAL: a lead byte at the end
        const std::size_t used = out.size() - outLeft;
        out.resize(out.size() * 2);
        // resize may move the buffer, so dst is set again from the count of bytes already written.
        dst = out.data() + used;
        outLeft = out.size() - used;
    }
    out.resize(out.size() - outLeft);
    return true;
}

std::string CTextEncoding::Latin1ToUtf8(const char* bytes, std::size_t length)
{
    std::string out;
    out.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // 0xE9 gives 0xC3 (0xC0 | 3) and then 0xA9 (0x80 | 0x29).
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string CTextEncoding::ToUtf8(const char* bytes, std::size_t length, ETextEncoding& used)
{
    if (IsAscii(bytes, length)) {
        used = ETextEncoding::Ascii;
        return std::string(bytes, length);
    }
    // Tested before CP949, since many UTF-8 byte pairs are CP949 characters too and would convert
    // to wrong text. ASCII is also valid UTF-8, so it is tested earlier to get its own name.
    if (IsValidUtf8(bytes, length)) {
        used = ETextEncoding::Utf8;
        return std::string(bytes, length);
    }
    std::string out;
    if (Cp949ToUtf8(bytes, length, out)) {
        used = ETextEncoding::Cp949;
        return out;
    }
    used = ETextEncoding::Latin1;
    return Latin1ToUtf8(bytes, length);
}

const char* CTextEncoding::Name(ETextEncoding encoding)
{
    switch (encoding) {
    case ETextEncoding::Ascii:
        return "ASCII";
    case ETextEncoding::Utf8:
        return "UTF-8";
    case ETextEncoding::Cp949:
        return "CP949";
    case ETextEncoding::Latin1:
        return "Latin-1";
    }
    return "";
}
