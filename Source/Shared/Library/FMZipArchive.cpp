#include "Library/FMZipArchive.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <map>
#include <new>
#include <set>
#include <thread>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unzip.h>
#include <zip.h>

#include "Library/FMSafeFile.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMUserFolders.h"
#include "Library/Guid.h"

namespace FMLibrary {

namespace {

// ---- Archive bytes as minizip's file interface ------------------------------------------

// The archive minizip reads or writes, and a position in it: read from bytes in memory or
// from a file, written into a safe-write sink. Writing past the end grows it; minizip seeks
// back to complete each entry's header.
struct ArchiveStream {
    std::string_view readable;
    int descriptor = -1;
    FMSafeSink* sink = nullptr;
    ZPOS64_T size = 0;
    ZPOS64_T position = 0;
    // A write the sink refused, and the system's reason. minizip is told every write worked
    // (some of its error paths leak what they allocated); the writer looks here instead.
    bool failed = false;
    int error = 0;

    static ArchiveStream InMemory(std::string_view bytes) { return {bytes, -1, nullptr, bytes.size(), 0}; }
    static ArchiveStream InFile(int descriptor, ZPOS64_T size) { return {{}, descriptor, nullptr, size, 0}; }
    static ArchiveStream Into(FMSafeSink& sink) { return {{}, -1, &sink, 0, 0}; }

