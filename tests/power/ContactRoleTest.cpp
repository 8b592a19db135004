/*
 * Runs CContactRole::Of over a table of channel names and checks the role it reads from each,
 * plus, for breaker contacts, whether a set state means open; two direct calls then check what
 * ShowsOpen makes of state 1.
 */
#include "power/ContactRole.h"

#include <gtest/gtest.h>

TEST(ContactRole, TripAndBreakerContactsAreKnownByName)
{
    using ERole = CContactRole::ERole;
    struct SCase {
        const char* name;
        ERole role;
        // Compared for Breaker rows alone, so the false in Trip and Other rows is a filler.
        bool setWhenOpen;
    };
    const SCase cases[] = {
        {"TRIP", ERole::Trip, false},
        {"Trip A", ERole::Trip, false},
        {"TRIP1", ERole::Trip, false},
        {"Main1 tripped", ERole::Trip, false},
        {"86 lockout", ERole::Trip, false},
        {"CB TRIP COIL", ERole::Trip, false},
        {"CB 52a", ERole::Breaker, false},
        {"52b", ERole::Breaker, true},
        {"52A-1", ERole::Breaker, false},
        {"CB52b", ERole::Breaker, true},
        {"CB open", ERole::Breaker, true},
        {"CB closed", ERole::Breaker, false},
        {"Breaker status", ERole::Breaker, false},
        {"BKR1", ERole::Breaker, false},
        // Words that only contain the marks.
        {"CBF start", ERole::Other, false},
        {"DCB receive", ERole::Other, false},
        {"Z1 pickup", ERole::Other, false},
        {"Strip heater", ERole::Other, false},
        {"521 fan", ERole::Other, false},
    };
    for (const SCase& c : cases) {
        const CContactRole role = CContactRole::Of(c.name);
        EXPECT_EQ(role.m_eRole, c.role) << c.name;
        if (c.role == ERole::Breaker) {
            EXPECT_EQ(role.m_bSetWhenOpen, c.setWhenOpen) << c.name;
        }
    }
    const CContactRole b = CContactRole::Of("52b");
    // State 1 means opposite things: a 52b contact is set while the breaker is open, a 52a contact
    // while it is closed.
    EXPECT_TRUE(b.ShowsOpen(1));
    EXPECT_FALSE(CContactRole::Of("52a").ShowsOpen(1));
}
