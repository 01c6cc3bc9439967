#include "Library/FMXmlDocument.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <tinyxml2.h>

#include "Library/FMStringUtilities.h"
#include "Library/FMXmlElement.h"
#include "Library/ErrorReport.h"

namespace FMLibrary {

namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

void Fail(ErrorReport& error, int code, std::string message)
{
    error.code = code;
    error.message = std::move(message);
}

// Closes the descriptor it holds when it goes out of scope, unless released.
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : m_descriptor(descriptor) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
    }
    int Get() const { return m_descriptor; }
    // Closes now and tells whether closing succeeded (a deferred write error shows here).
    bool Close()
    {
        int descriptor = m_descriptor;
        m_descriptor = -1;
        return descriptor < 0 || ::close(descriptor) == 0;
    }

private:
    int m_descriptor;
};

bool WriteAll(int descriptor, std::string_view text)
{
    while (!text.empty()) {
        ssize_t written = ::write(descriptor, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (written == 0) {
            return false;
        }
        text.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// A name beside the target that no other writer uses; created exclusively.
int CreateTemporaryBeside(const std::string& target, std::string& temporaryPath, mode_t mode)
{
    static std::mt19937_64 generator{std::random_device{}()};
    const std::filesystem::path targetPath(target);
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::filesystem::path candidate = targetPath;
        candidate += ".saving-" + std::to_string(::getpid()) + "-" + std::to_string(generator() % 1000000000ULL);
        int descriptor = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (descriptor >= 0) {
            temporaryPath = candidate.string();
            return descriptor;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    return -1;
}

// True when repairing would change the text: a control byte other than tab, line feed
// and carriage return (a zero byte included), or a broken UTF-8 sequence. Text that
// passes is exactly what the repair would give back.
bool NeedsRepair(std::string_view text)
{
    // Branch-free, so the scan of a large document vectorises.
    unsigned char control = 0;
    for (unsigned char byte : text) {
        control |= static_cast<unsigned char>(byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r');
    }
    return control != 0 || !IsValidUtf8(text);
}

// Writes into the file itself: for devices and pipes, which a rename would replace, and
// for documents in folders where no temporary file can be made.
bool WriteInPlace(const std::string& path, std::string_view text, ErrorReport& error)
{
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (file.Get() < 0) {
        Fail(error, 7, "Could not open file for writing: " + path);
        return false;
    }
    if (!WriteAll(file.Get(), text) || !file.Close()) {
        Fail(error, 7, "Could not write file: " + path);
        return false;
    }
    return true;
}

}

FMXmlDocument::FMXmlDocument() : m_root(FMXmlElement::Create("Document")) {}

FMXmlDocument::FMXmlDocument(std::unique_ptr<FMXmlElement> root) : m_root(std::move(root))
{
    if (m_root) {
        m_root->SetParent(nullptr);
    }
}

FMXmlDocument::~FMXmlDocument() = default;

std::unique_ptr<FMXmlDocument> FMXmlDocument::Create(std::unique_ptr<FMXmlElement> root)
{
    return std::make_unique<FMXmlDocument>(std::move(root));
}

void FMXmlDocument::SetRoot(std::unique_ptr<FMXmlElement> root)
{
    if (root) {
        root->SetParent(nullptr);
    }
    m_root = std::move(root);
}

std::unique_ptr<FMXmlDocument> FMXmlDocument::LoadFile(const std::string& path, ErrorReport& error)
{
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0 || S_ISDIR(status.st_mode)) {
        Fail(error, 7, "Could not open file for reading: " + path);
        return nullptr;
    }
    // Read to the end rather than trusting the size, which a growing file or a pipe
    // does not give; a read error is an error, not a shorter document.
    std::string text;
    if (S_ISREG(status.st_mode) && status.st_size > 0) {
        text.reserve(static_cast<size_t>(status.st_size));
    }
    char chunk[65536];
    for (;;) {
        ssize_t count = ::read(file.Get(), chunk, sizeof chunk);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail(error, 7, "Could not read file: " + path);
            return nullptr;
        }
        if (count == 0) {
            break;
        }
        text.append(chunk, static_cast<size_t>(count));
    }
    file.Close();
    return Parse(text, error);
}

std::unique_ptr<FMXmlDocument> FMXmlDocument::Parse(std::string_view text, ErrorReport& error)
{
    // Repair only text that needs it; clean text, the usual case, is parsed in place.
    std::string repaired;
    std::string_view cleaned = text;
    if (NeedsRepair(text)) {
        repaired = SanitizeUtf8(text);
        cleaned = repaired;
        if (!IsValidUtf8(cleaned)) {
            Fail(error, 5, "XML Document contains invalid UTF8 characters");
            return nullptr;
        }
    }
    if (cleaned.substr(0, 5) != "<?xml") {
        Fail(error, 1, "XML Document does not begin with xml declaration");
        return nullptr;
    }
    tinyxml2::XMLDocument parsed(true, tinyxml2::PRESERVE_WHITESPACE);
    if (parsed.Parse(cleaned.data(), cleaned.size()) != tinyxml2::XML_SUCCESS) {
        Fail(error, 1, "XML Document could not be parsed correctly");
        return nullptr;
    }
    // A declaration without any element is no document either.
    const tinyxml2::XMLElement* root = parsed.RootElement();
    if (!root) {
        Fail(error, 1, "XML Document could not be parsed correctly");
        return nullptr;
    }
    return Create(std::make_unique<FMXmlElement>(*root));
}

std::string FMXmlDocument::ToString() const
{
    std::string buffer(kDeclaration);
    if (m_root) {
        m_root->AppendTo(buffer, 0);
    }
    return buffer;
}

bool FMXmlDocument::SaveFile(const std::string& path, ErrorReport& error) const
{
    const std::string text = ToString();

    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        return WriteInPlace(path, text, error);
    }
    // A link is followed, so the file it names is replaced and the link stays.
    std::string target = path;
    std::error_code ignored;
    if (exists && std::filesystem::is_symlink(path, ignored)) {
        target = std::filesystem::canonical(path, ignored).string();
        if (ignored) {
            target = path;
        }
    }

    // Replacing by rename needs only the folder's permission; a read-only document
    // stays read-only, as writing into it would.
    if (exists && ::access(target.c_str(), W_OK) != 0) {
        Fail(error, 7, "Could not open file for writing: " + path);
        return false;
    }
    const mode_t mode = exists ? (existing.st_mode & 07777) : 0666;
    std::string temporaryPath;
    FileDescriptor file(CreateTemporaryBeside(target, temporaryPath, mode));
    if (file.Get() < 0) {
        // A folder that takes no new files can still hold a writable document: save it
        // in place then, rather than refuse a save that writing into the file allows.
        if (exists && (errno == EACCES || errno == EPERM)) {
            return WriteInPlace(path, text, error);
        }
        Fail(error, 7, "Could not open file for writing: " + path);
        return false;
    }
    if (exists) {
        // The umask applied at creation; keep the permissions the document had.
        ::fchmod(file.Get(), mode);
    }
    const bool written = WriteAll(file.Get(), text) && ::fsync(file.Get()) == 0;
    const bool closed = file.Close();
    if (!written || !closed || ::rename(temporaryPath.c_str(), target.c_str()) != 0) {
        ::unlink(temporaryPath.c_str());
        Fail(error, 7, "Could not write file: " + path);
        return false;
    }
    return true;
}

}
