/*
 * Decodes JPEG bytes into a QImage in two setjmp-guarded stages, so a fatal libjpeg error makes
 * the failing stage return false rather than leave Decode. Decode reads the header, checks the
 * size and component count before allocating, then lets ReadLines write scan lines straight into
 * the image's rows. Every exit after jpeg_create_decompress destroys the decompressor, and the
 * reason comes from the error manager's Message buffer. Load reads a whole file and hands it to
 * Decode.
 */
#include "ui/JpegImage.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>

#include "ui/JpegErrors.h"

namespace {

// Stage one: header and output format. Returns false after a fatal error.
bool ReadHeader(jpeg_decompress_struct* Info, TJpegErrorManager* Errors, const unsigned char* Bytes, unsigned long Size)
{
    // setjmp returns 0 at first; the error handler's longjmp returns here with 1, leaving the text
    // in Errors->Message. Each stage sets its own jump point while it is still running.
    if (setjmp(Errors->Jump))
        return false;
    jpeg_mem_src(Info, Bytes, Size);
    jpeg_read_header(Info, TRUE);
    // Asking for RGB makes libjpeg convert grey pictures too; the dimension call then fills
    // output_width, output_height and output_components before any memory is taken.
    Info->out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(Info);
    return true;
}

// Stage two: the scan lines, straight into the rows of the target picture.
bool ReadLines(jpeg_decompress_struct* Info, TJpegErrorManager* Errors, unsigned char* Bits, qsizetype BytesPerLine)
{
    if (setjmp(Errors->Jump))
        return false;
    jpeg_start_decompress(Info);
    while (Info->output_scanline < Info->output_height) {
        JSAMPROW row = Bits + static_cast<qsizetype>(Info->output_scanline) * BytesPerLine;
        jpeg_read_scanlines(Info, &row, 1);
    }
    jpeg_finish_decompress(Info);
    return true;
}

void SetError(QString* Error, const QString& Text)
{
    if (Error != nullptr)
        *Error = Text;
}

} // namespace

QImage JpegImage::Decode(const QByteArray& Data, QString* Error)
{
    if (Data.isEmpty()) {
        SetError(Error, QStringLiteral("Empty JPEG data"));
        return {};
    }
    jpeg_decompress_struct info{};
    TJpegErrorManager errors{};
    info.err = InstallJpegErrors(&errors);
    jpeg_create_decompress(&info);

    const auto* bytes = reinterpret_cast<const unsigned char*>(Data.constData());
    if (!ReadHeader(&info, &errors, bytes, static_cast<unsigned long>(Data.size()))) {
        SetError(Error, QString::fromLatin1(errors.Message));
        jpeg_destroy_decompress(&info);
        return {};
    }
    const qint64 width = info.output_width;
    const qint64 height = info.output_height;
    // The limit is 67,108,864 pixels, so a 10000 by 8000 header is refused; three components match
    // the three bytes per pixel of Format_RGB888.
    if (width <= 0 || height <= 0 || width * height > MaxPixels || info.output_components != 3) {
        SetError(Error, QStringLiteral("Unsupported JPEG picture size or format"));
        jpeg_destroy_decompress(&info);
        return {};
    }
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB888);
    if (image.isNull()) {
        SetError(Error, QStringLiteral("Not enough memory for the JPEG picture"));
        jpeg_destroy_decompress(&info);
        return {};
    }
    // The result is kept so the decompressor is destroyed on both paths; the message lives in the
    // error manager, not in info.
    const bool complete = ReadLines(&info, &errors, image.bits(), image.bytesPerLine());
    jpeg_destroy_decompress(&info);
    if (!complete) {
        SetError(Error, QString::fromLatin1(errors.Message));
        return {};
    }
    return image;
}

QImage JpegImage::Load(const QString& Path, QString* Error)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly)) {
        SetError(Error, file.errorString());
        return {};
    }
    return Decode(file.readAll(), Error);
}
