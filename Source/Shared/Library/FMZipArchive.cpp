#include "Library/FMZipArchive.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unzip.h>
#include <zip.h>

#include "Library/FMSafeFile.h"
#include "Library/FMStringUtilities.h"
#include "Library/Guid.h"

namespace FMLibrary {

namespace {

// ---- Archive bytes in memory, as minizip's file interface -------------------------------

// The archive minizip reads or writes: the bytes and a position. Writing past the end grows
// the bytes; minizip seeks back to complete each entry's header.
struct MemoryStream {
    std::string_view readable;
    std::string* writable = nullptr;
    ZPOS64_T position = 0;

    ZPOS64_T Size() const { return writable ? writable->size() : readable.size(); }
    const char* Data() const { return writable ? writable->data() : readable.data(); }
};

voidpf ZCALLBACK OpenMemory(voidpf opaque, const void*, int)
{
    return opaque;
}

uLong ZCALLBACK ReadMemory(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto* memory = static_cast<MemoryStream*>(stream);
    if (memory->position >= memory->Size())
        return 0;
    const uLong count = static_cast<uLong>(std::min<ZPOS64_T>(size, memory->Size() - memory->position));
    std::memcpy(buffer, memory->Data() + memory->position, count);
    memory->position += count;
    return count;
}

uLong ZCALLBACK WriteMemory(voidpf, voidpf stream, const void* buffer, uLong size)
{
    auto* memory = static_cast<MemoryStream*>(stream);
    if (!memory->writable)
        return 0;
    std::string& bytes = *memory->writable;
    if (memory->position > bytes.size())
        bytes.resize(memory->position);
    const std::size_t overwritten = std::min<std::size_t>(size, bytes.size() - memory->position);
    bytes.replace(memory->position, overwritten, static_cast<const char*>(buffer), size);
    memory->position += size;
    return size;
}

ZPOS64_T ZCALLBACK TellMemory(voidpf, voidpf stream)
{
    return static_cast<MemoryStream*>(stream)->position;
}

long ZCALLBACK SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* memory = static_cast<MemoryStream*>(stream);
    ZPOS64_T base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = memory->position;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = memory->Size();
    else if (origin != ZLIB_FILEFUNC_SEEK_SET)
        return -1;
    // minizip steps back by adding a negative offset in unsigned arithmetic, so the sum wraps
    // on purpose; a position before the start or past any sensible size is refused.
    const ZPOS64_T position = base + offset;
    if (position > (ZPOS64_T(1) << 62))
        return -1;
    memory->position = position;
    return 0;
}

int ZCALLBACK CloseMemory(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK MemoryError(voidpf, voidpf)
{
    return 0;
}

zlib_filefunc64_def MemoryFunctions(MemoryStream& stream)
{
    zlib_filefunc64_def functions{};
    functions.zopen64_file = OpenMemory;
    functions.zread_file = ReadMemory;
    functions.zwrite_file = WriteMemory;
    functions.ztell64_file = TellMemory;
    functions.zseek64_file = SeekMemory;
    functions.zclose_file = CloseMemory;
    functions.zerror_file = MemoryError;
    functions.opaque = &stream;
    return functions;
}

// ---- Entry names and attributes ---------------------------------------------------------

constexpr uLong kMadeByUnix = 3;
constexpr uLong kMadeByMac = 19;
constexpr uLong kUtf8NameFlag = 1 << 11;
constexpr uLong kEncryptedFlag = 1;
constexpr uLong kDosFolderAttribute = 0x10;
// The extended timestamp field: the modification time in UTC seconds, free of the time zone
// that the DOS date is read in.
constexpr unsigned kTimestampField = 0x5455;

// The components of an entry name that stays inside the folder it is unpacked into; false
// for names that could leave it or mean something else on another system. Empty and "."
// components say nothing and are dropped.
bool SafeComponents(std::string_view name, std::vector<std::string>& components)
{
    components.clear();
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return false;
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        if (slash == std::string_view::npos)
            slash = name.size();
        const std::string_view component = name.substr(start, slash - start);
        if (component == "..")
            return false;
        if (!component.empty() && component != ".")
            components.emplace_back(component);
        start = slash + 1;
    }
    return true;
}

std::string JoinComponents(const std::vector<std::string>& components, std::size_t count)
{
    std::string joined;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            joined += '/';
        joined += components[i];
    }
    return joined;
}

