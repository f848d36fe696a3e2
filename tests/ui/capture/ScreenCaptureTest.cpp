// Tools › Capture Screen Shot on a real X server: the picture is what the
// screen shows inside the window's outer rectangle, at its full size, a
// baseline 24-bit JPEG of quality 90, under one file name.

#include "ui/ScreenCapture.h"
#include "InFolder.h"
#include "platform/ScriptedDialogs.h"
#include "ui/JpegImage.h"
#include "ui/JpegWriter.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>

#include <jpeglib.h>

namespace {

// Header facts of a JPEG, read by libjpeg itself.
struct JpegFacts {
    // Stays false unless the header was parsed.
    bool Read = false;
    int Width = 0;
    int Height = 0;
    int Components = 0;
    int Precision = 0;
    // Starts true, so a header that was never read cannot pass the baseline check.
    bool Progressive = true;
    bool Yuv = false;
    // Left empty when the stream defines no table 0.
    QList<int> Luminance; // quantisation table 0, natural order
};

// Public must stay the first member: libjpeg holds a pointer to it, and JumpOnError casts that
// pointer back to the whole struct to reach Jump.
struct ErrorJump {
    jpeg_error_mgr Public;
    std::jmp_buf Jump;
};

// Replaces libjpeg's error_exit, which would end the process. Any decoding error instead jumps
// back to the setjmp in ReadFacts.
void JumpOnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->Jump, 1);
}

// setjmp returns 0 on the way in. After a libjpeg error the longjmp makes it return 1, and the
// function reports false. Any fields already filled keep their values.
bool ReadFacts(jpeg_decompress_struct* info, ErrorJump* errors, const QByteArray* data, JpegFacts* facts)
{
    if (setjmp(errors->Jump))
        return false;
    jpeg_mem_src(info, reinterpret_cast<const unsigned char*>(data->constData()),
                 static_cast<unsigned long>(data->size()));
    // TRUE makes a stream that holds only tables, with no image, an error.
    jpeg_read_header(info, TRUE);
    facts->Width = static_cast<int>(info->image_width);
    facts->Height = static_cast<int>(info->image_height);
    facts->Components = info->num_components;
    facts->Precision = info->data_precision;
    facts->Progressive = info->progressive_mode != 0;
    facts->Yuv = info->jpeg_color_space == JCS_YCbCr;
    if (info->quant_tbl_ptrs[0] != nullptr)
        for (int i = 0; i < DCTSIZE2; ++i)
            facts->Luminance.append(info->quant_tbl_ptrs[0]->quantval[i]);
    return true;
}

JpegFacts Inspect(const QByteArray& data)
{
    JpegFacts facts;
    jpeg_decompress_struct info{};
    ErrorJump errors{};
    info.err = jpeg_std_error(&errors.Public);
    errors.Public.error_exit = JumpOnError;
    // Runs on success and on failure alike, releasing what jpeg_create_decompress allocated.
    jpeg_create_decompress(&info);
    facts.Read = ReadFacts(&info, &errors, &data, &facts);
    jpeg_destroy_decompress(&info);
    return facts;
}

// The frame markers (0xC0 … 0xCF without DHT, JPG and DAC) before the first scan.
QList<int> FrameMarkers(const QByteArray& data)
{
    QList<int> markers;
    // Starts past the two-byte start-of-image marker. The walk stops at the first byte that is not
    // 0xFF, or when fewer than four bytes remain for a marker and its length.
    qsizetype at = 2;
    while (at + 4 <= data.size() && static_cast<uchar>(data.at(at)) == 0xFF) {
        const int marker = static_cast<uchar>(data.at(at + 1));
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            markers.append(marker);
        // After the start-of-scan marker comes entropy-coded data with no length field, so the
        // walk cannot go on.
        if (marker == 0xDA)
            break;
        // The big-endian length counts its own two bytes but not the marker. Length bytes 0x00
        // 0x11 (17) move the position by 19, to the next marker.
        at += 2 + (static_cast<uchar>(data.at(at + 2)) << 8 | static_cast<uchar>(data.at(at + 3)));
    }
    return markers;
}

