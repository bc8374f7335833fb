// The licence-agreement window and the reading of its text.
#include "VorplexLic.h"

#include "Graphics.h"
#include "SysUtils.h"
#include "VorplexDataFolder.h"
#include "VorplexLangFiles.h"
#include "VorplexLngs.h"
#include "WholeFile.h"
#include "WinGeometry.h"
#include "zorUni_LibArrStr.h"
#include "zorUni_Lib_Program.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>

#include <cstring>

QString DecodeTextFileBytes(const QByteArray &Bytes)
{
    struct Mark {
        const char *Bytes;
        QStringConverter::Encoding Encoding;
    };
    static constexpr Mark Marks[] = {{"\xEF\xBB\xBF", QStringConverter::Utf8},
                                     {"\xFF\xFE", QStringConverter::Utf16LE},
                                     {"\xFE\xFF", QStringConverter::Utf16BE}};
    // A leading byte-order mark picks the decoder and is sliced off, its length taken by strlen.
    for (const Mark &M : Marks) {
        if (Bytes.startsWith(M.Bytes)) {
            QStringDecoder Decoder(M.Encoding, QStringConverter::Flag::Stateless);
            return Decoder(QByteArrayView(Bytes).sliced(qsizetype(std::strlen(M.Bytes))));
        }
    }
    QString Text;
    // With no mark, the whole buffer goes to AcpToUnicode.
    AcpToUnicode(Bytes, Text);
    return Text;
}

QString LoadTextFile(const QString &FileName)
{
    // The read is capped at LicenseTextMaxBytes; any state but Read becomes EFOpenError, carrying
    // the strerror text of Contents.Error.
    const FileContents Contents = ReadWholeFile(QFile::encodeName(FileName), LicenseTextMaxBytes);
    if (Contents.State != FileState::Read)
        throw EFOpenError(FileName, QString::fromLocal8Bit(std::strerror(Contents.Error)));
    return DecodeTextFileBytes(Contents.Bytes);
}

TfmLic::TfmLic(QWidget *Owner)
    : TVorplexDialog(Owner, 705, 412,
                     Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                         Qt::WindowCloseButtonHint)
{
    mLic = new QPlainTextEdit(this);
    mLic->setGeometry(Bounds(16, 16, 673, 337).toQRect());
    TFont MemoFont;
    MemoFont.SetName(QStringLiteral("Courier New"));
    MemoFont.SetHeight(-13);
    QFont Mono = MemoFont.QtFont();
    Mono.setStyleHint(QFont::TypeWriter); // where that face is missing, the system's monospace stands in
    mLic->setFont(Mono);
    mLic->setReadOnly(true);
    mLic->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    bOk = new QPushButton(this);
    bOk->setGeometry(Bounds(608, 371, 81, 33).toQRect());
    QObject::connect(bOk, &QPushButton::clicked, this, [this] { bOkClick(); });
    // Tab moves from the text to the button.
    setTabOrder(mLic, bOk);

    // Texts are set once, here: message 95 with the program name in its placeholder, and row 0 for
    // the button.
    setWindowTitle(FormatMes(95, QStringLiteral("Vorplex")));
    bOk->setText(GetMes(0));
    // The names run from the chosen language's file to the plain License.txt, all in the data
    // folder.
    const QStringList Names = LanguageFileNames(GetDataFolder() + QStringLiteral("License"), QStringLiteral(".txt"));
    // The loop stops before the last name: each earlier failure is passed over, while the last
    // load runs outside the try, so its EFOpenError leaves the constructor.
    for (qsizetype i = 0; i + 1 < Names.size(); ++i) {
        try {
            mLic->setPlainText(LoadTextFile(Names[i]));
            return;
        } catch (const EFOpenError &) {
            // the next name is tried
        }
    }
    mLic->setPlainText(LoadTextFile(Names.last())); // no text at all: the caller reports the error
}

void TfmLic::bOkClick() { close(); }

bool TfmLic::KeyDown(int Key)
{
    // Return, the keypad's Enter and Esc close the window; any other key goes on to the controls.
    if (Key != Qt::Key_Return && Key != Qt::Key_Enter && Key != Qt::Key_Escape)
        return false;
    close();
    return true;
}
