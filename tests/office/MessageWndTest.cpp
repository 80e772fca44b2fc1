// The message window: its size from the wrapped text, its push buttons, its results, a long text shown in
// full, and a window opened from inside another one. Geometry uses the fixed-width measurer (every
// character 8 pixels, every line 16).
#include "OfficeEvents.h"

#include "office/DialogPictures.h"
#include "office/uMessageWnd.h"

#include "platform/graphics/TextMeasurer.h"
#include "platform/system/Dialogs.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include <algorithm>
#include <stdexcept>

using namespace ortelan;
using namespace ortelan::test;

namespace {

std::vector<QPushButton*> Buttons(TfMessageWnd& W)
{
    auto list = W.findChildren<QPushButton*>();
    std::vector<QPushButton*> out(list.begin(), list.end());
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    return out;
}

class MessageWndRun : public ::testing::Test {
protected:
    gfx::ScopedTextMeasurer fixed{std::make_unique<gfx::FixedWidthMeasurer>(8.0, 16.0, 2.0)};
};

// Rows of Image with a dark pixel right of the icon column and left of the buttons.
std::vector<int> InkRows(const QImage& Image)
{
    std::vector<int> rows;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 64; x < Image.width() - 100; ++x)
            if (qGray(Image.pixel(x, y)) < 100) {
                rows.push_back(y);
                break;
            }
    return rows;
}

} // namespace

TEST_F(MessageWndRun, AShortTextWithOkGivesTheSmallestWindowAndOne)
{
    int shown = 0;
    DriveModal<TfMessageWnd> drive([&](TfMessageWnd& w) {
        ++shown;
        EXPECT_EQ(w.ClientWidth(), 200);
        EXPECT_EQ(w.ClientHeight(), 110);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Шаблон"));
        const auto buttons = Buttons(w);
        ASSERT_EQ(buttons.size(), 1u);
        EXPECT_EQ(buttons[0]->text(), QStringLiteral("OK"));
        EXPECT_EQ(buttons[0]->objectName(), QStringLiteral("Btn0"));
        // 64 wide (the minimum), 16 from the right and from the bottom.
        EXPECT_EQ(buttons[0]->geometry(), QRect(200 - 16 - 64, 110 - 40, 64, 24));
        buttons[0]->click();
    });
    EXPECT_EQ(MessageWnd(0, QStringLiteral("Шаблон"), QStringLiteral("Нет листа"), MsgBtnsOK), mrOk);
    EXPECT_EQ(shown, 1);
}

TEST_F(MessageWndRun, SizeFollowsTheWrappedText)
{
    struct Case {
        QString text;
        int width, height;
    };
    // Lines wrap at 50 characters; width = widest + 32 + 48, height = lines x 16 + 80.
    const QString fortyNine = QString(49, QChar('x'));
    const Case cases[] = {
        {QStringLiteral("short"), 200, 110},
        {fortyNine + QStringLiteral(" ") + fortyNine + QStringLiteral(" ") + fortyNine, 50 * 8 + 80, 3 * 16 + 80},
        {QStringLiteral("a\r\nb\r\nc\r\nd"), 200, 4 * 16 + 80},
    };
    for (const Case& c : cases) {
        DriveModal<TfMessageWnd> drive([&](TfMessageWnd& w) {
            EXPECT_EQ(w.ClientWidth(), c.width) << c.text.toStdString();
            EXPECT_EQ(w.ClientHeight(), c.height) << c.text.toStdString();
            w.SetModalResult(mrOk);
        });
        MessageWnd(1, QStringLiteral("Внимание"), c.text, MsgBtnsOK);
    }
}

