// How long the office takes to start, and to take a 30-question test as the Word export writes it and
// read it back as the import does.
// Run: office_bench [--benchmark_filter=...]; set ORTELAN_OFFICE_PROFILE to keep the profile elsewhere.
#include "UnoOffice.h"
#include "Word.h"

#include "bench/office/OfficeBenchMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

using namespace ortelan;

// From a stopped office to one that answers (profile already seeded by the first start).
void BM_OfficeStart(benchmark::State& state)
{
    StartLibreOffice();
    for (auto _ : state) {
        state.PauseTiming();
        StopLibreOffice();
        state.ResumeTiming();
        StartLibreOffice();
    }
}
BENCHMARK(BM_OfficeStart)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

QImage Picture()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(qRgb(40, 90, 200));
    return image;
}

// The whole-test document: the parameters table, then 30 questions of four answers each, one question
// in five with a picture in its text and one answer with a picture.
void FillTestDocument(const WordApplication& word)
{
    WordDocument doc = word.Documents().Add();
    auto selection = word.Selection();
    selection.TypeText("Параметры теста");
    selection.TypeParagraph();
    selection.EndKey(6);
    int end = doc.Range().End();
    WordTable first = doc.Tables().Add(doc.Range(end - 1, end - 1), 3, 2, 1, 0);
    first.Columns().Item(1).SetWidth(260);
    first.Columns().Item(2).SetWidth(300);
    first.Cell(1, 1).Range().SetText("Заголовок теста");
    first.Cell(1, 2).Range().SetText("Электротехника");
    first.Cell(2, 1).Range().SetText("Количество вопросов в варианте");
    first.Cell(2, 2).Range().SetText("30");
    first.Cell(3, 1).Range().SetText("Время тестирования (в минутах)");
    first.Cell(3, 2).Range().SetText("45");
    selection.EndKey(6);
    selection.TypeParagraph();
    selection.TypeText("Вопросы теста");
    selection.TypeParagraph();
    selection.EndKey(6);
    end = doc.Range().End();
    constexpr int questions = 30;
    WordTable table = doc.Tables().Add(doc.Range(end - 1, end - 1), questions + 1, 3, 1, 0);
    table.Columns().Item(1).SetWidth(60);
    table.Columns().Item(2).SetWidth(200);
    table.Columns().Item(3).SetWidth(200);
    table.Cell(1, 1).Range().SetText("№ раздела (группы вопросов)");
    table.Cell(1, 2).Range().SetText("Вопрос");
    table.Cell(1, 3).Range().SetText("Варианты ответов (\"+\" - признак правильного ответа)");
    const QImage picture = Picture();
    for (int q = 1; q <= questions; ++q) {
        const int row = q + 1;
        table.Cell(row, 1).Range().SetText(QString::number(1 + q / 10));
        WordRange text = table.Cell(row, 2).Range();
        text.SetText(QString("Вопрос номер %1: какое из утверждений о цепи * верно?").arg(q));
        if (q % 5 == 0)
            text.Characters().Item(text.Text().indexOf('*') + 1).PastePicture(picture);
        WordRange answers = table.Cell(row, 3).Range();
        for (int a = 0; a < 4; ++a) {
            answers.Paragraphs().Add();
            answers.Paragraphs().Item(a + 1).Range().SetText(QString(a == 0 ? "+" : "") + QString("Ответ %1 на вопрос %2").arg(a + 1).arg(q));
        }
        if (q % 5 == 0)
            answers.Paragraphs().Item(2).Range().Characters().Item(3).PastePicture(picture);
    }
}

void BM_TestTableFill30(benchmark::State& state)
{
    StartLibreOffice();
    for (auto _ : state) {
        WordApplication word = WordApplication::Create();
        FillTestDocument(word);
        word.Quit();
    }
    state.SetItemsProcessed(state.iterations() * 30);
}
BENCHMARK(BM_TestTableFill30)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Reading that document back the way the import does (every row's three cells, one at a time), with a
// merged section row in the middle of the question table: open, read, close.
void BM_TestTableRead30(benchmark::State& state)
{
    StartLibreOffice();
    const QString path = QDir(QDir::tempPath()).filePath("ortelan-bench-test.doc");
    {
        WordApplication word = WordApplication::Create();
        FillTestDocument(word);
        WordTable table = word.ActiveDocument().Tables().Item(2);
        table.Cell(16, 1).Merge(table.Cell(16, 3));
        word.ActiveDocument().SaveAs(path);
        word.Quit();
    }
    for (auto _ : state) {
        WordApplication word = WordApplication::Create();
        WordTable table = word.Documents().Open(path).Tables().Item(2);
        int characters = 0;
        for (int r = 2; r <= table.Rows().Count(); ++r) {
            for (int c = 1; c <= 3; ++c) {
                try {
                    characters += table.Cell(r, c).Range().Text().size();
                } catch (const OfficeError&) {
                    // the merged row has one cell
                }
            }
        }
        benchmark::DoNotOptimize(characters);
        word.Quit();
    }
    QFile::remove(path);
    state.SetItemsProcessed(state.iterations() * 30);
}
BENCHMARK(BM_TestTableRead30)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return ortelan::bench::RunOfficeBenchmarks(argc, argv);
}
