#include <filesystem>
#include <memory>
#include <ostream>

#include "App/Document/ZLMACDocument.h"
#include "App/Program/ZLCliOptions.h"
#include "App/Program/ZLCliVerb.h"
#include "Platform/Linux/CliAlerts.h"
#include "Platform/Linux/CliPanels.h"

namespace fs = std::filesystem;

namespace {

std::string Absolute(const std::string& path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

bool Exists(const std::string& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// export-csv FILE --out OUT: the window's "Export as CSV" with the panel and its options
// answered from the command line.
class ZLCliExportCsvVerb : public ZLCliVerb {
public:
    std::string name() const override { return "export-csv"; }
    std::string synopsis() const override { return "export-csv FILE --out OUT [--date 0-3] [--12h] [--tab]"; }
    std::string summary() const override
    {
        return "write the timeline's events as CSV: dates as \"1 January 2024\" (0), \"2024-01-31\" (1),\n"
               "      \"31/01/2024\" (2) or \"01/31/2024\" (3), times in 24 hours unless --12h, cells\n"
               "      separated by commas unless --tab (the extension does not choose); print OUT";
    }

    bool parseArguments(const std::vector<std::string>& arguments, std::string& problem) override
    {
        if (!m_options.parse(arguments, {"--12h", "--tab"}, {"--out", "--date"}, problem))
            return false;
        if (m_options.value("--out").empty()) {
            problem = "no output given (--out OUT)";
            return false;
        }
        const std::string date = m_options.value("--date");
        if (!date.empty()) {
            if (date.size() != 1 || date[0] < '0' || date[0] > '3') {
                problem = "the date form must be 0, 1, 2 or 3";
                return false;
            }
            m_dateForm = date[0] - '0';
        }
        return true;
    }

    int run(ZLCliSession& session) override
    {
        const std::string out = Absolute(m_options.value("--out"));
        std::shared_ptr<ZLMACDocument> window = session.openTimeline(m_options.file);
        if (!window || !window->bridge())
            return 1;
        const bool existed = Exists(out);
        session.progress("Exporting " + m_options.file + " as CSV ...");
        ZLMACDocument::ExportCsvAccessory& accessory = window->exportCSVAccessory();
        accessory.commaCellOn = !m_options.has("--tab");
        accessory.dateFormatIndex = m_dateForm;
        // The first time form is the 12-hour one.
        accessory.timeFormatIndex = m_options.has("--12h") ? 0 : 1;
        session.panels().answerSave(out);
        window->exportToCsv(nullptr);
        session.pump();
        if (existed && !session.alerts().answersYes()) {
            session.err() << "zelltimeline: " << out << " exists; not replaced (use --yes to replace it)\n";
            return 1;
        }
        if (!Exists(out)) {
            session.err() << "zelltimeline: the export wrote nothing to " << out << "\n";
            return 2;
        }
        session.out() << out << '\n';
        return 0;
    }

private:
    ZLCliOptions m_options;
    int m_dateForm = 0;
};

// export-web FILE --out DIR: the window's "Export for the Web" into the folder.
class ZLCliExportWebVerb : public ZLCliVerb {
public:
    std::string name() const override { return "export-web"; }
    std::string synopsis() const override { return "export-web FILE --out DIR"; }
    std::string summary() const override
    {
        return "write a copy of the timeline that opens in a browser into DIR (made when\n"
               "      missing; a folder holding other files is used only with --yes); print DIR";
    }

    bool parseArguments(const std::vector<std::string>& arguments, std::string& problem) override
    {
        if (!m_options.parse(arguments, {}, {"--out"}, problem))
            return false;
        if (m_options.value("--out").empty()) {
            problem = "no output folder given (--out DIR)";
            return false;
        }
        return true;
    }

    int run(ZLCliSession& session) override
    {
        const std::string folder = Absolute(m_options.value("--out"));
        std::shared_ptr<ZLMACDocument> window = session.openTimeline(m_options.file);
        if (!window || !window->bridge())
            return 1;
        std::error_code error;
        if (Exists(folder) && !fs::is_directory(folder, error)) {
            session.err() << "zelltimeline: " << folder << " is not a folder\n";
            return 1;
        }
        const fs::path data = fs::path(folder) / "zelltimeline_data.js";
        const bool holdsOthers = Exists(folder) && !Exists(data.string()) && !fs::is_empty(folder, error);
        // The folder panel may make a new folder.
        fs::create_directories(folder, error);
        session.progress("Exporting " + m_options.file + " for the web ...");
        session.panels().answerOpen({folder});
        window->exportToWeb(nullptr);
        session.pump();
        if (holdsOthers && !session.alerts().answersYes())
            return 1;
        if (!Exists(data.string()) || !Exists((fs::path(folder) / "zelltimeline.html").string())) {
            session.err() << "zelltimeline: the export wrote nothing to " << folder << "\n";
            return 2;
        }
        session.out() << folder << '\n';
        return 0;
    }

private:
    ZLCliOptions m_options;
};

}

std::unique_ptr<ZLCliVerb> ZLCliMakeExportCsvVerb()
{
    return std::make_unique<ZLCliExportCsvVerb>();
}

std::unique_ptr<ZLCliVerb> ZLCliMakeExportWebVerb()
{
    return std::make_unique<ZLCliExportWebVerb>();
}