TEST_F(MessageWndRun, ButtonsStandRightToLeftAndEachGivesItsResult)
{
    const std::vector<TMsgBtn> set = {{QStringLiteral("Да"), mrYes},
                                      {QStringLiteral("Нет"), mrNo},
                                      {QStringLiteral("Отменить всё сразу"), mrCancel}};
    for (std::size_t pressed = 0; pressed < set.size(); ++pressed) {
        DriveModal<TfMessageWnd> drive([&](TfMessageWnd& w) {
            const auto buttons = Buttons(w);
            ASSERT_EQ(buttons.size(), 3u);
            int right = w.ClientWidth() - 16;
            for (std::size_t i = 3; i-- > 0;) {
                EXPECT_EQ(buttons[i]->objectName(), QStringLiteral("Btn%1").arg(i));
                EXPECT_EQ(buttons[i]->width(), std::max(64, static_cast<int>(set[i].Caption.size()) * 8 + 16));
                EXPECT_EQ(buttons[i]->x() + buttons[i]->width(), right);
                EXPECT_EQ(buttons[i]->y(), w.ClientHeight() - 40);
                right = buttons[i]->x() - 8;
            }
            buttons[pressed]->click();
        });
        EXPECT_EQ(MessageWnd(2, QStringLiteral("Вопрос"), QStringLiteral("Продолжить?"), set), set[pressed].ModalResult);
    }
    // Closing the window otherwise cancels.
    DriveModal<TfMessageWnd> drive([](TfMessageWnd& w) { w.close(); });
    EXPECT_EQ(MessageWnd(2, QStringLiteral("Вопрос"), QStringLiteral("Продолжить?"), set), mrCancel);
}

// Enter (either key) presses the button that has the focus; Esc does nothing to a window without Cancel.
TEST_F(MessageWndRun, EnterPressesTheFocusedButtonAndEscIsIgnored)
{
    const std::vector<TMsgBtn> set = {{QStringLiteral("Да"), mrYes}, {QStringLiteral("Нет"), mrNo}};
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)})
        for (std::size_t focused = 0; focused < set.size(); ++focused) {
            DriveModal<TfMessageWnd> drive([&](TfMessageWnd& w) {
                const auto buttons = Buttons(w);
                ASSERT_EQ(buttons.size(), 2u);
                buttons[focused]->setFocus(Qt::TabFocusReason);
                Key(buttons[focused], Qt::Key_Escape, QStringLiteral("\x1b"));
                EXPECT_EQ(w.ModalResult(), 0);
                Key(buttons[focused], key, QStringLiteral("\r"));
            });
            EXPECT_EQ(MessageWnd(2, QStringLiteral("Вопрос"), QStringLiteral("Продолжить?"), set), set[focused].ModalResult)
                << key << " on button " << focused;
        }
    DriveModal<TfMessageWnd> drive([&](TfMessageWnd& w) {
        QPushButton* ok = Buttons(w).at(0);
        ok->setFocus(Qt::TabFocusReason);
        Key(ok, Qt::Key_Escape, QStringLiteral("\x1b"));
        EXPECT_EQ(w.ModalResult(), 0);
        EXPECT_FALSE(w.isHidden());
        Key(ok, Qt::Key_Return, QStringLiteral("\r"));
    });
    EXPECT_EQ(MessageWnd(0, QStringLiteral("Ошибка!"), QStringLiteral("Ошибка открытия файла."), MsgBtnsOK), mrOk);
}

// A window that was never made active (no button took the focus from the system) still answers Enter:
// the first button has the focus from the start, and Enter that reaches the window itself presses it.
TEST_F(MessageWndRun, EnterOnTheWindowPressesItsFirstButton)
{
    const std::vector<TMsgBtn> set = {{QStringLiteral("Да"), mrYes}, {QStringLiteral("Нет"), mrNo}};
    for (const auto& buttons : {MsgBtnsOK, set}) {
        DriveModal<TfMessageWnd> drive([&](TfMessageWnd& w) {
            EXPECT_EQ(w.focusWidget(), w.findChild<QPushButton*>(QStringLiteral("Btn0")));
            Key(&w, Qt::Key_Return, QStringLiteral("\r"));
        });
        EXPECT_EQ(MessageWnd(0, QStringLiteral("Ошибка!"), QStringLiteral("Ошибка открытия файла."), buttons),
                  buttons.front().ModalResult);
        EXPECT_EQ(drive.shown, 1);
    }
}

