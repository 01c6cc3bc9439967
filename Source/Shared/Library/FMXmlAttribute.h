#pragma once

#include <memory>

#include "Library/FMXmlNode.h"

namespace FMLibrary {

// An attribute of an element: name="value", the value escaped when written.
class FMXmlAttribute : public FMXmlNode {
public:
    using FMXmlNode::FMXmlNode;

    template <typename... Value>
    static std::unique_ptr<FMXmlAttribute> Create(std::string name, const Value&... value)
    {
        return std::make_unique<FMXmlAttribute>(std::move(name), value...);
    }

    // The indent is ignored: attributes sit on their element's line.
    std::string ToString(int indent) const override;
    void AppendTo(std::string& buffer) const;
};

}
