#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

// The arguments of a verb that works on one timeline: the file, flags and options with a
// value ("--out PATH" or "--out=PATH"). Anything else is a problem to report.
struct ZLCliOptions {
    std::string file;
    std::set<std::string> flags;
    std::map<std::string, std::string> values;

    bool has(const std::string& flag) const { return flags.count(flag) > 0; }
    std::string value(const std::string& name) const
    {
        auto found = values.find(name);
        return found == values.end() ? std::string() : found->second;
    }

    bool parse(const std::vector<std::string>& arguments, const std::set<std::string>& knownFlags,
               const std::set<std::string>& knownValues, std::string& problem)
    {
        bool afterSeparator = false;
        for (std::size_t index = 0; index < arguments.size(); ++index) {
            const std::string& argument = arguments[index];
            if (!afterSeparator && argument == "--") {
                afterSeparator = true;
                continue;
            }
            if (afterSeparator || argument.size() < 2 || argument.front() != '-') {
                if (!file.empty()) {
                    problem = "more than one file given";
                    return false;
                }
                file = argument;
                continue;
            }
            const std::size_t equals = argument.find('=');
            const std::string name = argument.substr(0, equals);
            if (knownFlags.count(name) && equals == std::string::npos) {
                flags.insert(name);
            } else if (knownValues.count(name)) {
                if (equals != std::string::npos) {
                    values[name] = argument.substr(equals + 1);
                } else if (index + 1 < arguments.size()) {
                    values[name] = arguments[++index];
                } else {
                    problem = "option '" + name + "' needs a value";
                    return false;
                }
            } else {
                problem = "unrecognised option '" + argument + "'";
                return false;
            }
        }
        if (file.empty()) {
            problem = "no file given";
            return false;
        }
        return true;
    }
};

// The arguments of a verb that takes no options, in order ("--" ends the options, so a file
// may begin with "-"). False, with the problem, for any option.
inline bool ZLCliPositionalArguments(const std::vector<std::string>& arguments, std::vector<std::string>& positional,
                                     std::string& problem)
{
    bool afterSeparator = false;
    for (const std::string& argument : arguments) {
        if (!afterSeparator && argument == "--") {
            afterSeparator = true;
            continue;
        }
        if (!afterSeparator && argument.size() > 1 && argument.front() == '-') {
            problem = "unrecognised option '" + argument + "'";
            return false;
        }
        positional.push_back(argument);
    }
    return true;
}
