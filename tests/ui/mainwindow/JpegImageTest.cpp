// The libjpeg decoder of the window's pictures, checked against Qt's own
// JPEG reader as an independent decoder.

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTest>

#include <cstdlib>

#include "ui/JpegImage.h"

namespace {

// Largest difference of one colour channel between two pictures of equal size.
int MaxDifference(const QImage& A, const QImage& B)
{
    // Both pictures go to three bytes per pixel so a grey source and a colour result compare
    // channel by channel; b is read with a's height and width, so the sizes must match.
    const QImage a = A.convertToFormat(QImage::Format_RGB888);
    const QImage b = B.convertToFormat(QImage::Format_RGB888);
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* ra = a.constScanLine(y);
        const uchar* rb = b.constScanLine(y);
        // Only width times three bytes are visited, so any padding at the end of a scan line is
        // left out.
        for (int x = 0; x < a.width() * 3; ++x)
            worst = std::max(worst, std::abs(int(ra[x]) - int(rb[x])));
    }
    return worst;
}

QByteArray Encode(const QImage& Image, int Quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Qt's own writer makes the bytes, at Quality from 0 to 100, so both decoders read the same
    // file.
    Image.save(&buffer, "JPG", Quality);
    return bytes;
}

} // namespace

class JpegImageTest : public QObject {
    Q_OBJECT

private slots:
    // Registers the compiled resources so that ":/ui/banner.jpg" resolves for both Load and
    // QImageReader.
    void initTestCase() { Q_INIT_RESOURCE(MainFormArt); }

    void banner()
    {
        QString error;
        const QImage image = JpegImage::Load(QStringLiteral(":/ui/banner.jpg"), &error);
        QVERIFY2(!image.isNull(), qPrintable(error));
        QCOMPARE(image.size(), QSize(524, 67));
        QImageReader reader(QStringLiteral(":/ui/banner.jpg"));
        const QImage reference = reader.read();
        QCOMPARE(reference.size(), image.size());
        // Two IDCT implementations may differ by a step or two.
        QVERIFY(MaxDifference(image, reference) <= 4);
        // A light-blue ground: blue dominates at the banner's right end.
        const QColor corner = image.pixelColor(520, 5);
        QVERIFY(corner.blue() > corner.red());
    }

    void decodesColourAndGrey_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("colour") << int(QImage::Format_RGB32);
        QTest::newRow("grey") << int(QImage::Format_Grayscale8);
    }

    void decodesColourAndGrey()
    {
        QFETCH(int, format);
        // The gradient stays in range: at x 36 and y 22 the colour is (216, 220, 92).
        QImage source(37, 23, QImage::Format_RGB32);
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                source.setPixelColor(x, y, QColor(x * 6, y * 10, 200 - x * 3));
        source = source.convertToFormat(static_cast<QImage::Format>(format));
        const QByteArray bytes = Encode(source, 95);
        const QImage decoded = JpegImage::Decode(bytes);
        QCOMPARE(decoded.size(), source.size());
        QCOMPARE(decoded.format(), QImage::Format_RGB888);
        QImage reference;
        // The reference comes from the same bytes, so only the decoders differ.
        QVERIFY(reference.loadFromData(bytes, "JPG"));
        QVERIFY(MaxDifference(decoded, reference) <= 4);
    }

    void badDataIsAnError_data()
    {
        QTest::addColumn<QByteArray>("data");
        // Each row must give a null image together with a non-empty message.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("not a picture at all");
        QTest::newRow("PNG") << QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");
        QTest::newRow("header only") << QByteArray::fromHex("ffd8ffe000104a46494600");
    }

    void badDataIsAnError()
    {
        QFETCH(QByteArray, data);
        QString error;
        const QImage image = JpegImage::Decode(data, &error);
        QVERIFY(image.isNull());
        QVERIFY(!error.isEmpty());
    }

    // A file cut short still gives a picture of full size (libjpeg fills
    // the missing rows) or a clean error, never a crash.
    void truncatedFile()
    {
        QImage source(64, 64, QImage::Format_RGB32);
        source.fill(QColor(10, 120, 230));
        const QByteArray bytes = Encode(source, 90);
        // Three cuts: half the file, all but the last ten bytes, and the first 200 bytes; size()
        // is cast to int for the list.
        for (int cut : {int(bytes.size()) / 2, int(bytes.size()) - 10, 200}) {
            QString error;
            const QImage image = JpegImage::Decode(bytes.left(cut), &error);
            // Either outcome passes, but a picture must keep the full 64 by 64 size.
            QVERIFY(image.isNull() ? !error.isEmpty() : image.size() == QSize(64, 64));
        }
    }

    void missingFile()
    {
        QString error;
        QVERIFY(JpegImage::Load(QStringLiteral("/nonexistent/banner.jpg"), &error).isNull());
        QVERIFY(!error.isEmpty());
    }
};

QTEST_MAIN(JpegImageTest)
#include "JpegImageTest.moc"
