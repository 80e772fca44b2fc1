#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace ortelan {
namespace {

class SystemClipboard final : public IClipboard {
public:
    bool HasText() const override { return Board() && Board()->mimeData() && Board()->mimeData()->hasText(); }
    QString Text() const override { return Board() ? Board()->text() : QString(); }
    void SetText(const QString& text) override { if (Board()) Board()->setText(text); }
    bool HasImage() const override { return Board() && Board()->mimeData() && Board()->mimeData()->hasImage(); }
    QImage Image() const override { return Board() ? Board()->image() : QImage(); }
    void SetImage(const QImage& image) override { if (Board()) Board()->setImage(image); }
    void Clear() override { if (Board()) Board()->clear(); }

private:
    static QClipboard* Board() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr; }
};

SystemClipboard g_system;
IClipboard* g_clipboard = nullptr;

} // namespace

IClipboard& Clipboard()
{
    return g_clipboard ? *g_clipboard : g_system;
}

void SetClipboard(IClipboard* clipboard)
{
    g_clipboard = clipboard;
}

MemoryClipboard::MemoryClipboard()
    : previous_(g_clipboard)
{
    SetClipboard(this);
}

MemoryClipboard::~MemoryClipboard()
{
    SetClipboard(previous_);
}

} // namespace ortelan
