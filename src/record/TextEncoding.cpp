#include "record/TextEncoding.h"

#include "record/TextDecoder.h"

#include <uchardet/uchardet.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <iconv.h>
#include <memory>

namespace {

bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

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

namespace {

// The detector weighs a short text too lightly to name a double-byte code page; the same text repeated
// to this length gives its letters the weight of a longer one.
constexpr std::size_t kDetectBytes = 8192;
// Only lines with bytes from 0x80 up tell the encoding; so much of them is enough.
constexpr std::size_t kMaxSampleBytes = std::size_t{1} << 20;
// Fewer bytes from 0x80 up than this say too little for the detector to be sure.
constexpr std::size_t kFewBytes = 4;

std::string Upper(std::string_view text)
{
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

bool IconvKnows(const std::string& name)
{
    const iconv_t cd = iconv_open("UTF-8", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    iconv_close(cd);
    return true;
}

std::string DetectorName(std::string_view text)
{
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(uchardet_new(), uchardet_delete);
    if (!detector || uchardet_handle_data(detector.get(), text.data(), text.size()) != 0)
        return "";
    uchardet_data_end(detector.get());
    const char* name = uchardet_get_charset(detector.get());
    const std::string upper = name == nullptr ? "" : Upper(name);
    // Text that is not UTF-8 and holds ASCII as ASCII is in none of the Unicode forms nor a shifting
    // code page; such a name is a guess from a few bytes.
    if (upper.rfind("UTF-", 0) == 0 || upper.rfind("ISO-2022", 0) == 0)
        return "";
    return upper;
}

std::size_t HighBytes(std::string_view text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
}

// The lines of text that hold a byte from 0x80 up, each ending in a line feed.
std::string LinesNotInAscii(std::string_view text)
{
    std::string sample;
    std::size_t start = 0;
    while (start < text.size() && sample.size() < kMaxSampleBytes) {
        const std::size_t feed = text.find('\n', start);
        const std::size_t end = feed == std::string_view::npos ? text.size() : feed;
        const std::string_view line = text.substr(start, end - start);
        if (!CTextEncoding::IsAscii(line.data(), line.size())) {
            sample += line;
            sample += '\n';
        }
        start = end + 1;
    }
    return sample;
}

std::string Repeated(const std::string& text, std::size_t length)
{
    std::string repeated;
    if (text.empty())
        return repeated;
    repeated.reserve(length + text.size());
    while (repeated.size() < length)
        repeated += text;
    return repeated;
}

bool IsKorean(const std::string& name)
{
    return name == "UHC" || name == "EUC-KR" || name == "CP949";
}

bool DecodesWhole(std::string_view text, const std::string& encoding)
{
    std::size_t undecodable = 0;
    CTextEncoding::Decode(text, encoding, &undecodable);
    return undecodable == 0;
}

}  // namespace

std::string CTextEncoding::Detect(std::string_view text)
{
    if (IsValidUtf8(text.data(), text.size()))
        return kUtf8;
    const std::string sample = LinesNotInAscii(text);
    const std::string once = DetectorName(sample);
    const std::string longer = sample.size() < kDetectBytes ? DetectorName(Repeated(sample, kDetectBytes)) : once;
    // Unsure: a few bytes only, no name, or Korean for the text one way and not the other.
    const bool unsure = HighBytes(sample) < kFewBytes || (once.empty() && longer.empty()) || IsKorean(once) != IsKorean(longer);
    if (unsure)
        return DecodesWhole(text, kCp949) ? kCp949 : kLatin1;
    const std::string named = Canonical(longer.empty() ? once : longer);
    return named.empty() ? kLatin1 : named;
}

std::string CTextEncoding::Canonical(std::string_view name)
{
    std::string upper = Upper(name);
    // CP949 holds the older Korean standard whole, and Latin-1 goes by several names.
    if (IsKorean(upper))
        return kCp949;
    if (upper == "LATIN-1" || upper == "LATIN1" || upper == "ISO8859-1" || upper == "ISO-8859-1")
        return kLatin1;
    if (upper == "ASCII" || upper == "UTF8")
        return kUtf8;
    return !upper.empty() && IconvKnows(upper) ? upper : "";
}

const std::vector<std::string>& CTextEncoding::Offered()
{
    static const std::vector<std::string> kOffered = {"UTF-8",     "CP949",        "GB18030",      "BIG5",
                                                      "SHIFT_JIS", "WINDOWS-1251", "KOI8-R",       "WINDOWS-1252",
                                                      "ISO-8859-1"};
    return kOffered;
}

std::string CTextEncoding::DisplayName(const std::string& encoding)
{
    return encoding == kLatin1 ? "Latin-1" : encoding;
}

std::string CTextEncoding::Decode(std::string_view bytes, const std::string& encoding, std::size_t* undecodable)
{
    std::size_t bad = 0;
    std::string text = CTextDecoder(encoding).Decode(bytes, bad);
    if (undecodable != nullptr)
        *undecodable = bad;
    return text;
}

std::optional<std::string> CTextEncoding::Encode(std::string_view utf8, const std::string& encoding)
{
    if (IsAscii(utf8.data(), utf8.size()) || encoding == kUtf8)
        return std::string(utf8);
    const iconv_t cd = iconv_open(encoding.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out(utf8.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* dst = out.data();
    std::size_t outLeft = out.size();
    const bool ok = iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<std::size_t>(-1) &&
                    iconv(cd, nullptr, nullptr, &dst, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    if (!ok)
        return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}
