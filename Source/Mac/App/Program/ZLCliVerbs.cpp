/*
 * Builds the list of verbs, each made by its own factory function and owned by the returned
 * vector. The push order is the order the usage shows.
 */
#include "App/Program/ZLCliVerb.h"
#include "App/Program/ZLCliWelcomeVerb.h"

std::vector<std::unique_ptr<ZLCliVerb>> ZLCliMakeVerbs()
{
    std::vector<std::unique_ptr<ZLCliVerb>> verbs;
    verbs.push_back(ZLCliMakeOpenVerb());
    verbs.push_back(ZLCliMakeExportCsvVerb());
    verbs.push_back(ZLCliMakeExportWebVerb());
    verbs.push_back(ZLCliMakeImportCsvVerb());
    verbs.push_back(ZLCliMakeAttachLinkedVerb());
    verbs.push_back(ZLCliMakeSyncScrivenerVerb());
    verbs.push_back(ZLCliMakeNewVerb());
    verbs.push_back(ZLCliMakeExampleVerb());
    return verbs;
}
