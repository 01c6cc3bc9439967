#include "App/Program/ZLCliVerb.h"

std::vector<std::unique_ptr<ZLCliVerb>> ZLCliMakeVerbs()
{
    std::vector<std::unique_ptr<ZLCliVerb>> verbs;
    verbs.push_back(ZLCliMakeOpenVerb());
    return verbs;
}