// libjpeg's standard luminance table at quality 90 (scale 20 %), natural order.
QList<int> LuminanceAtQuality90()
{
    const int standard[DCTSIZE2] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
    QList<int> table;
    for (const int value : standard)
        table.append(qBound(1, (value * 20 + 50) / 100, 255));
    return table;
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Near(QRgb pixel, QColor colour)
{
    // Each channel must lie within 47 of the target, which leaves room for JPEG colour error.
    return qAbs(qRed(pixel) - colour.red()) < 48 && qAbs(qGreen(pixel) - colour.green()) < 48 &&
           qAbs(qBlue(pixel) - colour.blue()) < 48;
}

// Pixels of the window's client area that the picture shows in a plainly
// different colour from the window's own rendering (JPEG noise stays far
// below the bound; a picture taken a few pixels off does not).
int DifferentPixels(const QImage& picture, QWidget& window)
{
    // grab() renders only the client area, while the picture covers the outer frame. The client
    // offset, such as the height of a title bar, places each drawn pixel over its screen position.
    const QImage drawn = window.grab().toImage();
    const QPoint client = window.geometry().topLeft() - window.frameGeometry().topLeft();
    int different = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb a = drawn.pixel(x, y);
            const QRgb b = picture.pixel(client.x() + x, client.y() + y);
            // A pixel counts as different when its largest channel difference exceeds 100.
            if (qMax(qAbs(qRed(a) - qRed(b)), qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b)))) > 100)
                ++different;
        }
    return different;
}

QString Describe(QRgb pixel)
{
    return QStringLiteral("(%1,%2,%3)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel));
}

// A window whose left half shows one colour and right half another.
class TwoColourWindow : public QWidget {
public:
    // The child fRight covers the right half. Both widgets fill their background with their
    // palette's Window colour.
    TwoColourWindow()
    {
        setAutoFillBackground(true);
        fRight = new QWidget(this);
        fRight->setAutoFillBackground(true);
        SetColours(Qt::red, Qt::blue);
    }
    void SetColours(QColor left, QColor right)
    {
        // QPalette is a value type: this widget keeps its own copy, so changing the colour
        // afterwards affects only fRight's palette.
        QPalette palette;
        palette.setColor(QPalette::Window, left);
        setPalette(palette);
        palette.setColor(QPalette::Window, right);
        fRight->setPalette(palette);
    }

protected:
    // The right half takes width minus half the width, so an odd width is still fully covered: 241
    // gives a left half of 120 and a right half of 121.
    void resizeEvent(QResizeEvent*) override { fRight->setGeometry(width() / 2, 0, width() - width() / 2, height()); }

private:
    QWidget* fRight = nullptr;
};

QStringList Entries(const QString& folder)
{
    // Hidden and system entries are listed too, so any stray temporary file would make the
    // comparison fail.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class ScreenCaptureTest : public QObject {
    Q_OBJECT

private slots:
    void theOuterRectangleIsSavedAsBaselineJpegOfQuality90();
    void aWindowPartlyOffTheScreenKeepsItsFullSize();
    void twoCapturesLeaveOneFileHoldingTheSecond();
    void aFailedCaptureNamesTheFileAndKeepsTheOldOne_data();
    void aFailedCaptureNamesTheFileAndKeepsTheOldOne();

private:
    // Shows the window at a place and waits until the screen shows its colours.
    bool ShowAt(TwoColourWindow& window, QPoint place, QColor left, QColor right);
};

// Gives the window a fixed 240x160 size. It then grabs the screen up to 100 times, 50 ms apart,
// until every probe on the screen shows its half's colour, and returns false if that never
// happens.
bool ScreenCaptureTest::ShowAt(TwoColourWindow& window, QPoint place, QColor left, QColor right)
{
    window.SetColours(left, right);
    window.resize(240, 160);
    window.move(place);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    const QRect outer = ScreenCapture::OuterRect(window);
    const QRect screen = window.screen()->geometry();
    // Probe the middle of each half that lies on the screen.
    QList<QPair<QPoint, QColor>> probes;
    for (const auto& probe : {qMakePair(QPoint(outer.width() / 4, outer.height() / 2), left),
                              qMakePair(QPoint(outer.width() * 3 / 4, outer.height() / 2), right)})
        if (screen.contains(outer.topLeft() + probe.first))
            probes.append(probe);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QImage picture = ScreenCapture::Grab(window);
        // A null grab never counts. If no probe is on the screen, any non-null grab succeeds.
        bool all = !picture.isNull();
        for (const auto& probe : probes)
            all = all && Near(picture.pixel(probe.first), probe.second);
        if (all)
            return true;
        QTest::qWait(50);
    }
    return false;
}

