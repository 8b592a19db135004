/*
 * Gives index checks one place to throw from: "array index" becomes "invalid argument: array
 * index".
 */
#include "platform/InvalidArgException.h"

void ThrowInvalidArg(const char* where)
{
    throw CInvalidArgException(std::string("invalid argument: ") + where);
}
