/*
 * Turns raw header bytes into text together with the name of the encoding used. The public
 * overloads settle the length and the encoding, and the private one does the conversion.
 */
#include "panes/HeaderText.h"

#include "record/ComtradeAssay.h"
#include "record/TextEncoding.h"

#include <algorithm>
#include <string_view>

CHeaderText CHeaderText::Decode(const char* bytes, std::size_t length, const std::string& encoding)
{
    CHeaderText text;
    text.m_strEncoding = encoding;
    if (bytes != nullptr && length > 0)
        text.m_strText = CTextEncoding::Decode(std::string_view(bytes, length), encoding);
    return text;
}

CHeaderText CHeaderText::Decode(const char* bytes, std::size_t length)
{
    // Nothing to detect from, so the encoding stays at its default.
    if (bytes == nullptr || length == 0)
        return CHeaderText();
    return Decode(bytes, length, CTextEncoding::Detect(std::string_view(bytes, length)));
}

CHeaderText CHeaderText::Decode(const CComtradeAssay& record)
{
    // The buffer ends with a zero byte of its own, which is not text.
    const std::size_t held = record.m_pHdrText.size();
    // A negative length counts as 0, and one larger than the buffer is cut to it, so the read
    // stays inside.
    const std::size_t length = record.m_nHdrLen <= 0 ? 0 : std::min(static_cast<std::size_t>(record.m_nHdrLen), held);
    if (record.TextEncoding().empty())
        return Decode(record.m_pHdrText.data(), length);
    return Decode(record.m_pHdrText.data(), length, record.TextEncoding());
}

std::string CHeaderText::EncodingName(const std::string& encoding)
{
    return CTextEncoding::DisplayName(encoding);
}
