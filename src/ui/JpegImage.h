#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Decodes JPEG pictures with libjpeg, the library the panel also writes its
// screen captures with, so pictures never depend on Qt's image plugins.
class JpegImage {
public:
    // Largest picture accepted, in pixels: a corrupt header must not make the
    // program reserve gigabytes.
    static constexpr qint64 MaxPixels = 64LL * 1024 * 1024;

    // The picture as 24-bit RGB, or a null image with the reason in Error when
    // the data is no decodable JPEG (grey pictures come back as RGB as well).
    static QImage Decode(const QByteArray& Data, QString* Error = nullptr);
    // Reads and decodes a file (a resource path such as ":/ui/banner.jpg" too).
    static QImage Load(const QString& Path, QString* Error = nullptr);
};