    // Reads at most count bytes at the offset; the number read.
    std::size_t ReadAt(ZPOS64_T offset, void* buffer, std::size_t count) const
    {
        if (offset >= size)
            return 0;
        count = static_cast<std::size_t>(std::min<ZPOS64_T>(count, size - offset));
        if (descriptor < 0) {
            std::memcpy(buffer, readable.data() + offset, count);
            return count;
        }
        std::size_t done = 0;
        while (done < count) {
            const ssize_t got = ::pread(descriptor, static_cast<char*>(buffer) + done, count - done,
                                        static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        return done;
    }
};

voidpf ZCALLBACK OpenMemory(voidpf opaque, const void*, int)
{
    return opaque;
}

uLong ZCALLBACK ReadMemory(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto* archive = static_cast<ArchiveStream*>(stream);
    if (archive->sink != nullptr)
        return 0;
    const std::size_t count = archive->ReadAt(archive->position, buffer, size);
    archive->position += count;
    return static_cast<uLong>(count);
}

uLong ZCALLBACK WriteMemory(voidpf, voidpf stream, const void* buffer, uLong size)
{
    auto* archive = static_cast<ArchiveStream*>(stream);
    if (archive->sink == nullptr)
        return 0;
    if (!archive->failed && !archive->sink->WriteAt(std::string_view(static_cast<const char*>(buffer), size),
                                                    archive->position)) {
        archive->failed = true;
        archive->error = errno;
    }
    archive->position += size;
    archive->size = std::max(archive->size, archive->position);
    return size;
}

ZPOS64_T ZCALLBACK TellMemory(voidpf, voidpf stream)
{
    return static_cast<ArchiveStream*>(stream)->position;
}

long ZCALLBACK SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* archive = static_cast<ArchiveStream*>(stream);
    ZPOS64_T base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = archive->position;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = archive->size;
    else if (origin != ZLIB_FILEFUNC_SEEK_SET)
        return -1;
    // minizip steps back by adding a negative offset in unsigned arithmetic, so the sum wraps
    // on purpose; a position before the start or past any sensible size is refused.
    const ZPOS64_T position = base + offset;
    if (position > (ZPOS64_T(1) << 62))
        return -1;
    archive->position = position;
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

zlib_filefunc64_def StreamFunctions(ArchiveStream& stream)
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

// Files come out of an archive in blocks of this size, so memory stays bounded by a block
// whatever the size of a file.
constexpr std::size_t kBlockSize = 64 * 1024;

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

    // False for a source whose entries the archive cannot hold (a name taken or one the
    // reader would refuse); a source that is not there, or no file or folder, is only left
    // out and counted.
    bool AddSource(const FMZipSource& source)
    {
        struct stat status {};
        if (::stat(source.path.c_str(), &status) != 0 || (!S_ISDIR(status.st_mode) && !S_ISREG(status.st_mode))) {
            ++m_leftOut;
            return true;
        }
        if (S_ISDIR(status.st_mode)) {
            if (!source.entryName.empty() && !Add({source.entryName, source.path, status, true}))
                return false;
            return AddFolderContents(source.path, source.entryName);
        }
        return Add({source.entryName, source.path, status, false});
    }

    std::size_t LeftOut() const { return m_leftOut; }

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
    std::size_t m_leftOut = 0;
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

// Deflates files a block at a time, several blocks at once on threads of their own. Each block
// is deflated alone, with the 32 KiB before it as its dictionary, so it finds the matches one
// stream would, and ends on a byte boundary (a sync flush), so the blocks' outputs follow each
// other as one stream. The bytes depend only on the blocks, never on the number of threads, and
// memory stays bounded by a few blocks whatever the size of a file.
class BlockDeflater {
public:
    BlockDeflater() : m_lanes(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)) {}
    ~BlockDeflater()
    {
        for (Lane& lane : m_lanes) {
            if (lane.initialized)
                deflateEnd(&lane.stream);
        }
    }
    BlockDeflater(const BlockDeflater&) = delete;
    BlockDeflater& operator=(const BlockDeflater&) = delete;

    // Writes the file's bytes deflated into the open entry, adding their number to total;
    // crc and size say what the entry holds. False when the file cannot be read or the stream
    // could not take a write.
    bool Write(zipFile archive, const ArchiveStream& stream, int file, std::uint64_t& total, uLong& crc,
               std::uint64_t& size)
    {
        crc = crc32(0, nullptr, 0);
        size = 0;
        std::string_view dictionary;
        for (bool end = false; !end;) {
            std::size_t filled = 0;
            while (filled < m_lanes.size() && !end) {
                Lane& lane = m_lanes[filled];
                if (!lane.Start() || !ReadBlock(file, lane.input))
                    return false;
                end = lane.input.size() < kBlock;
                if (!lane.input.empty())
                    ++filled;
            }
            DeflateAll(filled, dictionary);
            for (std::size_t index = 0; index < filled; ++index) {
                const Lane& lane = m_lanes[index];
                if (!lane.deflated || !WriteOut(archive, stream, lane.output))
                    return false;
                crc = crc32_combine(crc, lane.crc, static_cast<z_off_t>(lane.input.size()));
                size += lane.input.size();
                total += lane.input.size();
            }
            // The next block's dictionary is the end of this one, kept until the next lane
            // that holds it is filled again.
            if (filled > 0) {
                const std::string& last = m_lanes[filled - 1].input;
                m_dictionary.assign(last, last.size() - std::min(last.size(), kDictionary));
                dictionary = m_dictionary;
            }
        }
        // The stream ends with an empty final block.
        Lane& lane = m_lanes.front();
        lane.input.clear();
        return lane.Start() && lane.Deflate({}, Z_FINISH) && WriteOut(archive, stream, lane.output);
    }

private:
    static constexpr std::size_t kBlock = 256 * 1024;
    static constexpr std::size_t kDictionary = 32 * 1024;
    // Past the bound of a finished stream: the sync flush's empty stored block.
    static constexpr std::size_t kFlushRoom = 16;

    struct Lane {
        z_stream stream {};
        bool initialized = false;
        std::string input;
        std::string output;
        uLong crc = 0;
        bool deflated = false;

        // Readies the lane for a block; its memory is taken here, on the calling thread.
        bool Start()
        {
            deflated = false;
            if (!initialized) {
                initialized = deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, DEF_MEM_LEVEL,
                                           Z_DEFAULT_STRATEGY) == Z_OK;
                if (initialized)
                    output.reserve(deflateBound(&stream, kBlock) + kFlushRoom);
            }
            return initialized && deflateReset(&stream) == Z_OK;
        }

        // Deflates the input after the dictionary into output, flushed as asked.
        bool Deflate(std::string_view dictionary, int flush)
        {
            if (!dictionary.empty() &&
                deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(dictionary.data()),
                                     static_cast<uInt>(dictionary.size())) != Z_OK)
                return false;
            stream.next_in = reinterpret_cast<Bytef*>(input.data());
            stream.avail_in = static_cast<uInt>(input.size());
            output.resize(deflateBound(&stream, input.size()) + kFlushRoom);
            std::size_t produced = 0;
            // A flush is complete once deflate leaves room in the output.
            for (;;) {
                stream.next_out = reinterpret_cast<Bytef*>(output.data() + produced);
                stream.avail_out = static_cast<uInt>(output.size() - produced);
                const int result = deflate(&stream, flush);
                produced = output.size() - stream.avail_out;
                if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
                    return false;
                if (stream.avail_out != 0)
                    break;
                output.resize(output.size() * 2);
            }
            output.resize(produced);
            crc = crc32(0, reinterpret_cast<const Bytef*>(input.data()), static_cast<uInt>(input.size()));
            deflated = stream.avail_in == 0;
            return deflated;
        }
    };

