/*
 * Adds the command-line verb that makes a new timeline from a shipped example. It supplies what is
 * particular to examples, namely the texts, the argument parsing, the names on offer and the step
 * that opens one, while the run itself comes from the base class. The example's name is kept in
 * m_example, which the later steps read, so parseArguments must succeed before them.
 */
#include "App/Application/ZLMACApplicationDelegate.h"
#include "App/Document/ZLMACDocument.h"
#include "App/Program/ZLCliProgram.h"
#include "App/Program/ZLCliWelcomeVerb.h"

namespace {

// example NAME.EXT --out PATH: a copy of a shipped example as a new timeline, saved under
// PATH; the example itself is left as it is.
class ZLCliExampleVerb : public ZLCliWelcomeVerb {
public:
    std::string name() const override { return "example"; }
    std::string synopsis() const override { return "example NAME.EXT --out PATH"; }
    std::string summary() const override
    {
        return "make a new timeline from the shipped example file NAME.EXT and save it as\n"
               "      PATH; print the written path";
    }

    std::string task() const override { return "make a timeline from the example \"" + m_example + "\""; }

    bool parseArguments(const std::vector<std::string>& arguments, std::string& problem) override
    {
        std::vector<std::string> rest = arguments;
        // The output option is taken out of the copy first, so anything left that begins with "-"
        // is unknown and the rest is the example's name.
        if (!takeOutput(rest, problem))
            return false;
        for (const std::string& argument : rest) {
            if (argument.starts_with("-")) {
                problem = "unrecognised option '" + argument + "'";
                return false;
            }
            // Empty text stands for no name so far, so an empty argument does not count as an
            // example and, given alone, ends at "no example given".
            if (!m_example.empty()) {
                problem = "more than one example given";
                return false;
            }
            m_example = argument;
        }
        if (m_example.empty()) {
            problem = "no example given";
            return false;
        }
        return true;
    }

    std::string help() const override
    {
        // Help is given no session, so the names come straight from the shipped list; offeredNames
        // asks the session's delegate instead.
        return "Arguments:\n"
               "  NAME.EXT    the shipped example, by its file name: "
               + ZLCliJoinedNames(ZLCliShippedNames("Examples/Examples.json")) + "\n" + OutputOptionHelp(14);
    }

protected:
    std::string chosenName() const override { return m_example; }
    std::string kindOfName() const override { return "example"; }
    std::vector<std::string> offeredNames(ZLCliSession& session) const override
    {
        return ZLCliListedNames(session.delegate().exampleTimelinesJson().value_or(std::string()));
    }

    bool choose(ZLMACDocument& window) override
    {
        // The page's "chooseFile" with mode 0: an example by its file name.
        window.openExampleTimeline(m_example);
        // A bridge on the window afterwards is what counts as a timeline having been opened.
        return window.bridge() != nullptr;
    }

private:
    std::string m_example;
};

}

std::unique_ptr<ZLCliVerb> ZLCliMakeExampleVerb()
{
    return std::make_unique<ZLCliExampleVerb>();
}
