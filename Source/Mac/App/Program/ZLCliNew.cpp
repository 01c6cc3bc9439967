/*
 * Makes a new timeline from a shipped or custom template chosen by name on the command line.
 * Parsing fills the template name and the custom flag, and the protected overrides answer the
 * welcome verb's questions from those two values, so parsing has to come first. This class has no
 * run of its own: it supplies the name, the offered names and the choosing step to its base class.
 */
#include "App/Application/ZLMACApplicationDelegate.h"
#include "App/Document/ZLMACDocument.h"
#include "App/Program/ZLCliProgram.h"
#include "App/Program/ZLCliWelcomeVerb.h"

namespace {

// new --template NAME [--custom] --out PATH: a new timeline from a shipped template (or the
// user's custom one), as choosing it on the welcome screen makes it, saved under PATH.
class ZLCliNewVerb : public ZLCliWelcomeVerb {
public:
    std::string name() const override { return "new"; }
    std::string synopsis() const override { return "new --template NAME [--custom] --out PATH"; }
    std::string summary() const override
    {
        return "make a new timeline from the shipped template NAME (with --custom, from the\n"
               "      custom template NAME) and save it as PATH; print the written path";
    }

    std::string task() const override { return "make a timeline from the template \"" + m_template + "\""; }

    bool parseArguments(const std::vector<std::string>& arguments, std::string& problem) override
    {
        // A copy, because takeOutput removes the output option from it; what remains is
        // --template, --custom or a mistake.
        std::vector<std::string> rest = arguments;
        if (!takeOutput(rest, problem))
            return false;
        for (std::size_t i = 0; i < rest.size(); ++i) {
            const std::string& argument = rest[i];
            if (argument == "--custom") {
                m_custom = true;
            } else if (argument == "--template") {
                if (i + 1 >= rest.size()) {
                    problem = "option '--template' needs a name";
                    return false;
                }
                // Takes the next argument as it stands, even one that starts with a dash, and
                // moves past it so that the loop does not read it again. A repeated option
                // replaces the earlier name.
                m_template = rest[++i];
            } else if (argument.starts_with("--template=")) {
                // 11 is the length of "--template=", so "--template=Novel" gives "Novel".
                m_template = argument.substr(11);
            } else {
                problem = argument.starts_with("-") ? "unrecognised option '" + argument + "'"
                                                    : "unexpected argument '" + argument + "'";
                return false;
            }
        }
        // Catches both a missing option and an empty name. Whether the template exists is not
        // checked here, since the lists of names need a session.
        if (m_template.empty()) {
            problem = "no template given (--template NAME)";
            return false;
        }
        return true;
    }

    std::string help() const override
    {
        // The value 19 lines the output option up with the others: two blanks, the 15 characters
        // of "--template NAME", and two more blanks.
        return "Options:\n"
               "  --template NAME  the template to start from (required); the shipped ones: "
               + ZLCliJoinedNames(ZLCliShippedNames("Templates/Templates.json")) + "\n"
               "  --custom         NAME is one of the custom templates saved from a window\n"
               + OutputOptionHelp(19)
               + "\nThe template fixes the new timeline's calendar, entity types with their roles,\n"
               "properties and colours (the names a CSV import maps columns to; see\n"
               "zelltimeline import-csv --help).\n";
    }

protected:
    std::string chosenName() const override { return m_template; }
    std::string kindOfName() const override { return m_custom ? "custom template" : "template"; }
    std::vector<std::string> offeredNames(ZLCliSession& session) const override
    {
        ZLMACApplicationDelegate& delegate = session.delegate();
        // The custom flag picks the list, so a custom name is looked for among custom templates
        // only. A standard list that could not be had is passed on as an empty text.
        return ZLCliListedNames(m_custom ? delegate.customTemplatesJson()
                                         : delegate.standardTemplatesJson().value_or(std::string()));
    }

    bool choose(ZLMACDocument& window) override
    {
        // The page's "chooseTemplate": mode 1 for a custom template, 0 for a shipped one.
        window.chooseTemplateForMode_name_customize(m_custom ? 1 : 0, m_template, false);
        // The call's outcome is read from the window: having a bridge afterwards counts as
        // success.
        return window.bridge() != nullptr;
    }

private:
    std::string m_template;
    bool m_custom = false;
};

}

// Gives the program a new verb through its base type, as the class is local to this file.
std::unique_ptr<ZLCliVerb> ZLCliMakeNewVerb()
{
    return std::make_unique<ZLCliNewVerb>();
}
