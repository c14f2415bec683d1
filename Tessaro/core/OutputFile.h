// OutputFile: writing every byte of a file, or the system's reason why not.
//
// A write that the disk can only partly take returns a short count, and Qt sets no error for
// it: the reason ("No space left on device") shows only on the next write. WriteAllBytes
// writes the rest after a short write, so a failure always carries the device's own reason.
// WholeWriteDevice puts the same rule between a library that writes in one call (QuaZip)
// and its file.
#pragma once

#include <QIODevice>

// Writes every byte of `data`; false with the reason in device.errorString() otherwise.
bool WriteAllBytes(QIODevice &device, const char *data, qint64 size);

// A device that passes reads, seeks and writes to `target`, writing every byte of each write
// (WriteAllBytes). Opened in the target's mode.
class WholeWriteDevice : public QIODevice
{
public:
    explicit WholeWriteDevice(QIODevice &target);
    bool isSequential() const override { return m_target.isSequential(); }
    bool seek(qint64 position) override;
    qint64 size() const override { return m_target.size(); }
    // Why the first failed write failed; empty when none did.
    QString failure() const { return m_failure; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    QIODevice &m_target;
    QString m_failure;
};
