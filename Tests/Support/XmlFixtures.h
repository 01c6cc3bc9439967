#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace FMLibrary {
class FMXmlDocument;
class FMXmlElement;
}

namespace ZellTest {

// The names of the element's children in document order, for checking a writer's layout.
std::vector<std::string> ChildNames(const FMLibrary::FMXmlElement& element);

// The document of the markup, parsed as a file's text is (an XML declaration is put in
// front); markup that does not parse fails the running test and gives null.
std::unique_ptr<FMLibrary::FMXmlDocument> ParseXml(const std::string& markup);

// An element with the given children, each holding a text; attributes as (name, value).
std::unique_ptr<FMLibrary::FMXmlElement> Element(const std::string& name,
                                                 const std::vector<std::pair<std::string, std::string>>& children,
                                                 const std::vector<std::pair<std::string, std::string>>& attributes = {});

}
