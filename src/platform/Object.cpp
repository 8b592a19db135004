/*
 * Matches the one name the object reports, not its bases' names.
 */
#include "platform/Object.h"

#include <cstring>

bool CObject::IsKindOf(const char* className) const
{
    return className != nullptr && std::strcmp(GetRuntimeClassName(), className) == 0;
}
