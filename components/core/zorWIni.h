#pragma once
// INI files with UTF-16 section, key and value texts, read and written by our own profile parser.
//
// A file is a list of lines, each ended by CR LF, LF or CR (the last one may lack its break):
//     [Section]      a section header: the name is the text after "[" up to "]" (or the end), trimmed
//     Key=Value      a key of the section above it: name before the first "=", value after it, both trimmed
//     ; text         a comment; blank lines, keys above the first header and any other line carry nothing
// Section and key names compare without case through the library's case tables; where a name occurs twice,
// the first one counts. "Trimmed" drops the characters of code 32 or below at both ends.
//
// A file that begins with a UTF-16 byte-order mark (either byte order) is UTF-16; any other is in the ANSI
// code page. A write keeps the file's encoding and every line it does not change, byte for byte, and
// replaces the file durably (a temporary file beside it, then a rename); a symbolic link keeps pointing at
// the file it named. A new file is written in UTF-16 little endian with its mark, so every text fits.
// A write fails, and leaves the file as it was, when the file is read-only or cannot be read, when the text
// does not fit the ANSI file's code page, or when a name or value could not be read back as written (a
// line break anywhere, "]" in a section name, "=" in a key name or a key name that is empty or begins with
// "[" or ";"). Reads of a missing or unreadable file give the defaults and empty lists.
#include "SysUtils.h"
#include "WinTypes.h"

#include <QString>
#include <QStringList>

// Raised when a section cannot be erased.
class EIniFileException : public Exception {
    using Exception::Exception;
};

class TCustomIniFileW {
public:
    // Stores the path; nothing is opened.
    explicit TCustomIniFileW(QString FileName) : FFileName(std::move(FileName)) {}
    virtual ~TCustomIniFileW() = default;
    TCustomIniFileW(const TCustomIniFileW &) = delete;
    TCustomIniFileW &operator=(const TCustomIniFileW &) = delete;

    const QString &FileName() const { return FFileName; }

    // The key's value, or Default when the section or key is missing.
    virtual QString ReadString(const QString &Section, const QString &Ident, const QString &Default) const = 0;
    // True when the value is in the file.
    virtual bool WriteString(const QString &Section, const QString &Ident, const QString &Value) = 0;
    // The value counts only as a non-empty run of decimal digits, without sign or blanks; else Default.
    virtual Integer ReadInteger(const QString &Section, const QString &Ident, Integer Default) const;
    // The decimal text, with "-" for a negative value (which ReadInteger then does not take).
    virtual void WriteInteger(const QString &Section, const QString &Ident, Integer Value);
    // ReadInteger with the default 0 or 1; True when it gives anything but 0.
    virtual bool ReadBool(const QString &Section, const QString &Ident, bool Default) const;
    // "1" or "0".
    virtual bool WriteBool(const QString &Section, const QString &Ident, bool Value);
    // Strings := the key names of the section, in file order.
    virtual void ReadSection(const QString &Section, QStringList &Strings) const = 0;
    // Strings := every section name of the file, in file order.
    virtual void ReadSections(QStringList &Strings) const = 0;
    // Strings := "key=value" for every key of the section.
    virtual void ReadSectionValues(const QString &Section, QStringList &Strings) const = 0;
    // Removes the section with all its lines; raises EIniFileException when the file cannot be written.
    virtual void EraseSection(const QString &Section) = 0;
    // Removes the key; a failure is ignored.
    virtual void DeleteKey(const QString &Section, const QString &Ident) = 0;
    // Brings the file on disk up to date with the writes made so far.
    virtual void UpdateFile() = 0;

    // True when the section holds at least one key.
    bool SectionExists(const QString &Section) const;

protected:
    QString FFileName;
};

class TIniFileW : public TCustomIniFileW {
public:
    using TCustomIniFileW::TCustomIniFileW;

    QString ReadString(const QString &Section, const QString &Ident, const QString &Default) const override;
    bool WriteString(const QString &Section, const QString &Ident, const QString &Value) override;
    void ReadSection(const QString &Section, QStringList &Strings) const override;
    void ReadSections(QStringList &Strings) const override;
    void ReadSectionValues(const QString &Section, QStringList &Strings) const override;
    void EraseSection(const QString &Section) override;
    void DeleteKey(const QString &Section, const QString &Ident) override;
    // Every write is on disk when it returns, so there is nothing left to do.
    void UpdateFile() override {}
};