// The capture writes its fixed name into the current folder, which InFolder sets to the temporary
// one, and must ask no questions.
void ScreenCaptureTest::theOuterRectangleIsSavedAsBaselineJpegOfQuality90()
{
    TwoColourWindow window;
    QVERIFY(ShowAt(window, QPoint(40, 30), Qt::red, Qt::blue));
    QTemporaryDir dir;
    InFolder in(dir.path());
    QVERIFY(in.Entered());
    platform::ScriptedDialogs dialogs;
    ScreenCapture::CaptureScreenShot(window, dialogs);
    QVERIFY(dialogs.Questions().isEmpty());
    QCOMPARE(Entries(dir.path()), QStringList({"LKMxxxScreenShot.jpg"}));

    const QByteArray data = ReadBytes(dir.filePath(QStringLiteral("LKMxxxScreenShot.jpg")));
    const QSize outer = window.frameGeometry().size();
    const JpegFacts facts = Inspect(data);
    QVERIFY(facts.Read);
    QCOMPARE(QSize(facts.Width, facts.Height), outer);
    // Only a baseline SOF0 frame may appear, with no progressive or other frame type.
    QCOMPARE(FrameMarkers(data), QList<int>({0xC0}));
    QVERIFY(!facts.Progressive);
    QCOMPARE(facts.Components, 3);
    QCOMPARE(facts.Precision, 8);
    QVERIFY(facts.Yuv);
    QCOMPARE(facts.Luminance, LuminanceAtQuality90());

    QString error;
    const QImage picture = JpegImage::Decode(data, &error);
    QVERIFY2(!picture.isNull(), qPrintable(error));
    QCOMPARE(picture.size(), outer);
    const QRgb left = picture.pixel(outer.width() / 4, outer.height() / 2);
    const QRgb right = picture.pixel(outer.width() * 3 / 4, outer.height() / 2);
    QVERIFY2(Near(left, Qt::red), qPrintable(Describe(left)));
    QVERIFY2(Near(right, Qt::blue), qPrintable(Describe(right)));
    const int different = DifferentPixels(picture, window);
    // Fewer than 40 plainly different pixels shows the picture lines up with the window's own
    // rendering.
    QVERIFY2(different < 40, qPrintable(QString::number(different)));
}

// Moving the window to x = -120 puts part of it left of the screen. The saved picture must keep
// the outer size, with black where the screen has nothing.
void ScreenCaptureTest::aWindowPartlyOffTheScreenKeepsItsFullSize()
{
    TwoColourWindow window;
    QVERIFY(ShowAt(window, QPoint(-120, 30), Qt::red, Qt::green));
    const QRect outer = ScreenCapture::OuterRect(window);
    QVERIFY2(outer.left() < 0, "the window did not go off the screen");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("capture.jpg"));
    QString error;
    QVERIFY2(ScreenCapture::Save(window, path, &error), qPrintable(error));
    const QImage picture = JpegImage::Load(path, &error);
    QVERIFY2(!picture.isNull(), qPrintable(error));
    QCOMPARE(picture.size(), outer.size());
    // Off the screen there is nothing to show; on it the right half shows.
    const QRgb off = picture.pixel(10, outer.height() / 2);
    const QRgb on = picture.pixel(outer.width() * 3 / 4, outer.height() / 2);
    QVERIFY2(Near(off, Qt::black), qPrintable(Describe(off)));
    QVERIFY2(Near(on, Qt::green), qPrintable(Describe(on)));
}