void AppendLittleEndian(std::string& bytes, std::uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xff);
}

std::uint64_t ReadLittleEndian(const unsigned char* bytes, int size)
{
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

// The modification time from an extended timestamp field, when the extra data holds one.
bool TimestampFromExtra(std::string_view extra, std::int64_t& time)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(extra.data());
    std::size_t at = 0;
    while (at + 4 <= extra.size()) {
        const unsigned id = static_cast<unsigned>(ReadLittleEndian(bytes + at, 2));
        const std::size_t size = static_cast<std::size_t>(ReadLittleEndian(bytes + at + 2, 2));
        at += 4;
        if (size > extra.size() - at)
            return false;
        if (id == kTimestampField && size >= 5 && (bytes[at] & 1) != 0) {
            time = static_cast<std::int64_t>(ReadLittleEndian(bytes + at + 1, 4));
            return true;
        }
        at += size;
    }
    return false;
}

// The DOS date is local time without a zone; a date that does not exist gives no time.
bool TimeFromDosDate(const tm_unz& date, std::int64_t& time)
{
    std::tm local{};
    local.tm_sec = static_cast<int>(date.tm_sec);
    local.tm_min = static_cast<int>(date.tm_min);
    local.tm_hour = static_cast<int>(date.tm_hour);
    local.tm_mday = static_cast<int>(date.tm_mday);
    local.tm_mon = static_cast<int>(date.tm_mon);
    local.tm_year = static_cast<int>(date.tm_year) - 1900;
    local.tm_isdst = -1;
    if (local.tm_mday < 1 || local.tm_mday > 31 || local.tm_mon > 11 || local.tm_hour > 23 || local.tm_min > 59)
        return false;
    const std::time_t made = std::mktime(&local);
    if (made == static_cast<std::time_t>(-1))
        return false;
    time = made;
    return true;
}

// ---- Building an archive ----------------------------------------------------------------

struct PlannedItem {
    std::string name;
    std::string path;
    struct stat status {};
    bool folder = false;
};

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

class ArchivePlan {
public:
    explicit ArchivePlan(const std::string& skipPath)
    {
        m_hasSkip = !skipPath.empty() && ::stat(skipPath.c_str(), &m_skip) == 0;
    }

    bool AddSource(const FMZipSource& source)
    {
        struct stat status {};
        if (::stat(source.path.c_str(), &status) != 0)
            return false;
        if (S_ISDIR(status.st_mode)) {
            if (!source.entryName.empty() && !Add({source.entryName, source.path, status, true}))
                return false;
            return AddFolderContents(source.path, source.entryName);
        }
        return S_ISREG(status.st_mode) && Add({source.entryName, source.path, status, false});
    }

    const std::vector<PlannedItem>& Items() const { return m_items; }

private:
    bool Add(PlannedItem item)
    {
        // Only names that the reader accepts back, each once: a package must open again.
        std::vector<std::string> components;
        if (!SafeComponents(item.name, components) || components.empty())
            return false;
        item.name = JoinComponents(components, components.size());
        const auto [named, isNew] = m_names.emplace(item.name, item.status);
        if (!isNew) {
            // The same file listed twice goes in once; two files of one name cannot both.
            return !item.folder && S_ISREG(named->second.st_mode) && SameFile(named->second, item.status);
        }
        if (item.folder)
            item.name += '/';
        m_items.push_back(std::move(item));
        return true;
    }

    bool AddFolderContents(const std::string& folder, const std::string& prefix)
    {
        std::vector<std::string> names;
        DIR* listing = ::opendir(folder.c_str());
        if (listing == nullptr)
            return false;
        while (const dirent* entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(listing);
        std::sort(names.begin(), names.end());

        for (const std::string& name : names) {
            const std::string path = folder + "/" + name;
            const std::string entryName = prefix.empty() ? name : prefix + "/" + name;
            struct stat status {};
            if (::lstat(path.c_str(), &status) != 0)
                return false;
            // A link to a file is stored as that file; links to folders could loop.
            if (S_ISLNK(status.st_mode) && (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)))
                continue;
            if (S_ISDIR(status.st_mode)) {
                if (!Add({entryName, path, status, true}) || !AddFolderContents(path, entryName))
                    return false;
            } else if (S_ISREG(status.st_mode)) {
                if (m_hasSkip && SameFile(status, m_skip))
                    continue;
                if (!Add({entryName, path, status, false}))
                    return false;
            }
        }
        return true;
    }

