#include "Support/XmlFixtures.h"

#include "Library/FMXmlElement.h"

namespace ZellTest {

std::vector<std::string> ChildNames(const FMLibrary::FMXmlElement& element)
{
    std::vector<std::string> names;
    for (const auto& child : element.GetChildren())
        names.push_back(child->GetName());
    return names;
}

}
