/*
 * Turns a header's raw bytes into UTF-8 text and notes which encoding they were read in. The
 * record overload only works out how many bytes count as text and passes them to the other one,
 * which leaves the conversion to CTextEncoding.
 */
#include "panes/HeaderText.h"

#include "record/ComtradeAssay.h"
#include "record/TextEncoding.h"

#include <algorithm>

CHeaderText CHeaderText::Decode(const char* bytes, std::size_t length)
{
    CHeaderText text;
    // Without bytes the result keeps its defaults, an empty text marked as UTF-8.
    if (bytes == nullptr || length == 0)
        return text;
    ETextEncoding used = ETextEncoding::Ascii;
    text.m_strText = CTextEncoding::ToUtf8(bytes, length, used);
    // ASCII is UTF-8 as well.
    text.m_nEncoding = used == ETextEncoding::Cp949 ? EHeaderEncoding::Cp949
                       : used == ETextEncoding::Latin1 ? EHeaderEncoding::Latin1
                                                       : EHeaderEncoding::Utf8;
    return text;
}

CHeaderText CHeaderText::Decode(const CComtradeAssay& record)
{
    // The buffer ends with a zero byte of its own, which is not text.
    const std::size_t held = record.m_pHdrText.size();
    // The sign is tested before the cast, since a negative length would turn into a huge unsigned
    // one. The smaller value wins, so a length beyond the buffer reads only what is held.
    const std::size_t length = record.m_nHdrLen <= 0 ? 0 : std::min(static_cast<std::size_t>(record.m_nHdrLen), held);
    return Decode(record.m_pHdrText.data(), length);
}

const char* CHeaderText::EncodingName(EHeaderEncoding encoding)
{
    switch (encoding) {
    case EHeaderEncoding::Utf8:
        return "UTF-8";
    case EHeaderEncoding::Cp949:
        return "CP949";
    case EHeaderEncoding::Latin1:
        return "Latin-1";
    }
    // Reached only by a value outside the enumeration.
    return "";
}
