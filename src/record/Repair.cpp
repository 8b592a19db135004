/*
 * Joins a repair's four parts into one message, quoting the found text.
 */
#include "record/Repair.h"

std::string SRepair::Text() const
{
    return "line " + std::to_string(line) + ": '" + found + "': " + field + ", " + assumed;
}
