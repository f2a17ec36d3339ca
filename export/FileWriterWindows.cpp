// The Windows side of the file writer: the same transaction in its simplest
// honest form. Each file is written whole to a temporary in its target's
// folder and moved over the target (MoveFileExW replaces it in one step);
// standard output and standard error are written as they are, other devices
// (NUL, CON, ...) opened and written. There are no signals to clean up after,
// no owners or modes to keep, and no in-place rewrite: a file with other hard
// links gets a new file of its own. Paths are UTF-8 and turned into UTF-16.
#include "FileWriter.h"

#include "SameTarget.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace brevolin {

namespace {

struct Failure {
    int err;
    const char *why = nullptr; // in the system's message's place, when set
};

[[noreturn]] void fail(int err, const char *why = nullptr) {
    throw Failure{err, why};
}

// The Windows error as the errno value the shared error codes know.
int errnoFor(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return ENOENT;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
        return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    default:
        return EIO;
    }
}

[[noreturn]] void failLast() {
    fail(errnoFor(GetLastError()));
}

std::wstring wide(const std::string &utf8) {
    if (utf8.empty())
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                      static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0)
        fail(EILSEQ);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                        out.data(), n);
    return out;
}

bool isSeparator(wchar_t c) {
    return c == L'/' || c == L'\\';
}

// The folder part of a path, "." when it has none; "C:" stays "C:".
std::wstring folderOf(const std::wstring &path) {
    std::size_t cut = path.find_last_of(L"/\\");
    if (cut == std::wstring::npos)
        return path.size() >= 2 && path[1] == L':' ? path.substr(0, 2) : L".";
    return cut == 0 ? path.substr(0, 1) : path.substr(0, cut);
}

std::wstring baseOf(const std::wstring &path) {
    const std::size_t cut = path.find_last_of(L"/\\:");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// Names that Windows gives to devices in every folder: CON, PRN, AUX, NUL,
// COM0-9 and LPT0-9 (also with a superscript 1, 2 or 3), CONIN$ and CONOUT$,
// in any case, with any extension and trailing spaces or dots. Writing "aux.txt"
// would write to the device and leave no file.
bool isReservedDeviceName(const std::wstring &base) {
    std::wstring stem = base.substr(0, base.find(L'.'));
    while (!stem.empty() && (stem.back() == L' ' || stem.back() == L'.'))
        stem.pop_back();
    for (wchar_t &c : stem)
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    for (const wchar_t *name : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
        if (stem == name)
            return true;
    if (stem.size() != 4 || (stem.compare(0, 3, L"COM") != 0 && stem.compare(0, 3, L"LPT") != 0))
        return false;
    const wchar_t last = stem[3];
    return (last >= L'0' && last <= L'9') || last == L'\u00B9' || last == L'\u00B2' ||
           last == L'\u00B3';
}

// The null device as the user names it: "NUL" alone, or in the device
// namespace.
bool isNullDevice(const std::wstring &path) {
    std::wstring name = path;
    for (const wchar_t *prefix : {L"\\\\.\\", L"//./"})
        if (name.compare(0, 4, prefix) == 0)
            name.erase(0, 4);
    return name.size() == 3 && CompareStringOrdinal(name.data(), 3, L"NUL", 3, TRUE) == CSTR_EQUAL;
}

constexpr const char *kReservedName = "A device name on Windows; not a file";

// The program's own standard handles go by the names the POSIX side uses.
DWORD standardHandleNamed(const std::string &path) {
    if (path == "/dev/stdout")
        return STD_OUTPUT_HANDLE;
    if (path == "/dev/stderr")
        return STD_ERROR_HANDLE;
    return 0;
}

void writeAll(HANDLE h, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk =
            bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!WriteFile(h, bytes.data(), chunk, &written, nullptr))
            failLast();
        if (written == 0)
            fail(ENOSPC);
        bytes.remove_prefix(written);
    }
}

void closeQuietly(HANDLE &h) {
    if (h != INVALID_HANDLE_VALUE)
        CloseHandle(h);
    h = INVALID_HANDLE_VALUE;
}

enum class Way { NewFile, Replace, Device, Descriptor };

struct Output {
    std::string path; // as given
    std::string_view bytes;
    FileTransaction::Producer produce; // in bytes' place when set
    Way way = Way::NewFile;
    std::wstring target;
    DWORD standardHandle = 0;
    std::wstring temp;      // the staged copy while it exists
    bool unchanged = false; // Replace: the file already holds the new bytes
};

