#include "uWord.h"

#include "uMsgDialogs.h"

#include "platform/system/Cp1251.h"
#include "platform/data/DataSet.h"
#include "platform/office/Word.h"
#include "platform/system/Dialogs.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <optional>
#include <stdexcept>

namespace ortelan {

namespace {

// The picture taken from a large-object field is shown at this part of its own width.
constexpr double kPictureScale = 0.29;

// "word.log": one line per event, CR LF, Windows Cyrillic; rewritten by every report.
class WordLog {
public:
    WordLog() : m_file(WordLogPath()) { (void)m_file.open(QIODevice::WriteOnly | QIODevice::Truncate); }
    void Line(const QString& text)
    {
        if (m_file.isOpen())
            m_file.write(ToCp1251(text) + "\r\n");
    }

private:
    QFile m_file;
};

QString ErrorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

// An office that stopped has lost the document: nothing more of the report can be written, and the one
// message the user gets is the caller's.
bool OfficeStopped(const std::exception& e) { return IsOfficeFailure(e, OfficeFailure::Stopped); }

// A cell's text as it is compared with the marker: without its end-of-cell marks.
QString WithoutCellEnds(QString s)
{
    s.remove(QStringLiteral("\r\a"));
    return s;
}

// The text between "Key(" and the next ")"; empty when Key( is missing.
QString Between(const QString& s, const QString& key)
{
    const qsizetype at = s.indexOf(key);
    if (at < 0)
        return {};
    const qsizetype from = at + key.size();
    const qsizetype to = s.indexOf(QLatin1Char(')'), from);
    return to < 0 ? s.mid(from) : s.mid(from, to - from);
}

// The picture of a large-object field, at the display size for the table: its resolution is raised so
// that the inline picture comes out at kPictureScale of its natural width.
QImage FieldPicture(const TField& field)
{
    QImage image;
    if (!image.loadFromData(field.AsBytes()))
        throw std::runtime_error(QStringLiteral("Поле \"%1\" не содержит рисунка.").arg(field.FieldName()).toStdString());
    const int dpmX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() : 3780;
    const int dpmY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() : 3780;
    image.setDotsPerMeterX(qRound(dpmX / kPictureScale));
    image.setDotsPerMeterY(qRound(dpmY / kPictureScale));
    return image;
}

// The data set's records into the table from row Row on; the data set is put back on its record.
void FillTable(const WordTable& table, int row, int rows, int cols, TDataSet& data, const QString& list)
{
    const int keep = data.Active() && !data.IsEmpty() ? data.RecNo() : 0;
    struct Restore {
        TDataSet& d;
        int recNo;
        ~Restore()
        {
            try {
                if (recNo > 0 && d.Active())
                    d.SetRecNo(recNo);
            } catch (const std::exception&) {
                // the data set went away under the report; nothing to put back
            }
        }
    } restore{data, keep};
    const QStringList names = list.split(QLatin1Char(','));
    data.First();
    const int count = data.RecordCount();
    for (int j = row; j < row + count; ++j) {
        if (j > rows)
            table.Rows().Add();
        for (int c = 1; c <= cols; ++c) {
            const QString name = names.value(c - 1);
            if (name.isEmpty())
                continue;
            const TField* field = data.FieldByName(name);
            WordRange cell = table.Cell(j, c).Range();
            if (field->IsBlob())
                cell.PastePicture(FieldPicture(*field));
            else
                cell.SetText(field->IsNull() ? QString() : field->AsString());
        }
        data.Next();
    }
}

// Fills the new document; what fails here leaves it unshown.
void Fill(const WordDocument& doc, const QString& TemplateFile, const std::vector<TDataSet*>& DataSets,
          std::span<const TConst> Fields);

// A named value as a form field shows it.
QString FieldText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    return v.toString();
}

} // namespace

QString WordLogPath() { return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("word.log")); }

