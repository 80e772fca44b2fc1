#pragma once
// The user's side of a question sent to Word: the document the program handed over is a file, which the
// user opens in their own office, changes and saves; the program reads that file. The documents a test
// starts from are typed as a user types them.
#include "platform/office/Word.h"

#include <QImage>
#include <QStringList>

#include <functional>
#include <memory>

namespace ortelan::apptest {

// File opened on Office as the user's office opens it, its question table changed by Edit, saved and
// closed.
inline void EditInWord(const std::shared_ptr<OfficeBackend>& Office, const QString& File,
                       const std::function<void(const WordTable&)>& Edit)
{
    WordApplication user(Office);
    const WordDocument doc = user.Documents().Open(File);
    Edit(doc.Tables().Item(1));
    doc.Save();
    user.Quit();
}

// A picture of W x H in Colour with a dark diagonal, so that its pixels tell it from another.
inline QImage Picture(int W, int H, QRgb Colour)
{
    QImage image(W, H, QImage::Format_RGB32);
    image.fill(Colour);
    for (int x = 0; x < W; ++x)
        image.setPixel(x, x * H / W, qRgb(10, 20, 30));
    return image;
}

// A test document as a user types it in Word: text typed at the end of each cell, and each '#' a picture
// inserted where the typing stands (a new one each, coloured by its number), a '\r' a new paragraph.
// Settings: the name, the questions per variant and the minutes.
inline void TypeHandWrittenTest(const std::shared_ptr<OfficeBackend>& Office, const QString& Path,
                                const QList<QStringList>& Rows,
                                const QStringList& Settings = {QStringLiteral("Рисунки по краям"), QStringLiteral("3"),
                                                               QStringLiteral("20")})
{
    WordApplication word(Office);
    const WordDocument doc = word.Documents().Add();
    const WordSelection selection = word.Selection();
    selection.TypeText(QStringLiteral("Параметры теста"));
    selection.TypeParagraph();
    int end = doc.Range().End();
    const WordTable settings = doc.Tables().Add(doc.Range(end - 1, end - 1), 3, 2, 1, 0);
    for (int r = 1; r <= 3; ++r)
        settings.Cell(r, 2).Range().SetText(Settings[r - 1]);
    selection.EndKey(6);
    selection.TypeParagraph();
    selection.TypeText(QStringLiteral("Вопросы теста"));
    selection.TypeParagraph();
    end = doc.Range().End();
    const WordTable questions = doc.Tables().Add(doc.Range(end - 1, end - 1), static_cast<int>(Rows.size()) + 1, 3, 1, 0);
    questions.Cell(1, 2).Range().SetText(QStringLiteral("Вопрос"));
    int picture = 0;
    for (int r = 0; r < Rows.size(); ++r)
        for (int c = 0; c < 3; ++c) {
            const QStringList pieces = Rows[r][c].split(QChar('#'));
            for (int i = 0; i < pieces.size(); ++i) {
                const WordRange cell = questions.Cell(r + 2, c + 1).Range();
                // The cell's end mark: what is put there goes after everything typed so far.
                const WordRange typing = cell.Characters().Item(cell.Characters().Count());
                if (i > 0) {
                    ++picture;
                    WordRange(typing).PastePicture(Picture(16 + picture, 12, qRgb(20 * picture, 200 - 15 * picture, 90)));
                }
                if (!pieces[i].isEmpty()) {
                    const WordRange after = questions.Cell(r + 2, c + 1).Range();
                    after.Characters().Item(after.Characters().Count()).SetText(pieces[i]);
                }
            }
        }
    doc.SaveAs(Path);
    word.Quit();
}

} // namespace ortelan::apptest