// Whether pieces, fed in order, are exactly a file's bytes, read from its
// start. A file that cannot be read counts as different.
class SameBytes {
  public:
    explicit SameBytes(HANDLE h) : h_(h), same_(h != INVALID_HANDLE_VALUE) {}
    void feed(std::string_view piece) {
        char buf[65536];
        while (same_ && !piece.empty()) {
            DWORD got = 0;
            const DWORD want = piece.size() < sizeof buf ? static_cast<DWORD>(piece.size())
                                                         : static_cast<DWORD>(sizeof buf);
            if (!ReadFile(h_, buf, want, &got, nullptr) || got == 0 ||
                std::memcmp(buf, piece.data(), got) != 0) {
                same_ = false;
                return;
            }
            piece.remove_prefix(got);
        }
    }
    // After the last piece: the file has nothing more.
    bool same() const {
        char c;
        DWORD got = 0;
        return same_ && ReadFile(h_, &c, 1, &got, nullptr) && got == 0;
    }

  private:
    HANDLE h_;
    bool same_;
};

// Writes the output's bytes, or its producer's pieces, to h, comparing them
// with a file's on the way when asked to.
void writeBytes(const Output &o, HANDLE h, SameBytes *compare = nullptr) {
    const auto put = [&](std::string_view piece) {
        writeAll(h, piece);
        if (compare)
            compare->feed(piece);
    };
    if (o.produce)
        o.produce(put);
    else
        put(o.bytes);
}

void inspect(Output &o) {
    if (o.path.empty())
        fail(ENOENT);
    if ((o.standardHandle = standardHandleNamed(o.path))) {
        const HANDLE h = GetStdHandle(o.standardHandle);
        if (h == INVALID_HANDLE_VALUE || h == nullptr)
            fail(EBADF);
        o.way = Way::Descriptor;
        return;
    }
    o.target = wide(o.path);
    if (isNullDevice(o.target)) {
        o.way = Way::Device;
        return;
    }
    if (isReservedDeviceName(baseOf(o.target)))
        fail(EINVAL, kReservedName);
    const DWORD attributes = GetFileAttributesW(o.target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        fail(EISDIR);
    if (isSeparator(o.target.back()))
        fail(ENOENT); // a folder that is not there
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        // The user's right to write this very file decides, not the folder's;
        // a read-only file is refused even where its user could write it.
        if (attributes & FILE_ATTRIBUTE_READONLY)
            fail(EACCES);
        HANDLE h = CreateFileW(o.target.c_str(), GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            failLast();
        const DWORD type = GetFileType(h);
        CloseHandle(h);
        o.way = type == FILE_TYPE_DISK ? Way::Replace : Way::Device;
        return;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND)
        fail(errnoFor(error));
    const DWORD folder = GetFileAttributesW(folderOf(o.target).c_str());
    if (folder == INVALID_FILE_ATTRIBUTES)
        failLast();
    if (!(folder & FILE_ATTRIBUTE_DIRECTORY))
        fail(ENOTDIR);
    o.way = Way::NewFile;
}

void dropTemp(Output &o) {
    if (!o.temp.empty()) {
        DeleteFileW(o.temp.c_str());
        o.temp.clear();
    }
}

// Writes the new text whole beside its target.
void stage(Output &o) {
    if (o.way != Way::NewFile && o.way != Way::Replace)
        return;
    static std::atomic<unsigned> counter{0};
    // Shortened so that a name near the length limit leaves room for the tail.
    const std::wstring stem = folderOf(o.target) + L"\\." + baseOf(o.target).substr(0, 180) + L"." +
                              std::to_wstring(GetCurrentProcessId()) + L"-";
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
        o.temp = stem + std::to_wstring(++counter) + L".tmp";
        h = CreateFileW(o.temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
            const DWORD error = GetLastError();
            o.temp.clear();
            fail(errnoFor(error));
        }
    }
    if (h == INVALID_HANDLE_VALUE) {
        o.temp.clear();
        fail(EEXIST);
    }
    // The old file is compared while the new text is written: one that
    // already holds it is left as it is, its time too.
    HANDLE old = o.way == Way::Replace
                     ? CreateFileW(o.target.c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr)
                     : INVALID_HANDLE_VALUE;
    try {
        SameBytes compare(old);
        writeBytes(o, h, &compare);
        o.unchanged = compare.same();
        if (!FlushFileBuffers(h))
            failLast();
    } catch (...) {
        closeQuietly(old);
        closeQuietly(h);
        dropTemp(o);
        throw;
    }
    closeQuietly(old);
    if (!CloseHandle(h)) {
        dropTemp(o);
        failLast();
    }
}

