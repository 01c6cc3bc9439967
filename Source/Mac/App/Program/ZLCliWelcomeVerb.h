#pragma once

#include <memory>
#include <string>
#include <vector>

#include "App/Program/ZLCliVerb.h"

class ZLMACDocument;

// What the verbs that start from the welcome screen share: they run with the untitled window
// a launch opens, let the page choose there as a user would, then save the new timeline under
// "--out PATH" through the Save As panel (an existing file is replaced only with --yes) and
// print the written path.
class ZLCliWelcomeVerb : public ZLCliVerb {
public:
    bool wantsUntitledWindow() const override { return true; }
    int run(ZLCliSession& session) override;
    std::string stoppedState() const override;

protected:
    // The help's line of "--out PATH", its text beginning at the column of the other options'.
    static std::string OutputOptionHelp(std::size_t column);
    // Reads "--out PATH" (or "--out=PATH") among the arguments; the others are left in order.
    bool takeOutput(std::vector<std::string>& arguments, std::string& problem);
    // Makes the timeline in the welcome window; false when the window has none afterwards.
    virtual bool choose(ZLMACDocument& window) = 0;
    // What is chosen, by name, among the names the welcome screen offers ("template", the
    // list's names); a name not among them fails with the list, before anything is made.
    virtual std::string chosenName() const = 0;
    virtual std::string kindOfName() const = 0;
    virtual std::vector<std::string> offeredNames(ZLCliSession& session) const = 0;

private:
    std::string m_output;
    bool m_saved = false;
};

std::unique_ptr<ZLCliVerb> ZLCliMakeNewVerb();
std::unique_ptr<ZLCliVerb> ZLCliMakeExampleVerb();
