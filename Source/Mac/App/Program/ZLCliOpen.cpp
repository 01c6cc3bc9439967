#include <filesystem>
#include <memory>
#include <ostream>

#include "App/Document/ZLMACDocument.h"
#include "App/Program/ZLCliOptions.h"
#include "App/Program/ZLCliProgram.h"
#include "App/Program/ZLCliVerb.h"

namespace {

// open FILE...: each file opens as in a window; an XML or version-1 file is saved as a
// package beside it and kept as a backup. Prints the path each window then stands for.
class ZLCliOpenVerb : public ZLCliVerb {
public:
    std::string name() const override { return "open"; }
    std::string synopsis() const override { return "open FILE..."; }
    std::string summary() const override
    {
        return "open each timeline as a window does (an XML or version-1 file is saved as a\n"
               "      .zellzip package beside it, the original kept as \"NAME Backup\") and print\n"
               "      the path of the file the window then shows";
    }

    std::string task() const override { return "open " + ZLCliJoinedNames(m_files); }

    std::string stoppedState() const override
    {
        // An upgrade is written whole or not at all, and the original moved aside only once it is.
        if (m_opened >= m_files.size())
            return "every timeline was opened before it";
        const std::vector<std::string> left(m_files.begin() + static_cast<std::ptrdiff_t>(m_opened), m_files.end());
        return ZLCliJoinedNames(left) + (left.size() == 1 ? " is" : " are") + " as before this run";
    }

    bool parseArguments(const std::vector<std::string>& arguments, std::string& problem) override
    {
        if (!ZLCliPositionalArguments(arguments, m_files, problem))
            return false;
        if (m_files.empty()) {
            problem = "no file given";
            return false;
        }
        return true;
    }

    int run(ZLCliSession& session) override
    {
        int status = 0;
        for (const std::string& file : m_files) {
            if (ZLCliStopSignal() != 0)
                return 1;
            session.progress("Opening " + file + " ...");
            std::shared_ptr<ZLMACDocument> window = session.openTimeline(file);
            // Stopped meanwhile: the file is as it was, unless an upgrade moved it aside whole.
            std::error_code missing;
            if (ZLCliStopSignal() != 0 && std::filesystem::exists(file, missing))
                return 1;
            ++m_opened;
            if (!window || !window->bridge()) {
                status = 1;
                continue;
            }
            if (window->fileURL())
                session.out() << *window->fileURL() << '\n';
        }
        session.out().flush();
        return status;
    }

private:
    std::vector<std::string> m_files;
    // How many of the files were opened.
    std::size_t m_opened = 0;
};

}

std::unique_ptr<ZLCliVerb> ZLCliMakeOpenVerb()
{
    return std::make_unique<ZLCliOpenVerb>();
}
