/*
 * Finds a small and a large icon handle, and an icon location that can be stored, for a file or a
 * folder. GetFileIcons clears its outputs and picks one source: a folder's own ".directory" icon,
 * or, for a file, a code from UseOwnIcon, a symbolic link or LookupAssocIcon. That source fills
 * what it can, and a TIconFallback then fills any handle still 0 from the host callbacks and the
 * system icons. LookupAssocIcon maps an extension to a MIME type and its theme icon name, and
 * ClassifyIconValue turns that name into a code and a location. Every fill goes through FillIcons,
 * so a later step never replaces an icon that an earlier one made.
 */
#include "zorUni_LibControls_FileIcons.h"

#include "DesktopEntry.h"
#include "zorUni_LibArrStr.h"
#include "zorUni_Lib_Files.h"
#include "zorUni_Lib_Images.h"
#include "zorUni_Lib_Program.h"
#include "zorUni_Lib_Strings.h"
#include "zorUtilsLib_Url.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace {

// The type every file has, standing for the class of all files.
const QString AllFilesType = QStringLiteral("application/octet-stream");
const QString AllFilesExt = QStringLiteral("*");
const QString OwnIconValue = QStringLiteral("%1");

// "name." gives ".", which counts as no extension, just as an empty one does.
bool HasExtension(const QString &Path)
{
    const QString ext = GetPathExt(Path);
    return !ext.isEmpty() && ext != u".";
}

// What the shell shows for an existing path: a folder's icon, or the theme's icon of a file's type.
HICON ShellIconOfPath(const QString &Path, Integer Size)
{
    const QFileInfo info(Path);
    // An empty or missing path gives 0 before any icon is looked up.
    if (Path.isEmpty() || !info.exists())
        return 0;
    return info.isDir() ? ExtractIconFromFile(info.absoluteFilePath(), 0, Size) : GetFileTypeIcon(Path, Size);
}

// Where a path is looked at: relative ones from the current folder, so that a stored location holds a folder.
QString AbsolutePath(const QString &Path) { return Path.isEmpty() ? Path : QFileInfo(Path).absoluteFilePath(); }

// Makes an icon into SmallIcon at SmallSize and then into LargeIcon at LargeSize, each only when its size is
// above 0 and it is still 0.
template <typename Make>
void FillIcons(HICON &SmallIcon, HICON &LargeIcon, Integer SmallSize, Integer LargeSize, Make &&MakeIcon)
{
    // The repeated fills in GetFileIcons rely on this. With SmallSize 16 and LargeSize 0, only the
    // small icon is made, and any step after the one that made it leaves it alone.
    if (SmallSize > 0 && !SmallIcon)
        SmallIcon = MakeIcon(SmallSize);
    if (LargeSize > 0 && !LargeIcon)
        LargeIcon = MakeIcon(LargeSize);
}

// The fallbacks of a file's or a folder's icon: the host's icon for it, then the host's default icon and the
// system's icon, in the order UseOSIconFirst gives, stopping at the first that gives one.
struct TIconFallback {
    bool IsFile;
    // These are references to the caller's arguments, so a fallback lives only as long as the
    // GetFileIcons call that builds it.
    const QString &Path;
    bool UseOSIconFirst;
    const TFileIconProc &ExtensionIconProc;
    const TFileIconProc &DefaultIconProc;

    HICON operator()(Integer Size) const
    {
        // The host's icon for the item is tried before either of the two orders below.
        if (ExtensionIconProc)
            if (const HICON icon = ExtensionIconProc(IsFile, Path, Size))
                return icon;
        const auto hostDefault = [&]() -> HICON { return DefaultIconProc ? DefaultIconProc(IsFile, Path, Size) : 0; };
        const auto system = [&]() -> HICON {
            return IsFile ? GetGenericFileIcon(Size, HasExtension(Path)) : GetFolderDefaultIcon(Size);
        };
        if (UseOSIconFirst) {
            const HICON icon = system();
            return icon ? icon : hostDefault();
        }
        const HICON icon = hostDefault();
        return icon ? icon : system();
    }
};

} // namespace

TAssocIconCode ClassifyIconValue(const QString &Value, TAssocIconCode DefaultCode, const QString &Ext,
                                 QString &IconFile, Integer &IconIndex)
{
    // IconFile and IconIndex are left as they are; only the returned code tells that the file
    // gives its own icon.
    if (Value.isEmpty() || Value == OwnIconValue || Value == u'"' + OwnIconValue + u'"')
        return EqualNoCaseW(Ext, DesktopEntryExt) ? aicShortcut : DefaultCode;
    if (StartsWithW(QStringLiteral("@{"), Value)) {
        IconFile = Value;
        IconIndex = 0;
        return aicResourceRef;
    }
    SplitIconLocation(Value, IconFile, IconIndex);
    ExpandEnvVars(IconFile);
    return aicLocation;
}

TAssocIconCode LookupAssocIcon(const QString &Ext, QString &IconFile, Integer &IconIndex)
{
    const QMimeDatabase database;
    QMimeType type;
    if (Ext == AllFilesExt) {
        type = database.mimeTypeForName(AllFilesType);
    } else {
        if (Ext.isEmpty() || Ext == u".")
            return aicNoIconInfo;
        // The database matches file names, so a name is built from the extension: ".txt" is looked
        // up as "x.txt". When several types match, the first is taken.
        const QList<QMimeType> types = database.mimeTypesForFileName(u'x' + Ext);
        if (types.isEmpty())
            return aicNoClass;
        type = types.first();
    }
    // A desktop entry carries its own icon, as a class whose icon value is "%1".
    if (EqualNoCaseW(Ext, DesktopEntryExt))
        return ClassifyIconValue(OwnIconValue, aicOwnIconDefault, Ext, IconFile, IconIndex);
    // An empty name means the theme has no icon for the type, so the file's own icon is used.
    const QString name = ThemeIconNameOfType(type);
    return name.isEmpty() ? aicOwnIcon : ClassifyIconValue(name, aicOwnIconDefault, Ext, IconFile, IconIndex);
}

