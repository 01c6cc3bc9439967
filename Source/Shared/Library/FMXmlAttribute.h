#pragma once

#include <memory>

#include "Library/FMXmlNode.h"

namespace tinyxml2 {
class XMLAttribute;
}

namespace FMLibrary {

// An attribute of an element: name="value", the value escaped when written.
class FMXmlAttribute : public FMXmlNode {
public:
    using FMXmlNode::FMXmlNode;
    // Name and value of a parsed attribute, entities already resolved.
    explicit FMXmlAttribute(const tinyxml2::XMLAttribute& attribute);

    template <typename... Value>
    static std::unique_ptr<FMXmlAttribute> Create(std::string name, const Value&... value)
    {
        return std::make_unique<FMXmlAttribute>(std::move(name), value...);
    }
    static std::unique_ptr<FMXmlAttribute> Create(const tinyxml2::XMLAttribute& attribute);

    // The indent is ignored: attributes sit on their element's line.
    std::string ToString(int indent) const override;
    void AppendTo(std::string& buffer) const;
};

}
