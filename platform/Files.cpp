#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace brevalon::platform
{
namespace
{
    // A descriptor closed when it goes out of scope.
    struct Descriptor
    {
        explicit Descriptor (int f) noexcept : fd (f) {}
        ~Descriptor()
        {
            if (fd >= 0)
                ::close (fd);
        }
        Descriptor (const Descriptor&) = delete;
        Descriptor& operator= (const Descriptor&) = delete;

        // Closes now and says whether the close reported the data written.
        bool close() noexcept
        {
            const int f = fd;
            fd = -1;
            return f < 0 || ::close (f) == 0;
        }

        int fd;
    };

    bool writeAll (int fd, const char* data, size_t size)
    {
        while (size > 0)
        {
            const auto written = ::write (fd, data, size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            data += written;
            size -= (size_t) written;
        }
        return true;
    }

    // A hidden file beside the target that did not exist before, opened for
    // writing; -1 when none can be made.
    int createTemporarySibling (const juce::File& target, juce::File& temporary)
    {
        const auto folder = target.getParentDirectory().getFullPathName();
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            const auto name = "." + target.getFileName() + "-"
                            + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".tmp";
            temporary = juce::File (folder + "/" + name);
            const int fd = ::open (temporary.getFullPathName().toRawUTF8(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd >= 0 || errno != EEXIST)
                return fd;
        }
        return -1;
    }

    // Flushes a folder's entries (a rename in it) to the disk. Some file
    // systems cannot flush a folder; the rename has happened all the same.
    void flushFolder (const juce::File& folder)
    {
        Descriptor dir (::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.fd >= 0)
            ::fsync (dir.fd);
    }
} // namespace

bool isRegularFile (const juce::File& file)
{
    struct stat info {};
    return file.getFullPathName().isNotEmpty() && ::stat (file.getFullPathName().toRawUTF8(), &info) == 0
        && S_ISREG (info.st_mode);
}

std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, juce::int64 maxBytes)
{
    // Checked before opening: opening some devices already does something.
    if (maxBytes < 0 || ! isRegularFile (file))
        return std::nullopt;

    // Without blocking, in case a FIFO took the file's place meanwhile.
    Descriptor in (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (in.fd < 0 || ::fstat (in.fd, &info) != 0 || ! S_ISREG (info.st_mode))
        return std::nullopt;

    const auto cap = (size_t) maxBytes;
    juce::MemoryBlock bytes;
    bytes.ensureSize ((size_t) juce::jlimit<juce::int64> (0, maxBytes, (juce::int64) info.st_size) + 1);
    size_t total = 0;
    for (;;)
    {
        if (total == bytes.getSize())
            bytes.ensureSize (std::min (cap + 1, std::max<size_t> (total * 2, 4096)));
        const auto wanted = std::min (bytes.getSize(), cap + 1) - total;
        const auto got = ::read (in.fd, static_cast<char*> (bytes.getData()) + total, wanted);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        total += (size_t) got;
        if (total > cap)
            return std::nullopt;
    }
    bytes.setSize (total);
    return bytes;
}

bool replaceFileDurably (const juce::File& target, const void* data, size_t size)
{
    if (target.getFullPathName().isEmpty() || (data == nullptr && size > 0))
        return false;

    juce::File temporary;
    Descriptor out (createTemporarySibling (target, temporary));
    if (out.fd < 0)
        return false;

    // The replaced file keeps its permissions; a new one gets the usual mode.
    struct stat old {};
    bool ok = true;
    if (::lstat (target.getFullPathName().toRawUTF8(), &old) == 0 && S_ISREG (old.st_mode))
        ok = ::fchmod (out.fd, old.st_mode & 07777) == 0;

    // A short write is not always reported; the size of the file is.
    struct stat written {};
    ok = ok && writeAll (out.fd, static_cast<const char*> (data), size)
      && ::fstat (out.fd, &written) == 0 && written.st_size == (off_t) size
      && ::fsync (out.fd) == 0;
    ok = out.close() && ok;
    ok = ok && ::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
    if (! ok)
    {
        ::unlink (temporary.getFullPathName().toRawUTF8());
        return false;
    }
    flushFolder (target.getParentDirectory());
    return true;
}
} // namespace brevalon::platform
