#pragma once

#include <string>

// What a status channel's name says it records: a trip command, a breaker's auxiliary contact, or
// something else. A breaker's contact is an "a" contact (set while the breaker is closed: 52a, "closed")
// unless its name marks a "b" contact (set while open: 52b, "open"); a bare CB or breaker is taken as an
// "a" contact, as recorders usually wire it.
class CContactRole {
public:
    enum class ERole { Other, Trip, Breaker };

    static CContactRole Of(const std::string& name);

    ERole m_eRole = ERole::Other;
    bool m_bSetWhenOpen = false;  // a "b" contact

    bool IsTrip() const { return m_eRole == ERole::Trip; }
    bool IsBreaker() const { return m_eRole == ERole::Breaker; }
    // Whether a breaker contact in this state shows the breaker open.
    bool ShowsOpen(int state) const { return (state != 0) == m_bSetWhenOpen; }
};
