/*
 * Compresses or inflates a whole buffer in memory through zlib, with one loop for both directions.
 * CompressBuffer lets zlib write straight into the output, enlarges that when it is full and trims
 * it at the end. The file functions map the file, copy it into a Buffer and take the same path.
 * ZlibStream and MappedFile release their resources when an exception leaves the function.
 */
#include "foundation/Compress.h"

#include "foundation/Exception.h"
#include "foundation/String.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace Util {
namespace {

constexpr std::size_t kGrowth = 10'000;

// The reason may be null, since zlib does not set a message for each error.
[[noreturn]] void Fail(bool compress, const char* reason)
{
    throw Exception(String::Format("Failed to %s data: %s", compress ? "compress" : "decompress", reason ? reason : "")
                        .c_str());
}

class ZlibStream {
public:
    explicit ZlibStream(bool compress) : compress(compress)
    {
        int result = compress ? deflateInit(&stream, Z_DEFAULT_COMPRESSION) : inflateInit(&stream);
        // A throwing constructor skips the destructor, so no end call follows a failed init.
        if (result != Z_OK)
            Fail(compress, stream.msg);
    }
    ~ZlibStream()
    {
        if (!ended)
            compress ? deflateEnd(&stream) : inflateEnd(&stream);
    }
    ZlibStream(const ZlibStream&) = delete;
    ZlibStream& operator=(const ZlibStream&) = delete;

    void End()
    {
        // Set before the end call, so that if Fail throws, the destructor does not end the stream
        // a second time.
        ended = true;
        int result = compress ? deflateEnd(&stream) : inflateEnd(&stream);
        if (result != Z_OK)
            Fail(compress, stream.msg);
    }

    z_stream stream{};
    const bool compress;
    bool ended = false;
};

// Closes a descriptor on every way out, also when the constructor of the class
// that holds it throws after opening it.
struct FileGuard {
    FileGuard() = default;
    FileGuard(const FileGuard&) = delete;
    FileGuard& operator=(const FileGuard&) = delete;
    ~FileGuard()
    {
        if (fd >= 0)
            ::close(fd);
    }

    int fd = -1;
};

class MappedFile {
public:
    explicit MappedFile(const char* name)
    {
        file.fd = ::open(name, O_RDONLY | O_CLOEXEC);
        const int fd = file.fd;
        if (fd < 0)
            throw Exception(String::Format("Failed to open %s", name).c_str());
        struct stat info {};
        if (fstat(fd, &info) != 0)
            throw Exception("Failed to create file mapping", errno);
        size = static_cast<std::size_t>(info.st_size);
        // mmap refuses a length of zero, so an empty file leaves bytes null and size 0.
        if (size == 0)
            return;
        void* view = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (view == MAP_FAILED)
            throw Exception("Failed to map view of file", errno);
        bytes = static_cast<const unsigned char*>(view);
    }
    ~MappedFile()
    {
        if (bytes)
            munmap(const_cast<unsigned char*>(bytes), size);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // As a member already built, it closes the file even when the constructor throws.
    FileGuard file;
    const unsigned char* bytes = nullptr;
    std::size_t size = 0;
};

}  // namespace

// Input and output must be different buffers, because resizing the output would pull the input
// from under zlib. On an exception the output holds unfinished data.
void CompressBuffer(const Buffer& input, Buffer& output, bool compress, std::size_t largestOutput)
{
    if (input.empty())
        Fail(compress, "there is no data");
    ZlibStream zlib(compress);
    z_stream& stream = zlib.stream;
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());

    // A first guess: 1,000 bytes start with 2,000 for compressing and 5,000 for inflating, or
    // largestOutput if that is less.
    std::size_t size = compress ? input.size() * 2 : std::min(input.size() * 5, largestOutput);
    output.resize(std::max<std::size_t>(size, 1));
    for (;;) {
        // Worked out anew each round because resize may move the bytes; total_out is how far zlib
        // has written.
        stream.next_out = output.data() + stream.total_out;
        stream.avail_out = static_cast<uInt>(output.size() - stream.total_out);
        // Compressing first feeds all the input, then asks for the finish in the following rounds
        // until Z_STREAM_END.
        int flush = compress && stream.avail_in == 0 ? Z_FINISH : Z_NO_FLUSH;
        int result = compress ? deflate(&stream, flush) : inflate(&stream, flush);
        if (result == Z_STREAM_END)
            break;
        // Z_BUF_ERROR only means no progress was possible this round; the checks below decide
        // whether to grow, go on or fail.
        if (result != Z_OK && result != Z_BUF_ERROR)
            Fail(compress, stream.msg);
        if (stream.avail_out != 0) {
            // The stream wants more input, but all of it was given.
            if (stream.avail_in == 0 && !compress)
                Fail(compress, "the data ends before the end of the compressed stream");
            continue;
        }
        // Reached with the output full. At the limit inflating stops, which bounds the memory a
        // small input can claim.
        if (!compress && output.size() >= largestOutput)
            Fail(compress, String::Format("the data inflates to more than %zu bytes", largestOutput).c_str());
        // With 2,000 bytes written, the output grows to 12,000, or to largestOutput if inflating
        // and that is less.
        std::size_t grown = stream.total_out + kGrowth;
        output.resize(compress ? grown : std::min(grown, largestOutput));
    }
    std::size_t produced = stream.total_out;
    zlib.End();
    output.resize(produced);
}

void DecompressBuffer(const Buffer& input, Buffer& output)
{
    CompressBuffer(input, output, false);
}

void CompressFileData(const char* fileName, Buffer& output, bool compress)
{
    MappedFile file(fileName);
    // An empty file becomes an empty Buffer, which CompressBuffer refuses with an exception.
    Buffer content = file.bytes ? Buffer(file.bytes, file.size) : Buffer();
    CompressBuffer(content, output, compress);
}

void CompressFile(const char* fileName, Buffer& output)
{
    CompressFileData(fileName, output, true);
}

}  // namespace Util