    std::vector<PlannedItem> m_items;
    std::map<std::string, struct stat> m_names;
    struct stat m_skip {};
    bool m_hasSkip = false;
};

zip_fileinfo FileInfoOf(const struct stat& status, bool folder)
{
    zip_fileinfo info{};
    const std::time_t modified = status.st_mtime;
    std::tm local{};
    // DOS dates run from 1980; earlier times are stored as its first day.
    if (::localtime_r(&modified, &local) != nullptr && local.tm_year >= 80) {
        info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
        info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
        info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
        info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
        info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
        info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
    } else {
        info.tmz_date.tm_mday = 1;
        info.tmz_date.tm_year = 1980;
    }
    info.external_fa = (static_cast<uLong>(status.st_mode & 0xffff) << 16) | (folder ? kDosFolderAttribute : 0);
    return info;
}

std::string TimestampExtra(const struct stat& status)
{
    std::string extra;
    if (status.st_mtime < 0 || status.st_mtime > INT32_MAX)
        return extra;
    AppendLittleEndian(extra, kTimestampField, 2);
    AppendLittleEndian(extra, 5, 2);
    extra += '\1';
    AppendLittleEndian(extra, static_cast<std::uint64_t>(status.st_mtime), 4);
    return extra;
}

bool WriteItem(zipFile archive, const PlannedItem& item)
{
    std::string bytes;
    if (!item.folder) {
        bool opened = false;
        if (!ReadRegularFile(item.path, bytes, opened))
            return false;
    }
    const zip_fileinfo info = FileInfoOf(item.status, item.folder);
    const std::string extra = TimestampExtra(item.status);
    const uLong flags = IsValidUtf8(item.name) ? kUtf8NameFlag : 0;
    const int zip64 = bytes.size() >= 0xffffffffULL ? 1 : 0;
    if (zipOpenNewFileInZip4_64(archive, item.name.c_str(), &info, extra.data(), static_cast<uInt>(extra.size()),
                                extra.data(), static_cast<uInt>(extra.size()), nullptr,
                                item.folder ? 0 : Z_DEFLATED, item.folder ? 0 : Z_DEFAULT_COMPRESSION, 0,
                                -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, (kMadeByUnix << 8) | 20,
                                flags, zip64) != ZIP_OK)
        return false;
    // zlib takes at most 4 GB per call.
    std::string_view rest = bytes;
    bool written = true;
    while (written && !rest.empty()) {
        const std::size_t length = std::min<std::size_t>(rest.size(), 1u << 30);
        written = zipWriteInFileInZip(archive, rest.data(), static_cast<unsigned>(length)) == ZIP_OK;
        rest.remove_prefix(length);
    }
    return zipCloseFileInZip(archive) == ZIP_OK && written;
}

// ---- Unpacking --------------------------------------------------------------------------

struct EntryPlan {
    std::vector<std::string> components;
    bool folder = false;
    bool skip = false;
    mode_t mode = 0;
    std::int64_t modified = 0;
    bool hasTime = false;
    std::uint64_t size = 0;
};

