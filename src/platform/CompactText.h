#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// Text that costs one pointer while it is empty: a record may hold a million channels whose phase,
// circuit and other names are mostly empty.
class CCompactText {
public:
    CCompactText() = default;
    explicit CCompactText(std::string_view text) { Assign(text); }
    CCompactText(const CCompactText& other) { Assign(other.View()); }
    CCompactText(CCompactText&&) noexcept = default;
    CCompactText& operator=(const CCompactText& other)
    {
        Assign(other.View());
        return *this;
    }
    CCompactText& operator=(CCompactText&&) noexcept = default;
    CCompactText& operator=(std::string_view text)
    {
        Assign(text);
        return *this;
    }

    bool empty() const { return !m_pText; }
    std::size_t size() const;
    std::string_view View() const;
    std::string Str() const { return std::string(View()); }
    void clear() { m_pText.reset(); }

    friend bool operator==(const CCompactText& a, std::string_view b) { return a.View() == b; }

private:
    // Copies before it lets go of the old block, so that a text may be assigned a view of itself.
    void Assign(std::string_view text);

    // The size, then the characters; null while empty.
    std::unique_ptr<char[]> m_pText;
};
