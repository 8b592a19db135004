#pragma once

#include <stdexcept>
#include <string>

// Raised for an index outside an array or list; the GUI reports it in one place and goes on.
class CInvalidArgException : public std::invalid_argument {
public:
    explicit CInvalidArgException(const std::string& what = "invalid argument")
        : std::invalid_argument(what) {}
};

[[noreturn]] void ThrowInvalidArg(const char* where);
