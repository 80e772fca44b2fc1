#pragma once
// Internal to the fake office: its in-memory model of documents and workbooks.
#include "FakeOffice.h"

#include <QFileInfo>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace ortelan::fake_detail {

// One character of a story; a picture is a kPictureChar with its bytes and shape settings.
struct Char {
    Char(QChar ch = {}, int color = kWordAutomaticColor) : Ch(ch), Color(color) {}
    QChar Ch;
    int Color = kWordAutomaticColor;
    QByteArray Picture; // for an embedded object, the picture shown for it
    bool Object = false;
    double Width = 0;
    double Height = 0;
    int Shape = 0; // drawing order of the picture
    ShapeWrap Wrap = ShapeWrap::Square;
    bool Behind = false;
};
using Story = std::vector<Char>;

// Rows hold the cells they have: a merged cell is one, so rows may differ in length. Widths are those
// of the grid the table was made with.
struct Table {
    std::vector<std::vector<Story>> Cells;
    std::vector<double> Widths;

    [[nodiscard]] bool Uniform() const
    {
        for (const auto& row : Cells)
            if (row.size() != Widths.size())
                return false;
        return true;
    }
};

// The body: runs of paragraphs with a table between two runs; it always starts and ends with a run.
struct Block {
    Story Run;
    std::shared_ptr<Table> Grid;
};

struct Bookmark {
    WordStory Where;
    int Start = 0;
    int End = 0;
};

struct Cell {
    QVariant Value;
    int Hori = 1;
    int Vert = -4107;
    bool Wrap = false;
    int Orientation = 0;
};

// The one sheet of a book, named as the office names a new book's sheet; its pages have no header or footer.
struct Sheet {
    QString Name = QStringLiteral("Лист1");
    std::map<std::pair<int, int>, Cell> Cells; // (row, column)
    std::map<int, double> Heights;
    std::map<int, double> Widths;
    std::vector<SheetRange> Merged;
};

constexpr double kDefaultHeight = 12.75;
constexpr double kDefaultWidth = 11.26;
constexpr int kMaxColumns = 1024;
constexpr int kMaxRows = 1048576;
constexpr int kXlsColumns = 256;

QString TextOf(const Story& story);
QString TableText(const Table& table);
QString Dead(); // the message of an office that died

} // namespace ortelan::fake_detail

namespace ortelan {

using namespace fake_detail;

struct FakeOffice::Document {
    DocumentKind Kind = DocumentKind::Text;
    QString Path; // where Save stores it; empty for new documents and templates' copies
    QString Format;       // of a stored file: the office format it was stored in (OfficeFormatFor)
    QString SourcePath;   // the file it was opened from; empty for new documents
    bool Damaged = false; // a stored file whose bytes are no document
    std::vector<Block> Body{Block{}};
    std::map<QString, Bookmark> Bookmarks; // by the name as written; found ignoring case (FindBookmark)
    std::vector<Sheet> Sheets{Sheet{}};

    std::shared_ptr<Document> Copy() const
    {
        auto copy = std::make_shared<Document>(*this);
        for (Block& b : copy->Body)
            if (b.Grid)
                b.Grid = std::make_shared<Table>(*b.Grid);
        return copy;
    }

    std::vector<std::shared_ptr<Table>> Tables() const
    {
        std::vector<std::shared_ptr<Table>> tables;
        for (const Block& b : Body)
            if (b.Grid)
                tables.push_back(b.Grid);
        return tables;
    }

    Table& TableAt(int index)
    {
        auto tables = Tables();
        if (index < 1 || index > static_cast<int>(tables.size()))
            throw OfficeError(QString("В документе нет таблицы %1.").arg(index));
        return *tables[index - 1];
    }

    Story& CellAt(const WordStory& s)
    {
        Table& t = TableAt(s.Table);
        if (s.Row < 1 || s.Row > static_cast<int>(t.Cells.size()) || s.Column < 1
            || s.Column > static_cast<int>(t.Cells[s.Row - 1].size()))
            throw OfficeError(QString("В таблице нет ячейки (%1, %2).").arg(s.Row).arg(s.Column));
        return t.Cells[s.Row - 1][s.Column - 1];
    }

    QString Content(const WordStory& s)
    {
        if (s.Table != 0)
            return TextOf(CellAt(s));
        QString text;
        for (const Block& b : Body)
            text += b.Grid ? TableText(*b.Grid) : TextOf(b.Run);
        return text;
    }

    // Word finds bookmarks and form fields without regard to case.
    std::map<QString, Bookmark>::iterator FindBookmark(const QString& name)
    {
        auto it = Bookmarks.find(name);
        if (it != Bookmarks.end())
            return it;
        return std::find_if(Bookmarks.begin(), Bookmarks.end(),
                            [&](const auto& b) { return b.first.compare(name, Qt::CaseInsensitive) == 0; });
    }

    // The characters [start, end) as one editable story and the offset of start in it. In the body the
    // range must lie in one run and not take the paragraph mark before a table.
    std::pair<Story*, int> Locate(const WordStory& s, int start, int end)
    {
        if (s.Table != 0) {
            Story& cell = CellAt(s);
            if (start < 0 || end < start || end > static_cast<int>(cell.size()))
                throw OfficeError("Позиция вне текста.");
            return {&cell, start};
        }
        int at = 0;
        for (size_t i = 0; i < Body.size(); ++i) {
            Block& b = Body[i];
            const int length = b.Grid ? TableText(*b.Grid).size() : static_cast<int>(b.Run.size());
            if (!b.Grid) {
                const bool beforeTable = i + 1 < Body.size() && !b.Run.empty();
                const int limit = at + length - (beforeTable ? 1 : 0);
                if (start >= at && start <= limit) {
                    if (end > limit)
                        throw OfficeError("Диапазон пересекает таблицу: так его изменить нельзя.");
                    return {&b.Run, start - at};
                }
            }
            at += length;
        }
        throw OfficeError("Позиция лежит внутри таблицы.");
    }

    // Keeps bookmarks in place after [start, end) of a story became `inserted` characters.
    void Edited(const WordStory& s, int start, int end, int inserted)
    {
        const int delta = inserted - (end - start);
        for (auto& [name, b] : Bookmarks) {
            if (!(b.Where == s))
                continue;
            if (b.Start >= end) {
                b.Start += delta;
                b.End += delta;
            } else if (b.End > start) {
                b.End = std::max(start + inserted, b.End + delta);
                b.Start = std::min(b.Start, start);
            }
        }
    }

    std::vector<Char*> Pictures()
    {
        std::vector<Char*> pictures;
        auto collect = [&](Story& story) {
            for (Char& c : story)
                if (c.Ch == QChar(kPictureChar))
                    pictures.push_back(&c);
        };
        for (Block& b : Body) {
            if (b.Grid) {
                for (auto& row : b.Grid->Cells)
                    for (Story& cell : row)
                        collect(cell);
            } else {
                collect(b.Run);
            }
        }
        std::sort(pictures.begin(), pictures.end(), [](const Char* a, const Char* b) { return a->Shape < b->Shape; });
        return pictures;
    }

    Sheet& SheetAt(int index)
    {
        if (index < 1 || index > static_cast<int>(Sheets.size()))
            throw OfficeError(QString("В книге нет листа %1.").arg(index));
        return Sheets[index - 1];
    }
};

} // namespace ortelan
