#pragma once
// The licence-agreement window: the licence text beside the program, in the chosen language when there is one.
#include "VorplexDialog.h"

#include <QByteArray>
#include <QString>

class QPlainTextEdit;
class QPushButton;

class TfmLic : public TVorplexDialog {
public:
    // Loads "License (<code>).txt", else "License (en).txt", else "License.txt" from the program's folder; raises
    // EFOpenError when the last cannot be read either, and the window is then never shown.
    explicit TfmLic(QWidget *Owner);

    QPlainTextEdit *mLic;
    QPushButton *bOk;

protected:
    bool KeyDown(int Key) override; // Enter and Esc close the window

private:
    void bOkClick();
};

// Text file bytes as text: a byte-order mark (UTF-8, UTF-16 LE or BE) decides the encoding and is dropped;
// without one the bytes are in the ANSI code page.
QString DecodeTextFileBytes(const QByteArray &Bytes);
// A licence text is short; a larger file is refused rather than read into the window.
inline constexpr qint64 LicenseTextMaxBytes = 4 << 20;
// The decoded text of a file of at most LicenseTextMaxBytes; EFOpenError naming the file when it cannot be read.
QString LoadTextFile(const QString &FileName);
