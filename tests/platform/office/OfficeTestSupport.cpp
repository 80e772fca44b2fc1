/*
 * Holds what the office tests share: a recording list of opened URLs, a flat-quartered test
 * picture, a pixel comparer, and a gtest global environment, registered at static initialization,
 * that installs the documents folder and recording opener before the first test and, after the
 * last, shuts LibreOffice down and clears both settings.
 */
#include "OfficeTestSupport.h"

#include <QColor>
#include <QDir>

namespace ortelan::office_test {

// The function-local static is built on first call, so the opener lambda and the tests read and
// append to one list.
QList<QUrl>& OpenedUrls()
{
    static QList<QUrl> urls;
    return urls;
}

QImage TestPicture(int seed)
{
    QImage image(40, 30, QImage::Format_RGB32);
    const QColor colours[] = {QColor(200, 30, 30), QColor(30, 160, 40), QColor(20, 40, 220), QColor(240, 220, 10)};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, colours[(seed + (x >= 20 ? 1 : 0) + (y >= 15 ? 2 : 0)) % 4]);
    return image;
}

::testing::AssertionResult SamePixels(const QImage& expected, const QImage& actual)
{
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height() << ", expected "
                                             << expected.width() << "x" << expected.height();
    const QImage a = expected.convertToFormat(QImage::Format_RGB32);
    const QImage b = actual.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex
                                                     << b.pixel(x, y) << ", expected " << a.pixel(x, y);
    return ::testing::AssertionSuccess();
}

namespace {

// One office for the whole executable: started by the first test that needs it, stopped at the end.
class OfficeEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Documents handed to the "user" stay in the build folder (the tests' TMPDIR).
        SetUserDocumentsFolder(QDir::tempPath() + "/documents/Ortelan");
        SetDocumentOpener([](const QUrl& url) {
            OpenedUrls().append(url);
            // Reports success to the caller though nothing is launched.
            return true;
        });
    }
    void TearDown() override
    {
        ShutdownLibreOffice();
        SetDocumentOpener(nullptr);
        SetUserDocumentsFolder(QString());
    }
};

// gtest takes ownership of the environment; the pointer is kept only to run the registration.
[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new OfficeEnvironment);

} // namespace

} // namespace ortelan::office_test
