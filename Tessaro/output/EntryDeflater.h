// EntryDeflater: deflates files for the target archive on a thread of its own, while the
// save goes on writing the next page. Each file becomes a raw deflate stream in `folder`,
// made exactly as the archive would make it (TargetPackage::kCopyChunk, kMemLevel), with its
// CRC-32 and size, so TargetPackage copies it into the archive unchanged.
//
// A file is opened when it is added, so it may be renamed afterwards. An entry that cannot
// be deflated is simply not offered; the archive then compresses that file itself.
#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

struct DeflatedEntry
{
    QString streamPath;     // the raw deflate stream
    uint32_t crc = 0;       // CRC-32 of the file
    uint64_t size = 0;      // bytes of the file
    bool text = false;      // zlib took the file for text (the archive marks such entries)
};

class EntryDeflater
{
public:
    // Streams go to files in `folder`, removed with the deflater.
    explicit EntryDeflater(const QString &folder);
    ~EntryDeflater();
    EntryDeflater(const EntryDeflater &) = delete;
    EntryDeflater &operator=(const EntryDeflater &) = delete;

    // Starts deflating the file at `path`, known to the archive as `key` (its source path
    // there). False when the file cannot be opened.
    bool add(const QString &key, const QString &path);
    // Waits for the stream of `key`; nothing when it was not added or could not be made.
    std::optional<DeflatedEntry> take(const QString &key);
    // Files deflated so far (or found not deflatable), with the share read of the file
    // being deflated.
    double finishedShare();
    // Waits up to `timeout` for every file added to be deflated; true when none is left.
    bool waitIdle(std::chrono::milliseconds timeout);

private:
    struct Job
    {
        QString key;
        int fd = -1;
    };
    void run();
    std::optional<DeflatedEntry> deflateFile(int fd, int number);

    QString m_folder;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_queue;
    std::map<QString, std::optional<DeflatedEntry>> m_done;
    QString m_working; // key of the job being deflated
    int m_count = 0;
    std::atomic<int64_t> m_workingRead{0}; // bytes of the working file read so far
    std::atomic<int64_t> m_workingSize{0}; // and its size
    bool m_stop = false;
    std::thread m_thread;
};
