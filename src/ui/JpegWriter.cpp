#include "ui/JpegWriter.h"

#include "storage/AtomicFile.h"

#include <QDir>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "ui/JpegErrors.h"

namespace {

// The whole compression of RGB888 rows. Returns false after a fatal error;
// Buffer and Size then hold whatever libjpeg had allocated (freed by the caller).
bool Compress(jpeg_compress_struct* Info, TJpegErrorManager* Errors, const QImage* Rgb, int Quality,
              unsigned char** Buffer, unsigned long* Size)
{
    if (setjmp(Errors->Jump))
        return false;
    jpeg_mem_dest(Info, Buffer, Size);
    Info->image_width = static_cast<JDIMENSION>(Rgb->width());
    Info->image_height = static_cast<JDIMENSION>(Rgb->height());
    Info->input_components = 3;
    Info->in_color_space = JCS_RGB;
    jpeg_set_defaults(Info);
    // Baseline: 8-bit quantisation tables and one sequential scan (the defaults
    // never choose progressive mode).
    jpeg_set_quality(Info, Quality, TRUE);
    jpeg_start_compress(Info, TRUE);
    while (Info->next_scanline < Info->image_height) {
        // libjpeg's row type is not const; it only reads the rows.
        auto* row = const_cast<JSAMPLE*>(Rgb->constScanLine(static_cast<int>(Info->next_scanline)));
        jpeg_write_scanlines(Info, &row, 1);
    }
    jpeg_finish_compress(Info);
    return true;
}

void SetError(QString* Error, const QString& Text)
{
    if (Error != nullptr)
        *Error = Text;
}

} // namespace

QByteArray JpegWriter::Encode(const QImage& Image, int Quality, QString* Error)
{
    if (Image.isNull() || Image.width() <= 0 || Image.height() <= 0) {
        SetError(Error, QStringLiteral("There is no picture to encode"));
        return {};
    }
    const QImage rgb = Image.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull()) {
        SetError(Error, QStringLiteral("Not enough memory to convert the picture"));
        return {};
    }
    jpeg_compress_struct info{};
    TJpegErrorManager errors{};
    info.err = InstallJpegErrors(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool done = Compress(&info, &errors, &rgb, Quality, &buffer, &size);
    jpeg_destroy_compress(&info);
    QByteArray data;
    if (done)
        data = QByteArray(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    else
        SetError(Error, QString::fromLatin1(errors.Message));
    // jpeg_mem_dest allocates with malloc and leaves the buffer to us.
    std::free(buffer);
    return data;
}

bool JpegWriter::Save(const QImage& Image, const QString& Path, int Quality, QString* Error)
{
    const QString name = QLatin1Char('"') + QDir::toNativeSeparators(Path) + QLatin1Char('"');
    QString reason;
    const QByteArray data = Encode(Image, Quality, &reason);
    if (data.isEmpty()) {
        SetError(Error, QStringLiteral("Cannot encode the picture for ") + name + QStringLiteral(": ") + reason);
        return false;
    }
    if (!WriteFileAtomically(Path, data, &reason)) {
        SetError(Error, QStringLiteral("Cannot write the file ") + name + QStringLiteral(": ") + reason);
        return false;
    }
    return true;
}
