#pragma once

#include <string>
#include <vector>

namespace FMLibrary {
class FMXmlElement;
}

namespace ZellTest {

// The names of the element's children in document order, for checking a writer's layout.
std::vector<std::string> ChildNames(const FMLibrary::FMXmlElement& element);

}
