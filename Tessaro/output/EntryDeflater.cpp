// Archive entries deflated on a worker thread.
#include "EntryDeflater.h"

#include "FileOperations.h"
#include "TargetPackage.h"

#include <QFile>

#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

// The worker thread is not started here; the first successful add starts it, so a deflater that is
// never given a file never creates a thread.
EntryDeflater::EntryDeflater(const QString &folder)
    : m_folder(folder)
{
}

EntryDeflater::~EntryDeflater()
{
    {
        // Under the lock, m_stop ends both the worker's wait for a job and a deflate already
        // running, because deflateFile reads m_stop after each chunk; queued jobs never reach the
        // worker, so their descriptors are closed here.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        for (const Job &job : m_queue)
            ::close(job.fd);
        m_queue.clear();
    }
    m_changed.notify_all();
    // Joining before m_done is walked means no worker can add a stream file after the clean-up
    // below.
    if (m_thread.joinable())
        m_thread.join();
    // Every stream file is removed here, including those already handed out by take; an entry that
    // failed holds nullopt and has no file.
    for (const auto &[key, entry] : m_done) {
        if (entry)
            QFile::remove(entry->streamPath);
    }
}

bool EntryDeflater::add(const QString &key, const QString &path)
{
    // The file is opened on the caller's thread, so a rename after add does not affect the worker;
    // the job owns this descriptor and run closes it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The thread is started lazily, under the lock; if creating it throws, the descriptor is
        // closed and false tells the caller to compress the file itself.
        if (!m_thread.joinable()) {
            try {
                m_thread = std::thread(&EntryDeflater::run, this);
            } catch (const std::system_error &) {
                ::close(fd);
                return false; // no thread: the archive deflates the file itself
            }
        }
        // Adding a key again drops its earlier result and stream file, so a later take waits for
        // the new deflate instead of returning a stale one.
        const auto earlier = m_done.find(key);
        if (earlier != m_done.end()) {
            if (earlier->second)
                QFile::remove(earlier->second->streamPath);
            m_done.erase(earlier);
        }
        m_queue.push_back({key, fd});
    }
    m_changed.notify_all();
    return true;
}

std::optional<DeflatedEntry> EntryDeflater::take(const QString &key)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // A key counts as pending while it is queued or being deflated; take blocks until neither
    // holds, then reports what run stored.
    auto queued = [&] {
        for (const Job &job : m_queue) {
            if (job.key == key)
                return true;
        }
        return m_working == key;
    };
    m_changed.wait(lock, [&] { return !queued(); });
    const auto found = m_done.find(key);
    if (found == m_done.end())
        return std::nullopt;
    // A stored nullopt (deflate failed) and a key never added both give nothing; the stream file
    // stays on disk until the destructor or a new add of the key.
    return found->second;
}

double EntryDeflater::finishedShare()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Example: three entries done and the working file 250 of 1000 bytes read gives 3.25; min caps
    // the part at 1 when the file grew past its fstat size.
    double share = static_cast<double>(m_done.size());
    const int64_t size = m_workingSize.load(std::memory_order_relaxed);
    if (!m_working.isEmpty() && size > 0)
        share += std::min(1.0, static_cast<double>(m_workingRead.load(std::memory_order_relaxed)) / size);
    return share;
}

bool EntryDeflater::waitIdle(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [this] { return m_queue.empty() && m_working.isEmpty(); });
}

void EntryDeflater::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop)
            return;
        Job job = m_queue.front();
        m_queue.pop_front();
        // m_working is set before the lock is dropped, so take for this key keeps waiting;
        // ++m_count gives each stream a new number, .deflated-1, .deflated-2 and so on.
        m_working = job.key;
        const int number = ++m_count;
        lock.unlock();
        // The mutex is released during the deflate so add, take and finishedShare are not blocked
        // by it.
        std::optional<DeflatedEntry> entry = deflateFile(job.fd, number);
        ::close(job.fd);
        lock.lock();
        m_working.clear();
        // A failed result is stored as nullopt too, so take knows the key was tried and stops
        // waiting.
        m_done[job.key] = std::move(entry);
        m_changed.notify_all();
    }
}

std::optional<DeflatedEntry> EntryDeflater::deflateFile(int fd, int number)
{
    DeflatedEntry entry;
    entry.streamPath = m_folder + QStringLiteral("/.deflated-%1").arg(number);
    const int out = ::open(QFile::encodeName(entry.streamPath).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0)
        return std::nullopt;

    // The negative window bits make a raw deflate stream without zlib header or trailer, which is
    // why the CRC-32 is computed separately below.
    z_stream stream{};
    // As the archive deflates an entry.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, TargetPackage::kMemLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        ::close(out);
        QFile::remove(entry.streamPath);
        return std::nullopt;
    }
    struct stat info{};
    m_workingRead.store(0, std::memory_order_relaxed);
    // The size is only for progress; when fstat fails it is 0 and finishedShare then adds no
    // partial share.
    m_workingSize.store(::fstat(fd, &info) == 0 ? static_cast<int64_t>(info.st_size) : 0, std::memory_order_relaxed);
    const auto piece = static_cast<std::size_t>(TargetPackage::kCopyChunk);
    std::vector<unsigned char> in(piece), buffer(piece);
    uLong crc = crc32(0L, Z_NULL, 0);
    bool ok = true;
    bool stopped = false;
    // Reading goes on until read returns 0; that last empty pass still calls deflate, with
    // Z_FINISH, to flush the stream's end, and crc32 over zero bytes leaves the CRC unchanged.
    for (bool end = false; ok && !end;) {
        ssize_t n = ::read(fd, in.data(), in.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        end = n == 0;
        crc = crc32(crc, in.data(), static_cast<uInt>(n));
        entry.size += static_cast<uint64_t>(n);
        stream.next_in = in.data();
        stream.avail_in = static_cast<uInt>(n);
        // The output buffer is drained until deflate leaves room in it; a full buffer means more
        // output may be pending.
        do {
            stream.next_out = buffer.data();
            stream.avail_out = static_cast<uInt>(buffer.size());
            const int rc = deflate(&stream, end ? Z_FINISH : Z_NO_FLUSH);
            if (rc == Z_STREAM_ERROR) {
                ok = false;
                break;
            }
            ok = FileOperations::WriteAll(out, buffer.data(), buffer.size() - stream.avail_out);
        } while (ok && stream.avail_out == 0);
        {
            // m_stop is checked after each chunk so the destructor does not wait for a large file
            // to finish.
            std::lock_guard<std::mutex> lock(m_mutex);
            stopped = m_stop;
        }
        if (stopped)
            ok = false;
        m_workingRead.store(static_cast<int64_t>(entry.size), std::memory_order_relaxed);
    }
    entry.text = stream.data_type == Z_TEXT;
    deflateEnd(&stream);
    // A failed close also discards the stream, since the file on disk may be incomplete.
    ok = ::close(out) == 0 && ok;
    if (!ok) {
        QFile::remove(entry.streamPath);
        return std::nullopt;
    }
    entry.crc = static_cast<uint32_t>(crc);
    return entry;
}