void WordReport(const QString& TemplateFile, const std::vector<TDataSet*>& DataSets, std::span<const TConst> Fields,
                const QString& DocumentName)
{
    if (!QFileInfo(TemplateFile).isFile())
        throw std::runtime_error((QStringLiteral("Шаблон отчета не найден.\r") + TemplateFile).toStdString());
    std::optional<WordApplication> word;
    try {
        word.emplace(WordApplication::Create());
    } catch (const std::exception&) {
        ShowErrorMessage(QStringLiteral("Ошибка запуска MS Word."));
        return;
    }
    const WordDocument doc = word->Documents().Add(TemplateFile); // raises to the caller; nothing is shown
    try {
        Fill(doc, TemplateFile, DataSets, Fields);
    } catch (...) {
        try {
            doc.Close();
        } catch (const std::exception&) {
            // the office is gone: nothing is left open
        }
        throw;
    }
    doc.SetUserFileName(DocumentName);
    word->SetVisible(true);
}

namespace {

void Fill(const WordDocument& doc, const QString& TemplateFile, const std::vector<TDataSet*>& DataSets,
          std::span<const TConst> Fields)
{
    WordLog log;
    log.Line(TemplateFile);
    for (const TConst& field : Fields) {
        try {
            if (!doc.Bookmarks().Exists(field.Name))
                continue;
            log.Line(field.Name);
            doc.FormFields().Item(field.Name).SetResult(FieldText(field.Value));
            log.Line(QStringLiteral("=> OK"));
        } catch (const std::exception& e) {
            log.Line(ErrorText(e));
            if (OfficeStopped(e))
                throw;
            ShowErrorDialog(QStringLiteral("Ошибка при выводе поля \"%1\":\r%2").arg(field.Name, ErrorText(e)),
                            QStringLiteral("Ошибка!"));
        }
    }

    log.Line(QStringLiteral("\r-= Вывод таблиц =-"));
    const int n = doc.Tables().Count();
    log.Line(QStringLiteral("Количество таблиц: %1").arg(n));
    for (int t = 1; t <= n; ++t) {
        const WordTable table = doc.Tables().Item(t);
        const int rows = table.Rows().Count();
        const int cols = table.Columns().Count();
        log.Line(QStringLiteral("Таблица #%1: кол-во строк = %2, кол-во столбцов = %3").arg(t).arg(rows).arg(cols));
        int markerRow = 0;
        QString s;
        for (int r = 1; r <= rows && markerRow == 0; ++r) {
            try {
                s = table.Cell(r, 1).Range().Text();
                if (s.toUpper().startsWith(QStringLiteral("#OUTINFO="))) {
                    WordRange cell = table.Cell(r, 1).Range();
                    cell.SetText(QString());
                    s = WithoutCellEnds(s);
                    log.Line(QStringLiteral("Строка %1: \"%2\"").arg(r).arg(s));
                    markerRow = r;
                }
            } catch (const std::exception& e) {
                log.Line(QStringLiteral("Строка\\Колонка (%1\\%2): \"%3\" - %4").arg(r).arg(1).arg(s, ErrorText(e)));
                if (OfficeStopped(e))
                    throw;
            }
        }
        if (markerRow == 0)
            continue;
        const QString spec = s.mid(9).toUpper();
        const QString number = Between(spec, QStringLiteral("DATASET("));
        log.Line(QStringLiteral("Источник данных #") + number);
        bool ok = false;
        const int index = number.trimmed().toInt(&ok);
        if (!ok) {
            log.Line(QStringLiteral("Ошибка при определении номера источника данных: %1")
                         .arg(QStringLiteral("\"%1\" не является целым числом").arg(number)));
            break;
        }
        const QString list = Between(spec, QStringLiteral("FIELDS("));
        log.Line(QStringLiteral("Список полей: ") + list);
        try {
            if (index < 1 || index > static_cast<int>(DataSets.size()) || !DataSets[index - 1])
                throw std::runtime_error(QStringLiteral("нет источника данных с номером %1").arg(index).toStdString());
            FillTable(table, markerRow, rows, cols, *DataSets[index - 1], list);
        } catch (const std::exception& e) {
            log.Line(QStringLiteral("Ошибка при выводе таблицы: %1").arg(ErrorText(e)));
            if (OfficeStopped(e))
                throw;
        }
    }
    doc.FormFields().SetShaded(false);
}

} // namespace

} // namespace ortelan