TEST_F(MessageWndRun, ALongTextIsShownLineByLine)
{
    QString text;
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral("Строка шаблона номер %1 содержит ошибку в ячейке. ").arg(i, 2, 10, QChar('0'));
    std::vector<int> rows;
    int height = 0;
    DriveModal<TfMessageWnd> drive([&](TfMessageWnd& w) {
        height = w.ClientHeight();
        rows = InkRows(w.grab().toImage());
        w.SetModalResult(mrOk);
    });
    MessageWnd(0, QStringLiteral("Ошибка"), text, MsgBtnsOK);
    const int lines = 12; // each sentence is 50 characters: one line apiece
    EXPECT_EQ(height, lines * 16 + 80);
    ASSERT_FALSE(rows.empty());
    // Ink from the first line (y 16) down to the last line's band, above the buttons.
    EXPECT_LT(rows.front(), 16 + 16);
    EXPECT_GE(rows.back(), 16 + (lines - 1) * 16);
    EXPECT_LT(rows.back(), height - 40);
}

TEST_F(MessageWndRun, AWindowOpenedFromInsideAnotherLeavesTheFirstOnesIconAndText)
{
    int depth = 0;
    int innerResult = -1;
    QString outerTextAfter;
    int outerIconAfter = -1;
    DriveModal<TfMessageWnd> drive([&](TfMessageWnd& w) {
        if (++depth == 1) {
            innerResult = MessageWnd(2, QStringLiteral("Вложенное"), QStringLiteral("Второе сообщение"), MsgBtnsOK);
            outerTextAfter = w.MsgText;
            outerIconAfter = w.MsgIcon;
            w.grab();
        }
        w.SetModalResult(mrOk);
    });
    EXPECT_EQ(MessageWnd(0, QStringLiteral("Внешнее"), QStringLiteral("Первое сообщение"), MsgBtnsOK), mrOk);
    EXPECT_EQ(innerResult, mrOk);
    EXPECT_EQ(outerTextAfter, QStringLiteral("Первое сообщение"));
    EXPECT_EQ(outerIconAfter, 0);
}

TEST_F(MessageWndRun, AnErrorWhileShowingIsReportedAndGivesZero)
{
    ScriptedDialogs boxes;
    DriveModal<TfMessageWnd> drive([](TfMessageWnd&) { throw std::runtime_error("нет ресурса"); });
    EXPECT_EQ(MessageWnd(0, QStringLiteral("Ошибка"), QStringLiteral("Текст"), MsgBtnsOK), 0);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("Ошибка при выводе сообщения: \rнет ресурса\rСообщите об ошибке разработчику."));
    EXPECT_EQ(boxes.calls[0].type, TMsgDlgType::mtError);
    EXPECT_EQ(boxes.calls[0].caption, QStringLiteral("Ошибка"));
}

TEST(MessageWnd, IconsAreThreeThirtyTwoPixelPictures)
{
    for (int i = 0; i < 3; ++i) {
        const QImage icon = MessageIcon(i);
        EXPECT_EQ(icon.size(), QSize(32, 32));
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0); // drawn transparently
        EXPECT_GT(qAlpha(icon.pixel(16, 20)), 200);
    }
    EXPECT_TRUE(MessageIcon(3).isNull());
    EXPECT_EQ(qRed(MessageIcon(0).pixel(16, 16)), 255); // the white bar of the error icon
    EXPECT_GT(qRed(MessageIcon(1).pixel(8, 26)), 200);  // yellow
    EXPECT_GT(qBlue(MessageIcon(2).pixel(6, 16)), 150); // blue
}
