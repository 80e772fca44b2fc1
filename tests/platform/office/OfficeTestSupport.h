#pragma once
// What the office tests share: the one LibreOffice of the executable (stopped after the last test),
// an opener that records instead of launching anything, and small picture helpers.
#include "Excel.h"
#include "FakeOffice.h"
#include "UnoOffice.h"
#include "Word.h"

#include <QImage>
#include <QList>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace ortelan::office_test {

// URLs handed to the desktop's default handler during the tests (nothing is launched).
QList<QUrl>& OpenedUrls();

// A 40 x 30 picture of four flat quarters; the seed changes the colours.
QImage TestPicture(int seed = 0);

// Same size and, pixel by pixel, the same colour (alpha ignored).
::testing::AssertionResult SamePixels(const QImage& expected, const QImage& actual);

// The Word-shaped end of a cell's text.
inline QString CellEnd()
{
    return QString("\r") + QChar(kCellEndChar);
}

inline QString Pic()
{
    return QString(QChar(kPictureChar));
}

} // namespace ortelan::office_test