class Descriptor {
public:
    explicit Descriptor(int descriptor = -1) : m_descriptor(descriptor) {}
    Descriptor(Descriptor&& other) noexcept : m_descriptor(std::exchange(other.m_descriptor, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        std::swap(m_descriptor, other.m_descriptor);
        return *this;
    }
    ~Descriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    int Get() const { return m_descriptor; }
    bool Close() { return ::close(std::exchange(m_descriptor, -1)) == 0; }

private:
    int m_descriptor;
};

class UnzipFile {
public:
    explicit UnzipFile(std::string_view archive) : m_stream{archive}
    {
        zlib_filefunc64_def functions = MemoryFunctions(m_stream);
        m_file = unzOpen2_64("archive", &functions);
    }
    UnzipFile(const UnzipFile&) = delete;
    UnzipFile& operator=(const UnzipFile&) = delete;
    ~UnzipFile()
    {
        if (m_file != nullptr)
            unzClose(m_file);
    }
    unzFile Get() const { return m_file; }

private:
    MemoryStream m_stream;
    unzFile m_file = nullptr;
};

// minizip will not open an archive without entries: its whole form is the end record.
bool IsEmptyArchive(std::string_view archive)
{
    constexpr std::size_t kEndRecord = 22;
    if (archive.size() < kEndRecord || archive.substr(0, 4) != std::string_view("PK\5\6", 4))
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(archive.data());
    return ReadLittleEndian(bytes + 10, 2) == 0 && kEndRecord + ReadLittleEndian(bytes + 20, 2) == archive.size();
}

bool IsUnixHost(uLong version)
{
    const uLong host = version >> 8;
    return host == kMadeByUnix || host == kMadeByMac;
}

// Reads the directory and checks every entry before anything is written, so a refused
// archive leaves the folder as it was.
FMUnzipResult PlanEntries(unzFile archive, std::uint64_t budget, const FMZipLimits& limits,
                          std::vector<EntryPlan>& plans)
{
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(archive, &global) != UNZ_OK)
        return FMUnzipResult::NotAnArchive;
    // minizip cannot step onto the first entry of an archive that has none.
    if (global.number_entry == 0)
        return FMUnzipResult::Unpacked;
    std::set<std::string> files;
    std::set<std::string> folders;
    std::uint64_t total = 0;
    std::vector<char> name(65536);
    std::vector<char> extra(65536);
    for (int status = unzGoToFirstFile(archive); status != UNZ_END_OF_LIST_OF_FILE; status = unzGoToNextFile(archive)) {
        if (status != UNZ_OK)
            return FMUnzipResult::NotAnArchive;
        if (plans.size() >= limits.maxEntries)
            return FMUnzipResult::TooLarge;
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(archive, &info, name.data(), static_cast<uLong>(name.size()), extra.data(),
                                    static_cast<uLong>(extra.size()), nullptr, 0) != UNZ_OK)
            return FMUnzipResult::NotAnArchive;
        const std::string_view entryName(name.data(), std::min<std::size_t>(info.size_filename, name.size() - 1));

        EntryPlan plan;
        if (!SafeComponents(entryName, plan.components))
            return FMUnzipResult::Refused;
        const mode_t unixMode = IsUnixHost(info.version) ? static_cast<mode_t>(info.external_fa >> 16) : 0;
        const mode_t type = unixMode & S_IFMT;
        if (type != 0 && type != S_IFREG && type != S_IFDIR)
            return FMUnzipResult::Refused;
        plan.folder = entryName.back() == '/' || type == S_IFDIR;
        plan.mode = unixMode & 0777;
        if (plan.components.empty()) {
            // "./" names the folder itself; a file cannot be the folder.
            if (!plan.folder)
                return FMUnzipResult::Refused;
            plan.skip = true;
        }
        if (!plan.folder) {
            if ((info.flag & kEncryptedFlag) != 0 || (info.compression_method != 0 && info.compression_method != Z_DEFLATED))
                return FMUnzipResult::Refused;
            plan.size = info.uncompressed_size;
            if (plan.size > budget || total + plan.size > budget)
                return FMUnzipResult::TooLarge;
            total += plan.size;
        }
        plan.hasTime = TimestampFromExtra({extra.data(), std::min<std::size_t>(info.size_file_extra, extra.size())},
                                          plan.modified) ||
                       TimeFromDosDate(info.tmu_date, plan.modified);

        // A name cannot be a file and a folder at once; say so before writing anything.
        const std::size_t parents = plan.folder ? plan.components.size() : plan.components.size() - 1;
        for (std::size_t count = 1; count <= parents; ++count) {
            const std::string folder = JoinComponents(plan.components, count);
            if (files.count(folder) != 0)
                return FMUnzipResult::Refused;
            folders.insert(folder);
        }
        if (!plan.folder) {
            const std::string file = JoinComponents(plan.components, plan.components.size());
            if (folders.count(file) != 0)
                return FMUnzipResult::Refused;
            files.insert(file);
        }
        plans.push_back(std::move(plan));
    }
    return FMUnzipResult::Unpacked;
}

