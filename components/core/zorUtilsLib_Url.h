#pragma once
// Accelerator characters of captions, image extensions, opening addresses in the web browser, URL encoding of
// query text and a file-exists test.
#include "WinTypes.h"

#include <QByteArray>
#include <QChar>
#include <QString>

// "&" marks the next character; "&&" is a literal ampersand; the last single "&" counts. 0 when there is none.
Integer GetAccelCharPos(const QString &Caption);
// The whole character there, also one written as a pair of surrogates; 0 when there is none.
char32_t GetAccelChar(const QString &Caption);
// Key events carry Unicode, so the typed character is compared with the accelerator directly, ignoring case.
bool IsAccelKey(char32_t Key, const QString &Caption);

bool IsImageFileExt(const QString &Ext); // Ext without the dot: jpg, bmp, png, gif or tif in any case

// Opens the address with the desktop's opener; with IsAddHttp an address without a scheme gets "http://" in front.
void OpenUrlInBrowser(const QString &URL, bool IsAddHttp);
// A-Z, a-z, 0-9 and - . _ ~ stay, the blank becomes "+", every other byte "%" and two upper-case hex digits.
QByteArray EncodeUrlBytes(const QByteArray &Bytes);
QString EncodeUrlQueryText(const QString &Text); // of the UTF-8 form of Text

bool IsFileExist(const QString &FileName); // exists and is no folder
