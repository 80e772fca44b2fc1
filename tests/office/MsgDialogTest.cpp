// The message dialog: its size, the placement of its buttons, the default button and the result of each
// way out, driven through Qt events while it is shown modally. Geometry uses the fixed-width measurer
// (every character 8 pixels, every line 16), so the caption height is 16 + 10.
#include "OfficeEvents.h"

#include "office/uMsgDialogs.h"

#include "platform/graphics/TextMeasurer.h"
#include "platform/graphics/CanvasOps.h"
#include "platform/system/Dialogs.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

using namespace ortelan;
using namespace ortelan::test;

namespace {

std::vector<tTextSensBtn*> ButtonsLeftToRight(TMsgDialog& D)
{
    std::vector<tTextSensBtn*> out;
    for (QObject* child : D.children())
        if (auto* b = dynamic_cast<tTextSensBtn*>(child))
            out.push_back(b);
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->Left() < b->Left(); });
    return out;
}

struct Seen {
    int width = 0;
    int height = 0;
    TColor color = 0;
    int kind = -1;
    QStringList lines;
    std::vector<QRect> geometry;
    std::vector<QString> captions;
    std::vector<int> tags;
    std::vector<TColor> faces;
    std::vector<TColor> fontColors;
};

// Runs MsgDialog with a driver that records the shown dialog and then does Act on it.
class MsgDialogRun : public ::testing::Test {
protected:
    gfx::ScopedTextMeasurer fixed{std::make_unique<gfx::FixedWidthMeasurer>(8.0, 16.0, 2.0)};
    Seen seen;

    int Run(std::uint8_t Kind, const QString& Message, const std::vector<TMDBtn>& Buttons,
            const std::function<void(TMsgDialog&)>& Act, TColor Color = 0x808080)
    {
        DriveModal<TMsgDialog> drive([&](TMsgDialog& d) {
            seen.width = d.Width();
            seen.height = d.Height();
            seen.color = d.Color;
            seen.kind = d.Kind();
            seen.lines = d.Lines;
            for (tTextSensBtn* b : ButtonsLeftToRight(d)) {
                seen.geometry.push_back(b->geometry());
                seen.captions.push_back(b->Caption());
                seen.tags.push_back(b->ResultTag);
                seen.faces.push_back(b->Color());
                seen.fontColors.push_back(b->Font().Color);
            }
            Act(d);
        });
        return MsgDialog(Kind, QStringLiteral("Сообщение"), Message, Color, Buttons);
    }
};

void ClickButton(TMsgDialog& D, std::size_t Index) { Click(ButtonsLeftToRight(D).at(Index)); }

} // namespace

TEST_F(MsgDialogRun, ErrorDialogIsNarrowDarkRedWithOneOkButtonAtTheBottomRight)
{
    int shown = 0;
    {
        DriveModal<TMsgDialog> drive([&](TMsgDialog& d) {
            ++shown;
            EXPECT_EQ(d.Width(), 200);
            EXPECT_EQ(d.Color, 0x2020A0u);
            EXPECT_EQ(d.Kind(), 4);
            const auto buttons = ButtonsLeftToRight(d);
            ASSERT_EQ(buttons.size(), 1u);
            EXPECT_EQ(buttons[0]->Caption(), QStringLiteral("  OK  "));
            EXPECT_EQ(buttons[0]->Left() + buttons[0]->Width(), 200 - 16);
            EXPECT_EQ(buttons[0]->Top() + buttons[0]->Height(), d.Height() - 16);
            Click(buttons[0]);
        });
        ShowErrorDialog(QStringLiteral("Ошибка"), QStringLiteral("Ошибка"));
    }
    EXPECT_EQ(shown, 1);
}

TEST_F(MsgDialogRun, WithoutButtonsTheDefaultOkButtonGivesOne)
{
    EXPECT_EQ(Run(0, QStringLiteral("Готово"), {}, [](TMsgDialog& d) { ClickButton(d, 0); }, 0x336699), mrOk);
    ASSERT_EQ(seen.captions.size(), 1u);
    EXPECT_EQ(seen.captions[0], QStringLiteral("  OK  "));
    EXPECT_EQ(seen.faces[0], 0x336699u);     // the dialog's colour
    EXPECT_EQ(seen.fontColors[0], 0xFFFFFFu); // white
    EXPECT_EQ(seen.tags[0], 1);
    // "  OK  " is 6 characters: 48 + the height 28.
    EXPECT_EQ(seen.geometry[0], QRect(200 - 16 - 76, seen.height - 28 - 16, 76, 28));
}

