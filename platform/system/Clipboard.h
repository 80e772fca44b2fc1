#pragma once
// The clipboard behind a replaceable interface; tests install MemoryClipboard.
#include <QImage>
#include <QString>

namespace ortelan {

class IClipboard {
public:
    virtual ~IClipboard() = default;
    [[nodiscard]] virtual bool HasText() const = 0;
    [[nodiscard]] virtual QString Text() const = 0;
    virtual void SetText(const QString& text) = 0;
    [[nodiscard]] virtual bool HasImage() const = 0;
    [[nodiscard]] virtual QImage Image() const = 0;
    virtual void SetImage(const QImage& image) = 0;
    virtual void Clear() = 0;
};

IClipboard& Clipboard();
// Installs another clipboard; nullptr goes back to the system one. The caller keeps ownership.
void SetClipboard(IClipboard* clipboard);

// A process-local clipboard for tests; installs itself for its lifetime.
class MemoryClipboard final : public IClipboard {
public:
    MemoryClipboard();
    ~MemoryClipboard() override;
    bool HasText() const override { return hasText_; }
    QString Text() const override { return text_; }
    void SetText(const QString& text) override { Clear(); text_ = text; hasText_ = true; }
    bool HasImage() const override { return !image_.isNull(); }
    QImage Image() const override { return image_; }
    void SetImage(const QImage& image) override { Clear(); image_ = image; }
    void Clear() override { text_.clear(); hasText_ = false; image_ = QImage(); }

private:
    QString text_;
    bool hasText_ = false;
    QImage image_;
    IClipboard* previous_ = nullptr;
};

} // namespace ortelan