    // Reads up to a block, less only at the end of the file, so that the blocks and with them
    // the bytes written never depend on how the reads were cut.
    static bool ReadBlock(int file, std::string& block)
    {
        block.resize(kBlock);
        std::size_t filled = 0;
        while (filled < kBlock) {
            const ssize_t count = ::read(file, block.data() + filled, kBlock - filled);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                return false;
            if (count == 0)
                break;
            filled += static_cast<std::size_t>(count);
        }
        block.resize(filled);
        return true;
    }

    static bool WriteOut(zipFile archive, const ArchiveStream& stream, const std::string& bytes)
    {
        return bytes.empty() ||
               (zipWriteInFileInZip(archive, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK &&
                !stream.failed);
    }

    // Deflates the first count lanes, each after the end of the lane before it (the first after
    // dictionary); the first on this thread. A thread that cannot be started leaves its lane to
    // this one; a lane that runs out of memory is not deflated.
    void DeflateAll(std::size_t count, std::string_view dictionary)
    {
        auto deflateLane = [this, dictionary](std::size_t index) {
            const std::string_view before =
                index == 0 ? dictionary : std::string_view(m_lanes[index - 1].input);
            try {
                m_lanes[index].Deflate(before.substr(before.size() - std::min(before.size(), kDictionary)),
                                       Z_SYNC_FLUSH);
            } catch (const std::bad_alloc&) {
                m_lanes[index].deflated = false;
            }
        };
        std::vector<std::thread> helpers;
        std::size_t next = 1;
        try {
            helpers.reserve(count);
            for (; next < count; ++next)
                helpers.emplace_back(deflateLane, next);
        } catch (const std::exception&) {
        }
        if (count > 0)
            deflateLane(0);
        for (std::size_t index = next; index < count; ++index)
            deflateLane(index);
        for (std::thread& helper : helpers)
            helper.join();
    }

    std::vector<Lane> m_lanes;
    std::string m_dictionary;
};

enum class ItemResult { Written, LeftOut, Failed };

// Puts one item into the archive, a file deflated by the deflater, and adds the bytes it holds
// to total. A file that cannot be opened any more is left out. Stops early once the stream
// could not take a write.
ItemResult WriteItem(zipFile archive, const ArchiveStream& stream, BlockDeflater& deflater, const PlannedItem& item,
                     std::uint64_t& total)
{
    Descriptor file;
    struct stat status = item.status;
    if (!item.folder) {
        file = Descriptor(::open(item.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode))
            return ItemResult::LeftOut;
    }
    const zip_fileinfo info = FileInfoOf(item.status, item.folder);
    const std::string extra = TimestampExtra(item.status);
    const uLong flags = IsValidUtf8(item.name) ? kUtf8NameFlag : 0;
    const int zip64 = static_cast<std::uint64_t>(status.st_size) >= 0xffffffffULL ? 1 : 0;
    // A file's entry takes the bytes deflated here as they are (raw), a folder's holds none.
    if (zipOpenNewFileInZip4_64(archive, item.name.c_str(), &info, extra.data(), static_cast<uInt>(extra.size()),
                                extra.data(), static_cast<uInt>(extra.size()), nullptr,
                                item.folder ? 0 : Z_DEFLATED, item.folder ? 0 : Z_DEFAULT_COMPRESSION,
                                item.folder ? 0 : 1, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                (kMadeByUnix << 8) | 20, flags, zip64) != ZIP_OK)
        return ItemResult::Failed;
    bool written = true;
    uLong crc = 0;
    std::uint64_t size = 0;
    if (!item.folder)
        written = deflater.Write(archive, stream, file.Get(), total, crc, size);
    const int closed = item.folder ? zipCloseFileInZip(archive) : zipCloseFileInZipRaw64(archive, size, crc);
    written = closed == ZIP_OK && written && !stream.failed;
    return written ? ItemResult::Written : ItemResult::Failed;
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

class UnzipFile {
public:
    explicit UnzipFile(ArchiveStream stream) : m_stream(stream)
    {
        zlib_filefunc64_def functions = StreamFunctions(m_stream);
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
    ZPOS64_T Size() const { return m_stream.size; }
    // minizip will not open an archive without entries: its whole form is the end record.
    bool IsEmptyArchive() const
    {
        constexpr std::size_t kEndRecord = 22;
        if (m_stream.size < kEndRecord || m_stream.size > kEndRecord + 0xffff)
            return false;
        std::string bytes(static_cast<std::size_t>(m_stream.size), '\0');
        if (m_stream.ReadAt(0, bytes.data(), bytes.size()) != bytes.size() || bytes.compare(0, 4, "PK\5\6", 4) != 0)
            return false;
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        return ReadLittleEndian(data + 10, 2) == 0 && kEndRecord + ReadLittleEndian(data + 20, 2) == bytes.size();
    }

private:
    ArchiveStream m_stream;
    unzFile m_file = nullptr;
};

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

// The permissions of what an archive unpacks to: the ceiling (0777 allows all) takes from
// group and others what it does not grant them, and nothing from the owner, who always keeps
// reading and writing its files and entering its folders. Execute goes with read: those who
// may read an executable file may run it, and those who may read in a folder may enter it.
struct UnpackedModes {
    mode_t ceiling = 0777;

    mode_t Allowed() const { return 0777 & (ceiling | 0700 | ((ceiling & 0444) >> 2)); }
    mode_t File(mode_t entryMode) const { return (entryMode != 0 ? (entryMode | 0600) : 0666) & Allowed(); }
    mode_t Folder() const { return Allowed(); }
};

// Writes below one folder through descriptors that never follow a link, so a link placed in
// the folder cannot carry a write outside it. Remembers what it made, to take it back, and the
// system's error number of the step that failed.
class FolderWriter {
public:
    FolderWriter(const std::string& folder, UnpackedModes modes)
        : m_modes(modes)
    {
        m_root = Descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (m_root.Get() < 0)
            m_error = errno;
    }

    bool IsOpen() const { return m_root.Get() >= 0; }
    int Error() const { return m_error; }

    // The folder of the first count components, made where missing.
    Descriptor OpenFolder(const std::vector<std::string>& components, std::size_t count, bool create)
    {
        Descriptor current(::dup(m_root.Get()));
        for (std::size_t i = 0; i < count && current.Get() >= 0; ++i) {
            const char* name = components[i].c_str();
            int made = -1;
            if (create) {
                made = ::mkdirat(current.Get(), name, m_modes.Folder()) == 0 ? 0 : errno;
                if (made == 0)
                    m_made.push_back({JoinComponents(components, i + 1), true});
            }
            current = Descriptor(::openat(current.Get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            // The folder that could not be made tells why better than the missing folder does.
            if (current.Get() < 0)
                m_error = made > 0 && made != EEXIST ? made : errno;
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
        if (existed && S_ISDIR(existing.st_mode)) {
            m_error = EISDIR;
            return false;
        }

        std::string temporary;
        Descriptor file = CreateTemporary(folder.Get(), m_modes.File(plan.mode), temporary);
        if (file.Get() < 0) {
            m_error = errno;
            return false;
        }
        bool written = fill(file.Get(), m_error);
        if (written && plan.hasTime) {
            const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<std::time_t>(plan.modified), 0}};
            ::futimens(file.Get(), times);
        }
        if (!file.Close() && written) {
            m_error = errno;
            written = false;
        }
        if (written && ::renameat(folder.Get(), temporary.c_str(), folder.Get(), name.c_str()) != 0) {
            m_error = errno;
            written = false;
        }
        if (!written) {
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
    UnpackedModes m_modes;
    // Relative paths of what this writer made, and whether each is a folder.
    std::vector<std::pair<std::string, bool>> m_made;
    int m_error = 0;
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
// checksum must match. A write that fails leaves the system's error number in error.
FMUnzipResult InflateEntry(unzFile archive, const EntryPlan& plan, int file, int& error)
{
    if (unzOpenCurrentFile(archive) != UNZ_OK)
        return FMUnzipResult::NotAnArchive;
    std::vector<char> buffer(kBlockSize);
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
            error = errno;
            result = FMUnzipResult::CouldNotWrite;
            break;
        }
    }
    const int closed = unzCloseCurrentFile(archive);
    if (result == FMUnzipResult::Unpacked && (closed != UNZ_OK || inflated != plan.size))
        result = FMUnzipResult::NotAnArchive;
    return result;
}

FMUnzipResult Extract(const UnzipFile& file, const std::string& folder, const FMZipLimits& limits,
                      UnpackedModes modes, int* error)
{
    int ignored = 0;
    int& reason = error != nullptr ? *error : ignored;
    reason = 0;
    if (file.Get() == nullptr && !file.IsEmptyArchive())
        return FMUnzipResult::NotAnArchive;
    const std::uint64_t budget = limits.BudgetFor(file.Size());
    std::vector<EntryPlan> plans;
    const FMUnzipResult planned =
        file.Get() == nullptr ? FMUnzipResult::Unpacked : PlanEntries(file.Get(), budget, limits, plans);
    if (planned != FMUnzipResult::Unpacked)
        return planned;

    if (!MakePrivateFolders(folder, &reason))
        return FMUnzipResult::CouldNotWrite;
    FolderWriter writer(folder, modes);
    if (!writer.IsOpen()) {
        reason = writer.Error();
        return FMUnzipResult::CouldNotWrite;
    }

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
                reason = writer.Error();
                break;
            }
            continue;
        }
        FMUnzipResult inflated = FMUnzipResult::CouldNotWrite;
        const bool written = writer.WriteFile(plan, [&](int descriptor, int& writeError) {
            inflated = InflateEntry(file.Get(), plan, descriptor, writeError);
            return inflated == FMUnzipResult::Unpacked;
        });
        if (!written) {
            result = inflated == FMUnzipResult::Unpacked ? FMUnzipResult::CouldNotWrite : inflated;
            if (result == FMUnzipResult::CouldNotWrite)
                reason = writer.Error();
            break;
        }
    }
    if (result == FMUnzipResult::Unpacked && index != plans.size())
        result = FMUnzipResult::NotAnArchive;
    if (result != FMUnzipResult::Unpacked)
        writer.RemoveMade();
    return result;
}

}

std::uint64_t FMZipLimits::BudgetFor(std::uint64_t archiveSize) const
{
    const std::uint64_t multiple = ratio != 0 && archiveSize > UINT64_MAX / ratio ? UINT64_MAX : archiveSize * ratio;
    return std::max(minimumBudget, multiple);
}

bool FMZipLimits::Allows(std::uint64_t archiveSize, std::uint64_t unpackedSize, std::size_t entryCount) const
{
    return entryCount <= maxEntries && unpackedSize <= BudgetFor(archiveSize);
}

FMZipWriteResult WriteZipArchiveTellingHow(const std::vector<FMZipSource>& sources, const std::string& archivePath,
                                           const FMZipLimits& limits, int* error)
{
    int ignored = 0;
    int& reason = error != nullptr ? *error : ignored;
    reason = 0;
    // The file being replaced is never put into its own successor.
    ArchivePlan plan(archivePath);
    for (const FMZipSource& source : sources) {
        if (!plan.AddSource(source))
            return FMZipWriteResult::Refused;
    }
    if (plan.Items().size() > limits.maxEntries)
        return FMZipWriteResult::TooLarge;

    std::size_t leftOut = 0;
    bool tooLarge = false;
    // The sink's own reason for a write it refused; the safe write tells those of its steps.
    int refusedWrite = 0;
    int failedStep = 0;
    const FMSafeWriteResult written = WriteFileSafelyStreamed(archivePath, [&](FMSafeSink& sink) {
        leftOut = plan.LeftOut();
        ArchiveStream stream = ArchiveStream::Into(sink);
        zlib_filefunc64_def functions = StreamFunctions(stream);
        zipFile file = zipOpen2_64("archive", APPEND_STATUS_CREATE, nullptr, &functions);
        if (file == nullptr)
            return false;
        bool whole = true;
        std::size_t entries = 0;
        std::uint64_t unpacked = 0;
        BlockDeflater deflater;
        for (const PlannedItem& item : plan.Items()) {
            const ItemResult result = WriteItem(file, stream, deflater, item, unpacked);
            if (result == ItemResult::Failed) {
                whole = false;
                break;
            }
            if (result == ItemResult::LeftOut)
                ++leftOut;
            else
                ++entries;
        }
        whole = zipClose(file, nullptr) == ZIP_OK && whole && !stream.failed;
        refusedWrite = stream.error;
        // The reader's own limits, on the archive as written: what they refuse is not written.
        tooLarge = whole && !limits.Allows(stream.size, unpacked, entries);
        return whole && !tooLarge;
    }, &failedStep);
    if (tooLarge)
        return FMZipWriteResult::TooLarge;
    if (written != FMSafeWriteResult::Written) {
        reason = refusedWrite != 0 ? refusedWrite : failedStep;
        return FMZipWriteResult::CouldNotWrite;
    }
    return leftOut == 0 ? FMZipWriteResult::Written : FMZipWriteResult::WrittenWithoutSome;
}

bool WriteZipArchive(const std::vector<FMZipSource>& sources, const std::string& archivePath,
                     const FMZipLimits& limits)
{
    return WriteZipArchiveTellingHow(sources, archivePath, limits) == FMZipWriteResult::Written;
}

FMUnzipResult ExtractZipArchive(std::string_view archive, const std::string& folder, const FMZipLimits& limits,
                                int* error)
{
    return Extract(UnzipFile(ArchiveStream::InMemory(archive)), folder, limits, UnpackedModes{}, error);
}

FMUnzipResult ExtractZipFile(const std::string& archivePath, const std::string& folder, const FMZipLimits& limits,
                             int* error)
{
    if (error != nullptr)
        *error = 0;
    // Read where minizip asks, never whole: an archive may be far larger than memory should
    // hold. Without blocking, so a pipe is never waited on.
    const Descriptor file(::open(archivePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return FMUnzipResult::NotAnArchive;
    // What the archive holds is no more open to others than the archive itself.
    return Extract(UnzipFile(ArchiveStream::InFile(file.Get(), static_cast<ZPOS64_T>(status.st_size))), folder, limits,
                   UnpackedModes{static_cast<mode_t>(status.st_mode & 0777)}, error);
}

}
