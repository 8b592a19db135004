#pragma once

#include <stdexcept>
#include <string>

// A record that could not be read, as the module raises it: the load's code, what it means, and the failure's
// JSON as `ondalis-cli` prints it (with the tolerant reading's repairs and errors when it was tried).
class CRecordLoadFailure : public std::runtime_error {
public:
    CRecordLoadFailure(const std::string& message, int code, std::string meaning, std::string path, std::string details)
        : std::runtime_error(message), m_nCode(code), m_strMeaning(std::move(meaning)), m_strPath(std::move(path)),
          m_strDetails(std::move(details))
    {
    }

    int m_nCode = 0;
    std::string m_strMeaning;
    std::string m_strPath;
    std::string m_strDetails;  // compact JSON
};
