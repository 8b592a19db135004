/*
 * Keeps a text and its length in one heap block, which Assign writes and size and View read back.
 * A view ends with the next assignment or clear.
 */
#include "platform/CompactText.h"

#include <cstring>

std::size_t CCompactText::size() const
{
    if (!m_pText)
        return 0;
    std::size_t n = 0;
    std::memcpy(&n, m_pText.get(), sizeof n);
    return n;
}

std::string_view CCompactText::View() const
{
    if (!m_pText)
        return {};
    return {m_pText.get() + sizeof(std::size_t), size()};
}

void CCompactText::Assign(std::string_view text)
{
    if (text.empty()) {
        m_pText.reset();
        return;
    }
    const std::size_t n = text.size();
    std::unique_ptr<char[]> block(new char[sizeof n + n]);
    std::memcpy(block.get(), &n, sizeof n);
    // No terminator is stored, so readers must go by the length.
    std::memcpy(block.get() + sizeof n, text.data(), n);
    m_pText = std::move(block);
}
