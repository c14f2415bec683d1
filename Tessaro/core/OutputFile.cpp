// OutputFile: complete writes and the reason of a failed one.
#include "OutputFile.h"

bool WriteAllBytes(QIODevice &device, const char *data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 n = device.write(data + done, size - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

WholeWriteDevice::WholeWriteDevice(QIODevice &target) : m_target(target)
{
    QIODevice::open(target.openMode() | QIODevice::Unbuffered);
}

bool WholeWriteDevice::seek(qint64 position)
{
    return QIODevice::seek(position) && m_target.seek(position);
}

qint64 WholeWriteDevice::readData(char *data, qint64 maxSize)
{
    return m_target.read(data, maxSize);
}

qint64 WholeWriteDevice::writeData(const char *data, qint64 size)
{
    if (!WriteAllBytes(m_target, data, size)) {
        // The first failure names the cause; later writes of the library only echo it.
        if (m_failure.isEmpty())
            m_failure = m_target.errorString();
        setErrorString(m_failure);
        return -1;
    }
    return size;
}