// Writes below one folder through descriptors that never follow a link, so a link placed in
// the folder cannot carry a write outside it. Remembers what it made, to take it back.
class FolderWriter {
public:
    explicit FolderWriter(const std::string& folder)
    {
        m_root = Descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }

    bool IsOpen() const { return m_root.Get() >= 0; }

    // The folder of the first count components, made where missing.
    Descriptor OpenFolder(const std::vector<std::string>& components, std::size_t count, bool create)
    {
        Descriptor current(::dup(m_root.Get()));
        for (std::size_t i = 0; i < count && current.Get() >= 0; ++i) {
            const char* name = components[i].c_str();
            if (create && ::mkdirat(current.Get(), name, 0777) == 0)
                m_made.push_back({JoinComponents(components, i + 1), true});
            current = Descriptor(::openat(current.Get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        }
        return current;
    }

    // A new file is written beside its final name and renamed over it once whole, so it
    // replaces the entry in the folder and never writes through a link or into another
    // name of the file that was there.
    template <typename Fill>
    bool WriteFile(const EntryPlan& plan, Fill fill)
    {
        const Descriptor folder = OpenFolder(plan.components, plan.components.size() - 1, true);
        if (folder.Get() < 0)
            return false;
        const std::string& name = plan.components.back();
        struct stat existing {};
        const bool existed = ::fstatat(folder.Get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
        if (existed && S_ISDIR(existing.st_mode))
            return false;

        const mode_t mode = plan.mode != 0 ? (plan.mode | 0600) : 0666;
        std::string temporary;
        Descriptor file = CreateTemporary(folder.Get(), mode, temporary);
        if (file.Get() < 0)
            return false;
        bool written = fill(file.Get());
        if (written && plan.hasTime) {
            const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<std::time_t>(plan.modified), 0}};
            ::futimens(file.Get(), times);
        }
        written = file.Close() && written;
        if (!written || ::renameat(folder.Get(), temporary.c_str(), folder.Get(), name.c_str()) != 0) {
            ::unlinkat(folder.Get(), temporary.c_str(), 0);
            return false;
        }
        if (!existed)
            m_made.push_back({JoinComponents(plan.components, plan.components.size()), false});
        return true;
    }

    // Takes back the files and folders made, the deepest first.
    void RemoveMade()
    {
        for (auto made = m_made.rbegin(); made != m_made.rend(); ++made) {
            std::vector<std::string> components;
            SafeComponents(made->first, components);
            const Descriptor folder = OpenFolder(components, components.size() - 1, false);
            if (folder.Get() >= 0)
                ::unlinkat(folder.Get(), components.back().c_str(), made->second ? AT_REMOVEDIR : 0);
        }
        m_made.clear();
    }

private:
    static Descriptor CreateTemporary(int folder, mode_t mode, std::string& temporary)
    {
        for (int attempt = 0; attempt < 16; ++attempt) {
            // Short, so that a name near the length limit still has a temporary beside it; from
            // the Guid source, so that a fuzz run, whose Guids repeat, repeats its names.
            std::string candidate = ".unzip-" + Guid::NewGuidString().substr(0, 8);
            Descriptor file(::openat(folder, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                     mode));
            if (file.Get() >= 0) {
                temporary = std::move(candidate);
                return file;
            }
            if (errno != EEXIST)
                break;
        }
        return Descriptor();
    }

    Descriptor m_root;
    // Relative paths of what this writer made, and whether each is a folder.
    std::vector<std::pair<std::string, bool>> m_made;
};

bool WriteAll(int descriptor, const char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(descriptor, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Inflates the current entry into the file; its size must be what the directory said and its
// checksum must match.
FMUnzipResult InflateEntry(unzFile archive, const EntryPlan& plan, int file)
{
    if (unzOpenCurrentFile(archive) != UNZ_OK)
        return FMUnzipResult::NotAnArchive;
    std::vector<char> buffer(64 * 1024);
    std::uint64_t inflated = 0;
    FMUnzipResult result = FMUnzipResult::Unpacked;
    for (;;) {
        const int count = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (count == 0)
            break;
        if (count < 0) {
            result = FMUnzipResult::NotAnArchive;
            break;
        }
        inflated += static_cast<std::uint64_t>(count);
        if (inflated > plan.size) {
            result = FMUnzipResult::TooLarge;
            break;
        }
        if (!WriteAll(file, buffer.data(), static_cast<std::size_t>(count))) {
            result = FMUnzipResult::CouldNotWrite;
            break;
        }
    }
    const int closed = unzCloseCurrentFile(archive);
    if (result == FMUnzipResult::Unpacked && (closed != UNZ_OK || inflated != plan.size))
        result = FMUnzipResult::NotAnArchive;
    return result;
}

}

bool BuildZipArchive(const std::vector<FMZipSource>& sources, std::string& archive, const std::string& skipPath)
{
    archive.clear();
    ArchivePlan plan(skipPath);
    for (const FMZipSource& source : sources) {
        if (!plan.AddSource(source))
            return false;
    }
    MemoryStream stream;
    stream.writable = &archive;
    zlib_filefunc64_def functions = MemoryFunctions(stream);
    zipFile file = zipOpen2_64("archive", APPEND_STATUS_CREATE, nullptr, &functions);
    if (file == nullptr)
        return false;
    bool written = true;
    for (const PlannedItem& item : plan.Items()) {
        if (!WriteItem(file, item)) {
            written = false;
            break;
        }
    }
    written = zipClose(file, nullptr) == ZIP_OK && written;
    if (!written)
        archive.clear();
    return written;
}

bool WriteZipArchive(const std::vector<FMZipSource>& sources, const std::string& archivePath)
{
    std::string archive;
    return BuildZipArchive(sources, archive, archivePath) &&
           WriteFileSafely(archivePath, archive) == FMSafeWriteResult::Written;
}

FMUnzipResult ExtractZipArchive(std::string_view archive, const std::string& folder, const FMZipLimits& limits)
{
    const UnzipFile file(archive);
    if (file.Get() == nullptr && !IsEmptyArchive(archive))
        return FMUnzipResult::NotAnArchive;
    const std::uint64_t multiple =
        limits.ratio != 0 && archive.size() > UINT64_MAX / limits.ratio ? UINT64_MAX : archive.size() * limits.ratio;
    const std::uint64_t budget = std::max(limits.minimumBudget, multiple);
    std::vector<EntryPlan> plans;
    const FMUnzipResult planned =
        file.Get() == nullptr ? FMUnzipResult::Unpacked : PlanEntries(file.Get(), budget, limits, plans);
    if (planned != FMUnzipResult::Unpacked)
        return planned;

    std::error_code error;
    std::filesystem::create_directories(folder, error);
    FolderWriter writer(folder);
    if (!writer.IsOpen())
        return FMUnzipResult::CouldNotWrite;

    FMUnzipResult result = FMUnzipResult::Unpacked;
    std::size_t index = 0;
    for (int status = plans.empty() ? UNZ_END_OF_LIST_OF_FILE : unzGoToFirstFile(file.Get());
         status == UNZ_OK && index < plans.size();
         status = unzGoToNextFile(file.Get()), ++index) {
        const EntryPlan& plan = plans[index];
        if (plan.skip)
            continue;
        if (plan.folder) {
            if (writer.OpenFolder(plan.components, plan.components.size(), true).Get() < 0) {
                result = FMUnzipResult::CouldNotWrite;
                break;
            }
            continue;
        }
        FMUnzipResult inflated = FMUnzipResult::CouldNotWrite;
        const bool written = writer.WriteFile(plan, [&](int descriptor) {
            inflated = InflateEntry(file.Get(), plan, descriptor);
            return inflated == FMUnzipResult::Unpacked;
        });
        if (!written) {
            result = inflated == FMUnzipResult::Unpacked ? FMUnzipResult::CouldNotWrite : inflated;
            break;
        }
    }
    if (result == FMUnzipResult::Unpacked && index != plans.size())
        result = FMUnzipResult::NotAnArchive;
    if (result != FMUnzipResult::Unpacked)
        writer.RemoveMade();
    return result;
}

FMUnzipResult ExtractZipFile(const std::string& archivePath, const std::string& folder, const FMZipLimits& limits)
{
    std::string archive;
    bool opened = false;
    if (!ReadRegularFile(archivePath, archive, opened))
        return FMUnzipResult::NotAnArchive;
    return ExtractZipArchive(archive, folder, limits);
}

}
