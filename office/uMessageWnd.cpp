#include "uMessageWnd.h"

#include "DialogPictures.h"

#include "foundation/CanvasText.h"
#include "platform/graphics/CanvasOps.h"
#include "platform/system/Dialogs.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <exception>
#include <memory>

namespace ortelan {

const std::vector<TMsgBtn> MsgBtnsOK = {{QStringLiteral("OK"), mrOk}};

namespace {

const gfx::FontSpec TextFont{QStringLiteral("Arial"), 9, 0, 0};

void ReportFailure(const QString& Message)
{
    ShowErrorMessage(QStringLiteral("Ошибка при выводе сообщения: \r") + Message +
                          QStringLiteral("\rСообщите об ошибке разработчику."));
}

} // namespace

TfMessageWnd::TfMessageWnd(QWidget* Owner) : QWidget(Owner, Qt::Dialog)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(gfx::ToQFont(Font));
    m_canvas.SetFont(Font);
    resize(328, 110);
}

TfMessageWnd::~TfMessageWnd() = default;

void TfMessageWnd::FormPaint()
{
    QImage* surface = m_canvas.Surface();
    if (!surface)
        return;
    const QImage icon = MessageIcon(MsgIcon);
    if (!icon.isNull()) {
        QPainter p(surface);
        p.drawImage(QPoint(16, 16), icon);
    }
    m_canvas.SetFont(TextFont);
    DrawWrappedText(m_canvas, 64, 16, MsgText, msgwnd::WrapColumn, 0, 0);
}

void TfMessageWnd::ButtonClick(QPushButton*, int Result)
{
    SetModalResult(Result);
}

int TfMessageWnd::ShowModal()
{
    return m_modal.Run(*this);
}

void TfMessageWnd::paintEvent(QPaintEvent*)
{
    gfx::Bitmap surface(width(), height(), gfx::PixelFormat::Bits24);
    if (surface.IsEmpty())
        return;
    surface.Clear(FromQColor(palette().color(QPalette::Window)));
    m_canvas.SetSurface(&surface.Image());
    FormPaint();
    m_canvas.SetSurface(nullptr);
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), surface.Image());
}

void TfMessageWnd::closeEvent(QCloseEvent* Event)
{
    m_modal.Closed();
    Event->accept();
}

void TfMessageWnd::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        auto* button = qobject_cast<QPushButton*>(focusWidget());
        if (!button || button->parent() != this)
            button = findChild<QPushButton*>(QStringLiteral("Btn0"), Qt::FindDirectChildrenOnly);
        if (button) {
            button->click();
            return;
        }
    }
    QWidget::keyPressEvent(Event);
}

void TfMessageWnd::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    if (m_placed)
        return;
    m_placed = true;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
}

int MessageWnd(int Icon, const QString& Caption, const QString& Text, const std::vector<TMsgBtn>& Buttons)
{
    try {
        const auto wnd = std::make_unique<TfMessageWnd>();
        wnd->MsgIcon = Icon;
        wnd->MsgText = Text;
        wnd->setWindowTitle(Caption);

        gfx::DC& canvas = wnd->Canvas();
        canvas.SetFont(TextFont);
        const int h = gfx::CanvasTextHeight(canvas, QStringLiteral("W"));
        const int tw = WrappedTextWidth(canvas, Text, msgwnd::WrapColumn);
        const int lc = WrappedLineCount(Text, msgwnd::WrapColumn);
        wnd->SetClientSize(std::max(msgwnd::MinClientWidth, tw + msgwnd::IconColumn + 48),
                           std::max(msgwnd::MinClientHeight, h * lc + 2 * msgwnd::VerticalMargin + 32));

        canvas.SetFont(wnd->Font);
        int x = wnd->ClientWidth() - 16;
        for (int i = static_cast<int>(Buttons.size()) - 1; i >= 0; --i) {
            const TMsgBtn& item = Buttons[static_cast<std::size_t>(i)];
            auto* button = new QPushButton(item.Caption, wnd.get());
            button->setObjectName(QStringLiteral("Btn%1").arg(i));
            button->setFont(gfx::ToQFont(wnd->Font));
            // Enter presses the focused button, as the class library's push buttons do; Esc is left
            // alone, so a window without a Cancel button is not closed by it.
            button->setAutoDefault(true);
            const int width = std::max(msgwnd::ButtonMinWidth, gfx::CanvasTextWidth(canvas, item.Caption) + 16);
            button->setGeometry(x - width, wnd->ClientHeight() - 40, width, msgwnd::ButtonHeight);
            x = button->x() - msgwnd::ButtonGap;
            const int result = item.ModalResult;
            QObject::connect(button, &QPushButton::clicked, wnd.get(),
                             [w = wnd.get(), button, result] { w->ButtonClick(button, result); });
            // The first button has the focus as the window opens: Enter presses it.
            if (i == 0)
                button->setFocus();
        }
        return wnd->ShowModal();
    } catch (const std::exception& e) {
        ReportFailure(QString::fromUtf8(e.what()));
    } catch (...) {
        ReportFailure(QStringLiteral("неизвестная ошибка"));
    }
    return 0;
}

} // namespace ortelan
