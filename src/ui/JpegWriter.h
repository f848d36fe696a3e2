#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Encodes pictures as JPEG with libjpeg: 24-bit colour, baseline (sequential,
// not progressive), the quality given. Screen captures are written with it.
class JpegWriter {
public:
    static constexpr int DefaultQuality = 90;

    // The JPEG data, or an empty array with the reason in Error.
    static QByteArray Encode(const QImage& Image, int Quality = DefaultQuality, QString* Error = nullptr);
    // Encodes and writes into a temporary file beside Path, renamed over Path
    // only when it was written completely: a failed save leaves an existing
    // file as it was. The error names the file.
    static bool Save(const QImage& Image, const QString& Path, int Quality = DefaultQuality, QString* Error = nullptr);
};
