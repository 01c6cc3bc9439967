/*
 * Lets tests build XML elements from plain name and text pairs, parse markup, and list child names
 * to check their order.
 */
#include "Support/XmlFixtures.h"

#include <gtest/gtest.h>

#include "Library/ErrorReport.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"

namespace ZellTest {

std::vector<std::string> ChildNames(const FMLibrary::FMXmlElement& element)
{
    std::vector<std::string> names;
    for (const auto& child : element.GetChildren())
        names.push_back(child->GetName());
    return names;
}

std::unique_ptr<FMLibrary::FMXmlDocument> ParseXml(const std::string& markup)
{
    ErrorReport error;
    auto document = FMLibrary::FMXmlDocument::Parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + markup, error);
    // A failed check does not return early, so the caller must be ready for a null document.
    EXPECT_EQ(error.code, 0) << error.message << "\n" << markup;
    return document;
}

std::unique_ptr<FMLibrary::FMXmlElement> Element(const std::string& name,
                                                 const std::vector<std::pair<std::string, std::string>>& children,
                                                 const std::vector<std::pair<std::string, std::string>>& attributes)
{
    auto element = FMLibrary::FMXmlElement::Create(name);
    for (const auto& [childName, text] : children)
        element->AddChild(childName, text);
    for (const auto& [attributeName, value] : attributes)
        element->AddAttribute(attributeName, value);
    return element;
}

}