// Both captures use the same name in the same folder. A yellow left half proves the file holds the
// second picture and not the red one.
void ScreenCaptureTest::twoCapturesLeaveOneFileHoldingTheSecond()
{
    TwoColourWindow window;
    QTemporaryDir dir;
    InFolder in(dir.path());
    QVERIFY(in.Entered());
    platform::ScriptedDialogs dialogs;
    QVERIFY(ShowAt(window, QPoint(60, 50), Qt::red, Qt::blue));
    ScreenCapture::CaptureScreenShot(window, dialogs);
    QVERIFY(ShowAt(window, QPoint(60, 50), Qt::yellow, Qt::green));
    ScreenCapture::CaptureScreenShot(window, dialogs);
    QVERIFY(dialogs.Questions().isEmpty());
    QCOMPARE(Entries(dir.path()), QStringList({"LKMxxxScreenShot.jpg"}));
    const QImage picture = JpegImage::Load(dir.filePath(QStringLiteral("LKMxxxScreenShot.jpg")));
    QVERIFY(!picture.isNull());
    const QRgb left = picture.pixel(picture.width() / 4, picture.height() / 2);
    QVERIFY2(Near(left, Qt::yellow), qPrintable(Describe(left)));
}

// The first row blocks the name with a folder. The second lets writing begin over an older file
// and then fail.
void ScreenCaptureTest::aFailedCaptureNamesTheFileAndKeepsTheOldOne_data()
{
    QTest::addColumn<bool>("folderInTheWay");
    QTest::newRow("a folder of that name") << true;
    QTest::newRow("the disk fills up part-way") << false;
}

void ScreenCaptureTest::aFailedCaptureNamesTheFileAndKeepsTheOldOne()
{
    QFETCH(bool, folderInTheWay);
    TwoColourWindow window;
    QVERIFY(ShowAt(window, QPoint(40, 30), Qt::red, Qt::blue));
    QTemporaryDir dir;
    InFolder in(dir.path());
    QVERIFY(in.Entered());
    const QString path = dir.filePath(QStringLiteral("LKMxxxScreenShot.jpg"));
    const QByteArray old = "an older capture";
    // A folder is placed where the file would go, or an old file with known bytes is written
    // there.
    if (folderInTheWay) {
        QVERIFY(QDir().mkpath(path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(old), old.size());
    }
    platform::ScriptedDialogs dialogs;
    {
        // Writes beyond 64 bytes fail for this process while the limit holds.
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limited = saved;
        // A 64-byte soft limit, applied only in the disk-full row, makes the JPEG write fail
        // part-way. The limit and the signal handler are restored right after the capture.
        limited.rlim_cur = 64;
        if (!folderInTheWay)
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        ScreenCapture::CaptureScreenShot(window, dialogs);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
    }
    // Exactly one error dialog must name the file. Afterwards the folder still holds only that
    // name, and it is either the folder or the unchanged old bytes.
    QCOMPARE(dialogs.Questions().size(), 1);
    QCOMPARE(dialogs.Questions().at(0).Kind, platform::DialogKind::Error);
    QVERIFY2(dialogs.Questions().at(0).Text.contains(QStringLiteral("LKMxxxScreenShot.jpg")),
             qPrintable(dialogs.Questions().at(0).Text));
    QCOMPARE(Entries(dir.path()), QStringList({"LKMxxxScreenShot.jpg"}));
    if (folderInTheWay)
        QVERIFY(QFileInfo(path).isDir());
    else
        QCOMPARE(ReadBytes(path), old);
}

QTEST_MAIN(ScreenCaptureTest)
#include "ScreenCaptureTest.moc"