TEST_F(MsgDialogRun, SizeFollowsTheMessageAndTheKind)
{
    const QString thirty = QStringLiteral("123456789 123456789 123456789 "); // 240 pixels
    Run(0, thirty, {}, [](TMsgDialog& d) { d.SetModalResult(mrOk); });
    EXPECT_EQ(seen.width, 240 + 8 + 40);
    // Caption 26 + message 16 + buttons 28 + 64 = 134.
    EXPECT_EQ(seen.height, 134);
    seen = {};
    Run(4, thirty, {}, [](TMsgDialog& d) { d.SetModalResult(mrOk); });
    EXPECT_EQ(seen.width, 240 + 8 + 40 + 48);
    seen = {};
    Run(0, QStringLiteral("a"), {}, [](TMsgDialog& d) { d.SetModalResult(mrOk); });
    EXPECT_EQ(seen.width, 200);
    EXPECT_EQ(seen.height, 134);
    seen = {};
    Run(0, QStringLiteral("1\r\n2\r\n3\r\n4"), {}, [](TMsgDialog& d) { d.SetModalResult(mrOk); });
    EXPECT_EQ(seen.lines, (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(seen.height, 26 + 4 * 16 + 28 + 64);
}

TEST_F(MsgDialogRun, LongMessagesWrapToHalfTheScreen)
{
    const int half = QGuiApplication::primaryScreen()->geometry().width() / 2;
    QString message;
    for (int i = 0; i < 100; ++i)
        message += QStringLiteral("слово ");
    Run(0, message, {}, [](TMsgDialog& d) { d.SetModalResult(mrOk); });
    ASSERT_GT(seen.lines.size(), 1);
    for (const QString& line : seen.lines)
        EXPECT_LE(line.size() * 8, half) << line.toStdString();
    EXPECT_LE(seen.width, half + 8 + 40);
    EXPECT_EQ(seen.lines.join(QString()), message);
}

TEST_F(MsgDialogRun, EachButtonSetPlacesItsButtonsRightToLeftAndEachButtonGivesItsResult)
{
    const std::vector<std::vector<TMDBtn>> sets = {
        {{QStringLiteral("Да"), mrYes, 0x00A000, 0xFFFFFF}},
        {{QStringLiteral("Да"), mrYes, 0x00A000, 0xFFFFFF}, {QStringLiteral("Нет"), mrNo, 0x0000A0, 0}},
        {{QStringLiteral("Повторить"), mrRetry, 0x808080, 0},
         {QStringLiteral("Пропустить"), mrIgnore, 0x808080, 0},
         {QStringLiteral("Прервать"), 0x103, 0x808080, 0}},
    };
    for (const auto& set : sets) {
        for (std::size_t pressed = 0; pressed < set.size(); ++pressed) {
            seen = {};
            const int result = Run(0, QStringLiteral("Вопрос?"), set, [&](TMsgDialog& d) { ClickButton(d, pressed); });
            // The result is the low byte of the element's ModalResult.
            EXPECT_EQ(result, set[pressed].ModalResult & 255);
            ASSERT_EQ(seen.geometry.size(), set.size());
            int right = seen.width - 16;
            for (std::size_t i = set.size(); i-- > 0;) {
                const QRect g = seen.geometry[i];
                EXPECT_EQ(seen.captions[i], set[i].Caption);
                EXPECT_EQ(g.width(), set[i].Caption.size() * 8 + 28);
                EXPECT_EQ(g.height(), 28);
                EXPECT_EQ(g.x() + g.width(), right) << i;
                EXPECT_EQ(g.y(), seen.height - 28 - 16);
                EXPECT_EQ(seen.faces[i], set[i].Color);
                EXPECT_EQ(seen.fontColors[i], set[i].FontColor);
                right = g.x() - 4;
            }
            EXPECT_GE(right, 64 - 4);
        }
    }
}

TEST_F(MsgDialogRun, ButtonsWiderThanTheDialogWidenItAndKeepTheRightMargin)
{
    const std::vector<TMDBtn> wide = {{QStringLiteral("Сохранить изменения"), 1, 0x808080, 0},
                                      {QStringLiteral("Не сохранять ничего"), 7, 0x808080, 0},
                                      {QStringLiteral("Вернуться к правке"), 2, 0x808080, 0}};
    Run(0, QStringLiteral("Выйти?"), wide, [](TMsgDialog& d) { ClickButton(d, 2); });
    ASSERT_EQ(seen.geometry.size(), 3u);
    EXPECT_EQ(seen.geometry[0].x(), 68);
    EXPECT_EQ(seen.geometry[2].x() + seen.geometry[2].width(), seen.width - 16);
    EXPECT_EQ(seen.width, 68 + (19 * 8 + 28) + 4 + (19 * 8 + 28) + 4 + (18 * 8 + 28) + 16);
}

TEST_F(MsgDialogRun, EscAndTheCloseButtonCancelOtherKeysDoNothing)
{
    EXPECT_EQ(Run(4, QStringLiteral("Ошибка"), {}, [](TMsgDialog& d) {
                  Key(&d, Qt::Key_A, QStringLiteral("a"));
                  Key(&d, Qt::Key_B, QStringLiteral("b"));
                  EXPECT_EQ(d.ModalResult(), 0);
                  Key(&d, Qt::Key_Escape, QStringLiteral("\x1b"));
              }),
              mrCancel);
    EXPECT_EQ(Run(4, QStringLiteral("Ошибка"), {}, [](TMsgDialog& d) {
                  d.grab(); // the first paint places the close button
                  Click(d.CloseButton);
              }),
              mrCancel);
}

// Enter presses the dialog's default button: the only one of the error dialog, else the first given.
TEST_F(MsgDialogRun, EnterPressesTheDefaultButton)
{
    EXPECT_EQ(Run(4, QStringLiteral("Ошибка"), {}, [](TMsgDialog& d) { Key(&d, Qt::Key_Return, QStringLiteral("\r")); }),
              mrOk);
    const std::vector<TMDBtn> set = {{QStringLiteral("Да"), mrYes, 0x404040, 0xFFFFFF},
                                     {QStringLiteral("Нет"), mrNo, 0x404040, 0xFFFFFF}};
    EXPECT_EQ(Run(0, QStringLiteral("Продолжить?"), set, [](TMsgDialog& d) { Key(&d, Qt::Key_Return, QStringLiteral("\r")); }),
              mrYes);
}

TEST_F(MsgDialogRun, TheMessageStandsRightOfTheKindPicture)
{
    const auto firstInkColumn = [](const gfx::Bitmap& Mask) {
        for (int x = 0; x < Mask.Width(); ++x)
            for (int y = 0; y < Mask.Height(); ++y)
                if (qRed(Mask.Image().pixel(x, y)) > 60)
                    return x;
        return -1;
    };
    int plain = -1, error = -1;
    Run(0, QStringLiteral("Текст сообщения"), {}, [&](TMsgDialog& d) {
        d.grab();
        EXPECT_EQ(d.RenderedMessage, d.Message());
        plain = firstInkColumn(d.TextMask);
        d.SetModalResult(mrOk);
    });
    Run(4, QStringLiteral("Текст сообщения"), {}, [&](TMsgDialog& d) {
        d.grab();
        error = firstInkColumn(d.TextMask);
        d.SetModalResult(mrOk);
    });
    EXPECT_GE(plain, 16);
    EXPECT_LT(plain, 24);
    EXPECT_GE(error, 64);
    EXPECT_LT(error, 72);
}

TEST(MsgDialog, CreateMsgDialogConfiguresAnUnshownDialog)
{
    const auto d = CreateMsgDialog(QStringLiteral("Заголовок"), QStringLiteral("Строка 1\r\nСтрока 2"), 0x2020A0);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->Caption(), QStringLiteral("Заголовок"));
    EXPECT_EQ(d->Color, 0x2020A0u);
    EXPECT_EQ(d->Font, DialogFont);
    EXPECT_EQ(d->CaptionFont.Size, 11);
    EXPECT_EQ(d->CaptionFont.Color, 0xFFFFFFu);
    EXPECT_EQ(d->TextColor(), 0u);
    EXPECT_EQ(d->Kind(), 0);
    EXPECT_EQ(d->ButtonHeight, 28);
    EXPECT_EQ(d->Lines, (QStringList{QStringLiteral("Строка 1"), QStringLiteral("Строка 2")}));
    EXPECT_EQ(DialogFont.Name, QStringLiteral("Verdana"));
    EXPECT_EQ(DialogFont.Size, 10);
}

// With the program's own fonts: smooth text comes out a little wider than the text measured in the
// dialog's font, and the place measured for each line still holds it whole, its last letters too.
TEST(MsgDialog, NoLineOfTheMessageIsCutAtTheRight)
{
    const QString messages[] = {
        QStringLiteral("Ошибка при выводе поля \"GrName\":\rLibreOffice неожиданно завершил работу; открытые "
                       "документы закрыты. Повторите действие."),
        QString(90, QChar(0x0416)), // "Ж" after "Ж": three full lines
    };
    for (const QString& message : messages) {
        DriveModal<TMsgDialog> drive([&](TMsgDialog& d) {
            d.grab();
            int rightmostInk = -1;
            for (int x = 0; x < d.TextMask.Width(); ++x)
                for (int y = 0; y < d.TextMask.Height(); ++y)
                    if (qRed(d.TextMask.Image().pixel(x, y)) > 40)
                        rightmostInk = x;
            // The text starts at 64; its place is MessageWidth wide, of which 8 are margin.
            EXPECT_GT(rightmostInk, 64 + d.MessageWidth / 2) << message.toStdString();
            EXPECT_LT(rightmostInk, 64 + d.MessageWidth - 5) << message.toStdString();
            EXPECT_LE(d.MessageWidth + 88, d.Width());
            d.SetModalResult(mrOk);
        });
        ShowErrorDialog(message, QStringLiteral("Ошибка!"));
        EXPECT_EQ(drive.shown, 1);
    }
}
