#include "power/ContactRole.h"

#include <cctype>
#include <vector>

namespace {

// The name's words in upper case: runs of letters and digits, a letter run and a digit run apart
// ("CB52a" gives CB, 52A; "TRIP1" gives TRIP, 1), except that 52a and 52b stay one word.
std::vector<std::string> WordsOf(const std::string& name)
{
    std::vector<std::string> words;
    std::string word;
    const auto flush = [&]() {
        if (!word.empty())
            words.push_back(word);
        word.clear();
    };
    for (size_t k = 0; k < name.size(); ++k) {
        const unsigned char c = static_cast<unsigned char>(name[k]);
        if (!std::isalnum(c)) {
            flush();
            continue;
        }
        const char upper = static_cast<char>(std::toupper(c));
        const bool digit = std::isdigit(c) != 0;
        const bool afterDigit = !word.empty() && std::isdigit(static_cast<unsigned char>(word.back())) != 0;
        const bool contactLetter = !digit && word == "52" && (upper == 'A' || upper == 'B');
        if (!word.empty() && digit != afterDigit && !contactLetter)
            flush();
        word += upper;
        if (contactLetter)
            flush();
    }
    flush();
    return words;
}

bool Has(const std::vector<std::string>& words, std::initializer_list<const char*> wanted)
{
    for (const std::string& w : words)
        for (const char* x : wanted)
            if (w == x)
                return true;
    return false;
}

bool AnyStartsWith(const std::vector<std::string>& words, const char* prefix)
{
    for (const std::string& w : words)
        if (w.rfind(prefix, 0) == 0)
            return true;
    return false;
}

}  // namespace

CContactRole CContactRole::Of(const std::string& name)
{
    const std::vector<std::string> words = WordsOf(name);
    CContactRole role;
    // TRIP, TRIPPED, TRP, TRIPA; the lockout and trip relays by their device numbers.
    if (AnyStartsWith(words, "TRIP") || Has(words, {"TRP", "94", "86"})) {
        role.m_eRole = ERole::Trip;
        return role;
    }
    if (Has(words, {"52A", "52B", "52", "CB", "CBR", "BKR", "BRK", "BREAKER", "CIRCUITBREAKER"})) {
        role.m_eRole = ERole::Breaker;
        role.m_bSetWhenOpen = Has(words, {"52B", "OPEN", "OPENED", "OFF"});
    }
    return role;
}