void writeDevice(Output &o) {
    if (o.way == Way::Descriptor) {
        writeBytes(o, GetStdHandle(o.standardHandle));
        return;
    }
    HANDLE h = CreateFileW(o.target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        failLast();
    try {
        writeBytes(o, h);
    } catch (...) {
        closeQuietly(h);
        throw;
    }
    closeQuietly(h);
}

} // namespace

struct FileTransaction::Impl {
    std::vector<Output> outputs;
};

FileTransaction::FileTransaction() : impl_(std::make_unique<Impl>()) {}

FileTransaction::~FileTransaction() {
    for (Output &o : impl_->outputs)
        dropTemp(o);
}

void FileTransaction::add(std::string path, std::string_view bytes) {
    Output o;
    o.path = std::move(path);
    o.bytes = bytes;
    impl_->outputs.push_back(std::move(o));
}

void FileTransaction::add(std::string path, Producer produce) {
    Output o;
    o.path = std::move(path);
    o.produce = std::move(produce);
    impl_->outputs.push_back(std::move(o));
}

void FileTransaction::commit() {
    std::vector<Output> &outs = impl_->outputs;
    std::size_t current = 0;
    try {
        for (current = 0; current < outs.size(); ++current)
            inspect(outs[current]);
        for (current = 0; current < outs.size(); ++current)
            stage(outs[current]);
        // Devices cannot be taken back: they come after every staged copy
        // is whole, before anything is replaced.
        for (current = 0; current < outs.size(); ++current)
            if (outs[current].way == Way::Device || outs[current].way == Way::Descriptor)
                writeDevice(outs[current]);
        for (current = 0; current < outs.size(); ++current) {
            Output &o = outs[current];
            if (o.temp.empty())
                continue;
            if (o.unchanged) {
                dropTemp(o);
                continue;
            }
            if (!MoveFileExW(o.temp.c_str(), o.target.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
                failLast();
            o.temp.clear();
        }
    } catch (const Failure &f) {
        for (Output &o : outs)
            dropTemp(o);
        throw FileWriteError(outs[current].path, f.err, f.why ? f.why : "");
    }
}

namespace {

// Two names as the file system compares them: without regard to case,
// beyond ASCII too ("Äx.s" and "äx.s" are one file).
bool sameName(const std::wstring &a, const std::wstring &b) {
    if (a.empty() || b.empty())
        return a.empty() && b.empty();
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// What a name stands for: an existing file by its volume and index, a new one
// by its full path.
struct Identity {
    bool known = false;
    DWORD volume = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;
    std::wstring newName;

    bool sameFileAs(const Identity &o) const {
        return known && o.known && sameName(newName, o.newName) &&
               (!newName.empty() ||
                (volume == o.volume && indexHigh == o.indexHigh && indexLow == o.indexLow));
    }
};

Identity identityOf(const std::string &path) {
    Identity id;
    if (const DWORD which = standardHandleNamed(path)) {
        id.known = true;
        id.newName = which == STD_OUTPUT_HANDLE ? L"<stdout>" : L"<stderr>";
        return id;
    }
    std::wstring name;
    try {
        name = wide(path);
    } catch (const Failure &) {
        return id;
    }
    HANDLE h = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION info;
        if (GetFileInformationByHandle(h, &info)) {
            id.known = true;
            id.volume = info.dwVolumeSerialNumber;
            id.indexHigh = info.nFileIndexHigh;
            id.indexLow = info.nFileIndexLow;
        }
        CloseHandle(h);
        return id;
    }
    const DWORD n = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (n == 0)
        return id;
    std::wstring full(n, L'\0');
    const DWORD got = GetFullPathNameW(name.c_str(), n, full.data(), nullptr);
    if (got == 0 || got >= n)
        return id;
    full.resize(got);
    for (wchar_t &c : full)
        if (c == L'/')
            c = L'\\';
    id.known = true;
    id.newName = full;
    return id;
}

} // namespace

std::optional<std::pair<std::size_t, std::size_t>>
findSameTarget(const std::vector<std::string> &paths) {
    return firstSameTarget(paths, identityOf);
}

// Nothing is rewritten in place here.
void setInPlaceWriteHookForTest(void (*)()) {}
void setTargetOpenedHookForTest(void (*)()) {}

} // namespace brevolin