HICON GetShellIcon(const QString &Path, Integer Size, bool ResolveLinks)
{
    // When a link gives no icon, either from its location or from its target, the icon of the path
    // itself is used.
    if (ResolveLinks) {
        QString target, location;
        Integer index = 0;
        ReadShortcutLink(Path, target, location, index);
        HICON icon = 0;
        if (!location.isEmpty()) {
            icon = ExtractIconFromFile(location, index, Size);
        } else if (!target.isEmpty()) {
            // The target's own icon comes first; ShellIconOfPath then gives a folder icon or a
            // type icon for it.
            icon = ExtractIconFromFile(target, 0, Size);
            if (!icon)
                icon = ShellIconOfPath(target, Size);
        }
        if (icon)
            return icon;
    }
    return ShellIconOfPath(Path, Size);
}

HICON GetShell32Icon(Integer Size) { return ExtractIconFromFile(GenericFileIconName, 0, Size); }

HICON GetGenericFileIcon(Integer Size, bool HasExt)
{
    QString iconFile;
    Integer iconIndex = 0;
    // Only a location code gives a file to extract from; every other result of the all-files
    // lookup goes to the system icon.
    if (HasExt && LookupAssocIcon(AllFilesExt, iconFile, iconIndex) == aicLocation)
        if (const HICON icon = ExtractIconFromFile(iconFile, iconIndex, Size))
            return icon;
    return GetShell32Icon(Size);
}

bool DesktopIniHasIcon(const QString &IniFile)
{
    return IsFileExist(IniFile) && !ReadDesktopEntryIcon(IniFile).isEmpty();
}

bool FolderHasDesktopIniIcon(const QString &Folder)
{
    return DesktopIniHasIcon(WithTrailingBackslash(Folder) + FolderEntryFileName);
}

HICON GetPidlIcon(const QByteArray &Pidl, Integer Size)
{
    QString path;
    // A damaged list leaves path empty, which ShellIconOfPath turns into 0.
    PidlToDisplayName(Pidl, SHGDN_FORPARSING, 0, path);
    return ShellIconOfPath(path, Size);
}

bool GetFileIcons(bool IsFile, const QString &Path, Integer SmallSize, Integer LargeSize, HICON &SmallIcon,
                  HICON &LargeIcon, QString &IconFile, Integer &IconIndex, bool ResolveLinks, bool UseOSIconFirst,
                  const TFileIconProc &ExtensionIconProc, const TFileIconProc &DefaultIconProc, bool UseOwnIcon)
{
    // The outputs are reset first so that each fill starts from 0 and no earlier value reaches the
    // caller.
    SmallIcon = 0;
    LargeIcon = 0;
    IconFile.clear();
    IconIndex = 0;
    const QString path = AbsolutePath(Path);
    const auto fill = [&](auto &&MakeIcon) { FillIcons(SmallIcon, LargeIcon, SmallSize, LargeSize, MakeIcon); };
    // Built with Path as given, so the callbacks see the caller's text and not the absolute path
    // that the other steps use.
    const TIconFallback fallback{IsFile, Path, UseOSIconFirst, ExtensionIconProc, DefaultIconProc};

    if (!IsFile) {
        if (FolderHasDesktopIniIcon(path)) {
            fill([&](Integer size) { return GetShellIcon(path, size, false); });
            // The folder becomes the location only when its own icon made a handle.
            if (SmallIcon || LargeIcon)
                IconFile = path;
        }
        fill(fallback);
        return true;
    }

    // UseOwnIcon wins over a symbolic link, and a link wins over the type of its extension.
    const TAssocIconCode code = UseOwnIcon                    ? aicOwnIconDefault
                                : QFileInfo(path).isSymLink() ? aicShortcut
                                                              : LookupAssocIcon(GetPathExt(path), IconFile, IconIndex);
    switch (code) {
    case aicShortcut:
    case aicPif:
        fill([&](Integer size) { return GetShellIcon(path, size, ResolveLinks); });
        // The handles come from the fill above; this call sets only the stored location.
        ResolveShortcutIcon(path, IconFile, IconIndex);
        break;
    case aicOwnIconDefault:
    case aicOwnIcon:
    case aicResourceRef:
        fill([&](Integer size) {
            const HICON icon = ExtractIconFromFile(path, 0, size);
            return icon ? icon : GetShellIcon(path, size, false);
        });
        // This replaces what ClassifyIconValue stored for a resource reference, so the location is
        // the file itself at index 0.
        IconFile = path;
        IconIndex = 0;
        break;
    case aicLocation:
        fill([&](Integer size) { return ExtractIconFromFile(IconFile, IconIndex, size); });
        break;
    case aicNoClass:
        // On a location code, the all-files icon becomes the stored location, and its handles are
        // left to the fallback below.
        if (LookupAssocIcon(AllFilesExt, IconFile, IconIndex) == aicLocation)
            break;
        [[fallthrough]];
    default: // aicNoIconInfo
        IconFile = GenericFileIconName;
        IconIndex = 0;
        break;
    }
    fill(fallback);
    return true;
}
