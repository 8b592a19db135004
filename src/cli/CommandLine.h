#pragma once

#include <CLI/CLI.hpp>

#include <charconv>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

class CJsonWriter;

// The commands of ondalis-cli on one CLI11 application. Each command adds its subcommand and what runs
// it; Run parses the words and runs the command they name.
class CCommandLine {
public:
    static constexpr int kExitUsage = 2;

    CCommandLine();

    // run is called once the words have been parsed, when they name this command; it returns the exit status.
    CLI::App* AddCommand(const std::string& name, std::function<int()> run);

    // words are the arguments after the program name. Returns the command's status; 0 after --help, which
    // prints the whole usage on standard output; kExitUsage after one line on standard error for bad usage.
    int Run(const std::vector<std::string>& words);

    // One line on standard error in the form every usage error takes; returns kExitUsage.
    static int Usage(const std::string& message);
    // One line on standard error for a load that ran out of memory; returns kExitFailedLoad.
    static int OutOfMemory(const std::string& path);
    // A JSON document written on standard output as `write` makes it, indented by two, with its line
    // break; kExitFailedLoad after a line on standard error when the output cannot be written, else 0.
    static int PrintStreamed(const std::function<void(CJsonWriter&)>& write);

    static constexpr int kExitFailedLoad = 1;

private:
    CLI::App m_app;
    int m_nStatus = 0;
    std::string m_strRunning;  // the command whose callback runs, for a message
};

// --encoding NAME: the record's texts are read in that encoding instead of the one the load finds; a name
// iconv does not know is a usage error. The value is the encoding's iconv name.
CLI::Option* AddEncodingOption(CLI::App& command, std::string& encoding);

// The whole text as a decimal number, a leading + allowed: "", "12x" and "0x10" are refused and "010" is ten.
// CLI11's own reading would take "010" as octal, wrap "-3" into an unsigned value and round doubles through
// long double.
template <typename T>
bool ReadNumber(const std::string& text, T& value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (text.size() > 1 && text[0] == '+' && text[1] != '-')
        ++begin;
    const std::from_chars_result r = std::from_chars(begin, end, value);
    return begin != end && r.ec == std::errc() && r.ptr == end;
}

// An option taking one number, read by ReadNumber.
template <typename T>
CLI::Option* AddNumberOption(CLI::App& command, const std::string& name, T& value)
{
    return command.add_option_function<std::string>(name, [name, &value](const std::string& text) {
        if (!ReadNumber(text, value))
            throw CLI::ValidationError(name, "not a number: " + text);
    })->type_name("NUMBER");
}

// An option taking one whole number from low to high.
template <typename T>
CLI::Option* AddNumberOption(CLI::App& command, const std::string& name, T& value, T low, T high)
{
    static_assert(std::is_integral_v<T>);
    return command.add_option_function<std::string>(name, [name, &value, low, high](const std::string& text) {
        T number = 0;
        if (!ReadNumber(text, number) || number < low || number > high)
            throw CLI::ValidationError(name, "takes a whole number from " + std::to_string(low) + " to " +
                                                 std::to_string(high) + ", not " + text);
        value = number;
    })->type_name("NUMBER");
}
