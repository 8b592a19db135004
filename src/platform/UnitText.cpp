#include "platform/UnitText.h"

namespace {

struct SLetter {
    std::string_view from;  // UTF-8
    std::string_view to;
};

// Hertz first: its Cyrillic letters are no unit letters one by one.
constexpr SLetter kLetters[] = {
    {"\xD0\x93\xD1\x86", "Hz"},  // Гц
    {"\xD0\xB3\xD1\x86", "Hz"},  // гц
    {"\xD0\x92", "V"},           // В
    {"\xD0\xB2", "v"},           // в
    {"\xD0\x90", "A"},           // А
    {"\xD0\xB0", "a"},           // а
    {"\xD0\x9A", "K"},           // К
    {"\xD0\xBA", "k"},           // к
    {"\xD0\x9C", "M"},           // М
    {"\xD0\xBC", "m"},           // м
    {"\xD0\x93", "G"},           // Г
};

}  // namespace

std::string CUnitText::Latin(std::string_view unit)
{
    std::string latin;
    latin.reserve(unit.size());
    std::size_t i = 0;
    while (i < unit.size()) {
        const SLetter* match = nullptr;
        for (const SLetter& letter : kLetters) {
            if (unit.substr(i, letter.from.size()) == letter.from) {
                match = &letter;
                break;
            }
        }
        if (match == nullptr) {
            latin += unit[i++];
            continue;
        }
        latin += match->to;
        i += match->from.size();
    }
    return latin;
}
