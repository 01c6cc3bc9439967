#pragma once

#include <memory>
#include <string>

namespace FMLibrary {
class FMXmlElement;
}

// The XML half of every record's coding: a record writes itself as one new element, which
// its owner renames and places. The document path lets records that refer to files (links,
// attachments) write paths relative to the document; values and most records ignore it.
class ZLXmlCodingProtocol {
public:
    virtual ~ZLXmlCodingProtocol() = default;

    virtual std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) = 0;

protected:
    ZLXmlCodingProtocol() = default;
    ZLXmlCodingProtocol(const ZLXmlCodingProtocol&) = default;
    ZLXmlCodingProtocol& operator=(const ZLXmlCodingProtocol&) = default;
};
