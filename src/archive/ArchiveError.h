#pragma once

#include <stdexcept>
#include <string>

// A failure of the index that ends the run: a database that cannot be opened, read or written, with a
// message a user can act on.
class CArchiveError : public std::runtime_error {
public:
    explicit CArchiveError(const std::string& message) : std::runtime_error(message) {}
};
